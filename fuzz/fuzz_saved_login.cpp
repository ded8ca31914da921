// The saved-login reader on arbitrary file bytes, and the saved login written then read
// back (the file's encoding and decoding without the file itself).
#include "accounts/saved_login.h"
#include "data/field_text.h"
#include "fuzz_text.h"
#include "util/text_files.h"

namespace {

bool IsStop(QChar c) {
    return c == QLatin1Char('-') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool HasStop(const QString& text) {
    for (const QChar c : text) {
        if (IsStop(c))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString content = DecodeText(FuzzBytes(data, size));
    const QString number = SavedLoginNumber(content);
    FUZZ_REQUIRE(content.startsWith(number));
    FUZZ_REQUIRE(!HasStop(number));
    // Nothing of the number is left out: the text goes on with a stop, or ends.
    FUZZ_REQUIRE(number.size() == content.size() || IsStop(content.at(number.size())));

    // What SaveLogin writes for a typed number, read back as ReadSavedLogin reads it; a
    // typed text is whole UTF-16 (no lone surrogate).
    const QString typed = FuzzText(data, size);
    const QString saved = CleanText(typed);
    if (typed.isValidUtf16() && !HasStop(saved)) {
        const QByteArray file = EncodeText(saved + QLatin1Char('-') + QStringLiteral("\r\n"));
        FUZZ_REQUIRE(SavedLoginNumber(DecodeText(file)) == saved);
    }
    return 0;
}
