/*
 * Tests ProfileEditor, the dialog in which a member fills in its name, governorate, district and
 * address. Each test seeds duzozedomydata and logs in as the member where a backend is used. It
 * then builds an editor for a store number, sets its line edits, answers the FFFMHFZ picker
 * through ScriptedDialogs, clicks Command1 and reads the row back with ProfileRow. init blanks
 * CurrentAccount, PickedMohafaza and PickedMarkaz before every test, so one test's account or pick
 * cannot carry into the next. A saved profile reopens with its stored fields locked, and a save
 * also updates CurrentAccount.
 */
#include "accounts/form_store_edit.h"
#include "accounts/governorate_picker.h"
#include "session/current_account.h"
#include "session/menu_gate.h"
#include "support/database_fixture.h"
#include "support/plain_text.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// A missing control stops the run with qFatal instead of handing the test a null pointer.
QWidget* Control(ProfileEditor& window, const char* name) {
    QWidget* control = window.findChild<QWidget*>(QLatin1String(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

// Name and address are line edits, while governorate and district are labels; Text reads either
// kind.
QString Text(ProfileEditor& window, const char* name) {
    QWidget* control = Control(window, name);
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return box->text();
    return qobject_cast<QLabel*>(control)->text();
}

// Only for line edits, that is, name and address.
void SetText(ProfileEditor& window, const char* name, const QString& text) {
    qobject_cast<QLineEdit*>(Control(window, name))->setText(text);
}

// The picker, answered by a click on a governorate and one of its districts.
void PickInMap(ScriptedDialogs& dialogs, int governorate, const QString& district) {
    // Captures by value because the handler runs later, when the editor opens the FFFMHFZ picker.
    // It clicks the governorate button CMCH_n, then emits itemClicked for the district item that
    // matches exactly.
    dialogs.onModal(QStringLiteral("FFFMHFZ"), [=](QDialog& picker) {
        ClickNamed(picker, QStringLiteral("CMCH_%1").arg(governorate));
        auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));
        // value(0) gives a null item when no district matches.
        emit list->itemClicked(list->findItems(district, Qt::MatchExactly).value(0));
    });
}

// Returns name, governorate, district and address in that order; an untouched row reads as four
// empty texts.
QStringList ProfileRow(TestDatabase& db, const QString& key) {
    QStringList row;
    for (const char* column : {"storename", "mohafaza", "markaz", "storeadress"})
        row << db.value(QStringLiteral("SELECT %1 FROM duzozedomydata WHERE storeid = ?")
                            .arg(QLatin1String(column)),
                        {key});
    return row;
}

// The member whose profile a test edits; only its number matters here.
ActingMember Member(const QString& number) {
    // Every other field keeps its default.
    ActingMember member;
    member.number = number;
    return member;
}

} // namespace

class TestStoreEdit : public QObject {
    Q_OBJECT
private slots:
    // CurrentAccount and the picker's PickedMohafaza and PickedMarkaz persist between tests, so
    // each test starts with them blank.
    void init() {
        CurrentAccount.blank();
        PickedMohafaza.clear();
        PickedMarkaz.clear();
    }

    void aSavedProfileLocksItsFieldsAndUnlocksTrading_data() { AddBackendRows(EnforcedRow::With); }
    void aSavedProfileLocksItsFieldsAndUnlocksTrading() {
        RUKNA_TEST_DATABASE(db);
        // Two blank rows: the member's own and '55'.
        db.exec(
            QStringLiteral("INSERT INTO duzozedomydata (storeid) VALUES ('1012345678'), ('55')"));
        // The member edits its own row, as its own login where the server enforces rights.
        db.logInAs(Member(QStringLiteral("1012345678")));
        // Row 55 gets a name, so the end of the test can show that the save left it alone.
        db.exec(
            QStringLiteral("UPDATE duzozedomydata SET storename = 'other' WHERE storeid = '55'"));
        CurrentAccount.storeid = QStringLiteral("1012345678");
        ScriptedDialogs dialogs;

        const QString name = QStringLiteral("صيدلية 'النور'");
        // SQL text in the address must be stored as typed and must not touch other rows.
        const QString address = QStringLiteral("ش 1'); DELETE FROM duzozedomydata;--");
        {
            // The block ends the editor before the rows are read back.
            ProfileEditor window(QStringLiteral("1012345678"));
            // A blank row opens with all four fields empty and editable.
            for (const char* field : {"TextName", "LLLMohafaza", "LLLMarkaz", "TextAdress"}) {
                QVERIFY(Control(window, field)->isEnabled());
                QVERIFY(Text(window, field).isEmpty());
            }
            SetText(window, "TextName", name);
            SetText(window, "TextAdress", address);
            // Picks governorate 7 and a district; the two labels then show the pick.
            PickInMap(dialogs, 7, QStringLiteral("الصف"));
            ClickNamed(window, QStringLiteral("LLLMohafaza"));
            QCOMPARE(Text(window, "LLLMohafaza"), QStringLiteral("الجيزة"));
            QCOMPARE(Text(window, "LLLMarkaz"), QStringLiteral("الصف"));
            // Command1 saves and accepts the dialog.
            ClickNamed(window, QStringLiteral("Command1"));
            QCOMPARE(window.result(), int(QDialog::Accepted));
        }
        QCOMPARE(ProfileRow(db, QStringLiteral("1012345678")),
                 (QStringList{name, QStringLiteral("الجيزة"), QStringLiteral("الصف"), address}));
        // The other row keeps its name and stays empty otherwise.
        QCOMPARE(ProfileRow(db, QStringLiteral("55")),
                 (QStringList{QStringLiteral("other"), QString(), QString(), QString()}));

        // The logged-in account now has a complete profile: trading opens without a new login.
        QCOMPARE(CurrentAccount.mohafaza, QStringLiteral("الجيزة"));
        // MenuGate now opens pharmacy trading for the logged-in account.
        QVERIFY(MenuGate(true, AccountTypeRule::PharmacyOnly));
        QVERIFY(dialogs.messages.isEmpty());

        // Reopened, the editor locks the saved name, governorate and district, while the address
        // stays editable.
        ProfileEditor again(QStringLiteral("1012345678"));
        QCOMPARE(Text(again, "TextName"), name);
        QVERIFY(!Control(again, "TextName")->isEnabled());
        QVERIFY(!Control(again, "LLLMohafaza")->isEnabled());
        QVERIFY(!Control(again, "LLLMarkaz")->isEnabled());
        QVERIFY(Control(again, "TextAdress")->isEnabled());
        QVERIFY(db.errors.isEmpty());
    }

    // A name or address of invisible characters is refused with a word; visible ones are
    // stored without their invisible characters and outer white space.
    void invisibleNamesAreRefusedAndVisibleOnesCleaned_data() { AddBackendRows(EnforcedRow::With); }
    void invisibleNamesAreRefusedAndVisibleOnesCleaned() {
        RUKNA_TEST_DATABASE(db);
        db.exec(QStringLiteral("INSERT INTO duzozedomydata (storeid) VALUES ('1012345678')"));
        db.logInAs(Member(QStringLiteral("1012345678")));
        ScriptedDialogs dialogs;
        // Texts made only of tabs, no-break spaces or zero-width spaces.
        const QString invisible[] = {QString(9, QLatin1Char('\t')), QString(9, QChar(0xA0)),
                                     QString(8, QChar(0x200B))};
        for (const QString& typed : invisible) {
            // Each invisible text goes into the name and then into the address, after a visible
            // name is set. When the field is TextName, the visible name is overwritten.
            for (const char* field : {"TextName", "TextAdress"}) {
                ProfileEditor window(QStringLiteral("1012345678"));
                SetText(window, "TextName", QStringLiteral("صيدلية النور"));
                SetText(window, field, typed);
                ClickNamed(window, QStringLiteral("Command1"));
                QCOMPARE(window.result(), int(QDialog::Rejected));
            }
        }
        // Three texts times two fields give six refusals, each with a message.
        QCOMPARE(dialogs.messages.size(), 6);
        QVERIFY(dialogs.messages.first().contains(QStringLiteral("حروف او ارقام")));
        // No refusal stored anything.
        QCOMPARE(ProfileRow(db, QStringLiteral("1012345678")),
                 (QStringList{QString(), QString(), QString(), QString()}));

        ProfileEditor window(QStringLiteral("1012345678"));
        // Outer white space and invisible characters are dropped. The no-break space inside the
        // address becomes a plain space, giving "ش 1".
        SetText(window, "TextName", QStringLiteral("\u00A0صيدلية\u202E النور\u200B\t"));
        SetText(window, "TextAdress", QStringLiteral("\u200Bش\u00A01\u00A0"));
        ClickNamed(window, QStringLiteral("Command1"));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(ProfileRow(db, QStringLiteral("1012345678")),
                 (QStringList{QStringLiteral("صيدلية النور"), QString(), QString(),
                              QStringLiteral("ش 1")}));
        QVERIFY(db.errors.isEmpty());
    }

    void onlyStoredFieldsAreLocked_data() { AddBackendRows(EnforcedRow::With); }
    void onlyStoredFieldsAreLocked() {
        RUKNA_TEST_DATABASE(db);
        // Only the governorate and the address are stored.
        db.exec(
            QStringLiteral(
                "INSERT INTO duzozedomydata (storeid, mohafaza, storeadress) VALUES ('8', ?, 'x')"),
            {QStringLiteral("القاهرة")});
        db.logInAs(Member(QStringLiteral("8")));
        ProfileEditor window(QStringLiteral("8"));
        QVERIFY(Control(window, "TextName")->isEnabled());
        // The governorate is locked, name and district stay open, and the address shows its stored
        // text.
        QVERIFY(!Control(window, "LLLMohafaza")->isEnabled());
        QVERIFY(Control(window, "LLLMarkaz")->isEnabled());
        QCOMPARE(Text(window, "TextAdress"), QStringLiteral("x"));

        // No number, or no row: empty and unlocked.
        ProfileEditor nobody{QString()};
        ProfileEditor missing(QStringLiteral("9"));
        for (ProfileEditor* empty : {&nobody, &missing}) {
            QVERIFY(Control(*empty, "LLLMohafaza")->isEnabled());
            QVERIFY(Text(*empty, "LLLMohafaza").isEmpty());
        }
    }

    // Stored governorates and districts are shown as stored, markup included.
    void storedValuesAreShownAsPlainText() {
        // Uses sqlite only, with no data function and no login.
        TestDatabase db(QStringLiteral("sqlite"));
        const QStringList texts = MarkupTexts();
        // Puts two of the MarkupTexts into governorate and district.
        db.exec(QStringLiteral(
                    "INSERT INTO duzozedomydata (storeid, mohafaza, markaz) VALUES ('8', ?, ?)"),
                {texts.at(0), texts.at(1)});
        ProfileEditor window(QStringLiteral("8"));
        for (const char* name : {"LLLMohafaza", "LLLMarkaz"}) {
            auto* label = qobject_cast<QLabel*>(Control(window, name));
            // Each label shows one of the stored texts unchanged and passes VerifyPlainLabel.
            QVERIFY(texts.contains(label->text()));
            VerifyPlainLabel(*label);
        }
    }

    void thePickerHandsOverThePreviousPickWhenNothingWasPicked_data() {
        AddBackendRows(EnforcedRow::With);
    }
    void thePickerHandsOverThePreviousPickWhenNothingWasPicked() {
        RUKNA_TEST_DATABASE(db);
        db.exec(QStringLiteral("INSERT INTO duzozedomydata (storeid) VALUES ('8')"));
        db.logInAs(Member(QStringLiteral("8")));
        ScriptedDialogs dialogs;
        ProfileEditor window(QStringLiteral("8"));
        // Closed without a district click, before any pick: both fields become empty.
        dialogs.onModal(QStringLiteral("FFFMHFZ"), [](QDialog& picker) {
            // Governorate 3 is clicked, but the picker is rejected without a district.
            ClickNamed(picker, QStringLiteral("CMCH_3"));
            picker.reject();
        });
        ClickNamed(window, QStringLiteral("LLLMohafaza"));
        // Before any pick, closing the picker this way leaves the governorate empty.
        QCOMPARE(Text(window, "LLLMohafaza"), QString());

        // A full pick follows: governorate 16 and a district.
        PickInMap(dialogs, 16, QStringLiteral("شبرا"));
        ClickNamed(window, QStringLiteral("LLLMohafaza"));
        // A third opening with no click at all keeps the earlier pick.
        dialogs.onModal(QStringLiteral("FFFMHFZ"), [](QDialog& picker) { picker.reject(); });
        ClickNamed(window, QStringLiteral("LLLMohafaza"));
        QCOMPARE(Text(window, "LLLMohafaza"), QStringLiteral("القليوبية"));
        QCOMPARE(Text(window, "LLLMarkaz"), QStringLiteral("شبرا"));
        // The picker was opened three times in all.
        QCOMPARE(dialogs.modals.size(), 3);
    }

    void emptyFieldsAreStoredEmptyAndLongStoredValuesWhole_data() {
        AddBackendRows(EnforcedRow::With);
    }
    void emptyFieldsAreStoredEmptyAndLongStoredValuesWhole() {
        RUKNA_TEST_DATABASE(db);
        // Name, governorate and district are NULL, and the address is 'y'.
        db.exec(QStringLiteral("INSERT INTO duzozedomydata (storeid, storename, mohafaza, markaz, "
                               "storeadress) VALUES ('8', NULL, NULL, NULL, 'y')"));
        db.logInAs(Member(QStringLiteral("8")));
        ScriptedDialogs dialogs;
        {
            // Opened with "08" for the row '8'. Clearing the address and saving writes empty
            // texts, not NULLs, into all four columns, and CurrentAccount.storeid ends as "8".
            ProfileEditor window(QStringLiteral("08"));
            SetText(window, "TextAdress", QString());
            ClickNamed(window, QStringLiteral("Command1"));
        }
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM duzozedomydata WHERE storename = '' "
                                         "AND mohafaza = '' AND markaz = '' AND storeadress = ''")),
                 QStringLiteral("1"));
        QCOMPARE(CurrentAccount.storeid, QStringLiteral("8"));

        // A name of 30 and an address of 50 characters, stored by the operator, survive a save.
        const QString name(30, QChar(u'ن'));
        // These are longer than the 20 and 40 characters the fields let a member type
        // (typingStopsAtTheFieldLimits), yet a save keeps both whole.
        const QString address(50, QChar(u'ع'));
        // Without a WHERE clause this changes the single row '8'.
        db.exec(QStringLiteral("UPDATE duzozedomydata SET storename = ?, storeadress = ?"),
                {name, address});
        {
            ProfileEditor window(QStringLiteral("8"));
            QCOMPARE(Text(window, "TextAdress"), address);
            ClickNamed(window, QStringLiteral("Command1"));
        }
        // Governorate and district stay empty after the save.
        QCOMPARE(ProfileRow(db, QStringLiteral("8")),
                 (QStringList{name, QString(), QString(), address}));
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(db.errors.isEmpty());
    }

    void typingStopsAtTheFieldLimits() {
        // With no number, only the typing limits of the two line edits are checked.
        ProfileEditor window{QString()};
        QCOMPARE(qobject_cast<QLineEdit*>(Control(window, "TextName"))->maxLength(), 20);
        QCOMPARE(qobject_cast<QLineEdit*>(Control(window, "TextAdress"))->maxLength(), 40);
    }
};

RUKNA_TEST_MAIN(TestStoreEdit)
#include "test_store_edit.moc"
