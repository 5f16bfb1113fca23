#include "EncoderCodec.h"

#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QCoreApplication>

namespace {

// The payload is numbered from 1, right after the three header bytes: payload byte k
// (1..14) is reply byte k + 2.
constexpr int kReplyByteOfPayloadByte0 = 2;

QString Pair(const QString &reply, int byte) {
    return ReplyBytes(reply, kReplyByteOfPayloadByte0 + byte);
}

// Lenient read of a pair: anything but two hex digits counts as 0, so a damaged count never
// stops a decode (the engine has already refused replies that are short or not hex).
int PairValue(const QString &reply, int byte) {
    const QString pair = Pair(reply, byte);
    return IsHexText(pair, 2) ? HexTextToInt(pair.toUpper()) : 0;
}

QString ByteBits(int value) {
    return FitRight(IntToRadixText(value, 2), QStringLiteral("00000000"));
}

QString DecimalFromPair(const QString &reply, int byte) {
    return QString::number(PairValue(reply, byte));
}

QString QuarterFromPair(const QString &reply, int byte) {
    return QString::number(PairValue(reply, byte) / 4);
}

QString AddressFromPair(const QString &reply, int byte) {
    return QStringLiteral("0x") + Pair(reply, byte);
}

QString HexByte(qint64 value) {
    return FitRight(IntToHexText(value), QStringLiteral("00"));
}

// A count that fits one byte; anything else is refused rather than cut to its low 8 bits.
QString DecimalToPair(const QString &text, const FieldId &field) {
    return HexByte(IntegerInRange(text, 0, 255, field));
}

// Seconds in quarter-second units: 0..63 s is what one byte holds.
QString QuarterToPair(const QString &text, const FieldId &field) {
    return HexByte(IntegerInRange(text, 0, 63, field) * 4);
}

// The two characters after "0x" go out as typed; any other shape would shift every later
// byte of the frame.
QString AddressToPair(const QString &text, const FieldId &field) {
    if (!text.startsWith(QLatin1String("0x")) || !IsHexText(text.mid(2), 2)) {
        throw ConversionError(
            field, QCoreApplication::translate("EncoderCodec",
                                               "adres '%1' musi mieć postać 0x i dwie cyfry "
                                               "szesnastkowe (np. 0x05).")
                       .arg(text));
    }
    return text.mid(2);
}

QString FlagBits(const std::array<bool, 8> &flags) {
    QString bits;
    for (int n = 7; n >= 0; --n) {
        bits.append(flags[static_cast<size_t>(n)] ? QLatin1Char('1') : QLatin1Char('0'));
    }
    return bits;
}

std::array<bool, 8> FlagsFromBits(const QString &bits) {
    std::array<bool, 8> flags{};
    for (int n = 0; n < 8; ++n) {
        flags[static_cast<size_t>(n)] = bits.at(7 - n) == QLatin1Char('1');
    }
    return flags;
}

QChar FlagBit(bool flag) {
    return flag ? QLatin1Char('1') : QLatin1Char('0');
}

FieldId Field(const char *name) {
    return FieldId{BlockId::Encoder, QLatin1String(name)};
}

} // namespace

int MessageContentFromCode(const QString &code) {
    if (code == QLatin1String("11")) {
        return 0;
    }
    if (code == QLatin1String("10")) {
        return 1;
    }
    if (code == QLatin1String("00")) {
        return 2;
    }
    return -1;
}

QString MessageContentToCode(int value) {
    switch (value) {
    case 1:
        return QStringLiteral("10");
    case 2:
        return QStringLiteral("00");
    default:
        return QStringLiteral("11");
    }
}

int GpsModeFromCode(const QString &code) {
    if (code == QLatin1String("00")) {
        return 0;
    }
    if (code == QLatin1String("01")) {
        return 1;
    }
    if (code == QLatin1String("11")) {
        return 2;
    }
    return -1;
}

QString GpsModeToCode(int value) {
    switch (value) {
    case 1:
        return QStringLiteral("01");
    case 2:
        return QStringLiteral("11");
    default:
        return QStringLiteral("00");
    }
}

void DecodeEncoderReply(const QString &reply, EncoderSettings &settings) {
    // Byte 12 holds the codes and is the one pair that must convert; check it before anything
    // is taken over, so a failed decode leaves the record as it was. The pair is reported as a
    // '$' hex number, as the check digits report theirs.
    const QString flagsPair = Pair(reply, 12);
    if (!IsHexText(flagsPair, 2)) {
        throw NotAnIntegerError(QLatin1Char('$') + flagsPair);
    }
    const QString flags = ByteBits(HexTextToInt(flagsPair.toUpper()));

    EncoderSettings decoded = settings;
    decoded.Base1RepeatInterval = QuarterFromPair(reply, 1);
    decoded.Base1InputRepeats = DecimalFromPair(reply, 2);
    decoded.Base1TestRepeats = DecimalFromPair(reply, 3);
    decoded.Base1Address = AddressFromPair(reply, 4);
    decoded.Base2RepeatInterval = QuarterFromPair(reply, 5);
    decoded.Base2InputRepeats = DecimalFromPair(reply, 6);
    decoded.Base2TestRepeats = DecimalFromPair(reply, 7);
    decoded.Base2Address = AddressFromPair(reply, 8);
    decoded.InfoIntervalEngineOn = DecimalFromPair(reply, 9);
    decoded.InfoIntervalEngineOff = DecimalFromPair(reply, 10);
    decoded.GpsPowerOnTime = QuarterFromPair(reply, 11);

    decoded.Output2PowerOnState = flags.at(0) == QLatin1Char('1');
    decoded.Output1PowerOnState = flags.at(1) == QLatin1Char('1');
    decoded.Base2MessageContent = MessageContentFromCode(flags.mid(2, 2));
    decoded.Base1MessageContent = MessageContentFromCode(flags.mid(4, 2));
    decoded.GpsMode = GpsModeFromCode(flags.mid(6, 2));

    decoded.InputUsed = FlagsFromBits(ByteBits(PairValue(reply, 13)));
    decoded.InputNormallyOpen = FlagsFromBits(ByteBits(PairValue(reply, 14)));

    settings = decoded;
}

QString BuildEncoderPayload(const EncoderSettings &settings) {
    const QString flags =
        QString(FlagBit(settings.Output2PowerOnState)) + FlagBit(settings.Output1PowerOnState) +
        MessageContentToCode(settings.Base2MessageContent) +
        MessageContentToCode(settings.Base1MessageContent) + GpsModeToCode(settings.GpsMode);

    QString payload;
    payload += QuarterToPair(settings.Base1RepeatInterval, Field("Base1RepeatInterval"));
    payload += DecimalToPair(settings.Base1InputRepeats, Field("Base1InputRepeats"));
    payload += DecimalToPair(settings.Base1TestRepeats, Field("Base1TestRepeats"));
    payload += AddressToPair(settings.Base1Address, Field("Base1Address"));
    payload += QuarterToPair(settings.Base2RepeatInterval, Field("Base2RepeatInterval"));
    payload += DecimalToPair(settings.Base2InputRepeats, Field("Base2InputRepeats"));
    payload += DecimalToPair(settings.Base2TestRepeats, Field("Base2TestRepeats"));
    payload += AddressToPair(settings.Base2Address, Field("Base2Address"));
    payload += DecimalToPair(settings.InfoIntervalEngineOn, Field("InfoIntervalEngineOn"));
    payload += DecimalToPair(settings.InfoIntervalEngineOff, Field("InfoIntervalEngineOff"));
    payload += QuarterToPair(settings.GpsPowerOnTime, Field("GpsPowerOnTime"));
    payload += BitsToHex(flags);
    payload += BitsToHex(FlagBits(settings.InputUsed));
    payload += BitsToHex(FlagBits(settings.InputNormallyOpen));
    return payload;
}

QString BuildEncoderFrame(const EncoderSettings &settings, const QString &currentCode,
                          const QString &newCode) {
    CheckAccessCode(currentCode, Field("CurrentCode"));
    CheckAccessCode(newCode, Field("NewCode"));
    const QString frame =
        QStringLiteral(":09FF34") + currentCode + BuildEncoderPayload(settings) + newCode;
    return frame + AppendLrc(frame.mid(1));
}
