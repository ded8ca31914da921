// The wildcard matcher on an arbitrary pattern and text (the input's first line and the
// rest). Without brackets it must agree with a plain dynamic-programming matcher; a
// text whose special characters are each put in brackets must match itself and only
// itself.
#include "catalogue/wildcard_match.h"
#include "fuzz_text.h"

#include <vector>

namespace {

// Code points as the matcher counts them: a lone surrogate is a character of its own.
std::vector<char32_t> Characters(const QString& text) {
    std::vector<char32_t> characters;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c.isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            characters.push_back(QChar::surrogateToUcs4(c, text.at(at + 1)));
            ++at;
        } else {
            characters.push_back(c.unicode());
        }
    }
    return characters;
}

// "*" any run, "?" any one, "#" one digit, everything else itself.
bool ReferenceMatch(const std::vector<char32_t>& text, const std::vector<char32_t>& pattern) {
    // matched[j]: the text read so far matches the first j pattern characters.
    std::vector<bool> matched(pattern.size() + 1, false);
    matched[0] = true;
    for (std::size_t j = 0; j < pattern.size() && pattern[j] == U'*'; ++j)
        matched[j + 1] = true;
    for (const char32_t c : text) {
        std::vector<bool> next(pattern.size() + 1, false);
        for (std::size_t j = 0; j < pattern.size(); ++j) {
            const char32_t p = pattern[j];
            if (p == U'*')
                next[j + 1] = matched[j + 1] || next[j];
            else if (p == U'#')
                next[j + 1] = matched[j] && c >= U'0' && c <= U'9';
            else
                next[j + 1] = matched[j] && (p == U'?' || p == c);
        }
        matched.swap(next);
    }
    return matched[pattern.size()];
}

QString Escaped(const QString& text) {
    QString pattern;
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') ||
            c == QLatin1Char('['))
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = FuzzText(data, size);
    const qsizetype split = input.indexOf(QLatin1Char('\n'));
    const QString pattern = split < 0 ? input : input.left(split);
    const QString text = split < 0 ? QString() : input.mid(split + 1);

    const auto compiled = WildcardPattern::compile(pattern);
    const bool matched = compiled && compiled->matches(text);
    FUZZ_REQUIRE(matched == WildcardMatch(text, pattern));
    if (!pattern.contains(QLatin1Char('['))) {
        FUZZ_REQUIRE(compiled.has_value());
        FUZZ_REQUIRE(matched == ReferenceMatch(Characters(text), Characters(pattern)));
    }

    const auto exact = WildcardPattern::compile(Escaped(text));
    FUZZ_REQUIRE(exact.has_value());
    FUZZ_REQUIRE(exact->matches(text));
    FUZZ_REQUIRE(exact->matches(pattern) == (pattern == text));
    return 0;
}
