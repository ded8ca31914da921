/*
 * Tests the program's command-line handling in two ways. ParseCommandLine is called inside this
 * process, and either its request fields or its answer text and exit code are compared. RunProgram
 * starts the built program (RUKNA_PROGRAM) as a child process with the environment from Headless,
 * then checks its exit code, its output and the files it leaves behind. Headless points HOME and
 * the XDG config and data folders into a QTemporaryDir, so every child run begins with empty user
 * folders and the existence checks look only there. Each *_data table feeds the slot of the same
 * name, which fetches the columns by name.
 */
#include "app/command_line.h"
#include "data/gateway.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {
// The program itself, run as a user would start it.
struct Run {
    // Stays -1 when the child did not finish within the wait or did not exit normally, so a crash
    // and a timeout both fail an exitCode check.
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the child ends, for at most 60000 ms. Both output streams are read only after it
// has finished.
Run RunProgram(const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(RUKNA_PROGRAM), arguments);
    Run run;
    // On a timeout the run is returned with empty text and exitCode -1, and the output gathered so
    // far is not read.
    if (!program.waitForFinished(60000))
        return run;
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    // Output is decoded with the local 8-bit codec, so the comparisons with Arabic or other
    // non-ASCII text depend on the test machine's locale.
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

// An environment with no display at all, and the user's folders inside `home`.
QProcessEnvironment Headless(const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These variables are dropped so that nothing from the shell running the tests reaches the
    // child. Callers that need a window add QT_QPA_PLATFORM back themselves.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "RUKNA_CONFIG"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    // With XDG_CONFIG_HOME at home/config, a first start's settings land at
    // home/config/Rukna/rukna.ini. Several tests look for exactly that path.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    return environment;
}
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Gives this test process the same name and version that the version rows expect as "Rukna
        // " RUKNA_VERSION.
        QCoreApplication::setApplicationName(QStringLiteral("Rukna"));
        QCoreApplication::setApplicationVersion(QStringLiteral(RUKNA_VERSION));
    }

    void requests_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("screenshot");
        QTest::addColumn<bool>("quitWhenShown");
        // An empty argument list must still yield a request, with empty file names and no probe
        // flag.
        QTest::newRow("nothing") << QStringList{} << QString() << QString() << false;
        // A separate value keeps its space, because it arrives as one list element and is not
        // split.
        QTest::newRow("config") << QStringList{QStringLiteral("--config"),
                                               QStringLiteral("a b.ini")}
                                << QStringLiteral("a b.ini") << QString() << false;
        // The --option=value form must give the same field as the two-argument form.
        QTest::newRow("config with =") << QStringList{QStringLiteral("--config=/tmp/x.ini")}
                                       << QStringLiteral("/tmp/x.ini") << QString() << false;
        QTest::newRow("screenshot and probe")
            << QStringList{QStringLiteral("--screenshot"), QStringLiteral("w.png"),
                           QStringLiteral("--quit-when-shown")}
            << QString() << QStringLiteral("w.png") << true;
    }
    void requests() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, config);
        QFETCH(QString, screenshot);
        QFETCH(bool, quitWhenShown);
        const ParsedCommandLine parsed =
            ParseCommandLine(QStringList{QStringLiteral("/usr/bin/rukna")} + arguments);
        // On failure the parser's own text is printed, which shows the message that replaced the
        // request.
        QVERIFY2(parsed.request, qPrintable(parsed.text));
        QCOMPARE(parsed.request->configFile, config);
        QCOMPARE(parsed.request->screenshotFile, screenshot);
        QCOMPARE(parsed.request->quitWhenShown, quitWhenShown);
    }

    // The parts of the command line that ask for a copy.
    void commandLine() {
        const ParsedCommandLine parsed = ParseCommandLine(
            {QStringLiteral("rukna"), QStringLiteral("--copy-database"), QStringLiteral("--from"),
             QStringLiteral("a.ini"), QStringLiteral("--to=b b.ini"), QStringLiteral("--replace")});
        QVERIFY2(parsed.request, qPrintable(parsed.text));
        QVERIFY(parsed.request->copyDatabase);
        QCOMPARE(parsed.request->copyFrom, QStringLiteral("a.ini"));
        QCOMPARE(parsed.request->copyTo, QStringLiteral("b b.ini"));
        QVERIFY(parsed.request->replace);
        // The copy flags must not switch on the server set-up.
        QVERIFY(!parsed.request->setupServer);
    }

    // The server's set-up is its own request, with the owner's settings file beside it.
    void setupServer() {
        const ParsedCommandLine parsed =
            ParseCommandLine({QStringLiteral("rukna"), QStringLiteral("--setup-server"),
                              QStringLiteral("--config"), QStringLiteral("owner.ini")});
        QVERIFY2(parsed.request && parsed.request->setupServer, qPrintable(parsed.text));
        QCOMPARE(parsed.request->configFile, QStringLiteral("owner.ini"));
        // Without the flag both requests stay off. The bare command line must still parse to a
        // request for the dereference to be valid.
        QVERIFY(!ParseCommandLine({QStringLiteral("rukna")}).request->setupServer);
        const ParsedCommandLine upgrade =
            ParseCommandLine({QStringLiteral("rukna"), QStringLiteral("--upgrade-database")});
        QVERIFY2(upgrade.request && upgrade.request->upgradeDatabase, qPrintable(upgrade.text));
        QVERIFY(!ParseCommandLine({QStringLiteral("rukna")}).request->upgradeDatabase);
    }

    // --upgrade-database builds what an older database lacks, once, and says what it did;
    // an index it cannot build, or a settings file that is not there, ends it with 1.
    void upgradeDatabase() {
        QTemporaryDir home;
        const QProcessEnvironment environment = Headless(home.path());
        // Makes a SQLite database that looks older: the schema is created through the Gateway,
        // then every schema index is dropped. When clash is given, a table of that name is added.
        // The inner block ends maker's lifetime before the program opens the same file. The
        // returned path is an .ini file that points the sqlite backend at that database.
        const auto olderDatabase = [&](const QString& name, const QString& clash) {
            ConnectionSettings settings;
            settings.backend = Backend::Sqlite;
            settings.sqlitePath = home.filePath(name + QStringLiteral(".sqlite"));
            {
                Gateway maker(settings, QStringLiteral("maker"));
                maker.open();
                for (const IndexDefinition& index : SchemaIndexes())
                    maker.execute(QStringLiteral("DROP INDEX ") + index.name);
                // SQLite keeps tables and indexes in one namespace, so a table named like an index
                // makes that index impossible to build.
                if (!clash.isEmpty())
                    maker.execute(QStringLiteral("CREATE TABLE %1 (x INT)").arg(clash));
            }
            const QString config = home.filePath(name + QStringLiteral(".ini"));
            QFile file(config);
            // If the file cannot be written, the path is still returned, and the run would then
            // report a missing settings file.
            if (file.open(QIODevice::WriteOnly))
                file.write(QStringLiteral("[database]\nbackend=sqlite\nsqlite_path=%1\n")
                               .arg(settings.sqlitePath)
                               .toUtf8());
            return config;
        };
        const QStringList upgrade{QStringLiteral("--upgrade-database"), QStringLiteral("--config")};
        // Expected counts follow the schema's own list. With N indexes, the first run must print
        // "N index(es) built, 0 already there, 0 failed" and the second "0 index(es) built, N
        // already there".
        const qsizetype total = qsizetype(SchemaIndexes().size());

        const QString older = olderDatabase(QStringLiteral("older"), {});
        const Run first = RunProgram(upgrade + QStringList{older}, environment);
        QVERIFY2(first.exitCode == 0, qPrintable(first.out + first.err));
        // Besides the totals, one index line is checked word for word: its name, table, columns
        // and the start of its timing.
        QVERIFY2(
            first.out.contains(QStringLiteral("index ix_orders_seller_drug on duzozedobuy "
                                              "(storeidm, drugname): built in ")) &&
                first.out.contains(
                    QStringLiteral("%1 index(es) built, 0 already there, 0 failed").arg(total)),
            qPrintable(first.out));
        // A second run on the same database shows that the upgrade is idempotent: nothing is
        // rebuilt and it still exits 0.
        const Run second = RunProgram(upgrade + QStringList{older}, environment);
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(
            second.out.contains(QStringLiteral("0 index(es) built, %1 already there").arg(total)),
            qPrintable(second.out));

        const QString refused =
            olderDatabase(QStringLiteral("refused"), QStringLiteral("ix_orders_buyer"));
        // The clashing table blocks ix_orders_buyer alone. With N indexes, N-1 are built, one
        // fails, its name starts a line on stderr and the exit code is 1.
        const Run failing = RunProgram(upgrade + QStringList{refused}, environment);
        QCOMPARE(failing.exitCode, 1);
        QVERIFY2(
            failing.out.contains(
                QStringLiteral("%1 index(es) built, 0 already there, 1 failed").arg(total - 1)) &&
                failing.err.contains(QStringLiteral("ix_orders_buyer: ")),
            qPrintable(failing.out + failing.err));

        const QString absent = home.filePath(QStringLiteral("typo.ini"));
        const Run missing = RunProgram(upgrade + QStringList{absent}, environment);
        QCOMPARE(missing.exitCode, 1);
        QVERIFY(missing.err.contains(QStringLiteral("No settings file")));
        // Unlike a normal start with --config, the upgrade must not create the missing file.
        QVERIFY(!QFileInfo::exists(absent));
    }

    // Each of these ends the program before any window: the text it prints and its code.
    void answersAndMistakes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("saying");
        // Help text is matched only by its first words and the options are checked separately
        // below, so rewording the rest of the help does not break these rows.
        const QString usage = QStringLiteral("Usage: rukna [options]");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << false << usage;
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << false << usage;
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0 << false
                                 << QStringLiteral("Rukna " RUKNA_VERSION "\n");
        // Answers exit 0 and errors exit 2. The error text names the option without its dashes.
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--colour")} << 2 << true
                                        << QStringLiteral("rukna: Unknown option 'colour'.");
        // An unknown option is refused even after a valid --config.
        QTest::newRow("unknown beside a good one")
            << QStringList{QStringLiteral("--config"), QStringLiteral("x.ini"),
                           QStringLiteral("-q")}
            << 2 << true << QStringLiteral("Unknown option 'q'");
        // "Missing value" covers --config as the last argument, and "Empty file name" covers
        // --config= with nothing after the equals sign.
        QTest::newRow("missing value") << QStringList{QStringLiteral("--config")} << 2 << true
                                       << QStringLiteral("Missing value after '--config'");
        QTest::newRow("empty value") << QStringList{QStringLiteral("--config=")} << 2 << true
                                     << QStringLiteral("Empty file name after '--config'");
        QTest::newRow("copy without a target")
            << QStringList{QStringLiteral("--copy-database"), QStringLiteral("--from"),
                           QStringLiteral("a.ini")}
            << 2 << true << QStringLiteral("needs '--from SOURCE.ini' and '--to TARGET.ini'");
        QTest::newRow("replace without a copy")
            << QStringList{QStringLiteral("--replace")} << 2 << true
            << QStringLiteral("go with '--copy-database'");
        // The row name says copy, but the arguments pair the upgrade with --setup-server, and that
        // pairing too must be refused.
        QTest::newRow("upgrade with a copy")
            << QStringList{QStringLiteral("--upgrade-database"), QStringLiteral("--setup-server")}
            << 2 << true << QStringLiteral("'--upgrade-database' goes alone");
        QTest::newRow("stray argument") << QStringList{QStringLiteral("file.ini")} << 2 << true
                                        << QStringLiteral("Unexpected argument 'file.ini'");
    }
    void answersAndMistakes() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(bool, isError);
        QFETCH(QString, saying);
        const ParsedCommandLine parsed =
            ParseCommandLine(QStringList{QStringLiteral("/usr/bin/rukna")} + arguments);
        // None of these rows may produce a request, so the caller stops before any window.
        QVERIFY(!parsed.request);
        QCOMPARE(parsed.exitCode, exitCode);
        QCOMPARE(parsed.textIsError, isError);
        QVERIFY2(parsed.text.contains(saying), qPrintable(parsed.text));
        // A mistake shows the usage too, so that the user sees what is accepted.
        if (isError || arguments.first().startsWith(QStringLiteral("-h")) ||
            arguments.first() == QStringLiteral("--help"))
            QVERIFY2(parsed.text.contains(QStringLiteral("--config <file>")),
                     qPrintable(parsed.text));
    }

    // The program answers --version and refuses a mistake without any display.
    void programWithoutDisplay() {
        QTemporaryDir home;
        const Run version = RunProgram({QStringLiteral("--version")}, Headless(home.path()));
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("Rukna " RUKNA_VERSION "\n"));

        const Run mistake = RunProgram({QStringLiteral("--no-such-option")}, Headless(home.path()));
        QCOMPARE(mistake.exitCode, 2);
        // A mistake writes nothing to stdout, and both the error and the usage (its --screenshot
        // line) go to stderr.
        QVERIFY(mistake.out.isEmpty());
        QVERIFY2(mistake.err.contains(QStringLiteral("Unknown option 'no-such-option'")) &&
                     mistake.err.contains(QStringLiteral("--screenshot <file>")),
                 qPrintable(mistake.err));
        // Nothing was written: the program stopped before reading its settings.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("config/Rukna/rukna.ini"))));
    }

    // --config takes the settings from the named file (written with the defaults on the
    // first start), not from the user's config folder.
    void programUsesConfigFile() {
        QTemporaryDir home;
        QProcessEnvironment environment = Headless(home.path());
        // The offscreen platform lets the window be built and captured with no display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString config = home.filePath(QStringLiteral("elsewhere/desk.ini"));
        // The test creates the folder itself, and the program must create the file inside it.
        QVERIFY(QDir().mkpath(QFileInfo(config).path()));
        const QString picture = home.filePath(QStringLiteral("window.png"));
        const Run run = RunProgram(
            {QStringLiteral("--config"), config, QStringLiteral("--screenshot"), picture},
            environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(QFileInfo::exists(config));
        // The user's config folder stays untouched because the named file replaces it.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("config/Rukna/rukna.ini"))));
        QVERIFY(!QImage(picture).isNull());
    }

    // Started by a user whose files are readable by everybody (mask 022), the program
    // creates its settings, its database and its pictures for their owner only.
    void programFilesAreOwnerOnly() {
#ifndef Q_OS_UNIX
        QSKIP("the file-creation mask is Unix's");
#else
        // umask returns the previous mask. The child inherits the mask set here, and the guard
        // restores the old one even when a check returns early.
        const mode_t userMask = umask(022);
        const auto restoreMask = qScopeGuard([userMask] { umask(userMask); });
        QTemporaryDir home;
        QProcessEnvironment environment = Headless(home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString config = home.filePath(QStringLiteral("desk.ini"));
        const QString database = home.filePath(QStringLiteral("desk.sqlite"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("[database]\nbackend=sqlite\nsqlite_path=%1\n").arg(database).toUtf8());
        file.close();
        // The prepared settings file is itself owner-only, so the loop below judges only the files
        // the program creates.
        QVERIFY(QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner));
        const QString picture = home.filePath(QStringLiteral("window.png"));
        const QString firstConfig = home.filePath(QStringLiteral("config/Rukna/rukna.ini"));

        // The database, the window's picture, and the settings written on a first start.
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("--upgrade-database"), QStringLiteral("--config"), config},
              QStringList{QStringLiteral("--config"), config, QStringLiteral("--screenshot"),
                          picture},
              QStringList{QStringLiteral("--screenshot"),
                          home.filePath(QStringLiteral("window2.png"))}}) {
            const Run run = RunProgram(arguments, environment);
            QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        }
        // Only the group and other read and write bits are checked. Execute bits are not part of
        // the mask.
        for (const QString& created : {database, picture, firstConfig}) {
            QVERIFY2(QFileInfo::exists(created), qPrintable(created));
            const auto others =
                QFile::permissions(created) &
                (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
            QVERIFY2(others == QFile::Permissions(), qPrintable(created));
        }
#endif
    }
};

// No GUI application is created here: every window in this file is built by the child program.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
