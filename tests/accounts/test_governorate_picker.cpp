/*
 * Checks the governorate picker dialog against its reference table. The table must hold 27
 * governorates with fixed district counts and spellings. Map labels named "CMCH_<index>" must sit
 * at their twip positions with the table's colours and fonts. Clicking a label fills the list
 * named "List1", and clicking a district then sets the shared PickedMohafaza and PickedMarkaz
 * values and accepts the dialog. Captions must fit their labels at rest and when enlarged under
 * the pointer.
 */
#include "accounts/governorate_picker.h"
#include "accounts/governorate_table.h"
#include "support/scripted_dialogs.h"
#include "support/test_main.h"
#include "util/clickable_label.h"

#include <QFontMetricsF>
#include <QListWidget>
#include <QMouseEvent>

namespace {

// The caption is drawn whole in its label: its advance within the label's width, and
// its ink, centred as the label draws it, within the label's height.
void VerifyCaptionFits(const ClickableLabel& label) {
    // The label draws its text vertically centred, so the baseline is the spare height split
    // evenly plus the ascent. For example, a box 26 high with a font 20 high and an ascent of 16
    // gives a baseline of 3 + 16 = 19.
    const QFontMetricsF metrics(label.font());
    const QRectF box = label.contentsRect();
    const qreal baseline = (box.height() - metrics.height()) / 2 + metrics.ascent();
    // The tight rectangle is measured from the baseline, so its top is negative; shifting it by
    // the baseline places the ink in label coordinates for the height check.
    const QRectF ink = metrics.tightBoundingRect(label.text()).translated(0, baseline);
    // On failure the caption itself is printed, which names the label that overflowed.
    QVERIFY2(metrics.horizontalAdvance(label.text()) <= box.width(), qPrintable(label.text()));
    QVERIFY2(ink.top() >= 0 && ink.bottom() <= box.height(), qPrintable(label.text()));
}

// Returns null when no label has that index; only the placement test checks for that before use.
ClickableLabel* MapLabel(GovernoratePicker& picker, int index) {
    return picker.findChild<ClickableLabel*>(QStringLiteral("CMCH_%1").arg(index));
}

QStringList ListedDistricts(GovernoratePicker& picker) {
    QStringList texts;
    auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

void ClickDistrict(GovernoratePicker& picker, const QString& district) {
    auto* list = picker.findChild<QListWidget*>(QStringLiteral("List1"));
    // An exact match is searched in the list as it stands, so the district must belong to the
    // governorate clicked last.
    const auto found = list->findItems(district, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(district));
    // The signal is emitted directly instead of sending a mouse click, so the picker's slot runs
    // at once, before the checks that follow.
    emit list->itemClicked(found.first());
}

void MoveOver(QWidget* widget) {
    // A buttonless move at (5, 5) inside the widget; sendEvent delivers it synchronously, so any
    // hover resizing is visible on return.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

class TestGovernoratePicker : public QObject {
    Q_OBJECT
private slots:
    void referenceTableHoldsEveryGovernorateAndDistrict() {
        const std::vector<Governorate>& table = Governorates();
        // The count and order of governorates are fixed: the tests address labels and rows by
        // these indices.
        QCOMPARE(int(table.size()), 27);
        // District counts by governorate index; they add up to the 266 checked after the loop.
        const int counts[27] = {5, 6,  9, 12, 11, 9,  7, 9, 44, 5, 6, 9, 15, 11,
                                8, 10, 8, 5,  17, 17, 7, 7, 1,  6, 8, 6, 8};
        int total = 0;
        QStringList captions;
        for (int i = 0; i < 27; ++i) {
            QCOMPARE(int(table[i].districts.size()), counts[i]);
            // The copy keeps removeDuplicates from changing the table; a result of 0 means no
            // district repeats within one governorate.
            QStringList districts = table[i].districts;
            QCOMPARE(districts.removeDuplicates(), 0);
            total += int(table[i].districts.size());
            captions << table[i].caption;
        }
        QCOMPARE(total, 266);
        // Captions must be unique across governorates, because the picked caption is what
        // identifies the governorate.
        QCOMPARE(captions.removeDuplicates(), 0);
        // Spellings that are stored exactly as listed, short forms and oddities included.
        QCOMPARE(table[9].caption, QStringLiteral("الوادي"));
        QCOMPARE(table[10].caption, QStringLiteral("البحر"));
        QCOMPARE(table[21].caption, QStringLiteral("الاسماعيلية"));
        QCOMPARE(table[21].districts.first(), QStringLiteral("الاسماعلية"));
        QCOMPARE(table[7].districts.first(), QStringLiteral("البدرشين"));
        QCOMPARE(table[8].districts.last(), QStringLiteral("الدراسة"));
        QCOMPARE(table[26].districts.last(), QStringLiteral("سانت كاترين"));
        // The same district name may appear in two governorates; uniqueness is required only
        // within each one.
        QVERIFY(table[8].districts.contains(QStringLiteral("شبرا")));
        QVERIFY(table[16].districts.contains(QStringLiteral("شبرا")));
        QVERIFY(table[18].districts.contains(QStringLiteral("المطرية")));
        QVERIFY(table[18].districts.contains(QStringLiteral("الجمالية")));
    }

    void mapLabelsStandAtTheirTwipPositions() {
        GovernoratePicker picker;
        // The expected geometries are in pixels, already converted from twips.
        QCOMPARE(picker.size(), QSize(670, 430));
        QCOMPARE(picker.findChild<QWidget*>(QStringLiteral("P1"))->geometry(),
                 QRect(195, 5, 479, 417));
        QCOMPARE(picker.findChild<QWidget*>(QStringLiteral("P2"))->geometry(),
                 QRect(4, 5, 176, 417));
        for (int i = 0; i < 27; ++i) {
            const Governorate& governorate = Governorates()[i];
            ClickableLabel* label = MapLabel(picker, i);
            QVERIFY(label);
            QCOMPARE(label->text(), governorate.caption);
            // Twip positions are divided by 15 with integer truncation, and every label has the
            // same 83 by 26 size.
            QCOMPARE(label->geometry(), QRect(governorate.left / 15, governorate.top / 15, 83, 26));
            QCOMPARE(label->palette().color(QPalette::WindowText), governorate.color);
            QVERIFY(label->font().pointSizeF() <= 12);
            QVERIFY(label->font().bold());
        }
        // Pins one converted position, so a change in the twip table or in the divisor shows up
        // here.
        QCOMPARE(MapLabel(picker, 26)->pos(), QPoint(392, 74));
        // Label 7's colour is pinned to an exact RGB value as well as matched against the table.
        QCOMPARE(MapLabel(picker, 7)->palette().color(QPalette::WindowText), QColor(41, 142, 203));
    }

    void theLastGovernorateClickedFillsTheList() {
        GovernoratePicker picker;
        // The list starts empty: no governorate is preselected.
        QVERIFY(ListedDistricts(picker).isEmpty());
        ClickNamed(picker, QStringLiteral("CMCH_8"));
        QCOMPARE(ListedDistricts(picker).size(), 44);
        // Each click replaces the list instead of adding to it: 44 districts become exactly
        // governorate 7's nine.
        ClickNamed(picker, QStringLiteral("CMCH_7"));
        QCOMPARE(ListedDistricts(picker), Governorates()[7].districts);
        QCOMPARE(ListedDistricts(picker).size(), 9);
        ClickNamed(picker, QStringLiteral("CMCH_22"));
        // Governorate 22 has a single district.
        QCOMPARE(ListedDistricts(picker), QStringList{QStringLiteral("السويس")});
    }

    // Each row gives a governorate index, one of its districts, and the caption expected as the
    // picked governorate. The last two rows expect the short captions checked in the table test.
    void aDistrictClickCompletesThePick_data() {
        QTest::addColumn<int>("governorate");
        QTest::addColumn<QString>("district");
        QTest::addColumn<QString>("mohafaza");
        QTest::newRow("Giza") << 7 << QStringLiteral("الصف") << QStringLiteral("الجيزة");
        QTest::newRow("Qalyubia's Shubra")
            << 16 << QStringLiteral("شبرا") << QStringLiteral("القليوبية");
        QTest::newRow("Red Sea short name")
            << 10 << QStringLiteral("سفاجة") << QStringLiteral("البحر");
        QTest::newRow("New Valley short name")
            << 9 << QStringLiteral("بلاط") << QStringLiteral("الوادي");
    }
    void aDistrictClickCompletesThePick() {
        QFETCH(int, governorate);
        QFETCH(QString, district);
        QFETCH(QString, mohafaza);
        GovernoratePicker picker;
        // A different governorate is clicked first, so the pick must come from the governorate
        // clicked last and not from the first one.
        ClickNamed(picker, QStringLiteral("CMCH_8")); // another governorate first
        ClickNamed(picker, QStringLiteral("CMCH_%1").arg(governorate));
        ClickDistrict(picker, district);
        QCOMPARE(PickedMohafaza, mohafaza);
        QCOMPARE(PickedMarkaz, district);
        // Choosing a district also closes the dialog as accepted.
        QCOMPARE(picker.result(), int(QDialog::Accepted));
    }

    void closingWithoutAPickKeepsThePreviousPick() {
        // The shared pick values are set before the dialog opens, because they outlive any one
        // picker.
        PickedMohafaza = QStringLiteral("الجيزة");
        PickedMarkaz = QStringLiteral("الصف");
        GovernoratePicker picker;
        ClickNamed(picker, QStringLiteral("CMCH_0"));
        // Rejecting after a governorate click but without a district leaves both values unchanged.
        picker.reject();
        QCOMPARE(PickedMohafaza, QStringLiteral("الجيزة"));
        QCOMPARE(PickedMarkaz, QStringLiteral("الصف"));
    }

    // Every caption is drawn whole in its label, at rest and under the pointer; a
    // short one is larger under the pointer, up to 16 points.
    void captionsFitTheirLabelsAtRestAndOnHover() {
        GovernoratePicker picker;
        // Shown so that fonts and label geometry are laid out as on screen before they are
        // measured.
        picker.show();
        QList<qreal> restPoints;
        for (int i = 0; i < 27; ++i) {
            VerifyCaptionFits(*MapLabel(picker, i));
            restPoints.append(MapLabel(picker, i)->font().pointSizeF());
        }
        for (int i = 0; i < 27; ++i) {
            ClickableLabel* label = MapLabel(picker, i);
            // The pointer moves from label to label, so each label is checked while enlarged.
            MoveOver(label);
            VerifyCaptionFits(*label);
            QVERIFY(label->font().pointSizeF() >= restPoints[i]);
            QVERIFY(label->font().pointSizeF() <= 16);
            // Moving onto the next label must return the previous one to its resting size.
            if (i > 0)
                QCOMPARE(MapLabel(picker, i - 1)->font().pointSizeF(), restPoints[i - 1]);
        }
        // A short caption must grow strictly, not merely stay the same.
        MoveOver(MapLabel(picker, 2)); // "قنا": room to grow
        QVERIFY(MapLabel(picker, 2)->font().pointSizeF() > restPoints[2]);
        // Moving onto the map background leaves no label hovered, so every size goes back to rest.
        MoveOver(picker.findChild<QWidget*>(QStringLiteral("P1")));
        for (int i = 0; i < 27; ++i)
            QCOMPARE(MapLabel(picker, i)->font().pointSizeF(), restPoints[i]);
    }
};

RUKNA_TEST_MAIN(TestGovernoratePicker)
#include "test_governorate_picker.moc"
