#pragma once

#include <QString>
#include <optional>

class QSqlDatabase;
struct pg_conn;

// A second session to the server of an open PostgreSQL connection (same host, port,
// database, user and password), for slow work that runs beside the first session's,
// such as building one index while another session builds the others.
class SideSession {
public:
    explicit SideSession(const QSqlDatabase& database);
    ~SideSession();
    SideSession(const SideSession&) = delete;
    SideSession& operator=(const SideSession&) = delete;

    // Why the session could not be opened, or nothing when it is open.
    std::optional<QString> openError() const { return openError_; }
    // Sends the statements (one text, separated by ';') and returns at once.
    std::optional<QString> start(const QString& sql);
    // Waits for what start() sent; the first error, if any.
    std::optional<QString> wait();

private:
    pg_conn* connection_ = nullptr;
    std::optional<QString> openError_;
    bool busy_ = false;
};
