#include "SlaveCodec.h"

#include "CodePage1250.h"
#include "SlaveFields.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const char kVersionPrefix[] = "Wersja: ";
const char kOdometerCaption[] = "Wersja: FF";

// Block bytes 32-35 and 62-63, the same on every device.
const char kFixedAddress[] = "C0A81542";
const char kFixedPinTail[] = "01FF";

using S = SlaveSettings;
using Row = FieldRow<S>;

const BlockFrames &Frames() {
    return BlockFields<S>::Info().Frames;
}

// Each write frame carries half of the block, two digits a byte.
int FrameBlockDigits() {
    return 2 * (Frames().BlockBytes / 2);
}

FieldId AccessCodeField(const char *name) {
    return FieldId{BlockId::Slave, QLatin1String(name)};
}

bool IsSecret(const std::optional<FieldId> &field) {
    return field.has_value() && IsSecretFieldOf<SlaveSettings>(*field);
}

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
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) {
        return QCoreApplication::translate("SlaveCodec", "%1 znaki").arg(count);
    }
    return QCoreApplication::translate("SlaveCodec", "%1 znaków").arg(count);
}

// Characters as the technician counts them: a character outside the basic plane is one.
qsizetype CharacterCount(const QString &text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            ++i;
        }
        ++count;
    }
    return count;
}

// A text longer than `limit` would reach the device cut short, or come back so: refused.
// A secret's length is part of the secret, so only the limit is named then.
void CheckTextLength(const QString &text, int limit, const std::optional<FieldId> &field,
                     const QString &device = QCoreApplication::translate("SlaveCodec",
                                                                         "urządzenie")) {
    const qsizetype count = CharacterCount(text);
    if (count <= limit) {
        return;
    }
    const QString accepted = QCoreApplication::translate("SlaveCodec", "%1 przyjmuje najwyżej %2.")
                                 .arg(device, Characters(limit));
    throw Refusal(
        field,
        IsSecret(field)
            ? QCoreApplication::translate("SlaveCodec", "tekst jest za długi, ") + accepted
            : QCoreApplication::translate("SlaveCodec", "tekst ma %1, ").arg(Characters(count)) +
                  accepted,
        RefusalKind::TooLong);
}

// Every count the field's bytes can hold: the odometer's four bytes are unsigned, so an erased
// device's FF FF FF FF is a reading like any other and goes back out as it came in.
qint64 LargestInWidth(int width) {
    return (qint64{1} << (8 * width)) - 1;
}

// The row's text as a read gives it back: at most its limit, or in the odometer layout what
// that layout keeps of it.
QString TextField(const QString &payload, QString S::*member, bool odometerLayout = false) {
    const Row &row = RowOf(member);
    const int limit = odometerLayout ? RowWidth(row, true) : row.Limit;
    try {
        return HexToTextField(payload, row.Place, limit);
    } catch (const ConversionError &error) {
        throw ConversionError::DamagedReply(RowField(row), error.Reason());
    }
}

QString NumberField(const QString &payload, QString S::*member) {
    const Row &row = RowOf(member);
    return LeHexToDecimal(payload, row.Place, row.Width);
}

QString BytesAsIs(const QString &payload, QString S::*member) {
    const Row &row = RowOf(member);
    return HexAsIs(payload, row.Place, row.Width);
}

// Carried unchanged from the last read; only a damaged read can leave them malformed.
QString CheckedHex(const S &settings, QString S::*member) {
    const Row &row = RowOf(member);
    const QString &text = settings.*member;
    const int digits = 2 * row.Width;
    if (!IsHexText(text, digits)) {
        throw ConversionError(RowField(row),
                              QCoreApplication::translate(
                                  "SlaveCodec", "'%1' nie jest liczbą szesnastkową o %2 cyfrach. "
                                                "Odczytaj dane slave ponownie.")
                                  .arg(text)
                                  .arg(digits),
                              RefusalKind::BadShape);
    }
    return text;
}

// The field's bytes in the basic layout, refused when the text is longer than its limit.
QString TextBytes(const S &settings, QString S::*member) {
    const Row &row = RowOf(member);
    CheckTextLength(settings.*member, row.Limit, RowField(row));
    return TextFieldToHex(settings.*member, RowWidth(row, false), RowField(row));
}

QString NumberBytes(const S &settings, QString S::*member) {
    const Row &row = RowOf(member);
    return DecimalToLeHex(settings.*member, row.Width, RowField(row));
}

} // namespace

bool IsOdometerLayout(const QString &versionCaption) {
    return versionCaption == QLatin1String(kOdometerCaption);
}

QString SlaveVersionPair(const QString &reply) {
    return ReplyBytes(reply, Frames().ReplyBlockFirstByte + RowOf(&S::EncoderVersion).Place);
}

bool SlaveVersionMatches(const QString &versionCaption, const QString &reply) {
    const QString pair = SlaveVersionPair(reply);
    // A reply too short to reach the version byte never matches anything.
    return pair.size() == 2 && versionCaption == QLatin1String(kVersionPrefix) + pair;
}

QString HexToTextField(const QString &payload, int firstByte, int maxLength) {
    QString text;
    for (int i = 0; i < maxLength; ++i) {
        const QString pair = ReplyBytes(payload, firstByte + i);
        if (pair == QLatin1String("00")) {
            break;
        }
        if (pair.size() != 2 || !IsHexDigit(pair.at(0)) || !IsHexDigit(pair.at(1))) {
            throw NotAnIntegerError(QLatin1Char('$') + pair);
        }
        text.append(CodePage1250ToChar(static_cast<quint8>(HexTextToInt(pair))));
    }
    return text;
}

void CheckTextComesBackWhole(const QString &text, const std::optional<FieldId> &field) {
    for (qsizetype i = 0; i < text.size(); ++i) {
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
            if (IsSecret(field)) {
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

QString TextFieldToHex(const QString &text, int width, const std::optional<FieldId> &field) {
    CheckTextLength(text, width, field);
    CheckTextComesBackWhole(text, field);
    QString hex;
    for (const QChar c : text) {
        hex += FitRight(IntToHexText(CharToCodePage1250(c)), QStringLiteral("00"));
    }
    hex += QStringLiteral("00");
    while (hex.size() < 2 * width) {
        hex += QStringLiteral("20");
    }
    return hex.left(2 * width);
}

QString LeHexToDecimal(const QString &payload, int firstByte, int width) {
    QString joined;
    for (int i = width - 1; i >= 0; --i) {
        joined += ReplyBytes(payload, firstByte + i);
    }
    // The bytes are a count: all FF is 4294967295, never -1.
    return QString::number(static_cast<quint32>(HexTextToInt(joined)));
}

QString DecimalToLeHex(const QString &text, int width, const std::optional<FieldId> &field) {
    width = std::clamp(width, 1, 4);
    const qint64 largest = LargestInWidth(width);
    const bool quote = !IsSecret(field);
    qint64 value = 0;
    try {
        // Only four bytes reach past signed 32 bits.
        value = width == 4 ? WideIntegerFromText(text) : IntegerFromText(text);
    } catch (const ConversionError &error) {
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
    const QString bigEndian = FitRight(IntToHexText(value), QString(2 * width, QLatin1Char('0')));
    QString littleEndian;
    for (int i = width - 1; i >= 0; --i) {
        littleEndian += bigEndian.mid(2 * i, 2);
    }
    return littleEndian;
}

QString HexAsIs(const QString &payload, int firstByte, int width) {
    return ReplyBytes(payload, firstByte, width);
}

void DecodeSlaveReply(const QString &reply, SlaveSettings &settings, QString &versionCaption) {
    QString line = reply;
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    const QString payload = ReplyBytes(line, Frames().ReplyBlockFirstByte, Frames().BlockBytes);

    // Decoded into a copy: a damaged field leaves the record and the caption as they were.
    SlaveSettings decoded;
    decoded.EncoderVersion = BytesAsIs(payload, &S::EncoderVersion);
    // Each text no longer than the write takes it, so what was read always goes back out.
    // The PIN stops at its own 6 bytes, before the fixed 01 FF after it; the user name at its
    // 16, before the password.
    decoded.SimPin = TextField(payload, &S::SimPin);
    decoded.PhoneNumber = TextField(payload, &S::PhoneNumber);
    decoded.GprsIp = TextField(payload, &S::GprsIp);
    decoded.GprsApn = TextField(payload, &S::GprsApn);
    decoded.GprsUser = TextField(payload, &S::GprsUser);
    // In the odometer layout the password has byte 96 alone; the numbers follow it.
    const bool odometer = IsOdometerLayout(QLatin1String(kVersionPrefix) + decoded.EncoderVersion);
    decoded.GprsPassword = TextField(payload, &S::GprsPassword, odometer);
    decoded.DriftLength = NumberField(payload, &S::DriftLength);
    decoded.DriftWidth = NumberField(payload, &S::DriftWidth);
    decoded.AutosaveTime = NumberField(payload, &S::AutosaveTime);
    decoded.Odometer = NumberField(payload, &S::Odometer);
    decoded.PreservedBytes = BytesAsIs(payload, &S::PreservedBytes);
    decoded.DeviceCode = BytesAsIs(payload, &S::DeviceCode);

    settings = decoded;
    versionCaption = QLatin1String(kVersionPrefix) + decoded.EncoderVersion;
}

QString BuildSlaveBlock(const SlaveSettings &settings, bool odometerLayout) {
    // The bytes in their order on the line.
    QString block;
    block += TextBytes(settings, &S::GprsApn);
    block += QLatin1String(kFixedAddress);
    block += TextBytes(settings, &S::GprsIp);
    block += TextBytes(settings, &S::SimPin);
    block += QLatin1String(kFixedPinTail);
    block += TextBytes(settings, &S::PhoneNumber);
    block += TextBytes(settings, &S::GprsUser);
    if (!odometerLayout) {
        block += TextBytes(settings, &S::GprsPassword);
        block += QString(2 * 16, QLatin1Char('0'));
        return block;
    }
    // The odometer settings take the password's place from byte 97 on; its first byte stays.
    const Row &password = RowOf(&S::GprsPassword);
    CheckTextLength(settings.GprsPassword, RowWidth(password, true), RowField(password),
                    QCoreApplication::translate("SlaveCodec", "urządzenie w wersji FF"));
    block += TextFieldToHex(settings.GprsPassword, RowWidth(password, true), RowField(password));
    block += NumberBytes(settings, &S::DriftLength);
    block += NumberBytes(settings, &S::DriftWidth);
    block += NumberBytes(settings, &S::AutosaveTime);
    block += NumberBytes(settings, &S::Odometer);
    block += CheckedHex(settings, &S::PreservedBytes);
    block += CheckedHex(settings, &S::EncoderVersion);
    block += CheckedHex(settings, &S::DeviceCode);
    block += QString(2 * 14, QLatin1Char('0'));
    return block;
}

QString BuildSlaveFrame(const QString &block, const QString &currentCode, int frameNumber) {
    CheckAccessCode(currentCode, AccessCodeField("CurrentCode"));
    if (frameNumber != 1 && frameNumber != 2) {
        throw ConversionError(
            QCoreApplication::translate("SlaveCodec", "Blok slave ma tylko ramki 1 i 2."));
    }
    if (!IsHexText(block, 2 * Frames().BlockBytes)) {
        throw ConversionError(QCoreApplication::translate(
            "SlaveCodec", "Blok slave musi mieć 256 cyfr szesnastkowych."));
    }
    // Bytes 7-8 of the body: the number of block bytes in the frame and the first one's offset.
    const bool first = frameNumber == 1;
    QString frame = QLatin1Char(':') + QLatin1String(Frames().WriteHeader) + currentCode +
                    (first ? QStringLiteral("4000") : QStringLiteral("4040")) +
                    block.mid(first ? 0 : FrameBlockDigits(), FrameBlockDigits());
    // The inner check covers the body from the length byte on. The closing check is always
    // that of the header with the factory code, whatever code the frame carries: with the
    // factory code the frame is then an ordinary well-formed line.
    frame += AppendLrc(frame.mid(15));
    frame += AppendLrc(QLatin1String(Frames().WriteHeader) + FactoryAccessCode());
    return frame;
}
