#include "MasterCodec.h"

#include "MasterFields.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QStringList>

namespace {

using S = MasterSettings;
using Row = FieldRow<S>;

// The field's bytes in the reply (entry `index` of a table): the settings start after the 3
// header bytes and one byte the device puts before the block. The decoder never looks past
// the block.
QString Bytes(const QString &reply, const Row &row, int index = 0) {
    return ReplyBytes(
        reply, BlockFields<S>::Info().Frames.ReplyBlockFirstByte + row.Place + index * row.Width,
        row.Width);
}

FieldId AccessCodeField(const char *name) {
    return FieldId{BlockId::Master, QLatin1String(name)};
}

} // namespace

QString HexToByteText(const QString &hex) {
    return QString::number(HexTextToInt(hex));
}

QString HexToAddressText(const QString &hex) {
    QStringList parts;
    for (int k = 0; k < 4; ++k) {
        parts.append(HexToByteText(hex.mid(2 * k, 2)));
    }
    return parts.join(QLatin1Char('.'));
}

QString HexToPortText(const QString &hex) {
    const QString highFirst = hex.mid(2, 2) + hex.left(2);
    return QString::number(HexTextToInt(highFirst));
}

void DecodeMasterReply(const QString &reply, MasterSettings &settings) {
    // Decode into a copy: the record is replaced as a whole.
    MasterSettings decoded;
    decoded.NetTestInterval = HexToByteText(Bytes(reply, RowOf(&S::NetTestInterval)));
    decoded.NetTestAddress = HexToAddressText(Bytes(reply, RowOf(&S::NetTestAddress)));
    for (int i = 0; i < kFieldTableSize; ++i) {
        decoded.RouteAddress[i] = HexToAddressText(Bytes(reply, RowOf(&S::RouteAddress), i));
    }
    for (int i = 0; i < kFieldTableSize; ++i) {
        decoded.RoutePort[i] = HexToPortText(Bytes(reply, RowOf(&S::RoutePort), i));
    }
    settings = decoded;
}

QString ByteTextToHex(const QString &text, const FieldId &field) {
    // One byte of an address, or the interval, whose row says the same.
    return FitRight(IntToHexText(IntegerInRange(text, 0, 255, field, IsSecretFieldOf<S>(field))),
                    QStringLiteral("00"));
}

QString AddressTextToHex(const QString &text, const FieldId &field) {
    QString rest = text;
    QString hex;
    for (int k = 0; k < 3; ++k) {
        const qsizetype dot = rest.indexOf(QLatin1Char('.'));
        // Without a dot the part is empty, and the empty text is not a number.
        const QString part = dot < 0 ? QString() : rest.left(dot);
        hex += ByteTextToHex(part, field);
        rest.remove(0, dot + 1);
    }
    return hex + ByteTextToHex(rest, field);
}

QString PortTextToHex(const QString &text, const FieldId &field) {
    const QString highFirst =
        FitRight(IntToHexText(IntegerInRange(text, 0, RowOf(&S::RoutePort).Largest, field,
                                             IsSecretFieldOf<S>(field))),
                 QStringLiteral("0000"));
    return highFirst.mid(2, 2) + highFirst.left(2);
}

QString BuildMasterPayload(const MasterSettings &settings) {
    // The bytes in their order on the line.
    const Row &interval = RowOf(&S::NetTestInterval);
    QString payload =
        FitRight(IntToHexText(IntegerInRange(settings.NetTestInterval, 0, interval.Largest,
                                             RowField(interval), interval.Secret)),
                 QStringLiteral("00"));
    payload += AddressTextToHex(settings.NetTestAddress, RowField(RowOf(&S::NetTestAddress)));
    for (int i = 0; i < kFieldTableSize; ++i) {
        payload += AddressTextToHex(settings.RouteAddress[i], RowField(RowOf(&S::RouteAddress), i));
    }
    for (int i = 0; i < kFieldTableSize; ++i) {
        payload += PortTextToHex(settings.RoutePort[i], RowField(RowOf(&S::RoutePort), i));
    }
    return payload;
}

QString BuildMasterFrame(const MasterSettings &settings, const QString &currentCode,
                         const QString &newCode) {
    const QString payload = BuildMasterPayload(settings);
    CheckAccessCode(currentCode, AccessCodeField("CurrentCode"));
    CheckAccessCode(newCode, AccessCodeField("NewCode"));
    const QString body = QLatin1String(BlockFields<S>::Info().Frames.WriteHeader) + currentCode +
                         QStringLiteral("00") + payload + QStringLiteral("01") + newCode;
    return QLatin1Char(':') + body + AppendLrc(body);
}
