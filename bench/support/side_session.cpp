/*
 * Opens a second libpq connection with the non-empty settings of an open PostgreSQL connection
 * held by Qt. It sends statement text without blocking and collects the results later. A failed
 * open is stored rather than thrown, and start then returns it. wait should follow each successful
 * start; the destructor calls it if a send is still outstanding, then closes the connection.
 */
#include "support/side_session.h"

#include "data/libpq_handle.h"

#include <libpq-fe.h>
#include <vector>

SideSession::SideSession(const QSqlDatabase& database) {
    pg_conn* first = LibpqHandle(database);
    if (!first) {
        openError_ = QStringLiteral("not an open PostgreSQL connection");
        return;
    }
    // The first session's own settings, so that the second reaches the same server.
    PQconninfoOption* options = PQconninfo(first);
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    // Only keywords with a value are passed. Both arrays end with nullptr, as PQconnectdbParams
    // requires, and expand_dbname 0 takes dbname literally.
    for (const PQconninfoOption* option = options; option && option->keyword; ++option)
        if (option->val && *option->val) {
            keywords.push_back(option->keyword);
            values.push_back(option->val);
        }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    connection_ = PQconnectdbParams(keywords.data(), values.data(), 0);
    // This is freed only after connecting, because keywords and values point into these options.
    PQconninfoFree(options);
    // A failed connect still returns a connection object, and the destructor's PQfinish releases
    // it.
    if (PQstatus(connection_) != CONNECTION_OK)
        openError_ = QString::fromUtf8(PQerrorMessage(connection_)).trimmed();
}

SideSession::~SideSession() {
    if (busy_)
        wait();
    PQfinish(connection_);
}

std::optional<QString> SideSession::start(const QString& sql) {
    if (openError_)
        return openError_;
    if (PQsendQuery(connection_, sql.toUtf8().constData()) != 1)
        return QString::fromUtf8(PQerrorMessage(connection_)).trimmed();
    busy_ = true;
    return std::nullopt;
}

std::optional<QString> SideSession::wait() {
    busy_ = false;
    std::optional<QString> error;
    // Results are drained until null, one per statement. libpq needs this before the connection
    // can take another command. Only the first error is kept.
    while (PGresult* result = PQgetResult(connection_)) {
        const ExecStatusType status = PQresultStatus(result);
        if (!error && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        PQclear(result);
    }
    return error;
}
