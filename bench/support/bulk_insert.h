#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <optional>

class Gateway;

// Writes many rows into one table fast: one prepared INSERT of many rows at a time,
// reused for every full batch, inside transactions of many batches. Values are bound,
// never placed in the SQL text. The first failure stops the writer and is kept.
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
};
