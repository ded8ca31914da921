#pragma once

#include "transfer/table_rows.h"

#include <QSqlDatabase>
#include <memory>
#include <optional>

// Streams the rows of one table, forward only, converted to the columns' kinds.
class RowReader {
public:
    virtual ~RowReader() = default;
    // The next row into row; false at the end and on a failure (see error()).
    virtual bool next(Row& row) = 0;
    const std::optional<QString>& error() const { return error_; }

protected:
    bool fail(const QString& description);
    std::optional<QString> error_;
    qint64 rowsRead_ = 0;
};

// A reader of the table's columns on that connection: COPY on PostgreSQL, a
// forward-only query elsewhere.
std::unique_ptr<RowReader> ReadTable(const QSqlDatabase& db, const QString& table,
                                     const Columns& columns);

// "a, b, c": the column list of a statement.
QString ColumnList(const Columns& columns);
