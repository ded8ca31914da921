// The number reader on arbitrary text: always a finite number, the value of the number
// the text starts with (as the C library reads that number), and NumberText of it reads
// back to it (to the same float, for a value that is exactly a single-precision one).
#include "fuzz_text.h"
#include "util/number_text.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// The leading number of the text with its blanks dropped: [sign] digits [point digits].
std::string LeadingNumber(const QString& text) {
    std::string number;
    bool pointSeen = false;
    for (const QChar c : text) {
        if (IsBlank(c))
            continue;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') {
            number += static_cast<char>(u);
        } else if (u == u'.' && !pointSeen) {
            pointSeen = true;
            number += '.';
        } else if ((u == u'-' || u == u'+') && number.empty()) {
            number += static_cast<char>(u);
        } else {
            break;
        }
    }
    return number;
}

// The value the C library gives that number, a too large one held at the largest double.
double ReferenceValue(const std::string& number) {
    if (number.find_first_of("0123456789") == std::string::npos)
        return 0;
    const double value = std::strtod(number.c_str(), nullptr);
    return std::isinf(value) ? std::copysign(DBL_MAX, value) : value;
}

bool Close(double a, double b, double relative, double absolute) {
    return std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b)) + absolute;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);
    const double value = ReadNumber(text);
    FUZZ_REQUIRE(std::isfinite(value));
    FUZZ_REQUIRE(Close(value, ReferenceValue(LeadingNumber(text)), 1e-9, 1e-300));
    const QString written = NumberText(value);
    FUZZ_REQUIRE(!written.isEmpty());
    // A value that is exactly a single-precision one is written with a float's digits,
    // which read back as that float.
    const bool single =
        std::fabs(value) <= FLT_MAX && static_cast<double>(static_cast<float>(value)) == value;
    FUZZ_REQUIRE(Close(ReadNumber(written), value, 1e-12, 1e-14) ||
                 (single && static_cast<float>(ReadNumber(written)) == static_cast<float>(value)));
    return 0;
}
