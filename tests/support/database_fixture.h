#pragma once

#include "data/connection_settings.h"

#include <QString>
#include <QStringList>
#include <QtTest>
#include <optional>

// The backends a store test runs on, as rows of a "backend" column: sqlite always;
// postgres and odbc-postgres (psqlODBC) when RUKNA_TEST_PG_PORT names a server on
// 127.0.0.1 that the user postgres may use without a password.
void AddBackendRows();
QStringList TestBackends();

// A fresh database for one test: the four tables empty and new, the program-wide
// gateway pointing at it, and errors collected instead of shown.
class TestDatabase {
public:
    explicit TestDatabase(const QString& backend);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // Why this backend cannot run here, if it cannot.
    const std::optional<QString>& unavailable() const { return unavailable_; }
    // The connection settings, for a second connection to the same database.
    const ConnectionSettings& settings() const { return settings_; }
    // The error descriptions the gateway reported, in order.
    QStringList errors;
    // A statement with bound values on the test's own connection; fails the test on error.
    void exec(const QString& sql, const QVariantList& values = {});
    // The first column of every row of a query, as text.
    QStringList column(const QString& sql, const QVariantList& values = {});
    // One value.
    QString value(const QString& sql, const QVariantList& values = {});

private:
    ConnectionSettings settings_;
    std::optional<QString> unavailable_;
};

// Opens the test database of the current "backend" row, or skips the row when the
// backend is not available here (and fails it when RUKNA_REQUIRE_PG is set).
#define RUKNA_TEST_DATABASE(name)                                                                  \
    QFETCH(QString, backend);                                                                      \
    TestDatabase name(backend);                                                                    \
    if (name.unavailable()) {                                                                      \
        if (qEnvironmentVariableIsSet("RUKNA_REQUIRE_PG"))                                         \
            QFAIL(qPrintable(*name.unavailable()));                                                \
        QSKIP(qPrintable(*name.unavailable()));                                                    \
    }
