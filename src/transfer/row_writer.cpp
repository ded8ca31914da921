/*
 * Writes Row values into one table: through PostgreSQL's COPY FROM STDIN when a libpq handle is
 * found, through one prepared INSERT otherwise. The caller calls write for each row and then
 * finish. A PostgreSQL writer destroyed before its COPY ended abandons it, so the server rejects
 * the rows already sent. The first failure is kept in error(), and write and finish return false
 * from then on.
 */
#include "transfer/row_writer.h"

#include "data/gateway.h"
#include "data/libpq_handle.h"
#include "transfer/postgres_error.h"
#include "transfer/row_reader.h"

#include <QSqlQuery>
#include <QStringList>
#include <charconv>

// The first message wins, as in RowReader::fail.
bool RowWriter::fail(const QString& description) {
    if (!error_)
        error_ = description;
    return false;
}

namespace {

// One prepared INSERT through the Qt driver (SQLite, ODBC), values bound.
class InsertWriter final : public RowWriter {
public:
    InsertWriter(const QSqlDatabase& db, const QString& table, const Columns& columns)
        : columns_(columns), query_(db) {
        QStringList marks;
        for (std::size_t i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        // One placeholder per column, bound by position in write; for example, three columns give
        // VALUES (?,?,?).
        if (!query_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, ColumnList(columns), marks.join(QLatin1Char(',')))))
            fail(ErrorText(query_.lastError()));
    }

    bool write(const Row& row) override {
        if (error_)
            return false;
        for (std::size_t i = 0; i < columns_.size(); ++i)
            query_.bindValue(static_cast<int>(i), value(columns_[i].kind, row[i]));
        // Each row executes on its own, so the failing row is rowsWritten_ + 1, counted from one.
        if (!query_.exec())
            return fail(QStringLiteral("row %1: %2")
                            .arg(rowsWritten_ + 1)
                            .arg(ErrorText(query_.lastError())));
        ++rowsWritten_;
        return true;
    }

    // Every row was already executed in write, so nothing is pending.
    bool finish() override { return !error_; }

private:
    // NULLs are typed by the column's kind so the driver binds a NULL of the matching type. Texts
    // are decoded from the cell's UTF-8 bytes.
    static QVariant value(ColumnKind kind, const Cell& cell) {
        switch (kind) {
        case ColumnKind::Integer:
            return cell.null ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(cell.integer);
        case ColumnKind::Real:
            return cell.null ? QVariant(QMetaType(QMetaType::Double))
                             : QVariant(RealAsDouble(cell.real));
        case ColumnKind::Text:
            break;
        }
        return cell.null ? QVariant(QMetaType(QMetaType::QString))
                         : QVariant(QString::fromUtf8(cell.text.data(),
                                                      static_cast<qsizetype>(cell.text.size())));
    }

    Columns columns_;
    QSqlQuery query_;
};

// COPY ... FROM STDIN in PostgreSQL's text format, sent in blocks.
class PostgresCopyWriter final : public RowWriter {
public:
    PostgresCopyWriter(PGconn* connection, const QString& table, const Columns& columns)
        : connection_(connection), columns_(columns) {
        const QByteArray sql =
            QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, ColumnList(columns)).toUtf8();
        PGresult* result = PQexec(connection_, sql.constData());
        copying_ = PQresultStatus(result) == PGRES_COPY_IN;
        if (!copying_)
            fail(QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
        PQclear(result);
        // Room for one block plus slack, since a row is appended before the size check that sends
        // the buffer.
        buffer_.reserve(kBlock + 4096);
    }

    // Still copying here means the COPY never ended, so it is abandoned and the server fails the
    // statement instead of keeping part of the rows.
    ~PostgresCopyWriter() override {
        if (copying_)
            end("copy abandoned");
    }

    bool write(const Row& row) override {
        if (error_ || !copying_)
            return false;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i > 0)
                buffer_.push_back('\t');
            append(columns_[i].kind, row[i]);
        }
        buffer_.push_back('\n');
        ++rowsWritten_;
        // Rows collect until the buffer reaches kBlock, 256 KiB; with 100-byte rows that means a
        // send at every 2622nd row.
        return buffer_.size() < kBlock || send();
    }

    bool finish() override {
        if (error_ || !copying_)
            return false;
        return send() && end(nullptr);
    }

private:
    static constexpr std::size_t kBlock = 256 * 1024;

    void append(ColumnKind kind, const Cell& cell) {
        if (cell.null) {
            buffer_.append("\\N");
            return;
        }
        switch (kind) {
        case ColumnKind::Integer: {
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, cell.integer);
            buffer_.append(digits, written.ptr);
            return;
        }
        case ColumnKind::Real:
            buffer_.append(RealText(cell.real));
            return;
        case ColumnKind::Text:
            break;
        }
        // Backslash, newline, carriage return and tab are escaped, so a text holding backslash N
        // arrives as text, not NULL. Other bytes, UTF-8 included, pass unchanged.
        for (const char c : cell.text) {
            switch (c) {
            case '\\':
                buffer_.append("\\\\");
                break;
            case '\n':
                buffer_.append("\\n");
                break;
            case '\r':
                buffer_.append("\\r");
                break;
            case '\t':
                buffer_.append("\\t");
                break;
            default:
                buffer_.push_back(c);
            }
        }
    }

    // An empty buffer sends nothing. On a failure the buffer is kept and the connection's message
    // is recorded.
    bool send() {
        if (!buffer_.empty() &&
            PQputCopyData(connection_, buffer_.data(), static_cast<int>(buffer_.size())) != 1)
            return fail(PostgresError(connection_));
        buffer_.clear();
        return true;
    }

    // Ends the COPY, abandoning it with that reason when there is one.
    bool end(const char* abandon) {
        // Cleared first so that the destructor does not end the COPY a second time.
        copying_ = false;
        if (PQputCopyEnd(connection_, abandon) != 1)
            fail(PostgresError(connection_));
        // Every result is read so the connection can take its next command. When abandoning, the
        // error result that follows is expected and ignored.
        while (PGresult* result = PQgetResult(connection_)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK && !abandon)
                fail(QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
            PQclear(result);
        }
        return !error_;
    }

    PGconn* connection_;
    Columns columns_;
    bool copying_ = false;
    std::string buffer_;
};

} // namespace

// Any connection without a libpq handle, SQLite included, gets InsertWriter.
std::unique_ptr<RowWriter> WriteTable(const QSqlDatabase& db, const QString& table,
                                      const Columns& columns) {
    if (PGconn* connection = LibpqHandle(db))
        return std::make_unique<PostgresCopyWriter>(connection, table, columns);
    return std::make_unique<InsertWriter>(db, table, columns);
}
