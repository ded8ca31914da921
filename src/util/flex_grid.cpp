/*
 * Holds a grid's text in FlexGridModel and shows it through the FlexGrid view. In the model, row 0
 * of rows_ is the header and model row r is rows_[r + 1]. Each row keeps its cells as one string
 * joined by a separator character, with optional per-cell colours. FlexGrid keeps column widths in
 * twips and the last clicked row and column. Clicking, or pressing Enter, records that cell and
 * emits Click. GridFill gathers records and hands them over in one reset through finish().
 */
#include "util/flex_grid.h"

#include "util/number_text.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace {

// The unit-separator control character. joinCells replaces it with a space inside cell text, so it
// can never split a cell.
constexpr QChar kSeparator(0x1F);
// Pixels are twips divided by 15; for example, the default of 960 twips is 64 pixels.
constexpr int kTwipsPerPixel = 15;
constexpr int kDefaultTwips = 960;

// The text of cell col in a joined row, as a view into it.
QStringView CellView(const QString& joined, int col) {
    // Walks past col separators. A cell beyond the last separator (a trimmed trailing cell) gives
    // an empty view. For example, in "a␟b", col 1 gives "b" and col 2 gives empty.
    qsizetype start = 0;
    for (int i = 0; i < col; ++i) {
        const qsizetype next = joined.indexOf(kSeparator, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    qsizetype end = joined.indexOf(kSeparator, start);
    if (end < 0)
        end = joined.size();
    return QStringView(joined).mid(start, end - start);
}

} // namespace

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {
    // Starts with the header plus one data row, so the view shows one row.
    rows_.resize(2);
    alignments_.assign(cols_, Qt::AlignLeading | Qt::AlignVCenter);
}

QString FlexGridModel::joinCells(const QStringList& cells) {
    QString joined;
    // The size starts at the cell count, which is enough room for the separators.
    qsizetype size = cells.size();
    for (const QString& cell : cells)
        size += cell.size();
    joined.reserve(size);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            joined += kSeparator;
        // The cell is copied because replace() changes the string it is called on.
        QString cell = cells.at(i);
        joined += cell.replace(kSeparator, QLatin1Char(' '));
    }
    return joined;
}

void FlexGridModel::setRows(int count) {
    // At least the header row is kept. The count always includes the header.
    count = std::max(count, 1);
    if (count == rows())
        return;
    beginResetModel();
    // The model is reset rather than sending insert or remove signals, and the view re-applies its
    // widths after the reset.
    rows_.resize(count);
    endResetModel();
}

void FlexGridModel::setCols(int count) {
    count = std::max(count, 1);
    if (count == cols_)
        return;
    beginResetModel();
    cols_ = count;
    // New columns get the default alignment: reading start, vertically centred.
    alignments_.resize(count, Qt::AlignLeading | Qt::AlignVCenter);
    endResetModel();
}

QString FlexGridModel::text(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0 || col >= cols_)
        return {};
    return CellView(rows_[row].cells, col).toString();
}

void FlexGridModel::setText(int row, int col, const QString& text) {
    if (row < 0 || row >= rows() || col < 0 || col >= cols_)
        return;
    QStringList cells;
    cells.reserve(cols_);
    for (int c = 0; c < cols_; ++c)
        cells.append(c == col ? text : CellView(rows_[row].cells, c).toString());
    // Trailing empty cells are dropped, so clearing the last cells shortens the string. CellView
    // still reads them as empty.
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    rows_[row].cells = joinCells(cells);
    // Row 0 is the header and changes the header. Data row r is model row r − 1.
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

QColor FlexGridModel::foreColor(int row, int col) const {
    if (row < 0 || row >= rows() || col < 0 || col >= cols_ || !rows_[row].colors)
        return {};
    const auto& colors = *rows_[row].colors;
    // Alpha 0 marks "no colour". color.rgb() always has full alpha, so a set colour, even black,
    // is never read as unset.
    if (col >= static_cast<int>(colors.size()) || qAlpha(colors[col]) == 0)
        return {};
    return QColor::fromRgb(colors[col]);
}

void FlexGridModel::setForeColor(int row, int col, const QColor& color) {
    if (row < 0 || row >= rows() || col < 0 || col >= cols_)
        return;
    auto& colors = rows_[row].colors;
    if (!colors)
        colors = std::make_unique<std::vector<QRgb>>();
    if (static_cast<int>(colors->size()) <= col)
        colors->resize(col + 1, 0);
    (*colors)[col] = color.isValid() ? color.rgb() : 0;
    // The header row sends no signal, because data() never shows header colours.
    if (row > 0)
        emit dataChanged(index(row - 1, col), index(row - 1, col), {Qt::ForegroundRole});
}

void FlexGridModel::setAlignment(int col, Qt::Alignment alignment) {
    if (col < 0 || col >= cols_)
        return;
    alignments_[col] = alignment;
    // rows() − 2 is the last model row, since the header is not a model row.
    if (rows() > 1)
        emit dataChanged(index(0, col), index(rows() - 2, col), {Qt::TextAlignmentRole});
}

void FlexGridModel::insertRow(int index) {
    // Clamping keeps new rows below the header, and rows() appends at the end. The model sees the
    // new row at index − 1.
    index = std::clamp(index, 1, rows());
    beginInsertRows({}, index - 1, index - 1);
    rows_.insert(rows_.begin() + index, Row{});
    endInsertRows();
}

void FlexGridModel::insertRecordsAtTop(std::vector<QString>&& joinedRecords) {
    if (joinedRecords.empty())
        return;
    beginResetModel();
    std::vector<Row> merged;
    merged.reserve(rows_.size() + joinedRecords.size());
    // The header stays first. Records are added in reverse, so [a, b, c] gives header, c, b, a,
    // then the old rows.
    merged.push_back(std::move(rows_.front()));
    for (auto it = joinedRecords.rbegin(); it != joinedRecords.rend(); ++it)
        merged.push_back(Row{std::move(*it), nullptr});
    for (auto it = rows_.begin() + 1; it != rows_.end(); ++it)
        merged.push_back(std::move(*it));
    rows_ = std::move(merged);
    // Leaves the caller's moved-from vector empty.
    joinedRecords.clear();
    endResetModel();
}

void FlexGridModel::sortRows(int col, bool numeric, bool descending) {
    // With fewer than two data rows there is nothing to sort.
    if (rows() < 3)
        return;
    beginResetModel();
    if (numeric) {
        // Read each key once; a million rows must not parse their numbers n log n times.
        std::vector<std::pair<double, std::size_t>> keys;
        keys.reserve(rows_.size() - 1);
        for (std::size_t r = 1; r < rows_.size(); ++r)
            keys.emplace_back(ReadNumber(CellView(rows_[r].cells, col)), r);
        // A stable sort keeps rows with equal keys in their current order. key.second is each
        // row's index in rows_.
        std::stable_sort(keys.begin(), keys.end(), [descending](const auto& a, const auto& b) {
            return descending ? a.first > b.first : a.first < b.first;
        });
        std::vector<Row> sorted;
        sorted.reserve(rows_.size());
        sorted.push_back(std::move(rows_.front()));
        for (const auto& key : keys)
            sorted.push_back(std::move(rows_[key.second]));
        rows_ = std::move(sorted);
    } else {
        std::stable_sort(
            rows_.begin() + 1, rows_.end(), [col, descending](const Row& a, const Row& b) {
                // Compares as case-sensitive UTF-16 text, so "10" sorts before "9".
                const int order = CellView(a.cells, col).compare(CellView(b.cells, col));
                return descending ? order > 0 : order < 0;
            });
    }
    endResetModel();
}

int FlexGridModel::rowCount(const QModelIndex& parent) const {
    // The header is not a model row. The table has no child rows.
    return parent.isValid() ? 0 : rows() - 1;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Adds 1 to skip the header in rows_.
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return text(row, index.column());
    case Qt::ForegroundRole: {
        const QColor color = foreColor(row, index.column());
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignments_[index.column()]);
    default:
        return {};
    }
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return text(0, section);
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

FlexGrid::FlexGrid(QWidget* parent) : QTableView(parent), model_(new FlexGridModel(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is fixed at the font's height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0); // widths come from the screens, in twips
    horizontalHeader()->setStretchLastSection(false);
    // ColWidth reports these stored twips, not the header's pixel widths.
    twips_.assign(Cols(), kDefaultTwips);
    connect(this, &QTableView::clicked, this, &FlexGrid::onCellActivated);
    // After every reset (from setRows, setCols, a sort or a bulk insert), pixel widths are set
    // again from twips_.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < Cols(); ++c)
            setColumnWidth(c, ColWidth(c) / kTwipsPerPixel);
    });
}

void FlexGrid::setRows(int count) {
    model_->setRows(count);
    // Keeps row_ inside the grid after it shrinks. It may become 0, the header.
    row_ = std::min(row_, Rows() - 1);
}

void FlexGrid::setCols(int count) {
    model_->setCols(count);
    twips_.resize(Cols(), kDefaultTwips);
    col_ = std::min(col_, Cols() - 1);
}

int FlexGrid::ColWidth(int col) const {
    return col >= 0 && col < static_cast<int>(twips_.size()) ? twips_[col] : 0;
}

void FlexGrid::setColWidth(int col, int twips) {
    if (col < 0 || col >= Cols())
        return;
    // A negative width is stored as 0. Pixels use integer division, so 1000 twips is 66 pixels.
    twips_[col] = std::max(twips, 0);
    setColumnWidth(col, twips_[col] / kTwipsPerPixel);
}

void FlexGrid::setColAlignment(int col, int flexAlignment) {
    // 0-2 reading start, 3-5 centre, 6-8 reading end; top, middle, bottom in each.
    Qt::Alignment horizontal = Qt::AlignLeading;
    // For example, 4 gives centre. Values outside 0–8 stay at reading start.
    if (flexAlignment >= 3 && flexAlignment <= 5)
        horizontal = Qt::AlignHCenter;
    else if (flexAlignment >= 6 && flexAlignment <= 8)
        horizontal = Qt::AlignTrailing;
    model_->setAlignment(col, horizontal | Qt::AlignVCenter);
}

void FlexGrid::AddItem(const QString& text, int index) {
    model_->insertRow(index);
    // Repeats insertRow's clamp, so the text lands in column 0 of the row just inserted.
    if (!text.isEmpty())
        model_->setText(std::clamp(index, 1, Rows() - 1), 0, text);
}

void FlexGrid::setSort(int mode) {
    // Sorts by col_, the last clicked column. Only modes 3, 4, 7 and 8 do anything.
    switch (mode) {
    case 3:
        model_->sortRows(col_, true, false);
        break;
    case 4:
        model_->sortRows(col_, true, true);
        break;
    case 7:
        model_->sortRows(col_, false, false);
        break;
    case 8:
        model_->sortRows(col_, false, true);
        break;
    default:
        break;
    }
}

void FlexGrid::insertRecordsAtTop(std::vector<QString>&& joinedRecords) {
    model_->insertRecordsAtTop(std::move(joinedRecords));
}

void FlexGrid::onCellActivated(const QModelIndex& index) {
    if (!index.isValid())
        return;
    // row_ uses grid numbering, in which the header is row 0.
    row_ = index.row() + 1;
    col_ = index.column();
    emit Click();
}

// The cell Enter acts on: the current one, else (a grid just filled and focused, before
// any arrow key) the first selected one, else the first cell of the first data row.
QModelIndex FlexGrid::cellForEnter() const {
    if (currentIndex().isValid())
        return currentIndex();
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (!selected.isEmpty())
        return selected.first();
    return model()->index(0, 0);
}

void FlexGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QModelIndex cell = cellForEnter();
        if (cell.isValid()) {
            setCurrentIndex(cell);
            // Enter acts like a click and emits Click. Other keys take the table's normal path.
            onCellActivated(cell);
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridFill::finish() {
    // Buffered records go in with a single reset. clear() leaves the buffer empty for the next
    // fill.
    if (!records_.empty())
        grid_.insertRecordsAtTop(std::move(records_));
    records_.clear();
}
