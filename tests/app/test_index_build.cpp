#include "app/index_build_window.h"
#include "data/gateway.h"
#include "data/schema.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A database as an older client left it: the four tables with rows, and no index.
// `clash` names a table that takes an index's name, so that this index cannot be built
// (as on a login that may not create indexes).
ConnectionSettings OlderDatabase(const QTemporaryDir& dir, const QString& clash = {}) {
    ConnectionSettings settings;
    settings.backend = Backend::Sqlite;
    settings.sqlitePath = dir.filePath(QStringLiteral("older.sqlite"));
    Gateway maker(settings, QStringLiteral("maker"));
    if (!maker.open())
        return settings;
    for (const IndexDefinition& index : SchemaIndexes())
        maker.execute(QStringLiteral("DROP INDEX ") + index.name);
    for (int i = 0; i < 2000; ++i) {
        maker.execute(QStringLiteral("INSERT INTO duzozedobuy (storeid, storeidm, drugname) "
                                     "VALUES (?, '2001', ?)"),
                      {QString::number(1000 + i % 50), QStringLiteral("دواء %1").arg(i)});
    }
    if (!clash.isEmpty())
        maker.execute(QStringLiteral("CREATE TABLE %1 (x INT)").arg(clash));
    return settings;
}

// The text of the build window if it is on screen.
QString BuildWindowText() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("IndexBuildWindow") && widget->isVisible())
            return widget->findChild<QLabel*>(QStringLiteral("IndexBuildText"))->text();
    }
    return {};
}

} // namespace

class TestIndexBuild : public QObject {
    Q_OBJECT
private slots:
    void init() { SetIndexBuilder(BuildIndexesWithProgress); }
    void cleanup() { SetIndexBuilder({}); }

    // The first opening of an older database builds its indexes while a window says
    // so, the program's events still served; the next opening builds nothing.
    void olderDatabaseGetsItsIndexesBehindAWindow() {
        QTemporaryDir dir;
        const ConnectionSettings settings = OlderDatabase(dir);
        ScriptedDialogs dialogs;
        QString shown;
        const QObject probe; // ends the looks below with the test
        // Runs only if the event loop turns while the indexes are built.
        QTimer::singleShot(0, &probe, [&shown] { shown = BuildWindowText(); });
        {
            Gateway desk(settings, QStringLiteral("desk"));
            QVERIFY(desk.open());
            QVERIFY(MissingIndexes(desk).empty());
        }
        QVERIFY2(shown.contains(QStringLiteral("بناء فهارس البحث (")) &&
                     shown.contains(QStringLiteral("مرة واحدة فقط")),
                 qPrintable(shown));
        QCOMPARE(BuildWindowText(), QString());
        QVERIFY(dialogs.messages.isEmpty());

        shown = QStringLiteral("not run");
        QTimer::singleShot(0, &probe, [&shown] { shown = BuildWindowText(); });
        Gateway again(settings, QStringLiteral("again"));
        QVERIFY(again.open());
        QCOMPARE(shown, QStringLiteral("not run")); // no window, no event loop of its own
    }

    // A desk that cannot build an index goes on without it and says so once; it does
    // not try again on later connections. (Last: the program gives up for the run.)
    void indexThatCannotBeBuiltIsToldOnce() {
        QTemporaryDir dir;
        const ConnectionSettings settings = OlderDatabase(dir, QStringLiteral("ix_orders_buyer"));
        ScriptedDialogs dialogs;
        {
            Gateway desk(settings, QStringLiteral("desk"));
            QVERIFY(desk.open());
            QCOMPARE(MissingIndexes(desk).size(), size_t(1)); // the others were built
            QVERIFY(desk.execute(QStringLiteral("SELECT COUNT(*) FROM duzozedobuy")));
        }
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages.first().contains(QStringLiteral("rukna --upgrade-database")) &&
                     dialogs.messages.first().contains(QStringLiteral("ix_orders_buyer")),
                 qPrintable(dialogs.messages.first()));

        bool windowShown = false;
        const QObject probe;
        QTimer::singleShot(0, &probe,
                           [&windowShown] { windowShown = !BuildWindowText().isEmpty(); });
        Gateway again(settings, QStringLiteral("again"));
        QVERIFY(again.open());
        QCOMPARE(dialogs.messages.size(), 1);
        QCoreApplication::processEvents();
        QVERIFY(!windowShown);
    }
};

RUKNA_TEST_MAIN(TestIndexBuild)
#include "test_index_build.moc"
