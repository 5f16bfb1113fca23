/*
 * Converts between hex, bit and integer texts with functions that share no state. Two ways of
 * failing live side by side: the digit converters answer bad input with 0, while the integer
 * parsers and the checks throw ConversionError. ParseInteger does the reading for both integer
 * parsers, and IntegerInRange builds on the narrower one, adding the field to each refusal.
 */
#include "TextHelpers.h"

#include <QCoreApplication>

namespace {

// A digit's position is its value, so the table serves both directions: HexDigitValue searches it
// and the writers index it.
const char kDigitTable[] = "0123456789ABCDEF";

bool IsBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

ConversionError NotAnIntegerError(const QString &text) {
    return ConversionError(
        QCoreApplication::translate("TextHelpers", "'%1' is not a valid integer value").arg(text),
        RefusalKind::NotANumber);
}

bool IsHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'F') || (u >= u'a' && u <= u'f');
}

bool IsHexText(const QString &text, int length) {
    if (text.size() != length) {
        return false;
    }
    for (QChar c : text) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

// Knows upper case only: 'a' gives 0, just like '0' or a character that is no digit. HexTextToInt
// and ParseInteger therefore fold the case first and test with IsHexDigit.
int HexDigitValue(QChar c) {
    for (int i = 0; i < 16; ++i) {
        if (c == QLatin1Char(kDigitTable[i])) {
            return i;
        }
    }
    return 0;
}

// One bad digit makes the whole result 0, which is also what an empty text gives. The top bit
// becomes the sign, so "FFFFFFFF" is -1; "100000001" is 1, because its ninth digit from the right
// is dropped.
qint32 HexTextToInt(const QString &text) {
    quint32 result = 0;
    bool bad = false;
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        QChar c = text.at(i);
        if (c.unicode() >= u'a' && c.unicode() <= u'z') {
            c = QChar(c.unicode() - (u'a' - u'A'));
        }
        if (!IsHexDigit(c)) {
            bad = true;
        }
        // Four bits per place, counted from the right. Shifting a quint32 by 32 or more is
        // undefined, hence the test before the shift.
        const qsizetype shift = 4 * (length - 1 - i);
        // Digits beyond the 32 bits fall off, as in 32-bit arithmetic.
        if (shift < 32) {
            result += static_cast<quint32>(HexDigitValue(c)) << shift;
        }
    }
    return bad ? 0 : static_cast<qint32>(result);
}

// Upper case without leading zeros: 255 gives "FF" and -1 gives "FFFFFFFF". Positive values beyond
// 32 bits keep all their digits.
QString IntToHexText(qint64 value) {
    // Negative values never reach the device (the codecs refuse them first); render them as
    // their 32-bit two's complement so the function stays total.
    quint64 v = value < 0 ? static_cast<quint32>(value) : static_cast<quint64>(value);
    if (v == 0) {
        return QStringLiteral("0");
    }
    QString result;
    while (v != 0) {
        result.prepend(QLatin1Char(kDigitTable[v & 0xF]));
        v >>= 4;
    }
    return result;
}

// The pattern sets both the width and the fill: "F" with "00" joins to "00F" and leaves "0F". A
// longer text loses its front, so "123" with "00" gives "23".
QString FitRight(const QString &text, const QString &pattern) {
    const QString joined = pattern + text;
    return joined.right(pattern.size());
}

// `error` is set on a mismatch but never cleared, so the caller must start it at false and can
// then check it once after many calls.
QChar NibbleToHexDigit(const QString &text, bool &error) {
    static const char *const nibbles[16] = {"0000", "0001", "0010", "0011", "0100", "0101",
                                            "0110", "0111", "1000", "1001", "1010", "1011",
                                            "1100", "1101", "1110", "1111"};
    for (int i = 0; i < 16; ++i) {
        if (text == QLatin1String(nibbles[i])) {
            return QLatin1Char(kDigitTable[i]);
        }
    }
    error = true;
    return QLatin1Char('0');
}

// Zeros are added on the left up to whole groups of four: "10110" becomes "00010110" and gives
// "16". One character other than 0 or 1 turns the whole result into "0"; an empty text stays
// empty.
QString BitsToHex(const QString &bits) {
    if (bits == QLatin1String("0")) {
        return QStringLiteral("0");
    }
    QString padded = bits;
    while (padded.size() % 4 != 0) {
        padded.prepend(QLatin1Char('0'));
    }
    bool error = false;
    QString result;
    for (qsizetype i = 0; i < padded.size(); i += 4) {
        result.append(NibbleToHexDigit(padded.mid(i, 4), error));
    }
    return error ? QStringLiteral("0") : result;
}

// Has no range check of its own; IntToRadixText keeps the digit below 36, where 35 is 'Z'.
QChar DigitChar(int digit) {
    if (digit < 10) {
        return QChar(u'0' + digit);
    }
    return QChar(u'A' + (digit - 10));
}

// Remainders come out lowest digit first, so each is prepended: 5 in radix 2 gives "101", and so
// does -5. The magnitude is taken in unsigned arithmetic, which holds even for the smallest
// qint64.
QString IntToRadixText(qint64 value, int radix) {
    if (radix < 2 || radix > 36) {
        return QStringLiteral("0");
    }
    // Negative values are not used by the codecs; take their magnitude so the loop ends.
    quint64 v = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    QString result;
    while (v != 0) {
        result.prepend(DigitChar(static_cast<int>(v % static_cast<quint64>(radix))));
        v /= static_cast<quint64>(radix);
    }
    return result.isEmpty() ? QStringLiteral("0") : result;
}

namespace {

// The texts IntegerFromText takes. `wide`: a count the device keeps in four unsigned bytes, so
// decimal numbers go on up to 4294967295 and a '$' number is never negative.
qint64 ParseInteger(const QString &text, bool wide) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only leading blanks are skipped; a trailing one reaches the digit loops and is refused.
    while (i < n && IsBlank(text.at(i))) {
        ++i;
    }
    if (i < n && text.at(i) == QLatin1Char('$')) {
        ++i;
        if (i == n) {
            throw NotAnIntegerError(text);
        }
        quint64 value = 0;
        for (; i < n; ++i) {
            const QChar c = text.at(i);
            if (!IsHexDigit(c)) {
                throw NotAnIntegerError(text);
            }
            value = value * 16 + static_cast<quint64>(HexDigitValue(c.toUpper()));
            // Tested after each digit, so the value is what counts, not the length: leading zeros
            // pass, and the next multiplication by 16 cannot overflow.
            if (value > 0xFFFFFFFFull) {
                throw NotAnIntegerError(text);
            }
        }
        if (wide) {
            return static_cast<qint64>(value);
        }
        // The 32 bits are read as signed here: "$FFFFFFFF" gives -1.
        return static_cast<qint32>(static_cast<quint32>(value));
    }
    bool negative = false;
    // A sign belongs to decimals only; "-$5" fails on the '$' in the loop below.
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == n) {
        throw NotAnIntegerError(text);
    }
    const qint64 largest = wide ? 4294967295LL : 2147483647LL;
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < u'0' || u > u'9') {
            throw NotAnIntegerError(text);
        }
        value = value * 10 + (u - u'0');
        // Past every magnitude either reading takes; also keeps the arithmetic far from overflow.
        if (value > largest + 1) {
            throw NotAnIntegerError(text);
        }
    }
    if (negative) {
        // The wide reading lets magnitudes up to 4294967296 through the loop, so negatives need
        // their own limit to stay within signed 32 bits.
        if (value > 2147483648LL) {
            throw NotAnIntegerError(text);
        }
        return -value;
    }
    // Catches the one value the loop lets through for the sake of "-2147483648": the same
    // magnitude without a minus, or 4294967296 in the wide reading.
    if (value > largest) {
        throw NotAnIntegerError(text);
    }
    return value;
}

} // namespace

qint32 IntegerFromText(const QString &text) {
    return static_cast<qint32>(ParseInteger(text, false));
}

qint64 WideIntegerFromText(const QString &text) {
    return ParseInteger(text, true);
}

qint64 IntegerInRange(const QString &text, qint64 lowest, qint64 highest, const FieldId &field,
                      bool secret) {
    const bool quote = !secret;
    qint64 value = 0;
    try {
        // The narrow reading applies whatever `highest` is, so "$FFFFFFFF" arrives as -1 and a
        // lowest bound of 0 refuses it as out of range.
        value = IntegerFromText(text);
    } catch (const ConversionError &error) {
        // The standard message stays whole; the field tells the user where to look.
        throw ConversionError(
            field,
            quote ? error.Reason()
                  : QCoreApplication::translate("TextHelpers", "to nie jest liczba całkowita"),
            error.Kind());
    }
    // Both bounds are themselves accepted.
    if (value < lowest || value > highest) {
        const QString what =
            quote ? QCoreApplication::translate("TextHelpers", "wartość '%1'").arg(text)
                  : QCoreApplication::translate("TextHelpers", "wartość");
        throw ConversionError(
            field,
            QCoreApplication::translate("TextHelpers", "%1 jest poza zakresem %2..%3.")
                .arg(what)
                .arg(lowest)
                .arg(highest),
            RefusalKind::OutOfRange);
    }
    return value;
}

void CheckAccessCode(const QString &code, const FieldId &field) {
    if (!IsHexText(code, 8)) {
        throw ConversionError(
            field,
            QCoreApplication::translate(
                "TextHelpers", "kod dostępu musi mieć dokładnie 8 cyfr szesnastkowych (0-9, A-F)."),
            RefusalKind::BadShape);
    }
}
