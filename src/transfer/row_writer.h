#pragma once

#include "transfer/table_rows.h"

#include <QSqlDatabase>
#include <memory>
#include <optional>

// Streams rows into one table within the connection's open transaction.
class RowWriter {
public:
    virtual ~RowWriter() = default;
    virtual bool write(const Row& row) = 0;
    // Sends what is pending; false on a failure (see error()).
    virtual bool finish() = 0;
    const std::optional<QString>& error() const { return error_; }

protected:
    bool fail(const QString& description);
    std::optional<QString> error_;
    qint64 rowsWritten_ = 0;
};

// A writer into the table's columns on that connection: COPY on PostgreSQL, one
// prepared INSERT with bound values elsewhere.
std::unique_ptr<RowWriter> WriteTable(const QSqlDatabase& db, const QString& table,
                                      const Columns& columns);
