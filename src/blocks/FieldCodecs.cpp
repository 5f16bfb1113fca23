/*
 * Converts single field values between the strings a record keeps and the bytes of a block,
 * holding no state between calls. A decode reads at an offset into a whole block, while an encode
 * returns just its own field's bytes and leaves placing them to the caller. Encoders refuse by
 * throwing, so a caller never receives partly built bytes. For texts, the length check and the
 * character check run before the first byte is made. EncodeFullCount validates a typed number and
 * hands it to EncodeCount, which checks nothing itself.
 */
#include "FieldCodecs.h"

#include "CodePage1250.h"
#include "FieldRow.h"
#include "link/TextHelpers.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

// Builds the error without throwing it, so call sites keep a visible throw. The field is optional
// because some texts are checked without belonging to a field.
ConversionError Refusal(const std::optional<FieldId> &field, const QString &reason,
                        RefusalKind kind) {
    return field.has_value() ? ConversionError(*field, reason, kind)
                             : ConversionError(reason, kind);
}

// "1 znak", "2 znaki", "5 znaków", "12 znaków", "22 znaki".
QString Characters(qsizetype count) {
    const qsizetype ones = count % 10;
    const qsizetype tens = count % 100;
    if (count == 1) {
        return QCoreApplication::translate("SlaveCodec", "1 znak");
    }
    // Endings 2 to 4 take this form except in the teens: 22 gives ones 2, tens 22 and passes,
    // while 112 gives ones 2, tens 12 and falls through to the last form.
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) {
        return QCoreApplication::translate("SlaveCodec", "%1 znaki").arg(count);
    }
    return QCoreApplication::translate("SlaveCodec", "%1 znaków").arg(count);
}

// Characters as the technician counts them: a character outside the basic plane is one.
qsizetype CharacterCount(const QString &text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only a complete surrogate pair is merged into one; a lone surrogate still counts as a
        // character. The bound on i + 1 keeps the look-ahead inside the text.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            ++i;
        }
        ++count;
    }
    return count;
}

// One part of an address, or a count of one byte, whose row says the same.
quint8 ByteOfText(const QString &text, const FieldId &field, bool secret) {
    // The 0..255 range is what makes the narrowing cast lossless.
    return static_cast<quint8>(IntegerInRange(text, 0, 255, field, secret));
}

} // namespace

QString DecodeText1250(const LineBytes &block, int first, int maxLength) {
    QString text;
    for (int i = 0; i < maxLength; ++i) {
        const QString pair = block.Digits(first + i);
        // The end is tested before the damage check, so whatever follows the 00 byte is never
        // examined and cannot make the read fail. A text filling all maxLength bytes ends with the
        // loop instead.
        if (pair == QLatin1String("00")) {
            break;
        }
        if (!block.Intact(first + i)) {
            throw NotAnIntegerError(QLatin1Char('$') + pair);
        }
        text.append(CodePage1250ToChar(static_cast<quint8>(block.Bytes().at(first + i))));
    }
    return text;
}

void CheckTextLength(const QString &text, int limit, const std::optional<FieldId> &field,
                     bool secret, const QString &device) {
    // Counted in characters, not UTF-16 units, so the number in the message matches what the user
    // typed.
    const qsizetype count = CharacterCount(text);
    if (count <= limit) {
        return;
    }
    const QString taker =
        device.isEmpty() ? QCoreApplication::translate("SlaveCodec", "urządzenie") : device;
    const QString accepted = QCoreApplication::translate("SlaveCodec", "%1 przyjmuje najwyżej %2.")
                                 .arg(taker, Characters(limit));
    // The secret branch still states the limit but leaves out the actual count.
    throw Refusal(
        field,
        secret ? QCoreApplication::translate("SlaveCodec", "tekst jest za długi, ") + accepted
               : QCoreApplication::translate("SlaveCodec", "tekst ma %1, ").arg(Characters(count)) +
                     accepted,
        RefusalKind::TooLong);
}

void CheckTextComesBackWhole(const QString &text, const std::optional<FieldId> &field,
                             bool secret) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Positions are told from 1. Units and characters agree up to here, because the first half
        // of a surrogate pair has no byte and would already have been refused.
        const qsizetype position = i + 1;
        if (text.at(i).unicode() == 0) {
            // The device stores it as 00, the byte that ends a text: a read stops there.
            throw Refusal(field,
                          QCoreApplication::translate(
                              "SlaveCodec", "znak NUL (pozycja %1) urządzenie bierze za "
                                            "koniec tekstu, więc odczyt nie oddałby tekstu "
                                            "w całości.")
                              .arg(position),
                          RefusalKind::BadCharacter);
        }
        if (CharToCodePage1250(text.at(i)) < 0) {
            QString what;
            if (secret) {
                what =
                    QCoreApplication::translate("SlaveCodec", "znaku na pozycji %1").arg(position);
            } else {
                // Show the whole character, even when it takes two UTF-16 units.
                const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                what = QCoreApplication::translate("SlaveCodec", "znaku '%1' (pozycja %2)")
                           .arg(text.mid(i, units))
                           .arg(position);
            }
            throw Refusal(field,
                          QCoreApplication::translate(
                              "SlaveCodec", "%1 nie da się zapisać w urządzeniu. Dozwolone są "
                                            "znaki strony kodowej 1250: litery łacińskie, w "
                                            "tym polskie, cyfry i zwykłe znaki przestankowe.")
                              .arg(what),
                          RefusalKind::BadCharacter);
        }
    }
}

LineBytes EncodeText1250(const QString &text, int width, const std::optional<FieldId> &field,
                         bool secret) {
    // Both checks must precede the loop below: a character without a byte would give -1, which the
    // cast would turn into byte FF. Once they pass, each UTF-16 unit makes exactly one byte, so
    // the text fits in the width.
    CheckTextLength(text, width, field, secret);
    CheckTextComesBackWhole(text, field, secret);
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(static_cast<char>(CharToCodePage1250(c)));
    }
    // The 00 is added unconditionally and the final left() drops it when the text fills the field.
    // With width 4, "AB" becomes 41 42 00 20, while "ABCD" becomes 41 42 43 44 00 and is cut back
    // to its four characters.
    bytes.append('\0');
    while (bytes.size() < width) {
        bytes.append(' ');
    }
    return LineBytes(bytes.left(width));
}

quint32 DecodeCount(const LineBytes &block, int first, int width) {
    quint32 value = 0;
    for (int i = 0; i < width; ++i) {
        // Tested for bytes past the fourth too, so damage there also makes the count 0 although
        // their values are not used.
        if (block.Damaged(first + i)) {
            return 0;
        }
        // Bytes beyond the 32 bits fall off, as in 32-bit arithmetic.
        if (i < 4) {
            // Each byte moves up by eight bits per place: E8 03 gives E8 + (03 << 8) = 1000.
            value |= block.Value(first + i) << (8 * i);
        }
    }
    return value;
}

LineBytes EncodeCount(qint64 value, int width) {
    QByteArray bytes;
    for (int i = 0; i < width; ++i) {
        // Going through quint64 keeps the shift free of sign effects. 1000 in two bytes gives E8,
        // then 03. Higher bytes are dropped silently, and the width must not exceed 8, where the
        // shift would reach 64 bits.
        bytes.append(static_cast<char>((static_cast<quint64>(value) >> (8 * i)) & 0xFF));
    }
    return LineBytes(bytes);
}

LineBytes EncodeFullCount(const QString &text, int width, const std::optional<FieldId> &field,
                          bool secret) {
    // Clamping also sets the length of the result: a width of 0 yields one byte and a width of 6
    // yields four.
    width = std::clamp(width, 1, 4);
    const qint64 largest = LargestInWidth(width);
    const bool quote = !secret;
    qint64 value = 0;
    // The parser's error is caught only to be thrown again with the field and the allowed range
    // added; its kind is kept so callers can still tell the refusals apart.
    try {
        // Only four bytes reach past signed 32 bits.
        value = width == 4 ? WideIntegerFromText(text) : IntegerFromText(text);
    } catch (const ConversionError &error) {
        // The parser's reason may quote the text, so for a secret a fixed phrase replaces it.
        const QString what =
            quote ? error.Reason()
                  : QCoreApplication::translate("SlaveCodec", "to nie jest liczba całkowita");
        throw Refusal(field,
                      QCoreApplication::translate("SlaveCodec",
                                                  "%1. Dozwolona jest liczba całkowita od 0 do %2.")
                          .arg(what)
                          .arg(largest),
                      error.Kind());
    }
    // The parsers' own range is wider than a narrow field's, and negatives can get through them.
    // For width 2 the largest is 65535, so 65536 is refused here instead of being stored as 0.
    if (value < 0 || value > largest) {
        const QString what =
            quote ? QCoreApplication::translate("SlaveCodec", "wartość '%1'").arg(text)
                  : QCoreApplication::translate("SlaveCodec", "wartość");
        throw Refusal(field,
                      QCoreApplication::translate("SlaveCodec", "%1 jest poza zakresem 0..%2.")
                          .arg(what)
                          .arg(largest),
                      RefusalKind::OutOfRange);
    }
    return EncodeCount(value, width);
}

QString DecodeIpv4(const LineBytes &block, int first) {
    QStringList parts;
    for (int k = 0; k < 4; ++k) {
        // The first byte is the leftmost part, unlike the low-byte-first counts: C0 A8 01 0A reads
        // as 192.168.1.10.
        parts.append(QString::number(block.Value(first + k)));
    }
    return parts.join(QLatin1Char('.'));
}

LineBytes EncodeIpv4(const QString &text, const FieldId &field, bool secret) {
    QString rest = text;
    QByteArray bytes;
    // Only three parts are split off; the fourth is whatever remains. "1.2.3" fails on the third
    // pass, where no dot is left, and "1.2.3.4.5" fails after the loop on "4.5".
    for (int k = 0; k < 3; ++k) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        // Without a dot the part is empty, and the empty text is not a number.
        const QString part = dot < 0 ? QString() : rest.left(dot);
        bytes.append(static_cast<char>(ByteOfText(part, field, secret)));
        rest.remove(0, dot + 1);
    }
    bytes.append(static_cast<char>(ByteOfText(rest, field, secret)));
    return LineBytes(bytes);
}

LineBytes EncodeBusAddress(const QString &text, const FieldId &field) {
    // The prefix is matched with a lower-case x only, and the rest must be exactly two hex digits,
    // so "0x5" is refused, not padded.
    if (!text.startsWith(QLatin1String("0x")) || !IsHexText(text.mid(2), 2)) {
        throw ConversionError(field,
                              QCoreApplication::translate(
                                  "EncoderCodec", "adres '%1' musi mieć postać 0x i dwie cyfry "
                                                  "szesnastkowe (np. 0x05).")
                                  .arg(text),
                              RefusalKind::BadShape);
    }
    return LineBytes::FromDigits(text.mid(2));
}

LineBytes EncodeAsRead(const QString &text, int width, const FieldId &field) {
    // Two digits per byte: a width of 3 requires exactly 6 digits, so a shorter or longer text
    // cannot change the length of the field.
    const int digits = 2 * width;
    if (!IsHexText(text, digits)) {
        throw ConversionError(field,
                              QCoreApplication::translate(
                                  "SlaveCodec", "'%1' nie jest liczbą szesnastkową o %2 cyfrach. "
                                                "Odczytaj dane slave ponownie.")
                                  .arg(text)
                                  .arg(digits),
                              RefusalKind::BadShape);
    }
    return LineBytes::FromDigits(text);
}
