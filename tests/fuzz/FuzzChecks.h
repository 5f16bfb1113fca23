#pragma once

// What every fuzzer needs: a check that stops the run with a readable reason, and small
// reference conversions written independently of the product's helpers so that a fuzzer
// compares two implementations instead of one with itself.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace fuzz {

// Stops the run: libFuzzer reports the abort as a crash and saves the input.
[[noreturn]] inline void Fail(const QString &what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

inline void RequireEqual(const QString &actual, const QString &expected, const char *what) {
    if (actual != expected) {
        Fail(QStringLiteral("%1: got '%2', expected '%3'")
                 .arg(QString::fromUtf8(what), actual, expected));
    }
}

} // namespace fuzz

// The reason is only put together when the check fails: the fuzzers run millions of checks.
#define FUZZ_REQUIRE(condition, what)                                                              \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            ::fuzz::Fail(what);                                                                    \
        }                                                                                          \
    } while (false)

namespace fuzz {

inline int RefHexDigit(char16_t u) {
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    return -1;
}

// The value of a text made only of hex digits of either case; nothing for any other text
// (the empty one included) or for more than eight digits.
inline std::optional<quint32> RefHexValue(QStringView text) {
    if (text.isEmpty() || text.size() > 8) {
        return std::nullopt;
    }
    quint32 value = 0;
    for (QChar c : text) {
        const int digit = RefHexDigit(c.unicode());
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<quint32>(digit);
    }
    return value;
}

// The 8-bit sum of the hex pairs of a text that holds only hex pairs.
inline int RefPairSum(QStringView hex) {
    int sum = 0;
    for (qsizetype k = 0; k + 1 < hex.size(); k += 2) {
        sum += static_cast<int>(RefHexValue(hex.mid(k, 2)).value_or(0));
    }
    return sum % 256;
}

// Two uppercase digits that make the pairs of `body` add up to 0 modulo 256.
inline QString RefCheckDigits(const QString &body) {
    return QStringLiteral("%1")
        .arg((256 - RefPairSum(body)) % 256, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// What a device sends back for bytes it stored from hex text: the same bytes, as uppercase
// digits.
inline QString AsDeviceSendsIt(const QString &hex) {
    return QString::fromLatin1(QByteArray::fromHex(hex.toLatin1()).toHex()).toUpper();
}

// The input as the texts it can reach the program as: Latin-1 (what the serial line gives),
// and UTF-8 (what a dialog gives) when that reads differently, i.e. when any byte is not ASCII.
inline QList<QString> InputTexts(const uint8_t *data, size_t size) {
    const char *bytes = reinterpret_cast<const char *>(data);
    const qsizetype length = static_cast<qsizetype>(size);
    QList<QString> texts{QString::fromLatin1(bytes, length)};
    for (size_t i = 0; i < size; ++i) {
        if (data[i] >= 0x80) {
            texts.append(QString::fromUtf8(bytes, length));
            break;
        }
    }
    return texts;
}

} // namespace fuzz
