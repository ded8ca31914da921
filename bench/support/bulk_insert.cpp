/*
 * Writes rows through one of two paths chosen in the constructor. With a PostgreSQL gateway, it
 * takes a libpq handle, and add appends rows to copyBuffer_ in COPY text form and sends them in
 * pieces of about 1 MiB; finish sends the rest and ends the COPY. Otherwise add collects values in
 * pending_, and flush binds and executes them, opening a transaction on demand with begin and
 * committing after statementsPerTransaction_ statements. Every failure passes through fail into
 * error_, which add and finish check first, so nothing more is written after it.
 */
#include "support/bulk_insert.h"

#include "data/gateway.h"
#include "data/libpq_handle.h"

#include <QLocale>
#include <QSqlError>
#include <algorithm>
#include <libpq-fe.h>

namespace {

// Lines of the COPY stream are sent in pieces of about this many bytes.
constexpr qsizetype kCopyChunk = 1 << 20;

// One value in the COPY text format: \N for NULL, the backslash, tab and line breaks
// escaped. A null text is NULL, as the driver binds it.
void AppendCopyValue(QByteArray& out, const QVariant& value) {
    // A QVariant holding a null QString is not isNull, so that case is checked separately.
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
        out += "\\N";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::Double:
        // The shortest form that reads back as the same double.
        out += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        return;
    default:
        break;
    }
    const QByteArray text = value.toString().toUtf8();
    // Most text has none of the four special characters and is appended unchanged.
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == '\\' || c == '\t' || c == '\n' || c == '\r'; })) {
        out += text;
        return;
    }
    // For example, a real tab inside a value becomes backslash and t, so it is not read as a
    // column separator.
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

BulkInsert::BulkInsert(Gateway& gateway, QString table, QStringList columns, int rowsPerStatement,
                       int statementsPerTransaction)
    : gateway_(gateway), table_(std::move(table)), columns_(std::move(columns)),
      rowsPerStatement_(rowsPerStatement), statementsPerTransaction_(statementsPerTransaction) {
    // Room for one full statement's values: 200 rows of 5 columns gives 1000.
    pending_.reserve(rowsPerStatement_ * columns_.size());
    if (gateway_.dialect().backend() == Backend::Postgres)
        copyConnection_ = LibpqHandle(gateway_.database());
}

BulkInsert::~BulkInsert() {
    // Ending the COPY with a reason makes the server discard every row sent in it.
    if (copying_)
        endCopy("the writer was abandoned");
    if (inTransaction_) {
        QSqlQuery control(gateway_.database());
        // An open transaction here still holds uncommitted batches, and they are discarded.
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
    // Columns a,b and 2 rows give INSERT INTO t (a,b) VALUES (?,?),(?,?); the table and column
    // names go into the text as given.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(table_, columns_.join(QLatin1Char(',')), rowList.join(QLatin1Char(',')));
}

bool BulkInsert::add(std::initializer_list<QVariant> row) {
    if (error_)
        return false;
    Q_ASSERT(row.size() == static_cast<std::size_t>(columns_.size()));
    if (copyConnection_) {
        if (!copying_ && !startCopy())
            return false;
        bool first = true;
        for (const QVariant& value : row) {
            if (!first)
                copyBuffer_ += '\t';
            first = false;
            AppendCopyValue(copyBuffer_, value);
        }
        copyBuffer_ += '\n';
        // On this path written_ counts buffered rows, before the server has accepted them.
        ++written_;
        return copyBuffer_.size() < kCopyChunk || sendCopyData();
    }
    for (const QVariant& value : row)
        pending_.append(value);
    // Only a full batch is flushed here; a shorter one waits for finish.
    if (++pendingRows_ == rowsPerStatement_)
        return flush();
    return true;
}

bool BulkInsert::fail(const QString& error) {
    // Returns false so that callers can write return fail(...); the table name shows which writer
    // failed.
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
    // With the defaults, 200 rows × 250 statements gives 50000 rows per transaction; the next
    // flush opens a new one through begin.
    if (++statementsInTransaction_ >= statementsPerTransaction_)
        return commit();
    return true;
}

bool BulkInsert::startCopy() {
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                               .arg(table_, columns_.join(QLatin1Char(',')))
                               .toUtf8();
    PGresult* result = PQexec(copyConnection_, sql.constData());
    // Any other status, an error included, means the server is not waiting for data.
    const bool started = PQresultStatus(result) == PGRES_COPY_IN;
    const QString error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    if (!started)
        return fail(error);
    copying_ = true;
    // The slack above kCopyChunk usually lets the row that crosses the threshold fit without
    // reallocating.
    copyBuffer_.reserve(kCopyChunk + 4096);
    return true;
}

bool BulkInsert::sendCopyData() {
    if (PQputCopyData(copyConnection_, copyBuffer_.constData(),
                      static_cast<int>(copyBuffer_.size())) != 1) {
        const QString error = QString::fromUtf8(PQerrorMessage(copyConnection_)).trimmed();
        endCopy("the rows could not be sent");
        return fail(error);
    }
    copyBuffer_.clear();
    return true;
}

// Ends the COPY, with the rows or, given a reason, without them; the server's verdict.
bool BulkInsert::endCopy(const char* abandoned) {
    copying_ = false;
    bool done = PQputCopyEnd(copyConnection_, abandoned) == 1;
    QString error = done ? QString() : QString::fromUtf8(PQerrorMessage(copyConnection_));
    // Results are read until libpq returns null, which leaves the connection ready for further
    // commands; any result other than COMMAND_OK, such as an abandoned COPY produces, marks it
    // failed.
    while (PGresult* result = PQgetResult(copyConnection_)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            done = false;
            error = QString::fromUtf8(PQresultErrorMessage(result));
        }
        PQclear(result);
    }
    return done || fail(error.trimmed());
}

std::optional<QString> BulkInsert::finish() {
    if (copyConnection_) {
        // The rest of the buffer is sent first; if that fails, sendCopyData has already ended the
        // COPY. When no row was ever added, no COPY was started and nothing is sent.
        if (!error_ && copying_ && (copyBuffer_.isEmpty() || sendCopyData()))
            endCopy(nullptr);
        return error_;
    }
    // flush writes the last, shorter batch, and then any open transaction is committed.
    if (!error_ && flush() && inTransaction_)
        commit();
    return error_;
}
