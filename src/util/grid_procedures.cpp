/*
 * Helpers that act on a FlexGrid only through its public operations; the sort and the row
 * colouring go through the grid's current column, so both leave Col() changed.
 */
#include "util/grid_procedures.h"

#include "util/flex_grid.h"
#include "util/number_text.h"

void SetColumnWidths(FlexGrid& grid, const QString& widthList) {
    const QStringList pieces = widthList.split(QLatin1Char('-'));
    // A piece that does not start with a number gives 0 twips: "2700-x-1200" on a two-column grid
    // sets 2700 and 0.
    for (int i = 0; i <= 50 && i < pieces.size() && i < grid.Cols(); ++i)
        grid.setColWidth(i, static_cast<int>(ReadNumber(pieces.at(i))));
}

void CenterAllColumns(FlexGrid& grid) {
    for (int c = 0; c < grid.Cols(); ++c)
        grid.setColAlignment(c, 3);
}

void CenterFlexColumns(FlexGrid& grid) {
    CenterAllColumns(grid);
}

void SortGrid(FlexGrid& grid, int col, const QString& mode) {
    const int rows = grid.Rows();
    if (rows < 2)
        return;
    int last = rows - 1;
    // With 10 rows, where rows 8 and 9 are blank in the column, last ends at 7; row 1 is never cut
    // off, even when blank.
    while (last > 1 && grid.TextMatrix(last, col).isEmpty())
        --last;
    int flexMode = 0;
    if (mode == QLatin1String("AZ"))
        flexMode = 7;
    else if (mode == QLatin1String("ZA"))
        flexMode = 8;
    else if (mode == QLatin1String("123"))
        flexMode = 3;
    else if (mode == QLatin1String("321"))
        flexMode = 4;
    // The padding rows leave the grid for the sort and come back empty below it.
    grid.setRows(last + 1);
    grid.setCol(col);
    grid.setSort(flexMode);
    grid.setRows(rows);
}

void SortFlexGrid(FlexGrid& grid, int col, const QString& mode) {
    SortGrid(grid, col, mode);
}

double SumColumn(const FlexGrid& grid, int col) {
    double total = 0;
    // A cell whose text does not start with a number adds 0.
    for (int r = 0; r < grid.Rows(); ++r)
        total += ReadNumber(grid.TextMatrix(r, col));
    return RoundHalfEven(total, 2);
}

void ColorRow(FlexGrid& grid, int row, const QColor& color) {
    const int remembered = grid.Row();
    grid.setRow(row);
    for (int c = 0; c < grid.Cols(); ++c) {
        grid.setCol(c);
        grid.setCellForeColor(color);
    }
    grid.setRow(remembered);
}
