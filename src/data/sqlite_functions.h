#pragma once

#include <QSqlDatabase>

// Registers rukna_fold(text), the search folding (util/search_folding.h), on an open
// SQLite connection; false when the connection is no SQLite one or refused it.
bool RegisterSqliteSearchFolding(const QSqlDatabase& db);
