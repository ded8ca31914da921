#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <utility>

// Databases and settings files for copy tests: SQLite files and PostgreSQL
// databases on the test server (RUKNA_TEST_PG_PORT), each with a settings file whose
// [database] section names it, as an operator would write one.
class CopyFixture {
public:
    CopyFixture();
    ~CopyFixture();
    CopyFixture(const CopyFixture&) = delete;
    CopyFixture& operator=(const CopyFixture&) = delete;

    // Why PostgreSQL cannot be used here, if it cannot.
    std::optional<QString> postgresUnavailable() const;

    // A new database of that kind ("sqlite", "postgres", "odbc-postgres", or "postgres-tls":
    // on the TLS server, connected with verify-full and its CA) with the four tables; the
    // path of its settings file.
    QString newDatabase(const QString& kind);
    // The Qt connection to the database of a settings file (opened on first use).
    QSqlDatabase connection(const QString& settingsFile);

    // Every row of the four tables, one text per row, sorted: NULL apart from empty
    // texts, REAL values at single precision, texts exactly.
    QStringList rows(const QString& settingsFile);
    void exec(const QString& settingsFile, const QString& sql, const QVariantList& values = {});

    const QTemporaryDir& folder() const { return folder_; }

private:
    QTemporaryDir folder_;
    QList<std::pair<QString, int>> postgresDatabases_; // name and server port
    QStringList connections_;
    int counter_ = 0;
};

// The awkward rows: quotes, backslashes and tabs, Arabic with marks, letters found only
// in Windows-1256, empty texts and NULLs, the largest REAL and the largest INT, surplus
// comments of the full 800 characters; plus plainRows plain offers.
void FillAwkwardMarketplace(const QSqlDatabase& db, int plainRows);
