#include "catalogue/wildcard_match.h"

#include "util/search_folding.h"

namespace {

// The code point at a position of UTF-16 text and how many units it takes; a lone
// surrogate counts as a character of its own.
struct CodePoint {
    char32_t value;
    qsizetype units;
};

CodePoint CodePointAt(QStringView text, qsizetype at) {
    const QChar first = text[at];
    if (first.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(first, text[at + 1]), 2};
    return {first.unicode(), 1};
}

std::vector<char32_t> CodePoints(QStringView text) {
    std::vector<char32_t> points;
    points.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const CodePoint point = CodePointAt(text, at);
        points.push_back(point.value);
        at += point.units;
    }
    return points;
}

} // namespace

bool WildcardPattern::Token::accepts(char32_t c) const {
    switch (kind) {
    case Kind::Literal:
        return c == literal;
    case Kind::AnyOne:
        return true;
    case Kind::Digit:
        return c >= U'0' && c <= U'9';
    case Kind::Set:
        for (const Range& range : ranges) {
            if (c >= range.first && c <= range.last)
                return !negated;
        }
        return negated;
    case Kind::AnyRun:
        break;
    }
    return false;
}

std::optional<WildcardPattern> WildcardPattern::compile(QStringView text, LetterFolding folding) {
    const std::vector<char32_t> points = CodePoints(text);
    // A character the folding drops (a vowel mark, tatweel) stands for nothing.
    const auto fold = [folding](char32_t c) -> std::optional<char32_t> {
        return folding == LetterFolding::Search ? FoldedCodePoint(c) : c;
    };
    WildcardPattern pattern;
    std::vector<Token>& tokens = pattern.tokens_;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (c == U'*') {
            if (tokens.empty() || tokens.back().kind != Token::Kind::AnyRun)
                tokens.push_back({Token::Kind::AnyRun});
        } else if (c == U'?') {
            tokens.push_back({Token::Kind::AnyOne});
        } else if (c == U'#') {
            tokens.push_back({Token::Kind::Digit});
        } else if (c == U'[') {
            std::size_t at = i + 1;
            const bool negated = at < points.size() && points[at] == U'!';
            if (negated)
                ++at;
            std::size_t close = at;
            while (close < points.size() && points[close] != U']')
                ++close;
            if (close == points.size())
                return std::nullopt;
            Token set{Token::Kind::Set};
            set.negated = negated;
            for (std::size_t k = at; k < close;) {
                if (k + 2 < close && points[k + 1] == U'-') {
                    if (points[k] > points[k + 2])
                        return std::nullopt;
                    // The ends are folded ("[٠-٩]" is "[0-9]") unless that would drop
                    // one or turn the range round; then the range stays as typed.
                    const auto first = fold(points[k]);
                    const auto last = fold(points[k + 2]);
                    if (first && last && *first <= *last)
                        set.ranges.push_back({*first, *last});
                    else
                        set.ranges.push_back({points[k], points[k + 2]});
                    k += 3;
                } else {
                    if (const auto member = fold(points[k]))
                        set.ranges.push_back({*member, *member});
                    ++k;
                }
            }
            // "[]" stands for no character at all; "[!]" for any one.
            if (!set.ranges.empty() || negated)
                tokens.push_back(std::move(set));
            i = close;
        } else if (const auto folded = fold(c)) {
            Token literal{Token::Kind::Literal};
            literal.literal = *folded;
            tokens.push_back(std::move(literal));
        }
    }
    return pattern;
}

// Every token but "*" takes exactly one character, so the last "*" seen is the only
// place to back up to: linear in practice, at worst text length times pattern length.
bool WildcardPattern::matches(QStringView text) const {
    const std::size_t count = tokens_.size();
    std::size_t token = 0;
    qsizetype at = 0;
    std::optional<std::size_t> afterRun;
    qsizetype runEnd = 0;
    while (at < text.size()) {
        if (token < count && tokens_[token].kind == Token::Kind::AnyRun) {
            afterRun = ++token;
            runEnd = at;
            continue;
        }
        const CodePoint point = CodePointAt(text, at);
        if (token < count && tokens_[token].accepts(point.value)) {
            ++token;
            at += point.units;
            continue;
        }
        if (!afterRun)
            return false;
        // Let the last "*" take one more character and try again after it.
        token = *afterRun;
        runEnd += CodePointAt(text, runEnd).units;
        at = runEnd;
    }
    while (token < count && tokens_[token].kind == Token::Kind::AnyRun)
        ++token;
    return token == count;
}

bool WildcardMatch(QStringView text, QStringView pattern) {
    const auto compiled = WildcardPattern::compile(pattern);
    return compiled && compiled->matches(text);
}
