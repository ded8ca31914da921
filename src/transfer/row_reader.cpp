/*
 * Turns one table's rows into Row values of fixed kinds, whichever backend holds them. ReadTable
 * picks a reader by the connection's driver handle. On PostgreSQL, COPY text lines are parsed and
 * unescaped here. On SQLite, rows are stepped through SQLite's own statement API. Any other driver
 * goes through a forward-only QSqlQuery. The caller calls next until it returns false, then uses
 * error() to tell a clean end from a failure. Row numbers in messages count from one and include
 * the failing row.
 */
#include "transfer/row_reader.h"

#include "data/gateway.h"
#include "data/libpq_handle.h"
#include "data/sqlite_handle.h"
#include "transfer/postgres_error.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <limits>

// Keeps only the first description, so a later failure that follows from an earlier one cannot
// hide it. Returning false lets callers write return fail(...).
bool RowReader::fail(const QString& description) {
    if (!error_)
        error_ = description;
    return false;
}

// Names in column order, so fields read and values bound line up by position with the Columns
// entries; for example, columns id and name give "id, name".
QString ColumnList(const Columns& columns) {
    QStringList names;
    for (const Column& column : columns)
        names.append(column.name);
    return names.join(QStringLiteral(", "));
}

namespace {

// Rows of a forward-only query through the Qt driver (SQLite, ODBC).
class QueryReader final : public RowReader {
public:
    QueryReader(const QSqlDatabase& db, const QString& table, const Columns& columns)
        : columns_(columns), query_(db) {
        // Forward-only spares the driver from keeping rows already read. A failed exec is
        // recorded, and every later next call then returns false.
        query_.setForwardOnly(true);
        if (!query_.exec(QStringLiteral("SELECT %1 FROM %2").arg(ColumnList(columns), table)))
            fail(ErrorText(query_.lastError()));
    }

    bool next(Row& row) override {
        if (error_)
            return false;
        // Qt's next returns false both at the end and on an error, so lastError decides which; a
        // clean end leaves error() empty.
        if (!query_.next())
            return query_.lastError().isValid() ? fail(ErrorText(query_.lastError())) : false;
        // Counted before conversion, so a message about this row carries its one-based number.
        ++rowsRead_;
        row.resize(columns_.size());
        // convert records its own failure, so the loop only has to stop.
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!convert(query_.value(static_cast<int>(i)), columns_[i], row[i]))
                return false;
        return true;
    }

private:
    bool convert(const QVariant& value, const Column& column, Cell& cell) {
        cell.null = value.isNull();
        if (cell.null)
            return true;
        bool ok = true;
        switch (column.kind) {
        case ColumnKind::Integer:
            cell.integer = value.toLongLong(&ok);
            break;
        case ColumnKind::Real: {
            const auto single = RealFromDouble(value.toDouble(&ok));
            ok = ok && single;
            if (single)
                cell.real = *single;
            break;
        }
        case ColumnKind::Text: {
            const QByteArray utf8 = value.toString().toUtf8();
            cell.text.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            break;
        }
        }
        if (!ok)
            return fail(
                QStringLiteral("row %1, column %2: the value \"%3\" does not fit the column")
                    .arg(rowsRead_)
                    .arg(column.name, value.toString()));
        return true;
    }

    Columns columns_;
    QSqlQuery query_;
};

// Rows of a SQLite table straight from the library under the Qt connection: texts
// as the UTF-8 SQLite stores, without a round trip through QString.
class SqliteReader final : public RowReader {
public:
    SqliteReader(sqlite3* db, const QString& table, const Columns& columns) : columns_(columns) {
        const QByteArray sql =
            QStringLiteral("SELECT %1 FROM %2").arg(ColumnList(columns), table).toUtf8();
        // Length -1 makes SQLite read the SQL up to its terminating NUL, which the QByteArray
        // provides.
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement_, nullptr) != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // Also runs when preparing failed and statement_ is still null; SQLite treats finalizing a
    // null statement as a no-op. Copying is deleted so the statement is finalized only once.
    ~SqliteReader() override { sqlite3_finalize(statement_); }
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

    bool next(Row& row) override {
        if (error_)
            return false;
        const int step = sqlite3_step(statement_);
        // SQLITE_DONE is the clean end; any code other than SQLITE_ROW is a failure with the
        // database's message.
        if (step == SQLITE_DONE)
            return false;
        if (step != SQLITE_ROW)
            return fail(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement_))));
        ++rowsRead_;
        row.resize(columns_.size());
        // A failed conversion shows the value in SQLite's own text form, for example 2.5 for a
        // REAL stored in an integer column.
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (!convert(static_cast<int>(i), row[i]))
                return fail(QStringLiteral("row %1, column %2: the value \"%3\" does not fit "
                                           "the column")
                                .arg(rowsRead_)
                                .arg(columns_[i].name,
                                     QString::fromUtf8(reinterpret_cast<const char*>(
                                         sqlite3_column_text(statement_, static_cast<int>(i))))));
        return true;
    }

private:
    // Accepts only storage classes that hold the value exactly. An integer column takes INTEGER,
    // or a FLOAT with no fraction: 3.0 becomes 3, while 3.5 or the text '3' fails. A real column
    // takes INTEGER or FLOAT but not TEXT. A text column takes any class, as SQLite's text of it.
    bool convert(int i, Cell& cell) {
        const int type = sqlite3_column_type(statement_, i);
        cell.null = type == SQLITE_NULL;
        if (cell.null)
            return true;
        switch (columns_[i].kind) {
        case ColumnKind::Integer: {
            if (type == SQLITE_INTEGER) {
                cell.integer = sqlite3_column_int64(statement_, i);
                return true;
            }
            const double value = sqlite3_column_double(statement_, i);
            if (type != SQLITE_FLOAT || std::trunc(value) != value)
                return false;
            cell.integer = static_cast<qint64>(value);
            return true;
        }
        case ColumnKind::Real: {
            if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
                return false;
            const auto single = RealFromDouble(sqlite3_column_double(statement_, i));
            if (single)
                cell.real = *single;
            return single.has_value();
        }
        case ColumnKind::Text:
            break;
        }
        // sqlite3_column_text is called before sqlite3_column_bytes so that the byte count is that
        // of the text conversion; for example, INTEGER 42 gives the two bytes "42". The length
        // also keeps any embedded NUL bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, i));
        cell.text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, i)));
        return true;
    }

    Columns columns_;
    sqlite3_stmt* statement_ = nullptr;
};

// Rows of COPY ... TO STDOUT in PostgreSQL's text format.
class PostgresCopyReader final : public RowReader {
public:
    // The COPY starts at once. copying_ is true only when the server answers COPY OUT, so a
    // refused statement leaves a reader whose next returns false with the error set.
    PostgresCopyReader(PGconn* connection, const QString& table, const Columns& columns)
        : connection_(connection), columns_(columns) {
        const QByteArray sql =
            QStringLiteral("COPY %1 (%2) TO STDOUT").arg(table, ColumnList(columns)).toUtf8();
        PGresult* result = PQexec(connection_, sql.constData());
        copying_ = PQresultStatus(result) == PGRES_COPY_OUT;
        if (!copying_)
            fail(QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
        PQclear(result);
    }

    ~PostgresCopyReader() override {
        // Read what is left, so that the connection is ready for the next statement.
        Row rest;
        while (copying_ && next(rest)) {
        }
    }

    bool next(Row& row) override {
        if (!copying_)
            return false;
        char* line = nullptr;
        // Blocking call (async 0). It returns the line's length including its trailing newline, -1
        // when the COPY is done, or -2 on an error.
        const int length = PQgetCopyData(connection_, &line, 0);
        if (length < 0) {
            copying_ = false;
            return finish(length);
        }
        // The line is freed right after parsing; parse copies everything it keeps into field_ and
        // the row.
        ++rowsRead_;
        const bool ok = parse(line, length, row);
        PQfreemem(line);
        return ok || fail(QStringLiteral("row %1: unreadable COPY line").arg(rowsRead_));
    }

private:
    // A -2 adds the connection's message. Then every pending result is read before the connection
    // can take another command, and any result other than COMMAND_OK is a failure. Always returns
    // false, because next reports the end the same way.
    bool finish(int length) {
        if (length == -2)
            fail(PostgresError(connection_));
        while (PGresult* result = PQgetResult(connection_)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK)
                fail(QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
            PQclear(result);
        }
        return false;
    }

    // The character after a backslash in COPY text. Any character not listed stands for itself, so
    // an escaped backslash stays a backslash.
    static char Unescaped(char c) {
        switch (c) {
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'v':
            return '\v';
        default:
            return c;
        }
    }

    // One field, unescaped, into field_; the position after its tab or line end.
    const char* field(const char* at, const char* end) {
        field_.clear();
        while (at < end && *at != '\t' && *at != '\n') {
            // A backslash as the last byte has nothing to escape and is kept as it is.
            if (*at != '\\' || at + 1 >= end) {
                field_.push_back(*at++);
                continue;
            }
            ++at;
            // Up to three octal digits; for example, backslash 101 gives byte 65.
            if (*at >= '0' && *at <= '7') {
                int value = 0;
                for (int digits = 0; digits < 3 && at < end && *at >= '0' && *at <= '7'; ++digits)
                    value = value * 8 + (*at++ - '0');
                field_.push_back(static_cast<char>(value));
            } else if (*at == 'x' && at + 1 < end &&
                       std::isxdigit(static_cast<unsigned char>(at[1]))) {
                // Up to two hex digits after x; for example, x4a gives byte 0x4a, and OR with 0x20
                // lowercases A to F. An x with no hex digit after it goes to Unescaped and stays
                // x.
                ++at;
                int value = 0;
                for (int digits = 0;
                     digits < 2 && at < end && std::isxdigit(static_cast<unsigned char>(*at));
                     ++digits, ++at)
                    value = value * 16 + (std::isdigit(static_cast<unsigned char>(*at))
                                              ? *at - '0'
                                              : (*at | 0x20) - 'a' + 10);
                field_.push_back(static_cast<char>(value));
            } else {
                field_.push_back(Unescaped(*at++));
            }
        }
        // Steps past the tab or newline that stopped the loop; at the line's end it stays at end.
        return at < end ? at + 1 : at;
    }

    bool parse(const char* line, int length, Row& row) {
        const char* at = line;
        const char* end = line + length;
        row.resize(columns_.size());
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (at >= end)
                return false;
            // A field is NULL only when it is exactly backslash N, followed by a tab, a newline or
            // the line's end. Backslash N x goes through field and becomes the text Nx.
            const bool isNull = end - at >= 2 && at[0] == '\\' && at[1] == 'N' &&
                                (end - at == 2 || at[2] == '\t' || at[2] == '\n');
            Cell& cell = row[i];
            cell.null = isNull;
            if (isNull) {
                // Steps over the two marker bytes and the separator, if there is one.
                at += end - at > 2 ? 3 : 2;
                continue;
            }
            at = field(at, end);
            const char* first = field_.data();
            const char* last = first + field_.size();
            switch (columns_[i].kind) {
            case ColumnKind::Integer:
                // from_chars must reach the field's end, so 12a or 1.5 fails; it accepts no
                // leading plus sign or spaces.
                if (std::from_chars(first, last, cell.integer).ptr != last)
                    return false;
                break;
            case ColumnKind::Real:
                if (!parseReal(cell.real))
                    return false;
                break;
            case ColumnKind::Text:
                cell.text = field_;
                break;
            }
        }
        return true;
    }

    // The three spellings PostgreSQL uses for non-finite values are matched by name. Anything else
    // must be consumed whole by from_chars.
    bool parseReal(float& value) const {
        if (field_ == "NaN")
            value = std::numeric_limits<float>::quiet_NaN();
        else if (field_ == "Infinity" || field_ == "-Infinity")
            value = field_[0] == '-' ? -std::numeric_limits<float>::infinity()
                                     : std::numeric_limits<float>::infinity();
        else
            return std::from_chars(field_.data(), field_.data() + field_.size(), value).ptr ==
                   field_.data() + field_.size();
        return true;
    }

    PGconn* connection_;
    Columns columns_;
    bool copying_ = false;
    std::string field_;
};

} // namespace

// The first driver handle found chooses the reader; every other driver falls back to QueryReader.
std::unique_ptr<RowReader> ReadTable(const QSqlDatabase& db, const QString& table,
                                     const Columns& columns) {
    if (PGconn* connection = LibpqHandle(db))
        return std::make_unique<PostgresCopyReader>(connection, table, columns);
    if (sqlite3* connection = SqliteHandle(db))
        return std::make_unique<SqliteReader>(connection, table, columns);
    return std::make_unique<QueryReader>(db, table, columns);
}
