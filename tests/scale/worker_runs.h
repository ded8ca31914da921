/*
 * Seeds a test marketplace and runs concurrency worker processes side by side against one
 * PostgreSQL database, then collects what each one printed. SeedMarketplace writes the warehouse
 * accounts, their offers and the surplus postings through a Gateway. WorkerRuns::start launches
 * each worker as a QProcess that shares the port and database but has its own role, account and
 * name. finish waits on all of them under one shared deadline and parses each worker's standard
 * output into a WorkerResult, which Total sums and VerifyWorkersClean checks. Every start call
 * must come before finish, because finish reads only the processes already in the list.
 */
#pragma once

#include "data/gateway.h"
#include "scale/scale_marketplace.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace scale {

// The warehouses' accounts, their offers with the given stock, and the surplus
// postings with no reservation yet.
inline bool SeedMarketplace(Gateway& gateway, double stock) {
    // Holds each warehouse seen so far, so a warehouse that appears in several offers gets exactly
    // one account row.
    QStringList warehouses;
    for (const ScaleOffer& offer : Offers()) {
        if (warehouses.contains(offer.warehouse))
            continue;
        warehouses.append(offer.warehouse);
        // Stops at the first failed insert and returns false; nothing here undoes the rows written
        // before that insert.
        if (!gateway.execute(
                QStringLiteral("INSERT INTO duzozedomydata (storeid, storename, storetype, "
                               "mohafaza, markaz) VALUES (?, ?, 2, ?, ?)"),
                {offer.warehouse, offer.warehouseName, kGovernorate, kDistrict}))
            return false;
    }
    // Every offer gets the same stock value, whatever its drug or warehouse.
    for (const ScaleOffer& offer : Offers()) {
        if (!gateway.execute(
                QStringLiteral(
                    "INSERT INTO duzozedoopera (drugname, price, diskout, quant, storeid, "
                    "dates, storename, mohafaza, markaz) VALUES (?, ?, ?, ?, ?, 240501, "
                    "?, ?, ?)"),
                {offer.drug, offer.price, offer.discount, stock, offer.warehouse,
                 offer.warehouseName, kGovernorate, kDistrict}))
            return false;
    }
    // Each surplus drug is posted once by kPoster, with a fixed quantity of 3 and a price of 40.
    for (const QString& drug : SurplusDrugs()) {
        if (!gateway.execute(
                QStringLiteral(
                    "INSERT INTO duzozedorawakid (storeid, storename, drugname, mohafaza, "
                    "markaz, quant, price, expire, chating) VALUES (?, ?, ?, ?, ?, 3, 40, "
                    "'2612', '')"),
                {kPoster, kPosterName, drug, kGovernorate, kDistrict}))
            return false;
    }
    return true;
}

// The number is zero-padded to a minimum of two digits: 7 gives "07" and 12 gives "12", while 123
// stays "123".
inline QString PharmacyName(int i) {
    return QStringLiteral("صيدلية %1").arg(i, 2, 10, QLatin1Char('0'));
}
inline QString MemberName(int i) {
    return QStringLiteral("عضو %1").arg(i, 2, 10, QLatin1Char('0'));
}

// What one worker process reported.
struct WorkerResult {
    QString role;
    QString account;
    std::map<QString, int> counts; // the summary's numbers
    QStringList notes;             // LAST, RESERVED and MISMATCH lines
    QString problem;               // why the process gave no summary, if it did not

    // A missing key reads as 0 without inserting it, which lets this work on a const result.
    int count(const QString& key) const {
        const auto it = counts.find(key);
        return it == counts.end() ? 0 : it->second;
    }
    // Returns the rest of each note after "word ": with word LAST, the note "LAST abc" gives
    // "abc". A bare "LAST" or a note starting "LASTX" does not match.
    QStringList notesOf(const QString& word) const {
        QStringList found;
        for (const QString& note : notes) {
            if (note.startsWith(word + QLatin1Char(' ')))
                found.append(note.mid(word.size() + 1));
        }
        return found;
    }
};

// Worker processes started side by side on one PostgreSQL database.
class WorkerRuns {
public:
    // Only the port and database of these settings are passed on to the workers.
    explicit WorkerRuns(const ConnectionSettings& settings) : settings_(settings) {}

    // A login given is the desk's own (a member's role on a server-enforced marketplace);
    // its password goes in the environment, never on the command line.
    void start(const QString& role, const QString& account, const QString& name,
               const QStringList& extra, const std::optional<ConnectionSettings>& login = {}) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Starts from the test's own environment and adds the offscreen platform, so a worker that
        // needs a Qt platform can start without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QStringList arguments{QStringLiteral("--role"),     role,
                              QStringLiteral("--account"),  account,
                              QStringLiteral("--name"),     name,
                              QStringLiteral("--port"),     QString::number(settings_.port),
                              QStringLiteral("--database"), settings_.database};
        // Without a login, the worker gets neither a --user argument nor a password of its own.
        if (login) {
            arguments << QStringLiteral("--user") << login->user;
            environment.insert(QStringLiteral("PGPASSWORD"), login->password);
        }
        process->setProcessEnvironment(environment);
        // The extra arguments follow the standard ones. start returns without waiting for the
        // worker to come up.
        process->start(QStringLiteral(RUKNA_CONCURRENCY_WORKER), arguments + extra);
        processes_.push_back(std::move(process));
    }

    int size() const { return static_cast<int>(processes_.size()); }

    // Waits for every worker (killing those still running at the deadline) and reads
    // their summaries.
    std::vector<WorkerResult> finish(int timeoutMs) {
        // A single deadline bounds the whole wait, not each process: with 60000 ms, if the first
        // worker takes 50000 ms, the rest share the remaining 10000 ms.
        const QDeadlineTimer deadline(timeoutMs);
        std::vector<WorkerResult> results;
        for (const auto& process : processes_) {
            WorkerResult result;
            // The clamp gives each later worker at least 1 ms and never passes -1, which
            // waitForFinished treats as no timeout.
            if (!process->waitForFinished(
                    static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))) {
                // Waiting after the kill lets the process end before its output is read.
                process->kill();
                process->waitForFinished();
                result.problem = QStringLiteral("still running at the deadline");
            } else if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0) {
                result.problem = QStringLiteral("exit code %1: %2")
                                     .arg(process->exitCode())
                                     .arg(QString::fromUtf8(process->readAllStandardError()));
            }
            const QStringList lines =
                QString::fromUtf8(process->readAllStandardOutput()).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                // Every non-empty line that is not the summary becomes a note, including the LAST,
                // RESERVED and MISMATCH lines.
                if (!line.startsWith(kSummaryWord + QLatin1Char(' '))) {
                    if (!line.isEmpty())
                        result.notes.append(line);
                    continue;
                }
                // Fields are split on single spaces. section(1) keeps everything after the first
                // '=', and a non-numeric value counts as 0. If there are several summary lines,
                // the later values win.
                for (const QString& field : line.split(QLatin1Char(' ')).mid(1)) {
                    const QString key = field.section(QLatin1Char('='), 0, 0);
                    const QString value = field.section(QLatin1Char('='), 1);
                    if (key == QLatin1String("role"))
                        result.role = value;
                    else if (key == QLatin1String("account"))
                        result.account = value;
                    else
                        result.counts[key] = value.toInt();
                }
            }
            // A missing role means no summary was read. An earlier problem is kept, so the
            // exit-code message is not overwritten.
            if (result.role.isEmpty() && result.problem.isEmpty())
                result.problem = QStringLiteral("no summary line");
            results.push_back(std::move(result));
        }
        return results;
    }

private:
    ConnectionSettings settings_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// The sum of one number over the workers of a role.
inline int Total(const std::vector<WorkerResult>& results, const QString& role,
                 const QString& key) {
    int total = 0;
    for (const WorkerResult& result : results) {
        // Workers that reported a problem still add to the total if they printed a role.
        if (result.role == role)
            total += result.count(key);
    }
    return total;
}

// Every worker ran to its end and every answer it saw matched the server's rows.
inline void VerifyWorkersClean(const std::vector<WorkerResult>& results) {
    // QVERIFY2 returns only from this helper, so a caller that must stop after a failure has to
    // check QTest::currentTestFailed() itself.
    for (const WorkerResult& result : results) {
        QVERIFY2(result.problem.isEmpty(), qPrintable(result.problem));
        QVERIFY2(result.count(QStringLiteral("mismatches")) == 0,
                 qPrintable(result.notesOf(kMismatchWord).join(QLatin1Char('\n'))));
    }
}

} // namespace scale
