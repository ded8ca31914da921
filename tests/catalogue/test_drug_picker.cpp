/*
 * Drives the DrugPicker dialog and MatchingDrugNames over a catalogue this file fills itself. It
 * covers refilling on typing, wildcards, letter spellings, arrow and Enter keys, and closing. The
 * widgets are found by their object names, TextSearch and List1. Every test shares the filled
 * catalogue, so the spelling test, which replaces it, refills it at its end.
 */
#include "catalogue/drug_catalogue.h"
#include "catalogue/drug_picker.h"
#include "support/search_spellings.h"
#include "support/test_main.h"

#include <QLineEdit>
#include <QListWidget>

namespace {

// A catalogue shaped like the real one: 999 names, one of them twice, the rest empty.
void FillCatalogue() {
    // Clearing first leaves every slot past 999 with an empty name and a zero price.
    DrugCatalogue.fill(DrugEntry{});
    for (int slot = 1; slot <= 999; ++slot) {
        // Every third slot is a syrup, which makes 333 of slots 1 to 999 before the overrides
        // below.
        const QString form = slot % 3 == 0 ? QStringLiteral("شراب") : QStringLiteral("اقراص");
        DrugCatalogue[slot] = {QStringLiteral("صنف%1 %2").arg(slot).arg(form), 5.0f + slot};
    }
    DrugCatalogue[1] = {QStringLiteral("رانى فوار"), 9.0f};
    DrugCatalogue[14] = {QStringLiteral("سيفوتاكس 1جم فيال"), 22.5f};
    // This is the same name as slot 14 at a higher price. Slot 588 was a syrup, which leaves 332
    // syrups.
    DrugCatalogue[588] = {QStringLiteral("سيفوتاكس 1جم فيال"), 28.5f};
}

QStringList Items(const QListWidget& list) {
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.item(i)->text());
    return items;
}

// Types the text one character at a time, as a person would.
void Type(QWidget* box, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

class TestDrugPicker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { FillCatalogue(); }
    void cleanupTestCase() { LoadDrugCatalogue(); }

    void refillsOnEveryChange() {
        DrugPicker picker;
        QCOMPARE(picker.windowTitle(), QStringLiteral("SELECT DRUG"));
        auto* search = picker.findChild<QLineEdit*>(QStringLiteral("TextSearch"));
        auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));
        QVERIFY(search && list);
        QCOMPARE(list->count(), 0);

        Type(search, QStringLiteral("شراب"));
        QCOMPARE(list->count(), 332); // slot 588 holds another name
        QCOMPARE(list->item(0)->text(), QStringLiteral("صنف3 شراب"));
        QCOMPARE(list->item(331)->text(), QStringLiteral("صنف999 شراب"));

        Type(search, QStringLiteral("x"));
        // The x joins the earlier text, so the search becomes the syrup word followed by x, and no
        // name holds that.
        QCOMPARE(list->count(), 0);

        // Back to the empty text: every slot, the empty names of 1000 to 5000 too.
        search->clear();
        QCOMPARE(list->count(), kCatalogueCapacity);
        QCOMPARE(list->item(998)->text(), QStringLiteral("صنف999 شراب"));
        // Row 998 is slot 999, so the rows start at slot 1, and row 999 is slot 1000, the first
        // empty name.
        QVERIFY(list->item(999)->text().isEmpty());
    }

    void wildcardsKeepTheirMeaning_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        // A lone ? lists every name with at least one character, so the search matches anywhere in
        // a name. The empty names from slot 1000 on have no character to give it.
        QTest::newRow("any one character")
            << QStringLiteral("?") << 999 << QStringLiteral("رانى فوار");
        QTest::newRow("both slots of a twice listed name")
            << QStringLiteral("سيفوتاكس") << 2 << QStringLiteral("سيفوتاكس 1جم فيال");
        // Slots 990 to 999 give the ten names, and 990 is a multiple of three, hence the syrup
        // comes first.
        QTest::newRow("digits") << QStringLiteral("صنف99#") << 10 << QStringLiteral("صنف990 شراب");
        // The trailing space ends the number, so only slots 991 and 992 match.
        QTest::newRow("set") << QStringLiteral("صنف99[12] ") << 2 << QStringLiteral("صنف991 اقراص");
        QTest::newRow("negated set")
            << QStringLiteral("صنف99[!0-8] ") << 1 << QStringLiteral("صنف999 شراب");
        // Unlike the bare matcher, the picker finds a name written with alif maqsura when ya is
        // typed.
        QTest::newRow("letters folded")
            << QStringLiteral("راني") << 1 << QStringLiteral("رانى فوار");
        // With nothing listed, value(0) gives the empty string.
        QTest::newRow("unclosed bracket") << QStringLiteral("صنف[1") << 0 << QString();
    }
    void wildcardsKeepTheirMeaning() {
        QFETCH(QString, search);
        QFETCH(int, count);
        QFETCH(QString, first);
        const QStringList names = MatchingDrugNames(search);
        QCOMPARE(names.size(), count);
        QCOMPARE(names.value(0), first);
    }

    void everySpellingFindsTheOthers() {
        DrugCatalogue.fill(DrugEntry{});
        for (int slot = 1; slot <= SpellingNames().size(); ++slot)
            DrugCatalogue[slot] = {SpellingNames().at(slot - 1), 10.0f};
        DrugPicker picker;
        auto* search = picker.findChild<QLineEdit*>(QStringLiteral("TextSearch"));
        auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));
        std::vector<SpellingCase> cases = SpellingCases();
        for (const SpellingCase& c : PickerSpellingCases())
            cases.push_back(c);
        for (const SpellingCase& c : cases) {
            search->clear();
            Type(search, c.typed);
            // SortedNames makes the comparison ignore list order, and the typed text names the
            // failing case.
            QVERIFY2(SortedNames(Items(*list)) == c.found, qPrintable(c.typed));
        }
        FillCatalogue();
    }

    void arrowDownMovesToTheListOnlyWithText() {
        DrugPicker picker;
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        auto* search = picker.findChild<QLineEdit*>(QStringLiteral("TextSearch"));
        auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));
        QVERIFY(search->hasFocus());
        QTest::keyClick(search, Qt::Key_Down);
        // With an empty search, arrow down leaves the focus in the search box.
        QVERIFY(search->hasFocus());

        search->setText(QStringLiteral("سيفوتاكس"));
        QTest::keyClick(search, Qt::Key_Down);
        QVERIFY(list->hasFocus());
        // Focus moves to the list, but no row is chosen.
        QVERIFY(list->selectedItems().isEmpty());
    }

    void enterPicksTheSelectedNameByItsFirstSlot() {
        PickedDrugIndex = 0;
        DrugPicker picker;
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        auto* search = picker.findChild<QLineEdit*>(QStringLiteral("TextSearch"));
        auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));
        search->setText(QStringLiteral("سيفوتاكس"));
        QTest::keyClick(search, Qt::Key_Down);

        // Nothing selected yet: Enter picks nothing and the picker stays.
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(PickedDrugIndex, qint16(0));
        QVERIFY(picker.isVisible());

        // Arrow down twice: the second entry, slot 588, whose name is first in slot 14.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        // The first arrow down selects row 0 of the unselected list, and the second selects row 1.
        QCOMPARE(list->currentRow(), 1);
        QTest::keyClick(list, Qt::Key_Return);
        // The picked index is the first slot holding the chosen name, 14, not the row's own slot,
        // 588.
        QCOMPARE(PickedDrugIndex, qint16(14));
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QVERIFY(!picker.isVisible());
    }

    void closingPicksNothing() {
        // This is a value the picker is not expected to set, so any write on reject would show.
        PickedDrugIndex = 7;
        DrugPicker picker;
        picker.show();
        picker.findChild<QLineEdit*>(QStringLiteral("TextSearch"))->setText(QStringLiteral("رانى"));
        picker.reject();
        QCOMPARE(PickedDrugIndex, qint16(7));
    }
};

RUKNA_TEST_MAIN(TestDrugPicker)
#include "test_drug_picker.moc"
