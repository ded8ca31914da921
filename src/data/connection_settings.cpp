/*
 * Maps backend names to the Backend enum and back, and builds the text handed to the SQL Server
 * ODBC and PostgreSQL drivers from the settings. BackendFromName ignores surrounding spaces and
 * case, so " Postgres " gives Backend::Postgres, and any unknown name gives nothing. The builders
 * quote each value in the way its own driver reads it.
 */
#include "data/connection_settings.h"

std::optional<Backend> BackendFromName(const QString& name) {
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("sqlite"))
        return Backend::Sqlite;
    if (key == QLatin1String("postgres"))
        return Backend::Postgres;
    if (key == QLatin1String("sqlserver"))
        return Backend::SqlServer;
    if (key == QLatin1String("odbc"))
        return Backend::Odbc;
    return std::nullopt;
}

QString BackendName(Backend backend) {
    switch (backend) {
    case Backend::Sqlite:
        return QStringLiteral("sqlite");
    case Backend::Postgres:
        return QStringLiteral("postgres");
    case Backend::SqlServer:
        return QStringLiteral("sqlserver");
    case Backend::Odbc:
        return QStringLiteral("odbc");
    }
    return {};
}

namespace {
// ODBC values holding ';' or '}' must be braced, with '}' doubled.
QString OdbcValue(const QString& value) {
    // An opening brace also forces bracing, though only '}' is doubled: the password a}b becomes
    // {a}}b}, while one without ';', '{' or '}' passes as is.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('}')) &&
        !value.contains(QLatin1Char('{')))
        return value;
    QString braced = value;
    braced.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}
} // namespace

const QStringList& SslModes() {
    static const QStringList modes{QStringLiteral("disable"), QStringLiteral("prefer"),
                                   QStringLiteral("require"), QStringLiteral("verify-ca"),
                                   QStringLiteral("verify-full")};
    return modes;
}

const QStringList& SqlServerEncryptions() {
    static const QStringList levels{QStringLiteral("no"), QStringLiteral("yes"),
                                    QStringLiteral("strict")};
    return levels;
}

namespace {
// FreeTDS names the encryption "Encryption" (off, request, require) and ignores the
// vendor's "Encrypt" (no, yes, strict): each driver is asked in its own words. The
// settings refuse strict for FreeTDS.
QString EncryptionAttribute(const ConnectionSettings& s) {
    if (s.encrypt.isEmpty())
        return {};
    // A driver name containing FreeTDS, in any case, gets Encryption=off for "no" and
    // Encryption=require for any other value; other drivers get Encrypt= followed by the setting's
    // own word.
    if (!s.odbcDriver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive))
        return QStringLiteral(";Encrypt=") + s.encrypt;
    return s.encrypt == QLatin1String("no") ? QStringLiteral(";Encryption=off")
                                            : QStringLiteral(";Encryption=require");
}

// A libpq connection value in single quotes, its quotes and backslashes escaped.
QString LibpqValue(QString value) {
    // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
    // not doubled again: C:\ca's becomes 'C:\\ca\'s'.
    value.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    value.replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}
} // namespace

QString SqlServerConnectionString(const ConnectionSettings& s) {
    QString server = s.server;
    // The port follows the server after a comma, and the pair is then braced as one value if
    // needed; port 0 leaves the driver's default port.
    if (s.port > 0)
        server += QLatin1Char(',') + QString::number(s.port);
    return QStringLiteral("Driver={%1};SERVER=%2;DATABASE=%3;UID=%4;PWD=%5")
               .arg(s.odbcDriver, OdbcValue(server), OdbcValue(s.database), OdbcValue(s.user),
                    OdbcValue(s.password)) +
           EncryptionAttribute(s);
}

QString PostgresConnectOptions(const ConnectionSettings& s) {
    QString options = QStringLiteral("connect_timeout=%1;options=-cclient_min_messages=warning;"
                                     "sslmode=%2")
                          .arg(s.connectTimeoutSeconds)
                          .arg(s.sslMode);
    if (!s.sslRootCert.isEmpty())
        options += QStringLiteral(";sslrootcert=") + LibpqValue(s.sslRootCert);
    return options;
}
