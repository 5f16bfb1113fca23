#include "EncoderCodec.h"

#include "EncoderFields.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QCoreApplication>

namespace {

using S = EncoderSettings;
using Row = FieldRow<S>;

// The reply's pair of the field's byte: the block follows the reply's header.
QString Pair(const QString &reply, const Row &row) {
    return ReplyBytes(reply, BlockFields<S>::Info().Frames.ReplyBlockFirstByte + row.Place);
}

// Lenient read of a pair: anything but two hex digits counts as 0, so a damaged count never
// stops a decode (the engine has already refused replies that are short or not hex).
int PairValue(const QString &reply, const Row &row) {
    const QString pair = Pair(reply, row);
    return IsHexText(pair, 2) ? HexTextToInt(pair.toUpper()) : 0;
}

QString ByteBits(int value) {
    return FitRight(IntToRadixText(value, 2), QStringLiteral("00000000"));
}

QString DecimalFromPair(const QString &reply, const Row &row) {
    return QString::number(PairValue(reply, row));
}

QString QuarterFromPair(const QString &reply, const Row &row) {
    return QString::number(PairValue(reply, row) / 4);
}

QString AddressFromPair(const QString &reply, const Row &row) {
    return QStringLiteral("0x") + Pair(reply, row);
}

QString HexByte(qint64 value) {
    return FitRight(IntToHexText(value), QStringLiteral("00"));
}

// A count that fits its byte; anything else is refused rather than cut to its low 8 bits.
QString DecimalToPair(const S &settings, QString S::*member) {
    const Row &row = RowOf(member);
    return HexByte(IntegerInRange(settings.*member, 0, row.Largest, RowField(row), row.Secret));
}

// Seconds in quarter-second units, as many as the byte holds.
QString QuarterToPair(const S &settings, QString S::*member) {
    const Row &row = RowOf(member);
    return HexByte(IntegerInRange(settings.*member, 0, row.Largest, RowField(row), row.Secret) * 4);
}

// The two characters after "0x" go out as typed; any other shape would shift every later
// byte of the frame.
QString AddressToPair(const S &settings, QString S::*member) {
    const QString &text = settings.*member;
    if (!text.startsWith(QLatin1String("0x")) || !IsHexText(text.mid(2), 2)) {
        throw ConversionError(RowField(RowOf(member)),
                              QCoreApplication::translate(
                                  "EncoderCodec", "adres '%1' musi mieć postać 0x i dwie cyfry "
                                                  "szesnastkowe (np. 0x05).")
                                  .arg(text),
                              RefusalKind::BadShape);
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

// The field's bits of its byte, high bit first ("1", "01").
QString FieldBits(const QString &byteBits, const Row &row) {
    return byteBits.mid(8 - row.FirstBit - row.Bits, row.Bits);
}

FieldId AccessCodeField(const char *name) {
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
    const QString flagsPair = Pair(reply, RowOf(&S::GpsMode));
    if (!IsHexText(flagsPair, 2)) {
        throw NotAnIntegerError(QLatin1Char('$') + flagsPair);
    }
    const QString flags = ByteBits(HexTextToInt(flagsPair.toUpper()));

    EncoderSettings decoded = settings;
    for (QString S::*member :
         {&S::Base1RepeatInterval, &S::Base2RepeatInterval, &S::GpsPowerOnTime}) {
        decoded.*member = QuarterFromPair(reply, RowOf(member));
    }
    for (QString S::*member :
         {&S::Base1InputRepeats, &S::Base1TestRepeats, &S::Base2InputRepeats, &S::Base2TestRepeats,
          &S::InfoIntervalEngineOn, &S::InfoIntervalEngineOff}) {
        decoded.*member = DecimalFromPair(reply, RowOf(member));
    }
    for (QString S::*member : {&S::Base1Address, &S::Base2Address}) {
        decoded.*member = AddressFromPair(reply, RowOf(member));
    }

    for (bool S::*member : {&S::Output1PowerOnState, &S::Output2PowerOnState}) {
        decoded.*member = FieldBits(flags, RowOf(member)) == QLatin1String("1");
    }
    for (int S::*member : {&S::Base1MessageContent, &S::Base2MessageContent}) {
        decoded.*member = MessageContentFromCode(FieldBits(flags, RowOf(member)));
    }
    decoded.GpsMode = GpsModeFromCode(FieldBits(flags, RowOf(&S::GpsMode)));

    decoded.InputUsed = FlagsFromBits(ByteBits(PairValue(reply, RowOf(&S::InputUsed))));
    decoded.InputNormallyOpen =
        FlagsFromBits(ByteBits(PairValue(reply, RowOf(&S::InputNormallyOpen))));

    settings = decoded;
}

QString BuildEncoderPayload(const EncoderSettings &settings) {
    const QString flags =
        QString(FlagBit(settings.Output2PowerOnState)) + FlagBit(settings.Output1PowerOnState) +
        MessageContentToCode(settings.Base2MessageContent) +
        MessageContentToCode(settings.Base1MessageContent) + GpsModeToCode(settings.GpsMode);

    // The bytes in their order on the line.
    QString payload;
    payload += QuarterToPair(settings, &S::Base1RepeatInterval);
    payload += DecimalToPair(settings, &S::Base1InputRepeats);
    payload += DecimalToPair(settings, &S::Base1TestRepeats);
    payload += AddressToPair(settings, &S::Base1Address);
    payload += QuarterToPair(settings, &S::Base2RepeatInterval);
    payload += DecimalToPair(settings, &S::Base2InputRepeats);
    payload += DecimalToPair(settings, &S::Base2TestRepeats);
    payload += AddressToPair(settings, &S::Base2Address);
    payload += DecimalToPair(settings, &S::InfoIntervalEngineOn);
    payload += DecimalToPair(settings, &S::InfoIntervalEngineOff);
    payload += QuarterToPair(settings, &S::GpsPowerOnTime);
    payload += BitsToHex(flags);
    payload += BitsToHex(FlagBits(settings.InputUsed));
    payload += BitsToHex(FlagBits(settings.InputNormallyOpen));
    return payload;
}

QString BuildEncoderFrame(const EncoderSettings &settings, const QString &currentCode,
                          const QString &newCode) {
    CheckAccessCode(currentCode, AccessCodeField("CurrentCode"));
    CheckAccessCode(newCode, AccessCodeField("NewCode"));
    const QString frame = QLatin1Char(':') +
                          QLatin1String(BlockFields<S>::Info().Frames.WriteHeader) + currentCode +
                          BuildEncoderPayload(settings) + newCode;
    return frame + AppendLrc(frame.mid(1));
}
