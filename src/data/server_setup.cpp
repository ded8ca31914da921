/*
 * Applies the compiled-in server-enforced script to a PostgreSQL database, over the libpq
 * connection under Qt's driver, and gathers what the server reports. SetupEnforcedServer first
 * checks the backend and opens its own gateway, whose errors go into the report. It may then store
 * a SCRAM verifier of the guest password as the session setting rukna.guest_verifier. It then puts
 * CollectNotice in place as the notice processor for the script's run and restores the driver's
 * processor afterwards.
 */
#include "data/server_setup.h"

#include "data/enforced_server.h"
#include "data/gateway.h"
#include "data/libpq_handle.h"

#include <QFile>
#include <libpq-fe.h>

namespace {

// Strips the seven-character "NOTICE:" prefix, so "NOTICE:  done\n" is added as "done".
void CollectNotice(void* lines, const char* message) {
    QString text = QString::fromUtf8(message).trimmed();
    if (text.startsWith(QLatin1String("NOTICE:")))
        text = text.mid(7).trimmed();
    static_cast<QStringList*>(lines)->append(text);
}

// An empty array, when the resource cannot be read, makes SetupEnforcedServer return with applied
// false.
QByteArray SetupScript() {
    QFile file(QStringLiteral(":/sql/server_enforced.sql"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs statements on the libpq connection; the server's error text on failure.
std::optional<QString> Execute(PGconn* connection, const char* sql, const QByteArray& value = {}) {
    // A null value selects PQexec, which takes a whole script of several statements. Any other
    // value selects PQexecParams with one text parameter, $1.
    const char* values[] = {value.constData()};
    PGresult* result = value.isNull()
                           ? PQexec(connection, sql)
                           : PQexecParams(connection, sql, 1, nullptr, values, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    std::optional<QString> error;
    // Success is either a command or a query result; the message is copied before PQclear frees
    // it.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    return error;
}

} // namespace

ServerSetupReport SetupEnforcedServer(const ConnectionSettings& owner,
                                      const QString& guestPassword) {
    ServerSetupReport report;
    if (owner.backend != Backend::Postgres) {
        report.lines << QStringLiteral(
            "the set-up needs a PostgreSQL database: database/backend=postgres in the settings");
        return report;
    }
    const QByteArray script = SetupScript();
    Gateway gateway(owner, QStringLiteral("rukna_server_setup"));
    gateway.setErrorSink([&report](const QString& error) { report.lines << error; });
    if (script.isEmpty() || !gateway.open())
        return report;
    PGconn* connection = LibpqHandle(gateway.database());
    if (!connection) {
        report.lines << QStringLiteral("the PostgreSQL driver gives no libpq connection");
        return report;
    }
    if (!guestPassword.isEmpty()) {
        const auto verifier =
            ScramVerifier(gateway.database(), QStringLiteral("rukna_guest"), guestPassword);
        const auto error =
            verifier ? Execute(connection, "SELECT set_config('rukna.guest_verifier', $1, false)",
                               verifier->toLatin1())
                     : std::optional<QString>(QStringLiteral("no SCRAM verifier for the guest"));
        if (error) {
            report.lines << *error;
            return report;
        }
    }
    // The driver's own processor takes no argument; it is back before the lines go.
    const PQnoticeProcessor driverProcessor =
        PQsetNoticeProcessor(connection, CollectNotice, &report.lines);
    const auto error = Execute(connection, script.constData());
    PQsetNoticeProcessor(connection, driverProcessor, nullptr);
    if (error)
        report.lines << *error;
    // Applied only when the script ran without an error; the guest step alone does not count.
    report.applied = !error;
    return report;
}
