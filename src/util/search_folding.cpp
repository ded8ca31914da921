#include "util/search_folding.h"

std::optional<char32_t> FoldedCodePoint(char32_t c) {
    if (c >= U'A' && c <= U'Z')
        return c + (U'a' - U'A');
    if (c < 0x0622 || c > 0x06F9)
        return c;
    switch (c) {
    case 0x0622: // آ
    case 0x0623: // أ
    case 0x0625: // إ
    case 0x0671: // ٱ
        return 0x0627;
    case 0x0626: // ئ
    case 0x0649: // ى
        return 0x064A;
    case 0x0624: // ؤ
        return 0x0648;
    case 0x0629: // ة
        return 0x0647;
    case 0x0640: // tatweel
    case 0x0670: // dagger alef
        return std::nullopt;
    default:
        break;
    }
    if (c >= 0x064B && c <= 0x0652) // tanween, the short vowels, shadda, sukun
        return std::nullopt;
    if (c >= 0x0660 && c <= 0x0669)
        return U'0' + (c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9)
        return U'0' + (c - 0x06F0);
    return c;
}

QString FoldForSearch(QStringView text) {
    QString folded;
    folded.reserve(text.size());
    for (const QChar unit : text) {
        // Every folded character lies in the basic plane; surrogates pass unchanged.
        if (const auto c = FoldedCodePoint(unit.unicode()))
            folded.append(QChar(static_cast<char16_t>(*c)));
    }
    return folded;
}

namespace {

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else {
        // Only characters of the basic plane come out of the folding's changes.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

void FoldUtf8ForSearch(std::string_view text, std::string& folded) {
    folded.clear();
    folded.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            folded.push_back(static_cast<char>(FoldedCodePoint(byte).value_or(byte)));
            ++at;
            continue;
        }
        // Every character the folding changes takes two bytes in UTF-8 (Arabic letters
        // and digits); longer sequences and stray bytes are copied as they are.
        if ((byte & 0xE0) == 0xC0 && at + 1 < text.size() &&
            (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
            const char32_t c =
                (char32_t(byte & 0x1F) << 6) | (static_cast<unsigned char>(text[at + 1]) & 0x3F);
            if (const auto f = FoldedCodePoint(c))
                AppendUtf8(*f, folded);
            at += 2;
            continue;
        }
        folded.push_back(text[at]);
        ++at;
    }
}

const SearchFoldingCharacters& SearchFoldingTable() {
    static const SearchFoldingCharacters table = [] {
        SearchFoldingCharacters characters;
        const auto add = [&characters](char32_t c) {
            const auto f = FoldedCodePoint(c);
            if (f == c)
                return;
            if (!f) {
                characters.dropped.append(QChar(static_cast<char16_t>(c)));
            } else {
                characters.from.append(QChar(static_cast<char16_t>(c)));
                characters.to.append(QChar(static_cast<char16_t>(*f)));
            }
        };
        for (char32_t c = U'A'; c <= U'Z'; ++c)
            add(c);
        for (char32_t c = 0x0600; c <= 0x06FF; ++c)
            add(c);
        return characters;
    }();
    return table;
}
