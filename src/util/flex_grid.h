#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QTableView>
#include <memory>
#include <vector>

// The cells of a grid: row 0 is the header, rows 1.. the data. Each row keeps its
// cells in one text (joined by a separator) so that a grid of millions of rows costs
// little more than its texts.
class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FlexGridModel(QObject* parent = nullptr);

    int rows() const { return static_cast<int>(rows_.size()); }
    int cols() const { return cols_; }
    void setRows(int count);
    void setCols(int count);
    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    QColor foreColor(int row, int col) const;
    void setForeColor(int row, int col, const QColor& color);
    void setAlignment(int col, Qt::Alignment alignment);
    void insertRow(int index);
    // Inserts the records at row 1 in reverse order: the same result as inserting
    // each one at row 1 in turn, in linear time.
    void insertRecordsAtTop(std::vector<QString>&& joinedRecords);
    // Stable sort of rows 1.. on one column, numeric or by text.
    void sortRows(int col, bool numeric, bool descending);

    static QString joinCells(const QStringList& cells);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        QString cells;
        std::unique_ptr<std::vector<QRgb>> colors; // only for rows given a colour
    };
    std::vector<Row> rows_;
    int cols_ = 2;
    std::vector<Qt::Alignment> alignments_;
};

// The grid control of every list: flex-grid operations over a table view.
// Widths are in twips (15 to a pixel); column 0 stands at the reading start.
class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    int Rows() const { return model_->rows(); }
    void setRows(int count);
    int Cols() const { return model_->cols(); }
    void setCols(int count);
    int Row() const { return row_; }
    void setRow(int row) { row_ = row; }
    int Col() const { return col_; }
    void setCol(int col) { col_ = col; }
    QString Text() const { return TextMatrix(row_, col_); }
    QString TextMatrix(int row, int col) const { return model_->text(row, col); }
    void setTextMatrix(int row, int col, const QString& text) { model_->setText(row, col, text); }
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    void setColAlignment(int col, int flexAlignment);
    void AddItem(const QString& text, int index);
    // 3 numeric ascending, 4 numeric descending, 7 text ascending, 8 text descending.
    void setSort(int mode);
    QColor CellForeColor() const { return model_->foreColor(row_, col_); }
    void setCellForeColor(const QColor& color) { model_->setForeColor(row_, col_, color); }
    // Adds records under the header as if each had been inserted at row 1.
    void insertRecordsAtTop(std::vector<QString>&& joinedRecords);

    FlexGridModel* gridModel() const { return model_; }

signals:
    // The user clicked a data cell; Row() and Col() name it.
    void Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onCellActivated(const QModelIndex& index);
    QModelIndex cellForEnter() const;

    FlexGridModel* model_;
    std::vector<int> twips_;
    int row_ = 0;
    int col_ = 0;
};

// Collects the records of a query for one bulk fill of a grid.
class GridFill {
public:
    explicit GridFill(FlexGrid& grid) : grid_(grid) {}
    ~GridFill() { finish(); }
    GridFill(const GridFill&) = delete;
    GridFill& operator=(const GridFill&) = delete;

    void add(const QStringList& cells) { records_.push_back(FlexGridModel::joinCells(cells)); }
    std::size_t count() const { return records_.size(); }
    void finish();

private:
    FlexGrid& grid_;
    std::vector<QString> records_;
};
