/*
 * Checks FlexGrid and the grid procedures built on it. Grid row 0 is the header, so model row n is
 * grid row n + 1, and text written to row 0 becomes the model's header data. Fill builds a grid
 * whose first column carries the test values and whose second column labels each data row, and
 * Column reads the data rows back. Together they let sorting and bulk fills be checked by where
 * the labels end up. The last two tests show the widget and drive it with real mouse and key
 * events.
 */
#include "support/test_main.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"

#include <QSignalSpy>

namespace {
// A grid with a header and the given rows of one column each.
void Fill(FlexGrid& grid, const QStringList& column, int cols = 2) {
    grid.setCols(cols);
    // Shrinking to the header first drops any earlier data rows, so the following increase adds
    // only empty rows.
    grid.setRows(1);
    grid.setTextMatrix(0, 0, QStringLiteral("head"));
    grid.setRows(static_cast<int>(column.size()) + 1);
    for (int r = 0; r < column.size(); ++r) {
        grid.setTextMatrix(r + 1, 0, column.at(r));
        // Labels are 1-based ("row1" for grid row 1), so tests can see where whole rows were
        // moved.
        grid.setTextMatrix(r + 1, 1, QStringLiteral("row%1").arg(r + 1));
    }
}

// Only data rows are returned; the header row 0 is skipped.
QStringList Column(const FlexGrid& grid, int col) {
    QStringList texts;
    for (int r = 1; r < grid.Rows(); ++r)
        texts.append(grid.TextMatrix(r, col));
    return texts;
}
} // namespace

class TestGrid : public QObject {
    Q_OBJECT
private slots:
    void cellsAndRows() {
        FlexGrid grid;
        grid.setCols(3);
        grid.setRows(3);
        grid.setTextMatrix(1, 2, QStringLiteral("c"));
        grid.setTextMatrix(1, 0, QStringLiteral("a"));
        QCOMPARE(grid.TextMatrix(1, 0), QStringLiteral("a"));
        QCOMPARE(grid.TextMatrix(1, 1), QString());
        QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("c"));
        grid.setTextMatrix(0, 1, QStringLiteral("header"));
        // Row 0 is not a model row: it appears as horizontal header data.
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("header"));
        grid.setRows(2); // lowering removes rows at the end
        grid.setRows(4); // raising adds empty ones
        QCOMPARE(grid.TextMatrix(1, 0), QStringLiteral("a"));
        QCOMPARE(grid.TextMatrix(3, 0), QString());
        // Four grid rows give three model rows because the header is not counted.
        QCOMPARE(grid.model()->rowCount(), 3);
    }

    void bulkFillMatchesInsertingAtRowOne() {
        FlexGrid byAddItem;
        FlexGrid bulk;
        for (FlexGrid* grid : {&byAddItem, &bulk}) {
            grid->setCols(2);
            grid->setRows(2);
            grid->setTextMatrix(1, 0, QStringLiteral("kept"));
        }
        const QList<QStringList> records = {{QStringLiteral("1"), QStringLiteral("a")},
                                            {QStringLiteral("2"), QStringLiteral("b")},
                                            {QStringLiteral("3"), QStringLiteral("c")}};
        for (const QStringList& record : records) {
            // AddItem with index 1 inserts above the earlier rows, so three inserts produce 3, 2,
            // 1 with the existing "kept" row at the bottom.
            byAddItem.AddItem(QString(), 1);
            byAddItem.setTextMatrix(1, 0, record.at(0));
            byAddItem.setTextMatrix(1, 1, record.at(1));
        }
        {
            // The comparisons run only after the GridFill has gone out of scope.
            GridFill fill(bulk);
            for (const QStringList& record : records)
                fill.add(record);
        }
        QCOMPARE(Column(bulk, 0), Column(byAddItem, 0));
        QCOMPARE(Column(bulk, 1), Column(byAddItem, 1));
        QCOMPARE(Column(bulk, 0), (QStringList{QStringLiteral("3"), QStringLiteral("2"),
                                               QStringLiteral("1"), QStringLiteral("kept")}));
    }

    void separatorInTextDoesNotSplitCells() {
        FlexGrid grid;
        {
            GridFill fill(grid);
            // A 0x1F character inside the first field must not push "c" out of column 1.
            fill.add(
                {QStringLiteral("a") + QChar(0x1F) + QStringLiteral("b"), QStringLiteral("c")});
        }
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("c"));
    }

    void setColumnWidths() {
        FlexGrid grid;
        grid.setCols(6);
        for (int c = 0; c < 6; ++c)
            grid.setColWidth(c, 100);
        // Only the listed columns change; the others keep their 100.
        SetColumnWidths(grid, QStringLiteral("2700-1600"));
        QCOMPARE(grid.ColWidth(0), 2700);
        QCOMPARE(grid.ColWidth(1), 1600);
        QCOMPARE(grid.ColWidth(2), 100);
        // Values beyond the six columns are ignored.
        SetColumnWidths(grid, QStringLiteral("1-2-3-4-5-6-7-8"));
        QCOMPARE(grid.ColWidth(5), 6);
        // ColWidth is in twips and columnWidth in pixels, at 15 twips to a pixel: 1 twip rounds to
        // 0 px, and 1500 twips give 100 px.
        QCOMPARE(grid.columnWidth(0), 0); // 15 twips to a pixel
        SetColumnWidths(grid, QStringLiteral("1500"));
        QCOMPARE(grid.columnWidth(0), 100);
    }

    void sortKeepsEmptyRowsBelow_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("expected");
        const QStringList input = {QStringLiteral("10"), QStringLiteral("9"),
                                   QStringLiteral("100")};
        // "123" and "321" sort by numeric value, "AZ" and "ZA" by text, so "100" falls between
        // "10" and "9". An unknown mode leaves the order unchanged.
        QTest::newRow("123") << QStringLiteral("123")
                             << QStringList{QStringLiteral("9"), QStringLiteral("10"),
                                            QStringLiteral("100")};
        QTest::newRow("321") << QStringLiteral("321")
                             << QStringList{QStringLiteral("100"), QStringLiteral("10"),
                                            QStringLiteral("9")};
        QTest::newRow("AZ") << QStringLiteral("AZ")
                            << QStringList{QStringLiteral("10"), QStringLiteral("100"),
                                           QStringLiteral("9")};
        QTest::newRow("ZA") << QStringLiteral("ZA")
                            << QStringList{QStringLiteral("9"), QStringLiteral("100"),
                                           QStringLiteral("10")};
        QTest::newRow("unknown") << QStringLiteral("xx") << input;
    }
    void sortKeepsEmptyRowsBelow() {
        QFETCH(QString, mode);
        QFETCH(QStringList, expected);
        FlexGrid grid;
        Fill(grid, {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("100"), QString(),
                    QString(), QString()});
        // The label column is cleared too, so rows 4 to 6 are wholly empty; they must stay below
        // in every mode, and the header must stay in place.
        grid.setTextMatrix(4, 1, QString());
        grid.setTextMatrix(5, 1, QString());
        grid.setTextMatrix(6, 1, QString());
        SortGrid(grid, 0, mode);
        QCOMPARE(grid.Rows(), 7);
        expected << QString() << QString() << QString();
        QCOMPARE(Column(grid, 0), expected);
        QCOMPARE(grid.TextMatrix(0, 0), QStringLiteral("head"));
    }

    void sortMovesWholeRowsStably() {
        FlexGrid grid;
        Fill(grid, {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2")});
        grid.setRow(1);
        ColorRow(grid, 1, Qt::red);
        SortFlexGrid(grid, 0, QStringLiteral("321"));
        // The two "2" rows keep their order (row1 before row3) under a descending sort, so the
        // sort is stable.
        QCOMPARE(Column(grid, 1), (QStringList{QStringLiteral("row1"), QStringLiteral("row3"),
                                               QStringLiteral("row2")}));
        grid.setRow(1);
        grid.setCol(1);
        // The red set on the row1 row travels with it, and that row is still at grid row 1.
        QCOMPARE(grid.CellForeColor(), QColor(Qt::red));
    }

    void sortOfHeaderAloneDoesNothing() {
        FlexGrid grid;
        grid.setRows(1);
        grid.setTextMatrix(0, 0, QStringLiteral("head"));
        SortGrid(grid, 0, QStringLiteral("AZ"));
        QCOMPARE(grid.Rows(), 1);
        QCOMPARE(grid.TextMatrix(0, 0), QStringLiteral("head"));
    }

    void sumColumn() {
        FlexGrid grid;
        Fill(grid, {QStringLiteral("1.25"), QStringLiteral("2.5"), QString()});
        // Empty cells count as zero; column 1 holds only labels, which sum to 0.
        QCOMPARE(SumColumn(grid, 0), 3.75);
        QCOMPARE(SumColumn(grid, 1), 0.0);
    }

    void colorRowRestoresRowAndEndsOnLastColumn() {
        FlexGrid grid;
        Fill(grid, {QStringLiteral("a"), QStringLiteral("b")}, 3);
        grid.setRow(2);
        grid.setCol(0);
        ColorRow(grid, 1, Qt::red);
        // ColorRow restores the current row but leaves the current column on the last one, 2 of 3
        // here.
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(grid.Col(), 2);
        // Model row 0 is grid row 1, the coloured one; model row 1, which is grid row 2, must have
        // no foreground set.
        QCOMPARE(grid.model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::red));
        QVERIFY(!grid.model()->index(1, 1).data(Qt::ForegroundRole).isValid());
    }

    void clickNamesTheCell() {
        FlexGrid grid;
        Fill(grid, {QStringLiteral("a"), QStringLiteral("b")});
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QSignalSpy clicks(&grid, &FlexGrid::Click);
        // Model row 1 is grid row 2, so the click must name row 2 and the text "row2".
        const QRect cell = grid.visualRect(grid.model()->index(1, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(grid.Col(), 1);
        QCOMPARE(grid.Text(), QStringLiteral("row2"));
    }

    // A window focuses its grid and then fills it: Enter acts on the first row before
    // any arrow key has made a cell current, and afterwards on the current cell.
    void enterActsOnFirstRowThenOnCurrentCell() {
        FlexGrid grid;
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
        Fill(grid, {QStringLiteral("a"), QStringLiteral("b")});
        // Filling after focusing leaves no current index, yet Return below still emits Click for
        // the first data row.
        QVERIFY(!grid.currentIndex().isValid());
        QSignalSpy clicks(&grid, &FlexGrid::Click);
        QTest::keyClick(&grid, Qt::Key_Return);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.Text(), QStringLiteral("a"));
        QTest::keyClick(&grid, Qt::Key_Down);
        // Key_Enter (the keypad key) is handled like Return and now acts on the current row 2.
        QTest::keyClick(&grid, Qt::Key_Enter);
        QCOMPARE(clicks.size(), 2);
        QCOMPARE(grid.Row(), 2);
    }

    void centerAllColumns() {
        FlexGrid grid;
        Fill(grid, {QStringLiteral("a")}, 3);
        CenterAllColumns(grid);
        for (int c = 0; c < 3; ++c) {
            const auto alignment =
                grid.model()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
            QVERIFY(alignment & Qt::AlignHCenter);
        }
    }
};

RUKNA_TEST_MAIN(TestGrid)
#include "test_grid.moc"
