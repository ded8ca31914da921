#pragma once

#include <QString>

// The text of count groups separated by commas, for the bound values of a statement:
// Placeholders(3, "?") is "?,?,?" and Placeholders(2, "(?,?)") is "(?,?),(?,?)".
QString Placeholders(qsizetype count, const QString& group);
