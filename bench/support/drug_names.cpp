/*
 * Produces distinct drug names with prices for a generated marketplace, along with alternative
 * spellings of a name. MakeDrugNames takes the catalogue's names first. It fills the rest with
 * names that VariantName builds for a shuffled list of brands, which MakeBrands draws from real
 * brand lists and from stem-plus-ending inventions, in Arabic and English. A brand's hash seeds
 * each of its variants, so a name depends only on the brand and the variant number. OtherSpellings
 * derives variants by letter forms, inserted marks, digit sets or case, under the same length
 * limit.
 */
#include "support/drug_names.h"

#include "catalogue/drug_catalogue.h"
#include "data/field_text.h"
#include "support/random_source.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Names and spellings longer than this many characters are dropped by both MakeDrugNames and
// OtherSpellings.
constexpr int kNameLimit = 30;

const char16_t* const kArabicBrands[] = {
    u"بانادول",    u"كونجستال",       u"اوجمنتين",   u"فولتارين",    u"كتافلام",   u"بروفين",
    u"نوفالدول",   u"ابيمول",         u"سيتال",      u"فلاجيل",      u"انتينال",   u"موتيليوم",
    u"نكسيوم",     u"كونترولوك",      u"بيبسيد",     u"زيثروماكس",   u"سيبروباي",  u"تافانيك",
    u"ليفوكسين",   u"هاي بيوتيك",     u"فلوموكس",    u"اموكسيل",     u"ميجاموكس",  u"يونيكتام",
    u"سيفوتاكس",   u"ديفلوكان",       u"كانستين",    u"فيبرامايسين", u"تيلفاست",   u"كلاريتين",
    u"زيرتك",      u"ارتيكير",        u"ستربسيلز",   u"بيكوزيم",     u"نيوروبيون", u"ميلجا",
    u"فيتاسيد",    u"سنتروم",         u"فيروجلوبين", u"جلوكوفاج",    u"اماريل",    u"دايميكرون",
    u"جانوفيا",    u"جالفس",          u"كونكور",     u"تينورمين",    u"نورفاسك",   u"كابوتين",
    u"اكسفورج",    u"ديوفان",         u"كوفرسيل",    u"تريتاس",      u"ليبيتور",   u"كريستور",
    u"بلافيكس",    u"اسبوسيد",        u"جوسبرين",    u"بوسكوبان",    u"ديسفلاتيل", u"كولونا",
    u"دوسباتالين", u"ليبراكس",        u"سيروكسات",   u"سيبرالكس",    u"زولوفت",    u"ريسبردال",
    u"تريبتيزول",  u"ليريكا",         u"نيورونتين",  u"تجريتول",     u"ديباكين",   u"كيبرا",
    u"فوسامكس",    u"كالسيوم ساندوز", u"ديكادرون",   u"سوليوكورتيف", u"بيتنوفيت",  u"فيوسيدين",
    u"ميبو",       u"بيبانثين",       u"كيناكومب",   u"ترايدرم",     u"دكتارين",   u"لاميزيل",
    u"زوفيراكس",   u"فنتولين",        u"سيريتايد",   u"سيمبيكورت",   u"بلميكورت",  u"كاتافاست",
    u"اوتريفين",   u"ديمرا",          u"فاستم",      u"ريفو",        u"اديكوم",    u"برونكوفين",
    u"توسيفان",    u"سينكود",         u"ماكسيتيرول", u"تراماكس",     u"اوسبن",     u"ابروكس",
    u"ليفوفلوكس",  u"ديكلوفين",       u"باراسيتامول"};

const char16_t* const kArabicStems[] = {
    u"اموكسي", u"سيفا",  u"فلو",    u"ديكلو", u"ميترو", u"اومي",  u"لوسا",  u"اتور", u"روزو",
    u"جلي",    u"بيسو",  u"فالسا",  u"ليفو",  u"سيتري", u"مونتي", u"ترامو", u"كيتو", u"نابرو",
    u"رابي",   u"بانتو", u"سيرترا", u"اسيتا", u"كلوبي", u"دوكسا", u"اكتي"};
const char16_t* const kArabicEndings[] = {u"سين",  u"فين",  u"تال", u"زول",  u"ريد",  u"موكس",
                                          u"دين",  u"ترين", u"لان", u"كور",  u"فاست", u"تك",
                                          u"ماكس", u"ديل",  u"نيل", u"ليكس", u"كاب",  u"فيكس"};

const char* const kEnglishBrands[] = {
    "Panadol",    "Augmentin", "Voltaren", "Cataflam",  "Brufen",     "Nexium",    "Controloc",
    "Zithromax",  "Ciprobay",  "Flagyl",   "Motilium",  "Glucophage", "Amaryl",    "Januvia",
    "Concor",     "Norvasc",   "Lipitor",  "Crestor",   "Plavix",     "Aspocid",   "Buscopan",
    "Duspatalin", "Cipralex",  "Lyrica",   "Neurontin", "Tegretol",   "Depakine",  "Keppra",
    "Zyrtec",     "Claritine", "Telfast",  "Ventolin",  "Seretide",   "Fucidin",   "Lamisil",
    "Zovirax",    "Nurofen",   "Otrivin",  "Strepsils", "Centrum",    "Neurobion", "Milga",
    "Antinal",    "Flumox",    "Unictam",  "Cefotax",   "Diflucan",   "Tavanic",   "Xyzal",
    "Singulair"};
const char* const kEnglishStems[] = {"Amoxi", "Cefa",  "Flu",  "Diclo", "Metro", "Ome",  "Losa",
                                     "Ator",  "Rosu",  "Gli",  "Biso",  "Valsa", "Levo", "Cetri",
                                     "Monte", "Tramo", "Keto", "Napro", "Rabe",  "Panto"};
const char* const kEnglishEndings[] = {"cin", "fen", "tal", "zole", "rid", "mox",  "dine",
                                       "lan", "cor", "tec", "max",  "dil", "pril", "lex"};

// One family of forms a brand comes in, with the strengths and packs that suit it.
struct FormFamily {
    std::vector<const char16_t*> arabicForms;
    std::vector<const char16_t*> arabicStrengths;
    std::vector<const char16_t*> arabicPacks;
    std::vector<const char*> englishForms;
    std::vector<const char*> englishStrengths;
    std::vector<const char*> englishPacks;
    // Scaled in VariantName by a factor drawn for each variant.
    double basePrice;
};

// Built once on first call; the order matters, because VariantName picks a family by index modulo
// the five entries here.
const std::vector<FormFamily>& Families() {
    static const std::vector<FormFamily> families{
        {{u"اقراص", u"كبسول", u"اقراص فوار", u"اقراص مضغ"},
         {u"5مجم", u"10مجم", u"20مجم", u"25مجم", u"40مجم", u"50مجم", u"100مجم", u"250مجم",
          u"500مجم", u"850مجم", u"1جم"},
         {u"10 قرص", u"14 قرص", u"20 قرص", u"24 قرص", u"30 قرص", u"10 كبسول", u"20 كبسول"},
         {"tab", "caps", "eff tab", "chew tab"},
         {"5mg", "10mg", "20mg", "25mg", "40mg", "50mg", "100mg", "250mg", "500mg", "1g"},
         {"10 tab", "20 tab", "30 tab", "14 caps"},
         35},
        {{u"شراب", u"معلق", u"نقط", u"شراب اطفال"},
         {u"125مجم/5مل", u"250مجم/5مل", u"100مجم/5مل", u"2مجم/5مل", u"40مجم/مل"},
         {u"60 مل", u"100 مل", u"120 مل", u"125 مل", u"15 مل"},
         {"syrup", "susp", "drops"},
         {"125mg/5ml", "250mg/5ml", "100mg/5ml", "40mg/ml"},
         {"60ml", "100ml", "120ml", "15ml"},
         22},
        {{u"فيال", u"امبول", u"حقن"},
         {u"500مجم", u"1جم", u"2جم", u"75مجم/3مل", u"40مجم", u"8مجم/2مل"},
         {u"1 فيال", u"3 امبول", u"5 امبول", u"6 امبول"},
         {"vial", "amp", "inj"},
         {"500mg", "1g", "2g", "75mg/3ml", "8mg/2ml"},
         {"1 vial", "3 amp", "5 amp"},
         48},
        {{u"كريم", u"مرهم", u"جل", u"لوشن"},
         {u"1%", u"2%", u"0.1%", u"0.05%", u"5%"},
         {u"15 جم", u"30 جم", u"50 جم", u"100 مل"},
         {"cream", "oint", "gel", "lotion"},
         {"1%", "2%", "0.1%", "5%"},
         {"15g", "30g", "50g"},
         28},
        {{u"لبوس", u"بخاخ", u"نقط للعين", u"بخاخ للانف"},
         {u"12.5مجم", u"25مجم", u"50مجم", u"100مجم", u"50مكجم", u"0.3%"},
         {u"5 لبوس", u"10 لبوس", u"200 جرعة", u"10 مل"},
         {"supp", "inhaler", "eye drops", "nasal spray"},
         {"12.5mg", "25mg", "100mg", "50mcg", "0.3%"},
         {"5 supp", "10 supp", "200 dose", "10ml"},
         40},
    };
    return families;
}

const char16_t* const kArabicQualifiers[] = {u"فورت", u"اكسترا", u"بلس",    u"اطفال",
                                             u"كولد", u"ادفانس", u"ريتارد", u"اكس ار"};
const char* const kEnglishQualifiers[] = {"Forte", "Extra",   "Plus",   "Junior",
                                          "Cold",  "Advance", "Retard", "XR"};

QString Arabic(const char16_t* text) {
    return QString::fromUtf16(text);
}
QString English(const char* text) {
    return QString::fromLatin1(text);
}

// A brand of the market with the families of forms it is sold in.
struct Brand {
    QString name;
    bool english = false;
    // english chooses which word lists VariantName draws from; hash seeds every variant of the
    // brand.
    std::uint64_t hash = 0;
};

std::vector<Brand> MakeBrands(RandomSource& random) {
    std::vector<Brand> brands;
    for (const char16_t* name : kArabicBrands) {
        brands.push_back({Arabic(name), false, random.next()});
    }
    for (const char* name : kEnglishBrands)
        brands.push_back({English(name), true, random.next()});
    // Every Arabic stem with every ending gives 25 × 18 = 450 invented names; the English ones
    // below give 20 × 14 = 280.
    for (const char16_t* stem : kArabicStems)
        for (const char16_t* ending : kArabicEndings)
            brands.push_back({Arabic(stem) + Arabic(ending), false, random.next()});
    for (const char* stem : kEnglishStems)
        for (const char* ending : kEnglishEndings) {
            const QString name = English(stem) + English(ending);
            // Only the first letter stays capital: "Diclo" + "fen" gives "Diclofen".
            brands.push_back({name.left(1) + name.mid(1).toLower(), true, random.next()});
        }
    // Interleave so that any prefix of the list mixes real and made-up, Arabic and English.
    for (std::size_t i = brands.size(); i > 1; --i)
        std::swap(brands[i - 1], brands[random.below(i)]);
    return brands;
}

// The variant-th name of a brand: its form family and the pieces come from the
// brand's hash, so each brand keeps a consistent look across its variants.
QString VariantName(const Brand& brand, int variant, double* price) {
    const auto& families = Families();
    // Each variant gets its own generator, derived from the brand's hash and variant + 1, so a
    // name does not depend on which names were made before it.
    RandomSource pieces(brand.hash ^
                        (0x51ED270B7A3F1C5DULL * static_cast<std::uint64_t>(variant + 1)));
    // variant / 3 moves to the next family every three variants: with hash % 5 == 4, variants 0–2
    // use the last family and variants 3–5 wrap around to the first.
    const FormFamily& family = families[(brand.hash + variant / 3) % families.size()];
    *price = family.basePrice * (0.3 + 3.0 * std::pow(pieces.unit(), 2.0));
    const auto any = [&pieces](const auto& words) { return words[pieces.below(words.size())]; };
    // All four pieces are drawn before the layout is chosen, so the draws come in the same order
    // whatever layout follows.
    const QString form =
        brand.english ? English(any(family.englishForms)) : Arabic(any(family.arabicForms));
    const QString strength =
        brand.english ? English(any(family.englishStrengths)) : Arabic(any(family.arabicStrengths));
    const QString pack =
        brand.english ? English(any(family.englishPacks)) : Arabic(any(family.arabicPacks));
    const QString qualifier = brand.english ? English(pieces.pick(kEnglishQualifiers))
                                            : Arabic(pieces.pick(kArabicQualifiers));
    QStringList parts{brand.name};
    // The first variant is always the brand with a form alone; later ones take one of four
    // layouts, the last of which adds a qualifier.
    switch (variant == 0 ? 0 : pieces.below(4)) {
    case 0:
        parts << form;
        break;
    case 1:
        parts << strength << form;
        break;
    case 2:
        parts << strength << pack;
        break;
    default:
        parts << qualifier << strength << form;
        break;
    }
    return parts.join(QLatin1Char(' '));
}

double RoundedPrice(double price) {
    // Rounds to the nearest quarter, never below 1: 36.8 × 4 = 147.2 rounds to 147, giving 36.75;
    // a price of 0.2 gives 1.
    return std::max(1.0, std::round(price * 4.0) / 4.0);
}

} // namespace

std::vector<MarketDrug> MakeDrugNames(int count, std::uint64_t seed) {
    std::vector<MarketDrug> drugs;
    drugs.reserve(count);
    QSet<QString> seen;
    // Rejects a name once count is reached, and any name that is empty, over kNameLimit or already
    // taken; the first occurrence wins and keeps its price.
    const auto take = [&](const QString& name, double price) {
        if (static_cast<int>(drugs.size()) >= count || name.isEmpty() || name.size() > kNameLimit ||
            seen.contains(name))
            return;
        seen.insert(name);
        drugs.push_back({name, RoundedPrice(price)});
    };
    // Catalogue names come first, passed through CleanText, with their own prices rounded the same
    // way.
    for (const DrugEntry& entry : DrugCatalogue)
        take(CleanText(entry.Name), entry.Price);

    RandomSource random(seed);
    const std::vector<Brand> brands = MakeBrands(random);
    // Every brand's first variant before any brand's second, and so on, so that a short
    // list still spans many brands. Tries past the count cover names that repeat.
    for (int variant = 0; static_cast<int>(drugs.size()) < count && variant < 400; ++variant)
        for (const Brand& brand : brands) {
            double price = 0;
            const QString name = VariantName(brand, variant, &price);
            take(name, price);
        }
    return drugs;
}

namespace {

bool IsArabicLetter(QChar c) {
    // Covers the letters from hamza to yeh, but not the vowel marks or Arabic digits that follow
    // them in Unicode.
    return c.unicode() >= 0x0621 && c.unicode() <= 0x064A;
}

// Letters that join the letter after them, so that a tatweel may follow.
bool JoinsForward(QChar c) {
    // Letters that never connect to a following letter.
    static const QString endsWord = QStringLiteral("ءآأؤإاةدذرزو");
    return IsArabicLetter(c) && !endsWord.contains(c);
}

// The name with the first character of a word (at its start, or its end) that is
// `from` replaced by `to`; empty when no word has one.
QString WordEdge(const QString& name, QChar from, QChar to, bool atEnd) {
    QStringList words = name.split(QLatin1Char(' '));
    for (QString& word : words) {
        // One-letter words are skipped, and only the first matching word is changed.
        if (word.size() < 2)
            continue;
        const qsizetype at = atEnd ? word.size() - 1 : 0;
        if (word.at(at) == from) {
            word[at] = to;
            return words.join(QLatin1Char(' '));
        }
    }
    return {};
}

QString WithDigitsFrom(const QString& name, char16_t zero) {
    QString text = name;
    for (QChar& c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(static_cast<char16_t>(zero + (c.unicode() - u'0')));
    return text;
}

} // namespace

std::vector<QString> OtherSpellings(const QString& name) {
    std::vector<QString> spellings;
    // Drops empty results (WordEdge's "no match"), the name itself, spellings over kNameLimit, and
    // repeats.
    const auto keep = [&](const QString& spelling) {
        if (!spelling.isEmpty() && spelling != name && spelling.size() <= kNameLimit &&
            std::find(spellings.begin(), spellings.end(), spelling) == spellings.end())
            spellings.push_back(spelling);
    };
    // Swaps an alef at a word's start for alef with hamza above or below, a final yeh for alef
    // maqsura, and a final heh and teh marbuta for each other.
    keep(WordEdge(name, u'ا', u'أ', false));
    keep(WordEdge(name, u'ا', u'إ', false));
    keep(WordEdge(name, u'ي', u'ى', true));
    keep(WordEdge(name, u'ه', u'ة', true));
    keep(WordEdge(name, u'ة', u'ه', true));
    // Inserts a tatweel, and separately a fatha, after the first letter, but only when the name
    // has more than two characters, its first letter joins forward and its second is an Arabic
    // letter.
    if (name.size() > 2 && JoinsForward(name.at(0)) && IsArabicLetter(name.at(1))) {
        keep(name.left(1) + QChar(u'ـ') + name.mid(1));
        keep(name.left(1) + QChar(u'َ') + name.mid(1));
    }
    // Only the first character decides whether a name counts as Arabic: Arabic names get
    // Arabic-Indic and extended Arabic-Indic digits, and other names get upper- and lower-case
    // forms.
    if (!name.isEmpty() && IsArabicLetter(name.at(0))) {
        keep(WithDigitsFrom(name, u'٠'));
        keep(WithDigitsFrom(name, u'۰'));
    } else {
        keep(name.toUpper());
        keep(name.toLower());
    }
    return spellings;
}
