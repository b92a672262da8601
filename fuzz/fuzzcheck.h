#pragma once

// What every fuzz target shares: the input as text, and a check that stops
// the run as a crash (libFuzzer then keeps the input) with what failed.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fuzzFailure(const char* check, const QString& detail)
{
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", check, detail.toUtf8().constData());
    std::abort();
}

#define FUZZ_CHECK(condition, detail)             \
    do {                                          \
        if (!(condition))                         \
            fuzzFailure(#condition, (detail));    \
    } while (false)

// The bytes as UTF-8 (malformed sequences become U+FFFD), or, when the first
// byte is 0xFF, the rest as UTF-16 units, so that lone surrogates come too.
inline QString fuzzText(const std::uint8_t* data, std::size_t size)
{
    if (size > 0 && data[0] == 0xFF) {
        QString text;
        for (std::size_t at = 1; at + 1 < size; at += 2)
            text += QChar(char16_t(data[at] | (data[at + 1] << 8)));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input cut at each NUL byte into several texts.
inline QStringList fuzzTexts(const std::uint8_t* data, std::size_t size)
{
    return fuzzText(data, size).split(QChar(u'\0'));
}
