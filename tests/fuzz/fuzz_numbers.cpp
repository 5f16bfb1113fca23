// Number conversions against plain reference implementations: IntegerFromText (the parse of
// every settings text a write encodes) and WideIntegerFromText (the same for the odometer's
// four unsigned bytes), HexTextToInt (the parse of every reply pair), and the hex and radix
// renderings the codecs build payloads with.

#include "FuzzChecks.h"

#include "link/TextHelpers.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

using fuzz::Fail;
using fuzz::RequireEqual;

// Blanks, then '$' and hex digits worth at most 0xFFFFFFFF, or an optional sign and decimal
// digits within signed 32 bits (`wide`: up to 4294967295, and '$' numbers unsigned). Nothing
// else, nothing after.
std::optional<qint64> RefInteger(const QString &text, bool wide) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) {
        ++i;
    }
    const QString rest = text.mid(i);
    if (rest.startsWith(QLatin1Char('$'))) {
        const QString digits = rest.mid(1);
        if (digits.isEmpty()) {
            return std::nullopt;
        }
        quint64 value = 0;
        for (QChar c : digits) {
            const int digit = fuzz::RefHexDigit(c.unicode());
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<quint64>(digit);
            if (value > 0xFFFFFFFFull) {
                return std::nullopt;
            }
        }
        if (wide) {
            return static_cast<qint64>(value);
        }
        return static_cast<qint32>(static_cast<quint32>(value));
    }
    bool negative = false;
    QString digits = rest;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.startsWith(QLatin1Char('-'));
        digits.remove(0, 1);
    }
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (QChar c : digits) {
        if (c.unicode() < u'0' || c.unicode() > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c.unicode() - u'0');
        if (value > 4294967296LL) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value < -2147483648LL || value > (wide ? 4294967295LL : 2147483647LL)) {
        return std::nullopt;
    }
    return value;
}

std::optional<qint32> RefIntegerFromText(const QString &text) {
    const std::optional<qint64> value = RefInteger(text, false);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<qint32>(*value);
}

// 0 when any character is not a hex digit once a-z are upper-cased; otherwise the low 32 bits
// of the value, whatever the length.
qint32 RefHexTextToInt(const QString &text) {
    quint32 value = 0;
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z') {
            u = static_cast<char16_t>(u - u'a' + u'A');
        }
        const bool digit = (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F');
        if (!digit) {
            return 0;
        }
        value = (value << 4) | static_cast<quint32>(fuzz::RefHexDigit(u));
    }
    return static_cast<qint32>(value);
}

void CheckIntegerFromText(const QString &text) {
    const std::optional<qint32> expected = RefIntegerFromText(text);
    try {
        const qint32 actual = IntegerFromText(text);
        if (!expected) {
            Fail(QStringLiteral("IntegerFromText took '%1' as %2").arg(text).arg(actual));
        }
        FUZZ_REQUIRE(actual == *expected, QStringLiteral("IntegerFromText('%1') = %2, expected %3")
                                              .arg(text)
                                              .arg(actual)
                                              .arg(*expected));
    } catch (const ConversionError &error) {
        if (expected) {
            Fail(QStringLiteral("IntegerFromText refused '%1' (%2)").arg(text, error.Reason()));
        }
        RequireEqual(error.Reason(), QStringLiteral("'%1' is not a valid integer value").arg(text),
                     "refusal message");
    }

    // The range check on top: refused exactly when the number is refused or out of range.
    const qint64 lowest = 0;
    const qint64 highest = 255;
    try {
        const qint64 actual =
            IntegerInRange(text, lowest, highest,
                           FieldId{BlockId::Encoder, QStringLiteral("Base1InputRepeats")}, false);
        FUZZ_REQUIRE(expected && *expected >= lowest && *expected <= highest && actual == *expected,
                     QStringLiteral("IntegerInRange took '%1' as %2").arg(text).arg(actual));
    } catch (const ConversionError &error) {
        FUZZ_REQUIRE(!expected || *expected < lowest || *expected > highest,
                     QStringLiteral("IntegerInRange refused '%1' (%2)").arg(text, error.Reason()));
    }
}

// The odometer's reading: the same texts, four unsigned bytes.
void CheckWideIntegerFromText(const QString &text) {
    const std::optional<qint64> expected = RefInteger(text, true);
    try {
        const qint64 actual = WideIntegerFromText(text);
        FUZZ_REQUIRE(expected && actual == *expected,
                     QStringLiteral("WideIntegerFromText took '%1' as %2").arg(text).arg(actual));
    } catch (const ConversionError &error) {
        if (expected) {
            Fail(QStringLiteral("WideIntegerFromText refused '%1' (%2)").arg(text, error.Reason()));
        }
        RequireEqual(error.Reason(), QStringLiteral("'%1' is not a valid integer value").arg(text),
                     "refusal message");
    }
}

void CheckHexTextToInt(const QString &text) {
    const qint32 actual = HexTextToInt(text);
    const qint32 expected = RefHexTextToInt(text);
    FUZZ_REQUIRE(
        actual == expected,
        QStringLiteral("HexTextToInt('%1') = %2, expected %3").arg(text).arg(actual).arg(expected));
}

// IntToHexText and IntToRadixText read back with Qt's own parser.
void CheckRenderings(qint64 value, int radix) {
    const QString hex = IntToHexText(value);
    const quint64 expected = value < 0 ? static_cast<quint32>(value) : static_cast<quint64>(value);
    bool ok = false;
    FUZZ_REQUIRE(
        hex == hex.toUpper() && !hex.isEmpty() && (hex.size() == 1 || hex[0] != QLatin1Char('0')),
        QStringLiteral("IntToHexText(%1) = '%2' is not plain uppercase hex").arg(value).arg(hex));
    FUZZ_REQUIRE(hex.toULongLong(&ok, 16) == expected && ok,
                 QStringLiteral("IntToHexText(%1) = '%2'").arg(value).arg(hex));

    if (value < 0) {
        return; // not used by the codecs; only required to end
    }
    const QString digits = IntToRadixText(value, radix);
    FUZZ_REQUIRE(digits.toULongLong(&ok, radix) == static_cast<quint64>(value) && ok &&
                     digits == digits.toUpper() &&
                     (digits.size() == 1 || digits[0] != QLatin1Char('0')),
                 QStringLiteral("IntToRadixText(%1, %2) = '%3'").arg(value).arg(radix).arg(digits));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (const QString &text : fuzz::InputTexts(data, size)) {
        CheckIntegerFromText(text);
        CheckWideIntegerFromText(text);
        CheckHexTextToInt(text);
    }
    if (size >= 9) {
        qint64 value = 0;
        std::memcpy(&value, data, sizeof value);
        CheckRenderings(value, 2 + data[8] % 35);
    }
    return 0;
}
