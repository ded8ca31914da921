/*
 * Copies four marketplace tables from one configured database into another within a single target
 * transaction, and commits only when every table verifies. Copier::run reads both settings files
 * and refuses a copy onto the same database. It opens the source on one snapshot and the target,
 * creating its missing schema, then plans the columns both sides share and refuses a non-empty
 * target unless replacing. While copying it checksums the rows read from the source, then reads
 * the target back for a second checksum; on a mismatch it looks for the first differing row and
 * rolls back. The journal file exists from just before the transaction until it ends.
 */
#include "transfer/database_copy.h"

#include "data/gateway.h"
#include "data/schema.h"
#include "data/server_setup.h"
#include "session/settings.h"
#include "transfer/copy_journal.h"
#include "transfer/copy_progress.h"
#include "transfer/row_reader.h"
#include "transfer/row_writer.h"
#include "transfer/table_checksum.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Named connections: the source's is removed when the Copier is destroyed, and the target's is
// held by its Gateway.
const QString kSourceConnection = QStringLiteral("rukna_copy_source");
const QString kTargetConnection = QStringLiteral("rukna_copy_target");

// One table's copy: the columns written, the source count for progress, and checksums of the rows
// as read from the source and as read back from the target.
struct TablePlan {
    QString name;
    Columns columns;
    qint64 sourceRows = 0;
    TableChecksum source;
    TableChecksum target;
};

// What names one database, so that a copy onto itself is refused.
QString DatabaseIdentity(const ConnectionSettings& s) {
    // An existing file is named by its canonical path, which resolves links and relative parts. A
    // server is named by backend, lowercased host, port and database. ODBC is named only by its
    // connection string, so two strings for one database look different.
    switch (s.backend) {
    case Backend::Sqlite: {
        const QFileInfo file(s.sqlitePath);
        return QStringLiteral("sqlite:") +
               (file.exists() ? file.canonicalFilePath() : file.absoluteFilePath());
    }
    case Backend::Postgres:
    case Backend::SqlServer:
        return QStringLiteral("%1:%2:%3/%4")
            .arg(BackendName(s.backend), s.server.toLower())
            .arg(s.port)
            .arg(s.database);
    case Backend::Odbc:
        break;
    }
    return QStringLiteral("odbc:") + s.odbcConnectionString;
}

// The database for the reader: its kind and place, never its password.
QString DatabaseTitle(const ConnectionSettings& s) {
    switch (s.backend) {
    case Backend::Sqlite:
        return QStringLiteral("SQLite file %1").arg(s.sqlitePath);
    case Backend::Postgres:
        return QStringLiteral("PostgreSQL database %1 on %2").arg(s.database, s.server);
    case Backend::SqlServer:
        return QStringLiteral("SQL Server database %1 on %2").arg(s.database, s.server);
    case Backend::Odbc:
        break;
    }
    return QStringLiteral("ODBC database (%1 dialect)").arg(BackendName(s.odbcDialect));
}

// Goes by the dialect, so an ODBC connection speaking PostgreSQL counts too.
bool IsPostgres(const ConnectionSettings& s) {
    return s.dialectBackend() == Backend::Postgres;
}

// Returns the error text and nothing on success, so callers test !Exec(...) for success.
std::optional<QString> Exec(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        return ErrorText(query.lastError());
    return std::nullopt;
}

// Sets *error when the query fails or returns no row. The table name goes into the SQL text
// unquoted.
std::optional<qint64> CountRows(const QSqlDatabase& db, const QString& table, QString* error) {
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !query.next()) {
        *error = ErrorText(query.lastError());
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

// Holds one run's state. run() calls the open, plan, copy and verify steps in that order, each
// leaving what the next one reads.
class Copier {
public:
    Copier(const CopyRequest& request, std::FILE* out, std::FILE* err)
        : request_(request), out_(out), err_(err), journal_(request.toFile) {}
    // Closes and removes the source connection on every return from run; the target closes with
    // its Gateway.
    ~Copier() {
        QSqlDatabase::database(kSourceConnection, false).close();
        QSqlDatabase::removeDatabase(kSourceConnection);
    }

    int run();

private:
    void say(const QString& text) const {
        std::fprintf(out_, "%s\n", text.toUtf8().constData());
        std::fflush(out_);
    }
    // Writes to the error stream and hands back the exit code, so a caller can report and return
    // in one statement.
    int problem(const QString& text, int exitCode) const {
        std::fprintf(err_, "%s\n", text.toUtf8().constData());
        std::fflush(err_);
        return exitCode;
    }
    // The false argument fetches the connection without opening it.
    QSqlDatabase source() const { return QSqlDatabase::database(kSourceConnection, false); }
    QSqlDatabase target() const { return target_->database(); }

    std::optional<QString> openSource();
    std::optional<QString> openTarget();
    std::optional<QString> planTables();
    std::optional<QString> copyTable(TablePlan& table);
    std::optional<QString> checksum(const QSqlDatabase& db, TablePlan& table, TableChecksum& sum,
                                    const QString& label);
    void printVerification() const;
    QString firstDifference(const TablePlan& table);
    bool beginTargetTransaction();
    bool commitTarget();
    void rollbackTarget();
    int setUpServer();
    int failAfterBegin(const QString& text);

    const CopyRequest& request_;
    std::FILE* out_;
    std::FILE* err_;
    CopyJournal journal_;
    AppSettings from_;
    AppSettings to_;
    std::unique_ptr<Gateway> target_;
    QStringList targetErrors_;
    std::vector<TablePlan> tables_;
};

std::optional<QString> Copier::openSource() {
    const ConnectionSettings& s = from_.connection;
    // A missing source file is refused before any connection is opened.
    if (s.backend == Backend::Sqlite && !QFileInfo::exists(s.sqlitePath))
        return QStringLiteral("the source SQLite file %1 does not exist").arg(s.sqlitePath);
    if (auto failure = OpenDatabaseConnection(s, kSourceConnection, true))
        return failure;
    // One snapshot for the whole copy, so that the counts, the rows and the
    // checksums of every table belong to the same moment.
    if (s.backend == Backend::Sqlite)
        return Exec(source(), QStringLiteral("BEGIN"));
    if (s.backend == Backend::Postgres)
        return Exec(source(), QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    // SQL Server and ODBC sources are read without an explicit snapshot.
    return std::nullopt;
}

std::optional<QString> Copier::openTarget() {
    target_ = std::make_unique<Gateway>(to_.connection, kTargetConnection);
    // Gateway errors are collected through the sink, so a failed open can report them all, joined
    // by line breaks.
    target_->setErrorSink([this](const QString& error) { targetErrors_.append(error); });
    // Opening brings the schema up to date: missing tables with their indexes.
    if (!target_->open())
        return targetErrors_.join(QLatin1Char('\n'));
    return std::nullopt;
}

// For each table, refuses a missing source table, a source column the target lacks, or a column
// whose name is not plain, since names go into SQL text. It then keeps the target's columns that
// the source also has, in the target's order, and counts the source rows for the progress totals.
std::optional<QString> Copier::planTables() {
    for (const TableDefinition* definition :
         {&AccountTable(), &OfferTable(), &OrderTable(), &SurplusTable()}) {
        TablePlan table;
        table.name = definition->name;
        const Columns sourceColumns = TableColumns(source(), table.name);
        const Columns targetColumns = TableColumns(target(), table.name);
        if (sourceColumns.empty())
            return QStringLiteral("the source has no table %1").arg(table.name);
        for (const Column& column : sourceColumns) {
            const bool onTarget =
                std::any_of(targetColumns.begin(), targetColumns.end(),
                            [&column](const Column& c) { return c.name == column.name; });
            if (!onTarget)
                return QStringLiteral("column %1 of table %2 has no place on the target")
                    .arg(column.name, table.name);
            if (!IsPlainIdentifier(column.name))
                return QStringLiteral("column name %1 of table %2 is not a plain name")
                    .arg(column.name, table.name);
        }
        // Target-only columns are left out of the copy and stay empty, with a note.
        for (const Column& column : targetColumns) {
            const bool onSource =
                std::any_of(sourceColumns.begin(), sourceColumns.end(),
                            [&column](const Column& c) { return c.name == column.name; });
            if (onSource)
                table.columns.push_back(column);
            else
                say(QStringLiteral("note: the source's %1 has no column %2; it stays empty")
                        .arg(table.name, column.name));
        }
        QString error;
        const auto rows = CountRows(source(), table.name, &error);
        if (!rows)
            return error;
        table.sourceRows = *rows;
        tables_.push_back(std::move(table));
    }
    return std::nullopt;
}

bool Copier::beginTargetTransaction() {
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so a competing writer fails here instead
    // of partway through the copy.
    if (to_.connection.backend == Backend::Sqlite)
        return !Exec(target(), QStringLiteral("BEGIN IMMEDIATE"));
    return target().transaction();
}

bool Copier::commitTarget() {
    if (to_.connection.backend == Backend::Sqlite)
        return !Exec(target(), QStringLiteral("COMMIT"));
    return target().commit();
}

void Copier::rollbackTarget() {
    if (to_.connection.backend == Backend::Sqlite)
        Exec(target(), QStringLiteral("ROLLBACK"));
    else
        target().rollback();
}

std::optional<QString> Copier::checksum(const QSqlDatabase& db, TablePlan& table,
                                        TableChecksum& sum, const QString& label) {
    // Reads with the same column list as the copy, so both checksums cover the same columns.
    const auto reader = ReadTable(db, table.name, table.columns);
    CopyProgress progress(out_, label, table.sourceRows);
    Row row;
    while (reader->next(row)) {
        sum.add(row);
        progress.advance();
    }
    progress.finish();
    return reader->error();
}

std::optional<QString> Copier::copyTable(TablePlan& table) {
    // Clearing runs inside the target transaction, so a later rollback restores the old rows.
    if (request_.replace) {
        const QString clear = IsPostgres(to_.connection) ? QStringLiteral("TRUNCATE TABLE %1")
                                                         : QStringLiteral("DELETE FROM %1");
        if (auto error = Exec(target(), clear.arg(table.name)))
            return error;
    }
    {
        const auto reader = ReadTable(source(), table.name, table.columns);
        const auto writer = WriteTable(target(), table.name, table.columns);
        CopyProgress progress(out_, table.name, table.sourceRows);
        Row row;
        while (reader->next(row)) {
            // The source checksum is taken from each row as read, before it is written.
            table.source.add(row);
            // A failed write stops reading. The reader's error is checked first, then the writer's
            // result from finish().
            if (!writer->write(row))
                break;
            progress.advance();
        }
        if (reader->error())
            return QStringLiteral("reading %1 from the source: %2")
                .arg(table.name, *reader->error());
        if (!writer->finish())
            return QStringLiteral("writing %1 to the target: %2").arg(table.name, *writer->error());
        // The closing progress line is printed only when the whole table was read and written.
        progress.finish();
    }
    // The block above has closed the reader and writer. The target is then read back inside the
    // same transaction, with its own progress line.
    if (auto error = checksum(target(), table, table.target, table.name + QStringLiteral(" check")))
        return QStringLiteral("reading %1 back from the target: %2").arg(table.name, *error);
    return std::nullopt;
}

void Copier::printVerification() const {
    say(QString());
    // Negative field widths left-align and positive ones right-align.
    say(QStringLiteral("%1 %2 %3  %4 %5 %6")
            .arg(QStringLiteral("table"), -16)
            .arg(QStringLiteral("source rows"), 13)
            .arg(QStringLiteral("target rows"), 13)
            .arg(QStringLiteral("source checksum"), -32)
            .arg(QStringLiteral("target checksum"), -32)
            .arg(QStringLiteral("result")));
    for (const TablePlan& table : tables_)
        say(QStringLiteral("%1 %2 %3  %4 %5 %6")
                .arg(table.name, -16)
                .arg(GroupedNumber(table.source.rows()), 13)
                .arg(GroupedNumber(table.target.rows()), 13)
                .arg(table.source.text(), -32)
                .arg(table.target.text(), -32)
                .arg(table.source == table.target ? QStringLiteral("same")
                                                  : QStringLiteral("DIFFERENT")));
}

// The first row, in the order the source is read, that the target lacks; else the
// first row of the target that the source lacks. Holds one fingerprint per row of
// the table, which only a failed verification asks for.
QString Copier::firstDifference(const TablePlan& table) {
    // Sorts the hashes of every reference row, then scans the other side. Each scanned row uses up
    // one unused equal hash, so duplicates must match in number. With row A twice in the reference
    // and three times in the scan, the third A is unmatched. *number ends as that row's 1-based
    // position in the scan.
    const auto unmatched = [&table](const QSqlDatabase& reference, const QSqlDatabase& scanned,
                                    qint64* number, Row* found) -> std::optional<QString> {
        std::vector<RowHash> hashes;
        RowHasher hasher;
        Row row;
        {
            const auto reader = ReadTable(reference, table.name, table.columns);
            while (reader->next(row))
                hashes.push_back(hasher.hash(row));
            if (reader->error())
                return reader->error();
        }
        std::sort(hashes.begin(), hashes.end());
        std::vector<bool> used(hashes.size(), false);
        const auto reader = ReadTable(scanned, table.name, table.columns);
        *number = 0;
        while (reader->next(row)) {
            ++*number;
            const RowHash hash = hasher.hash(row);
            // lower_bound reaches the first equal hash, and used ones are skipped to reach a free
            // copy.
            auto at = std::lower_bound(hashes.begin(), hashes.end(), hash);
            while (at != hashes.end() && *at == hash && used[at - hashes.begin()])
                ++at;
            if (at == hashes.end() || *at != hash) {
                *found = row;
                return std::nullopt;
            }
            used[at - hashes.begin()] = true;
        }
        *number = 0;
        // *number is back at 0 here, so a full match or a read error is not taken for an unmatched
        // row.
        return reader->error();
    };
    qint64 number = 0;
    Row row;
    // Here the target is the reference and the source is scanned, so this finds source rows
    // missing from the target. The second call reverses the roles.
    if (auto error = unmatched(target(), source(), &number, &row))
        return table.name + QStringLiteral(": ") + *error;
    if (number > 0)
        return QStringLiteral("%1: row %2 of the source is not on the target: %3")
            .arg(table.name)
            .arg(number)
            .arg(DescribeRow(table.columns, row));
    if (auto error = unmatched(source(), target(), &number, &row))
        return table.name + QStringLiteral(": ") + *error;
    if (number > 0)
        return QStringLiteral("%1: row %2 of the target is not on the source: %3")
            .arg(table.name)
            .arg(number)
            .arg(DescribeRow(table.columns, row));
    // Reached when every row finds its match both ways although the checksums differ.
    return QStringLiteral("%1: the checksums differ").arg(table.name);
}

// A marketplace moved to PostgreSQL usually goes on server-enforced: set it up now
// when asked, else say how.
int Copier::setUpServer() {
    // Returns 0 when the target is not PostgreSQL or set-up was not asked for. Only a failed
    // set-up returns 1, and by then the copy is already committed.
    if (to_.connection.backend != Backend::Postgres) {
        if (request_.setupServer)
            say(QStringLiteral("--setup-server: the target is not a PostgreSQL server; nothing "
                               "was set up."));
        return 0;
    }
    if (!request_.setupServer) {
        say(QStringLiteral("To run this marketplace server-enforced (one login per member), "
                           "set up the server next:\n  rukna --setup-server --config %1")
                .arg(QFileInfo(request_.toFile).absoluteFilePath()));
        return 0;
    }
    // The target Gateway is released before the set-up, which receives only the connection
    // settings.
    target_.reset();
    const ServerSetupReport report =
        SetupEnforcedServer(to_.connection, qEnvironmentVariable("RUKNA_GUEST_PASSWORD"));
    if (report.applied) {
        for (const QString& line : report.lines)
            say(QStringLiteral("  ") + line);
        say(QStringLiteral("The marketplace is server-enforced."));
        return 0;
    }
    return problem(report.lines.join(QLatin1Char('\n')) + QLatin1Char('\n') +
                       QStringLiteral("The copy is in place, but the server's set-up failed; "
                                      "nothing of the set-up was changed."),
                   1);
}

// Undoes every table of the copy and removes the journal, since the target was left unchanged.
int Copier::failAfterBegin(const QString& text) {
    rollbackTarget();
    journal_.end();
    return problem(text + QStringLiteral("\nNothing was changed on the target."), 1);
}

int Copier::run() {
    // Exit code 2 marks a settings problem or a same-database request, 1 marks a failure while
    // working with the databases, and 0 marks success.
    if (auto problemText =
            ReadSettingsFile(request_.fromFile, QStringLiteral("RUKNA_DB_PASSWORD_FROM"), from_))
        return problem(QStringLiteral("source: ") + *problemText, 2);
    if (auto problemText =
            ReadSettingsFile(request_.toFile, QStringLiteral("RUKNA_DB_PASSWORD_TO"), to_))
        return problem(QStringLiteral("target: ") + *problemText, 2);
    if (DatabaseIdentity(from_.connection) == DatabaseIdentity(to_.connection))
        return problem(QStringLiteral("The source and the target are the same database."), 2);

    // An earlier journal is only reported; journal_.begin below overwrites it.
    if (const auto earlier = journal_.unfinishedCopy())
        say(QStringLiteral("An earlier copy into this target did not finish (%1). It commits "
                           "all its rows in one step at its end, so it left the target as it "
                           "was.")
                .arg(*earlier));
    say(QStringLiteral("Copying from %1 to %2")
            .arg(DatabaseTitle(from_.connection), DatabaseTitle(to_.connection)));
    if (auto failure = openSource())
        return problem(QStringLiteral("Cannot read the source: ") + *failure, 1);
    if (auto failure = openTarget())
        return problem(QStringLiteral("Cannot open the target: ") + *failure, 1);
    if (auto failure = planTables())
        return problem(*failure, 1);

    // Counts every planned table on the target. Any rows refuse the copy unless --replace was
    // given, and the message lists each occupied table.
    QStringList occupied;
    for (const TablePlan& table : tables_) {
        QString error;
        const auto rows = CountRows(target(), table.name, &error);
        if (!rows)
            return problem(QStringLiteral("Cannot read the target: ") + error, 1);
        if (*rows > 0)
            occupied.append(QStringLiteral("%1 (%2 rows)").arg(table.name, GroupedNumber(*rows)));
    }
    if (!occupied.isEmpty() && !request_.replace)
        return problem(QStringLiteral("The target already holds marketplace rows: %1. Nothing "
                                      "was copied; give --replace to overwrite them.")
                           .arg(occupied.join(QStringLiteral(", "))),
                       1);

    // The journal is written before the transaction starts and removed on each exit after it,
    // whether the copy commits, rolls back or cannot start.
    if (!journal_.begin(request_.fromFile))
        return problem(QStringLiteral("Cannot write %1").arg(journal_.path()), 1);
    if (!beginTargetTransaction()) {
        journal_.end();
        return problem(QStringLiteral("Cannot start a transaction on the target: ") +
                           ErrorText(target().lastError()),
                       1);
    }
    // The first failing table stops the copy and rolls back every table copied before it.
    for (TablePlan& table : tables_)
        if (auto failure = copyTable(table))
            return failAfterBegin(*failure);

    // The table prints before the decision, so it shows the checksums even of a failed copy.
    printVerification();
    QStringList differences;
    for (const TablePlan& table : tables_) {
        if (table.source == table.target)
            continue;
        differences.append(firstDifference(table));
    }
    if (!differences.isEmpty())
        return failAfterBegin(QStringLiteral("The target differs from the source:\n") +
                              differences.join(QLatin1Char('\n')));
    if (!commitTarget()) {
        const QString error = ErrorText(target().lastError());
        journal_.end();
        return problem(QStringLiteral("The target refused the commit: %1").arg(error), 1);
    }
    // The journal goes right after the commit, so a failing server set-up afterwards leaves no
    // unfinished-copy notice.
    journal_.end();
    say(QStringLiteral("Copied and verified: every table of the target matches the source."));
    return setUpServer();
}

} // namespace

int CopyDatabase(const CopyRequest& request, std::FILE* out, std::FILE* err) {
    // Copier's destructor closes the source connection once run returns.
    Copier copier(request, out, err);
    return copier.run();
}
