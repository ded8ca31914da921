#pragma once

#include <QString>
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
    QString odbcDriver;                       // for sqlserver: the ODBC driver name
    QString odbcConnectionString;             // for odbc: the whole connection string
    Backend odbcDialect = Backend::SqlServer; // for odbc: the SQL spoken behind the driver
    int connectTimeoutSeconds = 5;
    int busyTimeoutMilliseconds = 5000; // SQLite: how long to wait for another writer

    // The SQL dialect of the server behind the connection.
    Backend dialectBackend() const { return backend == Backend::Odbc ? odbcDialect : backend; }
};

// The ODBC connection string of a SQL Server: driver, server, database, user, password.
QString SqlServerConnectionString(const ConnectionSettings& settings);
