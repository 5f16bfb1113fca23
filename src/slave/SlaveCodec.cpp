#include "SlaveCodec.h"

#include "CodePage1250.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <algorithm>
#include <limits>

namespace {

// Field names as the technician knows them: dialog caption and the field's own caption.
const char kApn[] = "Sieć GPRS: APN";
const char kIp[] = "Sieć GPRS: IP";
const char kUser[] = "Sieć GPRS: Użytkownik";
const char kPassword[] = "Sieć GPRS: Hasło";
const char kPin[] = "Sieć GPRS: PIN";
const char kPhone[] = "Sieć GPRS: Telefon";
const char kDriftLength[] = "Licznik km: Dryft - długość (* 1,2m)";
const char kDriftWidth[] = "Licznik km: Dryft - szerokość (* 1,8m)";
const char kAutosaveTime[] = "Licznik km: Czas automatycznego zapisu [*1/4s]";
const char kOdometer[] = "Licznik km: Licznik kilometrów [*1/8m]";
// Carried unchanged from the last read; only a damaged read can leave them malformed.
const char kPreservedBytes[] = "Odczyt slave: bajty zachowane (109-110)";
const char kEncoderVersion[] = "Odczyt slave: wersja";
const char kDeviceCode[] = "Odczyt slave: kod urządzenia";
const char kAccessCode[] = "Aktualny kod dostępu (Master / Slave)";

const char kVersionPrefix[] = "Wersja: ";
const char kOdometerCaption[] = "Wersja: FF";

// Block bytes 32-35 and 62-63, the same on every device.
const char kFixedAddress[] = "C0A81542";
const char kFixedPinTail[] = "01FF";

constexpr int kBlockDigits = 256;
constexpr int kFrameBlockDigits = 128;

QString Name(const char *utf8) {
    return QString::fromUtf8(utf8);
}

QString WithField(const QString &field, const QString &message) {
    return field.isEmpty() ? message : field + QStringLiteral(": ") + message;
}

// Fields whose characters must never be shown back, not even in an error box.
bool IsSecretField(const QString &field) {
    return field == Name(kPassword) || field == Name(kPin);
}

qint64 LargestInWidth(int width) {
    if (width >= 4) {
        return std::numeric_limits<qint32>::max();
    }
    return (qint64{1} << (8 * width)) - 1;
}

QString TextField(const QString &payload, int firstByte, int maxLength, const char *field) {
    try {
        return HexToTextField(payload, firstByte, maxLength);
    } catch (const ConversionError &error) {
        throw ConversionError(
            QStringLiteral("Odczyt slave: odpowiedź urządzenia jest uszkodzona w polu %1 (%2).")
                .arg(Name(field), error.Message()));
    }
}

QString CheckedHex(const QString &text, int digits, const char *field) {
    if (!IsHexText(text, digits)) {
        throw ConversionError(
            WithField(Name(field), QStringLiteral("'%1' nie jest liczbą szesnastkową o %2 cyfrach. "
                                                  "Odczytaj dane slave ponownie.")
                                       .arg(text)
                                       .arg(digits)));
    }
    return text;
}

} // namespace

bool IsOdometerLayout(const QString &versionCaption) {
    return versionCaption == QLatin1String(kOdometerCaption);
}

QString SlaveVersionPair(const QString &reply) {
    // Block byte k stands at characters 2k+6 and 2k+7 of the stored reply, counted from 0.
    return reply.mid(2 * 111 + 6, 2);
}

bool SlaveVersionMatches(const QString &versionCaption, const QString &reply) {
    const QString pair = SlaveVersionPair(reply);
    // A reply too short to reach the version byte never matches anything.
    return pair.size() == 2 && versionCaption == QLatin1String(kVersionPrefix) + pair;
}

QString HexToTextField(const QString &payload, int firstByte, int maxLength) {
    QString text;
    for (int i = 0; i < maxLength; ++i) {
        const QString pair = payload.mid(2 * (firstByte + i), 2);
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

QString TextFieldToHex(const QString &text, int width, const QString &field) {
    QString hex;
    const qsizetype written = std::min<qsizetype>(text.size(), width);
    for (qsizetype i = 0; i < written; ++i) {
        const int byte = CharToCodePage1250(text.at(i));
        if (byte < 0) {
            const qsizetype position = i + 1;
            QString what;
            if (IsSecretField(field)) {
                what = QStringLiteral("znaku na pozycji %1").arg(position);
            } else {
                // Show the whole character, even when it takes two UTF-16 units.
                const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                what =
                    QStringLiteral("znaku '%1' (pozycja %2)").arg(text.mid(i, units)).arg(position);
            }
            throw ConversionError(WithField(
                field, QStringLiteral("%1 nie da się zapisać w urządzeniu. Dozwolone są znaki "
                                      "strony kodowej 1250: litery łacińskie, w tym polskie, "
                                      "cyfry i zwykłe znaki przestankowe.")
                           .arg(what)));
        }
        hex += FitRight(IntToHexText(byte), QStringLiteral("00"));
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
        joined += payload.mid(2 * (firstByte + i), 2);
    }
    return QString::number(HexTextToInt(joined));
}

QString DecimalToLeHex(const QString &text, int width, const QString &field) {
    width = std::clamp(width, 1, 4);
    const qint64 largest = LargestInWidth(width);
    qint64 value = 0;
    try {
        value = IntegerFromText(text);
    } catch (const ConversionError &error) {
        throw ConversionError(
            WithField(field, QStringLiteral("%1. Dozwolona jest liczba całkowita od 0 do %2.")
                                 .arg(error.Message())
                                 .arg(largest)));
    }
    if (value < 0 || value > largest) {
        throw ConversionError(WithField(
            field,
            QStringLiteral("wartość '%1' jest poza zakresem 0..%2.").arg(text).arg(largest)));
    }
    const QString bigEndian = FitRight(IntToHexText(value), QString(2 * width, QLatin1Char('0')));
    QString littleEndian;
    for (int i = width - 1; i >= 0; --i) {
        littleEndian += bigEndian.mid(2 * i, 2);
    }
    return littleEndian;
}

QString HexAsIs(const QString &payload, int firstByte, int width) {
    return payload.mid(2 * firstByte, 2 * width);
}

void DecodeSlaveReply(const QString &reply, SlaveSettings &settings, QString &versionCaption) {
    QString line = reply;
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    // The three leading bytes are the header; the block follows.
    const QString payload = line.mid(6, kBlockDigits);

    // Decoded into a copy: a damaged field leaves the record and the caption as they were.
    SlaveSettings decoded;
    decoded.SimPin = TextField(payload, 56, 9, kPin);
    decoded.PhoneNumber = TextField(payload, 64, 16, kPhone);
    decoded.GprsIp = TextField(payload, 36, 16, kIp);
    decoded.GprsApn = TextField(payload, 0, 32, kApn);
    // Only the user name's own 16 bytes: a name that fills them must not run on into the
    // password that follows.
    decoded.GprsUser = TextField(payload, 80, 16, kUser);
    decoded.GprsPassword = TextField(payload, 96, 32, kPassword);
    decoded.DriftLength = LeHexToDecimal(payload, 97, 3);
    decoded.DriftWidth = LeHexToDecimal(payload, 100, 3);
    decoded.AutosaveTime = LeHexToDecimal(payload, 103, 2);
    decoded.Odometer = LeHexToDecimal(payload, 105, 4);
    decoded.PreservedBytes = HexAsIs(payload, 109, 2);
    decoded.EncoderVersion = HexAsIs(payload, 111, 1);
    decoded.DeviceCode = HexAsIs(payload, 112, 2);

    settings = decoded;
    versionCaption = QLatin1String(kVersionPrefix) + decoded.EncoderVersion;
}

QString BuildSlaveBlock(const SlaveSettings &settings, bool odometerLayout) {
    QString block;
    block += TextFieldToHex(settings.GprsApn, 32, Name(kApn));
    block += QLatin1String(kFixedAddress);
    block += TextFieldToHex(settings.GprsIp, 20, Name(kIp));
    block += TextFieldToHex(settings.SimPin, 6, Name(kPin));
    block += QLatin1String(kFixedPinTail);
    block += TextFieldToHex(settings.PhoneNumber, 16, Name(kPhone));
    block += TextFieldToHex(settings.GprsUser, 16, Name(kUser));
    if (!odometerLayout) {
        block += TextFieldToHex(settings.GprsPassword, 16, Name(kPassword));
        block += QString(2 * 16, QLatin1Char('0'));
        return block;
    }
    // The odometer settings take the password's place from byte 97 on; its first byte stays.
    block += TextFieldToHex(settings.GprsPassword, 1, Name(kPassword));
    block += DecimalToLeHex(settings.DriftLength, 3, Name(kDriftLength));
    block += DecimalToLeHex(settings.DriftWidth, 3, Name(kDriftWidth));
    block += DecimalToLeHex(settings.AutosaveTime, 2, Name(kAutosaveTime));
    block += DecimalToLeHex(settings.Odometer, 4, Name(kOdometer));
    block += CheckedHex(settings.PreservedBytes, 4, kPreservedBytes);
    block += CheckedHex(settings.EncoderVersion, 2, kEncoderVersion);
    block += CheckedHex(settings.DeviceCode, 4, kDeviceCode);
    block += QString(2 * 14, QLatin1Char('0'));
    return block;
}

QString BuildSlaveFrame(const QString &block, const QString &currentCode, int frameNumber) {
    CheckAccessCode(currentCode, Name(kAccessCode));
    if (frameNumber != 1 && frameNumber != 2) {
        throw ConversionError(QStringLiteral("Blok slave ma tylko ramki 1 i 2."));
    }
    if (!IsHexText(block, kBlockDigits)) {
        throw ConversionError(QStringLiteral("Blok slave musi mieć 256 cyfr szesnastkowych."));
    }
    // Bytes 7-8 of the body: the number of block bytes in the frame and the first one's offset.
    const bool first = frameNumber == 1;
    QString frame = QStringLiteral(":08FF36") + currentCode +
                    (first ? QStringLiteral("4000") : QStringLiteral("4040")) +
                    block.mid(first ? 0 : kFrameBlockDigits, kFrameBlockDigits);
    // The inner check covers the body from the length byte on. The closing check is always
    // that of the header with the factory code, whatever code the frame carries: with the
    // factory code the frame is then an ordinary well-formed line.
    frame += AppendLrc(frame.mid(15));
    frame += AppendLrc(QStringLiteral("08FF36") + FactoryAccessCode());
    return frame;
}
