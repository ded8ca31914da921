#pragma once

#include "util/shell.h"

#include <QString>

class FlexGrid;

// Saves every cell of the grid, header row included, as a workbook named name +
// ".xlsx" in the folder (a trailing separator is optional): every cell centred,
// bold, light yellow; the header row light blue; each column as wide as the grid's
// (twips / 100 characters). A file of that name is replaced. The workbook is written
// beside it under a temporary name and renamed into place, so an empty name, a file
// that cannot be replaced or a write error gives false and leaves the folder as it
// was. Shows no message: the caller tells the user.
bool ExportGridToExcel(const FlexGrid& grid, const QString& name, QString folder = DesktopFolder());
