// The price-list line parser on the lines of arbitrary file bytes, decoded as a price
// list is. An accepted line must give an offer the offer table can hold.
#include "fuzz_text.h"
#include "offers/offer_store.h"
#include "offers/price_list.h"
#include "util/text_files.h"

#include <cmath>
#include <limits>

namespace {

bool IsFieldBreak(QChar c) {
    return c == QLatin1Char(';') || c == QLatin1Char(',') || c == QLatin1Char('-') ||
           c == QLatin1Char('=') || c == QLatin1Char('#');
}

bool FitsFloat(double value) {
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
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
    FUZZ_REQUIRE(!name.startsWith(QLatin1Char(' ')) && !name.endsWith(QLatin1Char(' ')));
    FUZZ_REQUIRE(!name.contains(QChar(0)));
    for (const QChar c : name)
        FUZZ_REQUIRE(!IsFieldBreak(c));
    // The name is taken from the line, with its "#" and NUL characters dropped.
    QString stripped = line;
    stripped.remove(QLatin1Char('#')).remove(QChar(0));
    FUZZ_REQUIRE(stripped.indexOf(name) >= 0);
    qsizetype separators = 0;
    for (const QChar c : stripped)
        separators += IsFieldBreak(c) ? 1 : 0;
    FUZZ_REQUIRE(separators >= 3);
    FUZZ_REQUIRE(offer->price > 0 && FitsFloat(offer->price));
    FUZZ_REQUIRE(offer->quantity > 0 && FitsFloat(offer->quantity));
    FUZZ_REQUIRE(FitsFloat(offer->discount));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QString text = DecodeText(FuzzBytes(data, size));
    CheckLine(text);
    // The lines as the upload reads them from the file.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : text.split(QLatin1Char('\n')))
        CheckLine(line);
    return 0;
}
