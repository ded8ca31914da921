#include "support/bulk_insert.h"

#include "data/gateway.h"

#include <QSqlError>

BulkInsert::BulkInsert(Gateway& gateway, QString table, QStringList columns, int rowsPerStatement,
                       int statementsPerTransaction)
    : gateway_(gateway), table_(std::move(table)), columns_(std::move(columns)),
      rowsPerStatement_(rowsPerStatement), statementsPerTransaction_(statementsPerTransaction) {
    pending_.reserve(rowsPerStatement_ * columns_.size());
}

BulkInsert::~BulkInsert() {
    if (inTransaction_) {
        QSqlQuery control(gateway_.database());
        gateway_.run(control, QStringLiteral("ROLLBACK"), {});
    }
}

QString BulkInsert::statement(int rows) const {
    QString row = QStringLiteral("(?");
    for (int i = 1; i < columns_.size(); ++i)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    QStringList rowList;
    for (int i = 0; i < rows; ++i)
        rowList += row;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table_, columns_.join(QLatin1Char(',')), rowList.join(QLatin1Char(',')));
}

bool BulkInsert::add(std::initializer_list<QVariant> row) {
    if (error_)
        return false;
    Q_ASSERT(row.size() == static_cast<std::size_t>(columns_.size()));
    for (const QVariant& value : row)
        pending_.append(value);
    if (++pendingRows_ == rowsPerStatement_)
        return flush();
    return true;
}

bool BulkInsert::fail(const QString& error) {
    error_ = QStringLiteral("%1: %2").arg(table_, error);
    return false;
}

bool BulkInsert::begin() {
    QSqlQuery control(gateway_.database());
    if (const auto error = gateway_.run(control, gateway_.dialect().beginTransaction(), {}))
        return fail(*error);
    inTransaction_ = true;
    statementsInTransaction_ = 0;
    return true;
}

bool BulkInsert::commit() {
    QSqlQuery control(gateway_.database());
    if (const auto error = gateway_.run(control, QStringLiteral("COMMIT"), {}))
        return fail(*error);
    inTransaction_ = false;
    return true;
}

bool BulkInsert::flush() {
    if (pendingRows_ == 0)
        return true;
    if (!inTransaction_ && !begin())
        return false;
    // Full batches reuse one prepared statement; only the last, shorter one is prepared anew.
    std::optional<QSqlQuery> shortBatch;
    QSqlQuery* query = nullptr;
    if (pendingRows_ == rowsPerStatement_) {
        if (!fullBatch_) {
            fullBatch_.emplace(gateway_.database());
            if (!fullBatch_->prepare(statement(rowsPerStatement_)))
                return fail(fullBatch_->lastError().text());
        }
        query = &*fullBatch_;
    } else {
        shortBatch.emplace(gateway_.database());
        if (!shortBatch->prepare(statement(pendingRows_)))
            return fail(shortBatch->lastError().text());
        query = &*shortBatch;
    }
    for (int i = 0; i < pending_.size(); ++i)
        query->bindValue(i, pending_.at(i));
    if (!query->exec())
        return fail(query->lastError().text());
    // Done with this execution, so that the transaction can commit (SQLite).
    query->finish();
    written_ += pendingRows_;
    pending_.clear();
    pendingRows_ = 0;
    if (++statementsInTransaction_ >= statementsPerTransaction_)
        return commit();
    return true;
}

std::optional<QString> BulkInsert::finish() {
    if (!error_ && flush() && inTransaction_)
        commit();
    return error_;
}
