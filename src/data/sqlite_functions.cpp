/*
 * Gives SQLite connections the rukna_fold(text) function that name searches call.
 * RegisterSqliteSearchFolding installs FoldFunction on the raw handle. Each call folds the UTF-8
 * text of its argument into a per-thread buffer, which SQLite copies out.
 */
#include "data/sqlite_functions.h"

#include "data/sqlite_handle.h"
#include "util/search_folding.h"

#include <string>

namespace {

void FoldFunction(sqlite3_context* context, int, sqlite3_value** values) {
    // A NULL folds to NULL, so a LIKE on it never matches.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // Read as UTF-8, the file's own text: no conversion for the rows a search scans.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(values[0]));
    // The buffer is reused from row to row. SQLITE_TRANSIENT has SQLite copy it before the next
    // call overwrites it.
    thread_local std::string folded;
    FoldUtf8ForSearch(std::string_view(text ? text : "", bytes), folded);
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

bool RegisterSqliteSearchFolding(const QSqlDatabase& db) {
    sqlite3* connection = SqliteHandle(db);
    return connection &&
           sqlite3_create_function_v2(
               connection, "rukna_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
               nullptr, FoldFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}
