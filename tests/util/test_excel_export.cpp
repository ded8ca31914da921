/*
 * Checks that ExportGridToExcel writes a FlexGrid into an .xlsx workbook with the expected values,
 * number-or-text typing, styles, column widths and sheet splitting, and that a failed or
 * empty-named export leaves the target folder as it was. The helpers pull single members out of
 * the zip archive with the unzip command. ReadStyles then turns the stylesheet into a list indexed
 * like the cells' s attribute, and ReadWorkbook turns one worksheet into a Workbook keyed by cell
 * reference. Each test can then compare what it put into the grid with what the file holds. Every
 * test works in its own QTemporaryDir.
 */
#include "support/test_main.h"
#include "util/excel_export.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include <unistd.h>

namespace {

// A cell's formatting as resolved through the stylesheet; a font, fill or alignment the stylesheet
// leaves out reads as false or an empty string.
struct Style {
    bool bold = false;
    QString fill;      // ARGB as the workbook writes it
    QString alignment; // horizontal
};

// number is true when the c element had no t attribute, meaning the workbook stored a numeric
// value rather than a string; text then holds the value as written in the file.
struct Cell {
    QString text;
    bool number = false;
    Style style;
};

// What a workbook holds, read back from its parts.
struct Workbook {
    // Keys are compared as strings, so "A10" sorts before "A2"; the tests only look cells up by
    // key or count them.
    std::map<QString, Cell> cells; // "A1" ...
    // Keyed by each col element's min attribute, so a col spanning several columns is recorded
    // only under its first; hidden uses the same key.
    std::map<int, double> widths;  // worksheet column from 1
    std::map<int, bool> hidden;
    QStringList rows; // the "r" of every row, in order
};

// Prints one archive member to standard output with `unzip -p`. It returns an empty array if the
// process fails to finish within 60 s or exits non-zero, for example when the member is missing;
// the parsers then see an empty document and yield no styles or cells.
QByteArray Part(const QString& path, const QString& part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, part});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// Walks the stylesheet once and tracks which list section it is in. Fonts and fills are collected
// in document order, so each cellXfs xf can resolve its fontId and fillId by position. Each
// cellXfs xf appends one Style, so a cell's s attribute indexes straight into the result.
// cellStyleXfs is tracked only so that its xf and alignment elements are not taken as cell
// formats.
QList<Style> ReadStyles(const QByteArray& xml) {
    QList<bool> fonts;
    QStringList fills;
    QList<Style> styles;
    QXmlStreamReader reader(xml);
    QString section;
    // readNextStartElement also returns false when it stops on an end element, so the atEnd test
    // keeps the loop going past end tags until the document is exhausted.
    while (reader.readNextStartElement() || !reader.atEnd()) {
        if (!reader.isStartElement())
            continue;
        const auto name = reader.name();
        if (name == QLatin1String("fonts") || name == QLatin1String("fills") ||
            name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs"))
            section = name.toString();
        else if (name == QLatin1String("font") && section == QLatin1String("fonts"))
            fonts.append(false);
        else if (name == QLatin1String("b") && section == QLatin1String("fonts"))
            fonts.last() = true;
        else if (name == QLatin1String("fill"))
            fills.append(QString());
        else if (name == QLatin1String("fgColor") && section == QLatin1String("fills"))
            fills.last() = reader.attributes().value(QLatin1String("rgb")).toString();
        else if (name == QLatin1String("xf") && section == QLatin1String("cellXfs")) {
            // QList::value returns false or an empty string for an id outside the lists, and a
            // missing attribute converts to 0, which selects the first font or fill.
            const auto attributes = reader.attributes();
            styles.append({fonts.value(attributes.value(QLatin1String("fontId")).toInt()),
                           fills.value(attributes.value(QLatin1String("fillId")).toInt()),
                           {}});
        } else if (name == QLatin1String("alignment") && section == QLatin1String("cellXfs"))
            styles.last().alignment =
                reader.attributes().value(QLatin1String("horizontal")).toString();
    }
    return styles;
}

// Reads the stylesheet first so that cell s indexes can be resolved, then scans
// xl/worksheets/sheetN.xml for the given sheet number. ref remembers the latest c element so that
// its nested t (inline string) or v (value) fills that cell's text. The text checks therefore only
// hold when strings are written inline rather than as shared-string indexes.
Workbook ReadWorkbook(const QString& path, int sheet = 1) {
    Workbook book;
    const QList<Style> styles = ReadStyles(Part(path, QStringLiteral("xl/styles.xml")));
    QXmlStreamReader reader(Part(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    QString ref;
    while (!reader.atEnd()) {
        if (!reader.readNext() || !reader.isStartElement())
            continue;
        const auto name = reader.name();
        const auto attributes = reader.attributes();
        if (name == QLatin1String("col")) {
            const int col = attributes.value(QLatin1String("min")).toInt();
            book.widths[col] = attributes.value(QLatin1String("width")).toDouble();
            // Only the literal "1" counts as hidden.
            book.hidden[col] = attributes.value(QLatin1String("hidden")) == QLatin1String("1");
        } else if (name == QLatin1String("row")) {
            book.rows.append(attributes.value(QLatin1String("r")).toString());
        } else if (name == QLatin1String("c")) {
            ref = attributes.value(QLatin1String("r")).toString();
            // operator[] creates the entry, so an empty cell written as a bare c element still
            // appears in cells; the count of 12 cells in cellsFormatsAndWidths depends on this.
            Cell& cell = book.cells[ref];
            // A cell with no s attribute gets styles.value(0), the first cell format.
            cell.style = styles.value(attributes.value(QLatin1String("s")).toInt());
            cell.number = !attributes.hasAttribute(QLatin1String("t"));
        } else if (name == QLatin1String("t") || name == QLatin1String("v")) {
            book.cells[ref].text = reader.readElementText();
        }
    }
    return book;
}

// The fills the style checks expect, in the ARGB form the stylesheet's rgb attribute uses.
const QString kBodyFill = QStringLiteral("FFFAFAD2");
const QString kHeaderFill = QStringLiteral("FF5AC8FA");

// Row 0 of rows becomes the grid's header row. The column count comes from rows.first(), so at
// least one row is required, and shorter rows leave their remaining cells empty.
void FillGrid(FlexGrid& grid, const QList<QStringList>& rows) {
    grid.setCols(static_cast<int>(rows.first().size()));
    grid.setRows(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid.setTextMatrix(r, c, rows[r][c]);
}

// Hidden entries are included, so a leftover temporary or dot file from an export would make the
// before-and-after comparisons fail.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestExcelExport : public QObject {
    Q_OBJECT
private slots:
    void cellsFormatsAndWidths() {
        QTemporaryDir folder;
        FlexGrid grid;
        FillGrid(grid, {{QStringLiteral("الصنف"), QStringLiteral("الخصم"),
                         QStringLiteral("المطلوب"), QString()},
                        {QStringLiteral("بانادول 500"), QStringLiteral("12.5"), QStringLiteral("3"),
                         QStringLiteral("1012345678")},
                        {QStringLiteral("O'Neil & <co>"), QStringLiteral("010"), QString(),
                         QStringLiteral("12.50")}});
        // Dash-separated widths in twips, one per column; the last column gets width zero.
        SetColumnWidths(grid, QStringLiteral("4300-1000-1050-0"));

        // The name is given without an extension and the export adds ".xlsx".
        QVERIFY(ExportGridToExcel(grid, QStringLiteral("AO-24031510"), folder.path()));
        // A single entry also shows that no temporary or backup file was left beside the workbook.
        QCOMPARE(Entries(folder.path()), QStringList{QStringLiteral("AO-24031510.xlsx")});

        const Workbook book = ReadWorkbook(folder.filePath(QStringLiteral("AO-24031510.xlsx")));
        QCOMPARE(book.rows,
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        // at() throws for a missing reference, so an absent cell fails the test instead of reading
        // as empty.
        const auto cell = [&book](const char* ref) { return book.cells.at(QLatin1String(ref)); };
        QCOMPARE(cell("A1").text, QStringLiteral("الصنف"));
        QCOMPARE(cell("A2").text, QStringLiteral("بانادول 500"));
        QCOMPARE(cell("A3").text, QStringLiteral("O'Neil & <co>"));
        // Plain numbers become numbers; texts that only look like numbers keep their form.
        QVERIFY(cell("B2").number);
        QCOMPARE(cell("B2").text.toDouble(), 12.5);
        // Ten digits with no leading zero are still stored as a number, whereas "12.50" in D3
        // stays text because of its trailing zero.
        QVERIFY(cell("D2").number);
        QCOMPARE(cell("D2").text.toDouble(), 1012345678.0);
        QVERIFY(!cell("B3").number);
        QCOMPARE(cell("B3").text, QStringLiteral("010"));
        QVERIFY(!cell("D3").number);
        QCOMPARE(cell("D3").text, QStringLiteral("12.50"));

        // Every cell of the grid is there, empty ones included, bold and centred; the
        // header row light blue, the others light yellow.
        QCOMPARE(book.cells.size(), std::size_t(12));
        for (const auto& [ref, value] : book.cells) {
            QVERIFY2(value.style.bold, qPrintable(ref));
            QCOMPARE(value.style.alignment, QStringLiteral("center"));
            // Matching on a final '1' picks out row 1 only because this grid has three rows; a row
            // 11 would match as well.
            QCOMPARE(value.style.fill, ref.endsWith(QLatin1Char('1')) ? kHeaderFill : kBodyFill);
        }
        QVERIFY(cell("C3").text.isEmpty());
        QVERIFY(cell("D1").text.isEmpty());

        // Widths are the grid's twips / 100 characters (the workbook adds its cell padding).
        QCOMPARE(book.widths.size(), std::size_t(4));
        // Worked example: 4300 twips / 100 = 43 characters. The tolerance of 1 leaves room for the
        // padding the workbook adds.
        QVERIFY(qAbs(book.widths.at(1) - 43.0) < 1.0);
        QVERIFY(qAbs(book.widths.at(2) - 10.0) < 1.0);
        QVERIFY(qAbs(book.widths.at(3) - 10.5) < 1.0);
        // A zero-width column may come out either with width 0 or as a hidden column, and both are
        // accepted.
        QVERIFY(book.widths.at(4) == 0.0 || book.hidden.at(4));
        // 10 and 10.5 fall within each other's tolerance, so this ordering check is what separates
        // the 1000- and 1050-twip columns.
        QVERIFY(book.widths.at(3) > book.widths.at(2));
    }

    // Up to 15 significant digits are accepted as numbers ("12345678901.2345" has 15) and 16 are
    // not. A leading zero, a trailing point, an exponent, inner blanks, Arabic-Indic digits and a
    // lone minus all keep the text form, while "0" by itself is a number.
    void plainNumbersBecomeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("integer") << QStringLiteral("240315") << true;
        QTest::newRow("negative") << QStringLiteral("-3") << true;
        QTest::newRow("fraction") << QStringLiteral("0.1") << true;
        QTest::newRow("fifteen digits") << QStringLiteral("12345678901.2345") << true;
        QTest::newRow("zero") << QStringLiteral("0") << true;
        QTest::newRow("sixteen digits") << QStringLiteral("1234567890123456") << false;
        QTest::newRow("long digits") << QStringLiteral("123456789012345678901234567890") << false;
        QTest::newRow("leading zero") << QStringLiteral("0101234567") << false;
        QTest::newRow("trailing point") << QStringLiteral("12.") << false;
        QTest::newRow("exponent") << QStringLiteral("1e5") << false;
        QTest::newRow("blank inside") << QStringLiteral("1 2") << false;
        QTest::newRow("arabic digits") << QStringLiteral("١٢") << false;
        QTest::newRow("minus alone") << QStringLiteral("-") << false;
    }
    void plainNumbersBecomeNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        QTemporaryDir folder;
        FlexGrid grid;
        // Header "h" in A1, with the text under test in A2.
        FillGrid(grid, {{QStringLiteral("h")}, {text}});
        QVERIFY(ExportGridToExcel(grid, QStringLiteral("n"), folder.path()));
        const Cell cell =
            ReadWorkbook(folder.filePath(QStringLiteral("n.xlsx"))).cells.at(QStringLiteral("A2"));
        QCOMPARE(cell.number, number);
        // A number is compared as a double because the workbook may write a different textual form
        // of it; text must come back exactly.
        if (number)
            QCOMPARE(cell.text.toDouble(), text.toDouble());
        else
            QCOMPARE(cell.text, text);
    }

    // The second header cell is empty but is still written, with the header fill and bold.
    void headerAloneIsOneBlueRow() {
        QTemporaryDir folder;
        FlexGrid grid;
        grid.setRows(1);
        grid.setCols(2);
        grid.setTextMatrix(0, 0, QStringLiteral("الصنف"));
        // A trailing separator on the folder still yields the same file path.
        QVERIFY(ExportGridToExcel(grid, QStringLiteral("head"), folder.path() + QLatin1Char('/')));
        const Workbook book = ReadWorkbook(folder.filePath(QStringLiteral("head.xlsx")));
        QCOMPARE(book.rows, QStringList{QStringLiteral("1")});
        QCOMPARE(book.cells.size(), std::size_t(2));
        for (const auto& [ref, value] : book.cells) {
            QCOMPARE(value.style.fill, kHeaderFill);
            QVERIFY(value.style.bold);
        }
    }

    void anExistingFileIsReplaced() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("AOX-24031510.xlsx"));
        FlexGrid grid;
        FillGrid(grid, {{QStringLiteral("h")}, {QStringLiteral("first")}});
        QVERIFY(ExportGridToExcel(grid, QStringLiteral("AOX-24031510"), folder.path()));
        // Whatever the process's file-creation mask, an export is its owner's only.
        QCOMPARE(QFile::permissions(path) &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        grid.setTextMatrix(1, 0, QStringLiteral("second"));
        // Making the first export read-only shows that replacing it does not depend on write
        // permission on the old file.
        QFile::setPermissions(path, QFile::ReadOwner); // a read-only file is replaced too
        QVERIFY(ExportGridToExcel(grid, QStringLiteral("AOX-24031510"), folder.path()));

        QCOMPARE(ReadWorkbook(path).cells.at(QStringLiteral("A2")).text, QStringLiteral("second"));
        // One entry means the replacement left neither the old file nor a temporary file behind.
        QCOMPARE(Entries(folder.path()), QStringList{QStringLiteral("AOX-24031510.xlsx")});
    }

    void nothingIsWrittenWhenTheFileCannotBeReplaced_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("a folder of that name") << QStringLiteral("folder");
        QTest::newRow("the export folder is a file") << QStringLiteral("file");
        QTest::newRow("a read-only folder") << QStringLiteral("read-only");
    }
    void nothingIsWrittenWhenTheFileCannotBeReplaced() {
        QFETCH(QString, obstacle);
        QTemporaryDir base;
        QString folder = base.path();
        if (obstacle == QLatin1String("folder")) {
            // A non-empty folder under the export's file name, so it cannot simply be removed and
            // replaced.
            QVERIFY(QDir(folder).mkpath(QStringLiteral("AO-1.xlsx/inside")));
        } else if (obstacle == QLatin1String("file")) {
            QFile file(base.filePath(QStringLiteral("plain")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The export folder is pointed at a regular file, so nothing can be created inside it.
            folder = file.fileName();
        } else {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            // access reports the folder as still writable for privileged users, in which case the
            // test cannot provoke the failure and is skipped.
            if (::access(QFile::encodeName(folder).constData(), W_OK) == 0)
                QSKIP("this user may write into read-only folders");
        }
        const QStringList before = Entries(base.path());
        FlexGrid grid;
        FillGrid(grid, {{QStringLiteral("h")}, {QStringLiteral("v")}});

        QVERIFY(!ExportGridToExcel(grid, QStringLiteral("AO-1"), folder));
        // The listing of the base folder must be unchanged: no partial, temporary or renamed file
        // may remain.
        QCOMPARE(Entries(base.path()), before);
        // Restores write permission so that QTemporaryDir can delete the folder when it is
        // destroyed.
        QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void anEmptyNameWritesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
    }
    void anEmptyNameWritesNothing() {
        QFETCH(QString, name);
        QTemporaryDir folder;
        FlexGrid grid;
        // The name is checked before anything else, since even an empty grid is rejected and the
        // folder stays empty.
        QVERIFY(!ExportGridToExcel(grid, name, folder.path()));
        QVERIFY(Entries(folder.path()).isEmpty());
    }

    void aGridLongerThanASheetGoesOnOverAnotherSheet() {
        QTemporaryDir folder;
        FlexGrid grid;
        grid.setCols(1);
        grid.setRows(1048576 + 2); // header, one full sheet of data rows and two more
        grid.setTextMatrix(0, 0, QStringLiteral("الصنف"));
        // Worked example: a sheet holds 1048576 rows, the header plus 1048575 data rows, so grid
        // row 1048575 is the last one on sheet 1.
        grid.setTextMatrix(1048575, 0, QStringLiteral("last of sheet 1"));
        grid.setTextMatrix(1048576, 0, QStringLiteral("first of sheet 2"));
        QVERIFY(ExportGridToExcel(grid, QStringLiteral("long"), folder.path()));

        // The remaining grid rows 1048576 and 1048577 go onto sheet 2 below a repeated header,
        // which gives sheet rows 1 to 3.
        const Workbook second = ReadWorkbook(folder.filePath(QStringLiteral("long.xlsx")), 2);
        QCOMPARE(second.rows,
                 (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(second.cells.at(QStringLiteral("A1")).text, QStringLiteral("الصنف"));
        QCOMPARE(second.cells.at(QStringLiteral("A1")).style.fill, kHeaderFill);
        QCOMPARE(second.cells.at(QStringLiteral("A2")).text, QStringLiteral("first of sheet 2"));
    }
};

RUKNA_TEST_MAIN(TestExcelExport)
#include "test_excel_export.moc"
