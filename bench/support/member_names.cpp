/*
 * Builds Arabic names and addresses for generated member accounts out of fixed word tables.
 * Pharmacy names and addresses are drawn through the caller's RandomSource, so the generator's
 * state decides them. Warehouse names depend only on the index, which is read as a mixed-radix
 * number: owner first, then kind, then branch. Every result passes through Fitted, which cuts it
 * to its column width and trims it.
 */
#include "support/member_names.h"

#include "support/random_source.h"

namespace {

// Column widths in characters. Fitted applies them, so a result can end up shorter than the limit
// but never longer.
constexpr int kNameLimit = 30;
constexpr int kAddressLimit = 50;

const char16_t* const kFirstNames[] = {
    u"محمد",  u"احمد",  u"محمود",  u"مصطفى", u"علي",  u"حسن",  u"حسين", u"ابراهيم", u"يوسف",
    u"خالد",  u"عمرو",  u"طارق",   u"هشام",  u"وائل", u"شريف", u"كريم", u"ايمن",    u"ياسر",
    u"سامح",  u"عماد",  u"منى",    u"سارة",  u"مريم", u"نهى",  u"هبة",  u"دينا",    u"رانيا",
    u"ايمان", u"فاطمة", u"ياسمين", u"اسماء", u"نورا", u"مينا", u"بيتر", u"جرجس",    u"مارينا"};
const char16_t* const kFamilies[] = {
    u"السيد",      u"عبد الرحمن", u"الشريف",   u"النجار", u"الحداد", u"منصور",   u"سليمان",
    u"عبد الله",   u"فهمي",       u"الشافعي",  u"عثمان",  u"حجازي",  u"رزق",     u"بدوي",
    u"غنيم",       u"سلامة",      u"عوض",      u"شاهين",  u"الجمال", u"زكي",     u"البنا",
    u"عبد العزيز", u"المصري",     u"حمدي",     u"القاضي", u"درويش",  u"سعد",     u"رمضان",
    u"عاشور",      u"خليل",       u"صبري",     u"نصار",   u"الفقي",  u"الشناوي", u"ابو زيد",
    u"عبد الحميد", u"الطوخي",     u"الدمرداش", u"حنفي",   u"الجندي", u"مكرم",    u"حبيب"};
const char16_t* const kPharmacyWords[] = {
    u"الشفاء", u"الرحمة",  u"النور",   u"الحياة",   u"الامل",   u"السلام", u"الهدى",
    u"الصحة",  u"المدينة", u"الحرمين", u"الفردوس",  u"الزهراء", u"النيل",  u"الاسراء",
    u"العزبي", u"الحكمة",  u"الدواء",  u"ابن سينا", u"الرازي",  u"البرج",  u"الاطباء"};
const char16_t* const kWarehouseKinds[] = {
    u"مخازن %1 للادوية", u"شركة %1 للادوية",   u"مستودع ادوية %1",    u"%1 فارما",
    u"مجموعة %1 الطبية", u"%1 لتوزيع الادوية", u"المتحدة %1 للادوية", u"%1 ميديكال"};
const char16_t* const kStreets[] = {
    u"الجمهورية",   u"التحرير",      u"الجيش",    u"بورسعيد", u"النصر",     u"الهرم",    u"فيصل",
    u"عباس العقاد", u"مصطفى النحاس", u"الثورة",   u"الحرية",  u"سعد زغلول", u"طلعت حرب", u"المحطة",
    u"البحر",       u"الجلاء",       u"26 يوليو", u"المدارس", u"السوق",     u"الترعة"};

QString Text(const char16_t* text) {
    return QString::fromUtf16(text);
}

// The cut comes before the trim. If the cut lands just after a space, the trim still removes the
// trailing blank; trimming first would leave it.
QString Fitted(const QString& text, int limit) {
    return text.left(limit).trimmed();
}

} // namespace

QString PharmacyName(RandomSource& random) {
    const QString first = Text(random.pick(kFirstNames));
    const QString family = Text(random.pick(kFamilies));
    const QString word = Text(random.pick(kPharmacyWords));
    QString name;
    // All three words are picked before the pattern is chosen. Each call therefore takes exactly
    // four draws, whichever of the five equally likely patterns wins, and the draws after it stay
    // in step.
    switch (random.below(5)) {
    case 0:
        name = QStringLiteral("صيدلية د/ %1 %2").arg(first, family);
        break;
    case 1:
        name = QStringLiteral("صيدلية د. %1").arg(first);
        break;
    case 2:
        name = QStringLiteral("صيدلية %1").arg(word);
        break;
    case 3:
        name = QStringLiteral("صيدلية %1 %2").arg(word, family);
        break;
    default:
        name = QStringLiteral("صيدليات %1").arg(family);
        break;
    }
    return Fitted(name, kNameLimit);
}

QString WarehouseName(int index) {
    constexpr int families = std::size(kFamilies);
    constexpr int words = std::size(kPharmacyWords);
    constexpr int kinds = std::size(kWarehouseKinds);
    // There are 42 families and 21 words, so 63 owners, and 8 kinds. Index 130 gives owner 130 %
    // 63 = 4, kind (130 / 63) % 8 = 2 and branch 130 / 504 = 0. Index 600 gives owner 33, kind 1
    // and branch 1, which adds the suffix " 2".
    constexpr int owners = families + words;
    const int owner = index % owners;
    const int kind = (index / owners) % kinds;
    const int branch = index / (owners * kinds);
    const QString ownerName =
        Text(owner < families ? kFamilies[owner] : kPharmacyWords[owner - families]);
    QString name = Text(kWarehouseKinds[kind]).arg(ownerName);
    // Branch 0 gets no number, so the first 504 indexes are told apart by owner and kind alone.
    if (branch > 0)
        name += QStringLiteral(" %1").arg(branch + 1);
    // A name that is too long falls back to a short pattern that carries index + 1 instead of the
    // kind and the branch.
    if (name.size() > kNameLimit)
        name = QStringLiteral("مخازن %1 %2").arg(ownerName).arg(index + 1);
    return Fitted(name, kNameLimit);
}

// Takes two draws: a house number from 1 to 250 and a street. The district is passed through
// unchanged.
QString MemberAddress(RandomSource& random, const QString& district) {
    return Fitted(QStringLiteral("%1 شارع %2 - %3")
                      .arg(random.between(1, 250))
                      .arg(Text(random.pick(kStreets)), district),
                  kAddressLimit);
}
