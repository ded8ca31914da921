#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// The text a fuzz input stands for: UTF-8 (invalid bytes read as U+FFFD), or, behind a
// UTF-16LE byte-order mark, raw UTF-16 units so that lone surrogates can be reached too.
inline QString FuzzText(const uint8_t* data, size_t size) {
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        QString text;
        for (size_t at = 2; at + 1 < size; at += 2)
            text += QChar(static_cast<char16_t>(data[at] | data[at + 1] << 8));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QByteArray FuzzBytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A property that must hold for every input: when it does not, the input is reported
// and kept by libFuzzer like a crash.
#define FUZZ_REQUIRE(condition)                                                                    \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
