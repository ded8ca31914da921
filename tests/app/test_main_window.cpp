/*
 * Tests for the main window and the gates in front of its menu commands. Each test builds its own
 * MainWindow and reads its widgets and actions by object name. The account that the gates and the
 * status bar look at is the global CurrentAccount, and it is shared by every test in the run. So
 * LogIn fills it in, and every test that changes it blanks it again before returning. Trigger runs
 * a menu action inside a ScriptedDialogs and returns what that one command showed. The data
 * functions feed rows into menuTree and gate, one check per row.
 */
#include "accounts/form_login.h"
#include "accounts/governorate_picker.h"
#include "app/form_main.h"
#include "catalogue/drug_picker.h"
#include "data/gateway.h"
#include "session/current_account.h"
#include "support/database_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/input_dialog.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QWindow>

namespace {
// These are the four refusals the gate can give. A gate row that expects no message passes only if
// none of these four appeared; other messages from the screen that opens are allowed.
const QString kLogInFirst = QStringLiteral("سجل الدخول اولا");
const QString kProfileFirst = QStringLiteral("برجاء اكمال بياناتك اولا من  قائمة الدخول ثم حسابي");
const QString kNotWarehouse = QStringLiteral("لا يجوز للمخزن الدخول كصيدلية");
const QString kNotPharmacy = QStringLiteral("انت مكود كصيدلية وليس كمخزن");

// blank() runs first so that nothing left over from an earlier test reaches the new account. The
// gate rows show how type and governorate are read. Type 1 is refused the warehouse commands with
// kNotPharmacy. Type 2 is refused buying with kNotWarehouse. An empty governorate counts as an
// unfinished profile.
void LogIn(qint16 type, const QString& governorate) {
    CurrentAccount.blank();
    CurrentAccount.storeid = QStringLiteral("1012345678");
    CurrentAccount.storetype = type;
    CurrentAccount.mohafaza = governorate;
}

// Triggers a menu command and returns the messages it showed.
QStringList Trigger(MainWindow& window, const QString& name) {
    // The recorder lives only for this call, so the messages it returns were all shown by this one
    // command.
    ScriptedDialogs dialogs;
    auto* action = window.findChild<QAction*>(name);
    // A missing action comes back as a message that names it. The caller's comparison then fails
    // readably instead of dereferencing null.
    if (!action)
        return {QStringLiteral("no action ") + name};
    action->trigger();
    return dialogs.messages;
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // The picture label must cover the whole window at both sizes. This checks that it follows
    // each resize rather than keeping the size it was first laid out at.
    void captionAndPicture() {
        MainWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("FormMain"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Rukna  15"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* image = window.findChild<QLabel*>(QStringLiteral("Image1"));
        QVERIFY(image);
        QVERIFY(!image->pixmap().isNull());
        for (const QSize size : {QSize(900, 600), QSize(1400, 900)}) {
            window.resize(size);
            // This lets the resize reach the label's geometry before the comparison reads it.
            QCoreApplication::processEvents();
            QCOMPARE(image->geometry(), QRect(QPoint(0, 0), window.size()));
        }
    }

    // Every title bar shows the window's caption alone: no application name is set for
    // the platform to add to it, and a window without a caption has a blank title,
    // never the application's name that Qt puts in an empty one.
    void titleBarsShowTheCaptionAlone() {
        // The display name equals the application name when no separate display name has been set.
        // Qt adds a set display name to window titles.
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        MainWindow main;
        LoginDialog login;
        InputDialog input;
        GovernoratePicker picker;
        DrugPicker drugs;
        // The two pickers expect a single blank. A real caption keeps Qt from putting the
        // application's name into their empty title.
        const std::pair<QWidget*, QString> windows[] = {{&main, QStringLiteral("Rukna  15")},
                                                        {&login, QStringLiteral("سجل دخولك")},
                                                        {&input, QStringLiteral(" ")},
                                                        {&picker, QStringLiteral(" ")},
                                                        {&drugs, QStringLiteral("SELECT DRUG")}};
        for (const auto& [window, caption] : windows) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            // The title is read from the native window handle, after Qt has made any additions.
            // windowTitle() would only return the caption the widget was given.
            QCOMPARE(window->windowHandle()->title(), caption);
        }
    }

    void arabicLook() {
        QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
        QCOMPARE(QApplication::font().family(), QStringLiteral("Noto Sans Arabic"));
        // The box has no title or text; only its standard buttons matter. Their texts come from
        // the translation the application loaded. The & is removed because a translation may mark
        // a shortcut letter with it.
        QMessageBox box(QMessageBox::Question, QString(), QString(),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')),
                 QStringLiteral("نعم"));
        QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')),
                 QStringLiteral("لا"));
    }

    void menuTree_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // Each row is tagged with the action's object name, and every name in the list is
        // distinct. An empty parent means the item sits directly on the menu bar.
        const auto row = [](const char* parent, const char* name, const QString& caption) {
            QTest::newRow(name) << QString::fromLatin1(parent) << QString::fromLatin1(name)
                                << caption;
        };
        row("", "MnuLoginMneu", QStringLiteral("التسجيل"));
        row("MnuLoginMneu", "MnuLogintoapp", QStringLiteral("تسجيل الدخول"));
        row("MnuLoginMneu", "MNUMyAccount", QStringLiteral("حسابي"));
        row("", "MnuPharmacies", QStringLiteral("صيدليات"));
        row("MnuPharmacies", "mnuBestDisk", QStringLiteral("اوردر شراء"));
        row("MnuPharmacies", "MNUORDERSSHOW", QStringLiteral("نحن طلبنا"));
        row("", "MnuSep3262", QStringLiteral("الرواكد"));
        row("MnuSep3262", "MnuRawakid", QStringLiteral("تبليغ الرواكد"));
        row("", "mnuSotres", QStringLiteral("المخازن"));
        row("mnuSotres", "mnuStoresEditMyDrugs", QStringLiteral("ادوية مخزني"));
        row("mnuSotres", "MNUORDERRequstedFromUs", QStringLiteral("مطلوب من مخزننا"));
        row("mnuSotres", "MnuStockMayEnd", QStringLiteral("اوشك علي النفاذ"));
        row("", "MnuIdara", QStringLiteral("الادارة"));
        row("MnuIdara", "MnuFunctions", QStringLiteral("GXFunctions"));
        row("MnuFunctions", "MnuFunctionRST50", QStringLiteral("Function RST 50"));
        row("MnuFunctions", "MNuFunctionDEl7", QStringLiteral("Function DEL7"));
        row("MnuFunctions", "MnuFuncAllx", QStringLiteral("Function AllX"));
        row("MnuIdara", "mnuadvanced", QStringLiteral("متقدم"));
        row("mnuadvanced", "mnuidarastoredataedit", QStringLiteral("بيانات المخازن"));
        row("", "MnuUpdate", QStringLiteral("تحديث"));
        row("MnuUpdate", "MnuCurrentVersion", QStringLiteral("الاصدار الحالي"));
        row("MnuUpdate", "MnuUpdateDownload", QStringLiteral("تحميل اخر اصدار"));
        row("", "MnuLanguage", QStringLiteral("Language"));
        row("MnuLanguage", "MnuLanguageCorrect", QStringLiteral("Correct UnreadableLetters"));
    }
    void menuTree() {
        QFETCH(QString, parent);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        MainWindow window;
        // findChild searches the whole widget tree. That is how a second-level submenu such as
        // MnuFunctions, under MnuIdara, is found by its name alone.
        QMenu* container = parent.isEmpty() ? nullptr : window.findChild<QMenu*>(parent);
        const QList<QAction*> actions =
            container ? container->actions() : window.menuBar()->actions();
        const auto found = std::find_if(actions.begin(), actions.end(),
                                        [&name](QAction* a) { return a->objectName() == name; });
        QVERIFY2(found != actions.end(), qPrintable(name + QStringLiteral(" not under ") + parent));
        // The text is compared exactly, so a caption marked with & would fail.
        QCOMPARE((*found)->text(), caption);
    }

    void menuOrderOfTheBar() {
        MainWindow window;
        QStringList names;
        for (QAction* action : window.menuBar()->actions())
            names.append(action->objectName());
        // actions() gives the order in which the menus were added. In a right-to-left window they
        // appear mirrored on screen, but this list order does not change.
        QCOMPARE(names, (QStringList{QStringLiteral("MnuLoginMneu"),
                                     QStringLiteral("MnuPharmacies"), QStringLiteral("MnuSep3262"),
                                     QStringLiteral("mnuSotres"), QStringLiteral("MnuIdara"),
                                     QStringLiteral("MnuUpdate"), QStringLiteral("MnuLanguage")}));
    }

    void gate_data() {
        QTest::addColumn<QString>("command");
        // A type of -1 blanks the account. Any other type logs in with the row's governorate, and
        // an empty governorate means the profile is not finished.
        QTest::addColumn<int>("type"); // -1: nobody logged in
        QTest::addColumn<QString>("mohafaza");
        QTest::addColumn<QString>("message"); // empty: the checks pass
        const QString cairo = QStringLiteral("القاهرة");
        const QStringList trading = {QStringLiteral("mnuBestDisk"),
                                     QStringLiteral("MNUORDERSSHOW"),
                                     QStringLiteral("MnuRawakid"),
                                     QStringLiteral("mnuStoresEditMyDrugs"),
                                     QStringLiteral("MNUORDERRequstedFromUs"),
                                     QStringLiteral("MnuStockMayEnd")};
        // Every trading command and MNUMyAccount turn away a visitor who is not logged in.
        for (const QString& command : trading + QStringList{QStringLiteral("MNUMyAccount")})
            QTest::newRow(qPrintable(command + QStringLiteral(" nobody")))
                << command << -1 << QString() << kLogInFirst;
        // A warehouse with no governorate is stopped by the profile check on every trading
        // command, before any type check is reached.
        for (const QString& command : trading)
            QTest::newRow(qPrintable(command + QStringLiteral(" no profile")))
                << command << 2 << QString() << kProfileFirst;
        // MNUMyAccount passes without a profile, because it is the command the profile message
        // points to.
        QTest::newRow("my account without profile")
            << QStringLiteral("MNUMyAccount") << 1 << QString() << QString();
        // These rows map which account types may reach which commands. Type 2 may not buy but may
        // see its purchases and report surplus. Type 0 may buy. Type 1 is refused all three
        // warehouse commands. Type 3 may open only the incoming orders.
        QTest::newRow("warehouse buying")
            << QStringLiteral("mnuBestDisk") << 2 << cairo << kNotWarehouse;
        QTest::newRow("type 0 buying") << QStringLiteral("mnuBestDisk") << 0 << cairo << QString();
        QTest::newRow("warehouse purchases")
            << QStringLiteral("MNUORDERSSHOW") << 2 << cairo << QString();
        QTest::newRow("warehouse surplus")
            << QStringLiteral("MnuRawakid") << 2 << cairo << QString();
        for (const char* command :
             {"mnuStoresEditMyDrugs", "MNUORDERRequstedFromUs", "MnuStockMayEnd"})
            QTest::newRow(qPrintable(QString::fromLatin1(command) + QStringLiteral(" pharmacy")))
                << QString::fromLatin1(command) << 1 << cairo << kNotPharmacy;
        QTest::newRow("type 3 my drugs")
            << QStringLiteral("mnuStoresEditMyDrugs") << 3 << cairo << kNotPharmacy;
        QTest::newRow("type 3 incoming")
            << QStringLiteral("MNUORDERRequstedFromUs") << 3 << cairo << QString();
        QTest::newRow("type 3 stock")
            << QStringLiteral("MnuStockMayEnd") << 3 << cairo << kNotPharmacy;
    }
    void gate() {
        QFETCH(QString, command);
        QFETCH(int, type);
        QFETCH(QString, mohafaza);
        QFETCH(QString, message);
        // Commands that pass the gate open screens that read their data, so each row needs a
        // database.
        TestDatabase db(QStringLiteral("sqlite")); // the screens that open read their data
        if (type < 0)
            CurrentAccount.blank();
        else
            LogIn(static_cast<qint16>(type), mohafaza);
        MainWindow window;
        const QStringList shown = Trigger(window, command);
        if (message.isEmpty())
            QVERIFY2(!shown.contains(kLogInFirst) && !shown.contains(kProfileFirst) &&
                         !shown.contains(kNotWarehouse) && !shown.contains(kNotPharmacy),
                     qPrintable(shown.join(QLatin1Char('|'))));
        else
            QCOMPARE(shown, QStringList{message});
        // The shared account is blanked so the next row starts with nobody logged in.
        CurrentAccount.blank();
    }

    void versionIsTheSameWhoeverAsks() {
        MainWindow window;
        // The first run is made with nobody logged in, and the second as a warehouse. Equal
        // results show that the version command ignores the account.
        CurrentAccount.blank();
        const QStringList before = Trigger(window, QStringLiteral("MnuCurrentVersion"));
        LogIn(2, QStringLiteral("القاهرة"));
        QCOMPARE(Trigger(window, QStringLiteral("MnuCurrentVersion")), before);
        QCOMPARE(before, QStringList{QStringLiteral("Current Version is 1809102100")});
        CurrentAccount.blank();
    }

    // A warehouse sees in the status bar how many pharmacies wait for their new orders to be
    // prepared, kept up to date while no window is open; nobody else sees it.
    void statusBarCountsThePharmaciesWaiting_data() { AddBackendRows(EnforcedRow::With); }
    void statusBarCountsThePharmaciesWaiting() {
        // The window should count 1. Pharmacy 1001 has two unprepared lines for this warehouse but
        // is counted once. Pharmacy 1002's line has a non-zero oknumber, so it is not counted.
        // Pharmacy 1003's line belongs to another warehouse.
        RUKNA_TEST_DATABASE(db);
        LogIn(2, QStringLiteral("القاهرة"));
        db.logInAs(ActingAccount());
        const QString line = QStringLiteral(
            "INSERT INTO duzozedobuy (storeid, storeidm, drugname, quant, oknumber) VALUES (?, ?, "
            "?, 1, ?)");
        const QString warehouse = CurrentAccount.storeid;
        db.exec(line,
                {QStringLiteral("1001"), warehouse, QStringLiteral("ا"), QStringLiteral("0")});
        db.exec(line,
                {QStringLiteral("1001"), warehouse, QStringLiteral("ب"), QStringLiteral("0")});
        db.exec(line, {QStringLiteral("1002"), warehouse, QStringLiteral("ا"),
                       QStringLiteral("240315103045")});
        db.exec(line, {QStringLiteral("1003"), QStringLiteral("1099"), QStringLiteral("ا"),
                       QStringLiteral("0")});
        MainWindow window;
        // followAccount is what makes the window read the current account and show or hide the
        // count. It is called again below after the account changes.
        window.followAccount();
        auto* waiting = window.findChild<QLabel*>(QStringLiteral("LLLWaitingPharmacies"));
        QVERIFY(waiting);
        QCOMPARE(waiting->text(), QStringLiteral("صيدليات تنتظر التحضير: 1"));
        QVERIFY(!window.statusBar()->isHidden());

        Gateway desk(db.settings(), QStringLiteral("pharmacy desk"));
        // Any error on this second connection fails the test at once, instead of leaving the count
        // to time out.
        desk.setErrorSink([](const QString& error) { QFAIL(qPrintable(error)); });
        QVERIFY(desk.execute(
            line, {QStringLiteral("1004"), warehouse, QStringLiteral("ج"), QStringLiteral("0")}));
        // The line comes from a separate connection and the test calls nothing on the window. The
        // label has to reach 2 by itself within the timeout.
        QTRY_COMPARE_WITH_TIMEOUT(waiting->text(), QStringLiteral("صيدليات تنتظر التحضير: 2"),
                                  30000);

        // After switching to a pharmacy and following the account again, the label empties and the
        // status bar hides.
        LogIn(1, QStringLiteral("القاهرة"));
        window.followAccount();
        QVERIFY(waiting->text().isEmpty());
        QVERIFY(window.statusBar()->isHidden());
        QVERIFY(db.errors.isEmpty());
        CurrentAccount.blank();
    }
};

RUKNA_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
