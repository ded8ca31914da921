#pragma once

#include <QByteArray>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <optional>

class Gateway;
struct pg_conn;

// Writes many rows into one table fast. PostgreSQL: one COPY FROM STDIN through the
// connection's libpq handle, the rows streamed in the COPY text format. Elsewhere: one
// prepared INSERT of many rows at a time, reused for every full batch, inside
// transactions of many batches. Values are bound or streamed, never placed in the SQL
// text. The first failure stops the writer and is kept.
class BulkInsert {
public:
    BulkInsert(Gateway& gateway, QString table, QStringList columns, int rowsPerStatement = 200,
               int statementsPerTransaction = 250);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // One row, its values in the order of the columns.
    bool add(std::initializer_list<QVariant> row);
    // Writes what is pending and commits; the error description if anything failed.
    std::optional<QString> finish();
    qint64 rowsWritten() const { return written_; }

private:
    QString statement(int rows) const;
    bool flush();
    bool begin();
    bool commit();
    bool fail(const QString& error);

    bool startCopy();
    bool sendCopyData();
    bool endCopy(const char* abandoned);

    Gateway& gateway_;
    QString table_;
    QStringList columns_;
    int rowsPerStatement_;
    int statementsPerTransaction_;
    std::optional<QSqlQuery> fullBatch_;
    QVariantList pending_;
    int pendingRows_ = 0;
    int statementsInTransaction_ = 0;
    bool inTransaction_ = false;
    qint64 written_ = 0;
    std::optional<QString> error_;

    pg_conn* copyConnection_ = nullptr; // set when the rows go in by COPY
    bool copying_ = false;
    QByteArray copyBuffer_;
};
