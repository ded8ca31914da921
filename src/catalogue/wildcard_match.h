#pragma once

#include <QStringView>
#include <optional>
#include <vector>

// A pattern of the picker's search: "*" any run of characters (also none), "?" any one
// character, "#" any one digit 0-9, "[...]" one character of a set or range ("[!...]"
// one character outside it); every other character stands for itself, code point for
// code point (with LetterFolding::Search, the literal characters and the members of a
// set are folded for search first: util/search_folding.h; the text to match must then
// be folded too). Inside
// brackets "*", "?" and "#" stand for themselves; "-" first or last in a set is a
// plain "-"; "[]" matches nothing at all (no character) and "[!]" any one character.
class WildcardPattern {
public:
    enum class LetterFolding { Exact, Search };

    // The compiled pattern, or nothing when the text is no valid pattern: an
    // unclosed "[" or a range whose ends are in descending order ("[z-a]").
    static std::optional<WildcardPattern> compile(QStringView pattern,
                                                  LetterFolding folding = LetterFolding::Exact);

    // True when the pattern matches the whole text.
    bool matches(QStringView text) const;

private:
    struct Range {
        char32_t first;
        char32_t last;
    };
    struct Token {
        enum class Kind { Literal, AnyOne, Digit, Set, AnyRun } kind;
        char32_t literal = 0;
        bool negated = false;
        std::vector<Range> ranges;
        bool accepts(char32_t c) const;
    };

    std::vector<Token> tokens_;
};

// One-off match of a text against a pattern; an invalid pattern matches nothing.
bool WildcardMatch(QStringView text, QStringView pattern);
