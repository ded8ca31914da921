// The copy of a whole marketplace between databases (rukna --copy-database) against
// the bare work of moving the same rows: SQLite to PostgreSQL against a bare COPY of
// the rows from files on the server, PostgreSQL to SQLite against a bare prepared
// INSERT of the rows from those files in one transaction. Targets: at most 2x each,
// peak memory under 200 MB.
#include "data/gateway.h"
#include "support/bench_marketplace.h"
#include "support/bench_report.h"
#include "transfer/database_copy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QStringList kTables{QStringLiteral("duzozedomydata"), QStringLiteral("duzozedoopera"),
                          QStringLiteral("duzozedobuy"), QStringLiteral("duzozedorawakid")};

void Say(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

QString WriteSettings(const QString& file, const ConnectionSettings& c) {
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("database/backend"), BackendName(c.backend));
    settings.setValue(QStringLiteral("database/sqlite_path"), c.sqlitePath);
    settings.setValue(QStringLiteral("database/server"), c.server);
    settings.setValue(QStringLiteral("database/port"), c.port);
    settings.setValue(QStringLiteral("database/name"), c.database);
    settings.setValue(QStringLiteral("database/user"), c.user);
    return file;
}

bool Exec(QSqlQuery& query, const QString& sql) {
    if (query.exec(sql))
        return true;
    Say(sql + QStringLiteral(": ") + query.lastError().text());
    return false;
}

// A PostgreSQL text-format field as the bare floor reads it: \N is NULL, and the
// escapes the generator's texts hold (\r, \n, \t, \\) are undone.
QVariant Field(const QByteArray& field) {
    if (field == "\\N")
        return QVariant(QMetaType(QMetaType::QString));
    if (!field.contains('\\'))
        return QString::fromUtf8(field);
    QByteArray plain;
    plain.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            const char next = field[++i];
            c = next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
        }
        plain.append(c);
    }
    return QString::fromUtf8(plain);
}

// The bare floor into SQLite: the tables made by the gateway, then one transaction of
// prepared INSERTs of the rows of the files.
bool BareInsert(const ConnectionSettings& target, const QString& folder) {
    Gateway gateway(target, QStringLiteral("bench-bare-insert"));
    gateway.setErrorSink(Say);
    if (!gateway.open())
        return false;
    QSqlQuery control(gateway.database());
    if (!Exec(control, QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    for (const QString& table : kTables) {
        QFile file(QDir(folder).filePath(table + QStringLiteral(".tsv")));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const int columns = gateway.database().record(table).count();
        QStringList marks;
        for (int i = 0; i < columns; ++i)
            marks.append(QStringLiteral("?"));
        QSqlQuery insert(gateway.database());
        if (!insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                .arg(table, marks.join(QLatin1Char(',')))))
            return false;
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().chopped(1).split('\t');
            for (int i = 0; i < columns; ++i)
                insert.bindValue(i, Field(fields.value(i)));
            if (!insert.exec()) {
                Say(insert.lastError().text());
                return false;
            }
        }
    }
    return Exec(control, QStringLiteral("COMMIT"));
}

// The bare floor into PostgreSQL: the tables made by the gateway, then one
// transaction of COPY from the files, read by the server itself.
bool BareCopy(const ConnectionSettings& target, const QString& folder) {
    Gateway gateway(target, QStringLiteral("bench-bare-copy"));
    gateway.setErrorSink(Say);
    if (!gateway.open())
        return false;
    QSqlQuery query(gateway.database());
    if (!Exec(query, QStringLiteral("BEGIN")))
        return false;
    for (const QString& table : kTables)
        if (!Exec(query, QStringLiteral("COPY %1 FROM '%2'")
                             .arg(table, QDir(folder).filePath(table + QStringLiteral(".tsv")))))
            return false;
    return Exec(query, QStringLiteral("COMMIT"));
}

// The rows of the four tables into files the server writes (PostgreSQL's text format).
bool ExportRows(const ConnectionSettings& source, const QString& folder) {
    Gateway gateway(source, QStringLiteral("bench-export"));
    gateway.setErrorSink(Say);
    if (!gateway.open())
        return false;
    QSqlQuery query(gateway.database());
    for (const QString& table : kTables)
        if (!Exec(query, QStringLiteral("COPY %1 TO '%2'")
                             .arg(table, QDir(folder).filePath(table + QStringLiteral(".tsv")))))
            return false;
    return true;
}

int Copy(const QString& from, const QString& to) {
    return CopyDatabase({from, to, false, false}, stderr, stderr);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (!BenchBackends().contains(QStringLiteral("postgres"))) {
        Say(QStringLiteral("bench_copy needs PostgreSQL: set RUKNA_TEST_PG_PORT"));
        return 1;
    }
    BenchMarketplace marketplace(QStringLiteral("sqlite"));
    if (!marketplace.ready())
        return 1;
    ConnectionSettings sqliteSource = DbConnection().settings();
    DbConnection().close();

    // The server itself writes and reads the files of the rows there.
    QTemporaryDir work;
    QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString copied = QStringLiteral("rukna_copy_bench_") + pid;
    const QString bare = QStringLiteral("rukna_copy_bare_") + pid;
    if (!AdministerPostgres({QStringLiteral("CREATE DATABASE %1").arg(copied),
                             QStringLiteral("CREATE DATABASE %1").arg(bare)}))
        return 1;
    const QString fromSqlite =
        WriteSettings(work.filePath(QStringLiteral("sqlite.ini")), sqliteSource);
    const QString postgres =
        WriteSettings(work.filePath(QStringLiteral("postgres.ini")), BenchPostgresSettings(copied));
    ConnectionSettings sqliteTarget;
    sqliteTarget.sqlitePath = work.filePath(QStringLiteral("copied.sqlite"));
    const QString toSqlite = WriteSettings(work.filePath(QStringLiteral("back.ini")), sqliteTarget);
    ConnectionSettings sqliteBare;
    sqliteBare.sqlitePath = work.filePath(QStringLiteral("bare.sqlite"));

    bool ok = true;
    Say(QStringLiteral("copy SQLite -> PostgreSQL"));
    ResetPeakMemory();
    double ruknaMs = ElapsedMs([&] { ok = Copy(fromSqlite, postgres) == 0 && ok; });
    double peak = PeakMemoryMb();
    ok = ok && ExportRows(BenchPostgresSettings(copied), work.path());
    Say(QStringLiteral("bare COPY from files"));
    double floorMs =
        ElapsedMs([&] { ok = BareCopy(BenchPostgresSettings(bare), work.path()) && ok; });
    Say(QStringLiteral("target at most 2x, peak under 200 MB"));
    PrintResult(QStringLiteral("copy_sqlite_to_postgres"), QStringLiteral("postgres"), floorMs,
                ruknaMs, peak);

    Say(QStringLiteral("copy PostgreSQL -> SQLite"));
    ResetPeakMemory();
    ruknaMs = ElapsedMs([&] { ok = Copy(postgres, toSqlite) == 0 && ok; });
    peak = PeakMemoryMb();
    Say(QStringLiteral("bare INSERT in one transaction"));
    floorMs = ElapsedMs([&] { ok = BareInsert(sqliteBare, work.path()) && ok; });
    Say(QStringLiteral("target at most 2x, peak under 200 MB"));
    PrintResult(QStringLiteral("copy_postgres_to_sqlite"), QStringLiteral("sqlite"), floorMs,
                ruknaMs, peak);

    AdministerPostgres({QStringLiteral("DROP DATABASE IF EXISTS %1").arg(copied),
                        QStringLiteral("DROP DATABASE IF EXISTS %1").arg(bare)});
    return ok ? 0 : 1;
}
