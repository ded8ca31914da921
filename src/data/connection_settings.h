#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The database servers Rukna can work on; SQLite is the embedded default.
enum class Backend { Sqlite, Postgres, SqlServer, Odbc };

std::optional<Backend> BackendFromName(const QString& name);
QString BackendName(Backend backend);

struct ConnectionSettings {
    Backend backend = Backend::Sqlite;
    QString sqlitePath;
    QString server;
    int port = 0; // 0: the driver's default port
    QString database;
    QString user;
    QString password;
    QString odbcDriver;                         // for sqlserver: the ODBC driver name
    QString odbcConnectionString;               // for odbc: the whole connection string
    Backend odbcDialect = Backend::SqlServer;   // for odbc: the SQL spoken behind the driver
    QString sslMode = QStringLiteral("prefer"); // postgres: libpq's sslmode, one of SslModes()
    QString sslRootCert; // postgres: the CA file that signs the server's certificate
    // postgres: the server is reached through a pooler in transaction mode (PgBouncer),
    // which hands the connection to another server session between transactions, so no
    // statement is prepared on the server.
    bool transactionPooling = false;
    QString encrypt; // sqlserver: no, yes or strict; empty: the driver's default
    int connectTimeoutSeconds = 5;
    int busyTimeoutMilliseconds = 5000; // SQLite: how long to wait for another writer

    // The SQL dialect of the server behind the connection.
    Backend dialectBackend() const { return backend == Backend::Odbc ? odbcDialect : backend; }
};

// The encryption levels a PostgreSQL connection may ask for, weakest first.
const QStringList& SslModes();
// The encryption levels a SQL Server connection may ask for.
const QStringList& SqlServerEncryptions();

// The ODBC connection string of a SQL Server: driver, server, database, user, password
// and the encryption asked for, in the words of the driver (FreeTDS or the vendor's).
QString SqlServerConnectionString(const ConnectionSettings& settings);

// The connect options of the QPSQL driver: time-out, encryption, the CA file.
QString PostgresConnectOptions(const ConnectionSettings& settings);
