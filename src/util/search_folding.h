#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <string>
#include <string_view>

// The folding a search applies to the typed text and to the stored names alike, so
// that one spelling finds every spelling: the alef forms (أ إ آ ٱ) become ا, ى and ئ
// become ي, ؤ becomes و, ة becomes ه; tatweel, the vowel marks, shadda, sukun and the
// dagger alef are dropped; Arabic-Indic and Eastern Arabic-Indic digits become 0-9;
// A-Z become a-z. Every other character stays. Stored names are never changed: the
// folding happens at the comparison only.

// The folded character, or nothing when the folding drops it.
std::optional<char32_t> FoldedCodePoint(char32_t c);

QString FoldForSearch(QStringView text);

// The same folding over UTF-8 (the servers' functions work on their own bytes).
// Malformed bytes are kept as they are.
void FoldUtf8ForSearch(std::string_view text, std::string& folded);

// The characters the folding changes, for the servers' TRANSLATE: each character of
// `from` becomes the character at the same place in `to`; `dropped` are removed.
struct SearchFoldingCharacters {
    QString from;
    QString to;
    QString dropped;
};
const SearchFoldingCharacters& SearchFoldingTable();
