#pragma once

#include <QColor>
#include <QString>

class FlexGrid;

// Column widths from a text such as "2700-1600-1200": twips per column from column 0;
// missing pieces and missing columns are skipped; at most 51 columns are set.
void SetColumnWidths(FlexGrid& grid, const QString& widthList);
// Centres the text of every column.
void CenterAllColumns(FlexGrid& grid);
void CenterFlexColumns(FlexGrid& grid);
// Sorts the rows that have text in the column ("AZ", "ZA", "123", "321"); the empty
// rows at the bottom stay there.
void SortGrid(FlexGrid& grid, int col, const QString& mode);
void SortFlexGrid(FlexGrid& grid, int col, const QString& mode);
// The total of a column's numbers, header included, rounded to 2 decimals.
double SumColumn(const FlexGrid& grid, int col);
// Gives every cell of a row the text colour; the current row stays, the current
// column ends on the last one.
void ColorRow(FlexGrid& grid, int row, const QColor& color);
