// The price-list line parser on the lines of arbitrary file bytes, decoded as a price
// list is. An accepted line must give an offer the offer table can hold.
#include "fuzz_text.h"
#include "offers/offer_store.h"
#include "offers/price_list.h"
#include "util/member_text.h"
#include "util/text_files.h"
#include "util/trade_limits.h"

namespace {

bool IsFieldBreak(QChar c) {
    return c == QLatin1Char(';') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
           c == QLatin1Char('=') || c == QLatin1Char('#');
}

void CheckLine(const QString& line) {
    const PriceListLine parsed = ParsePriceListLine(line);
    const auto* offer = std::get_if<PriceListOffer>(&parsed);
    if (!offer) {
        FUZZ_REQUIRE((std::get<PriceListSkip>(parsed) == PriceListSkip::Empty) == line.isEmpty());
        return;
    }
    const QString& name = offer->name;
    FUZZ_REQUIRE(!name.isEmpty());
    FUZZ_REQUIRE(name.size() > 7 && name.size() <= kDrugNameWidth);
    // A name is member text, cleaned and readable.
    FUZZ_REQUIRE(CleanMemberText(name) == name);
    FUZZ_REQUIRE(HasLetterOrDigit(name));
    for (const QChar c : name)
        FUZZ_REQUIRE(!IsFieldBreak(c));
    // Every character of the name comes from the line (white space became spaces).
    QString stripped = line;
    stripped.remove(QLatin1Char('#')).remove(QChar(0));
    for (const QChar c : name)
        FUZZ_REQUIRE(c == QLatin1Char(' ') || stripped.contains(c));
    qsizetype separators = 0;
    for (const QChar c : stripped)
        separators += IsFieldBreak(c) ? 1 : 0;
    FUZZ_REQUIRE(separators >= 3);
    FUZZ_REQUIRE(offer->price > 0 && offer->price <= kLargestPrice);
    FUZZ_REQUIRE(offer->quantity > 0 && offer->quantity <= kLargestQuantity);
    FUZZ_REQUIRE(offer->discount >= 0 && offer->discount < kDiscountLimit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString text = DecodeText(FuzzBytes(data, size));
    CheckLine(text);
    // The lines as the upload reads them from the file: CR, LF and CR LF end a line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : text.split(QLatin1Char('\n')))
        CheckLine(line);
    return 0;
}
