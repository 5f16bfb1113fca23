#include "MasterCodec.h"

#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QStringList>

namespace {

// The settings start at reply byte 4: after the 3 header bytes and one byte the device puts
// before the block. The decoder never looks past the block.
constexpr int kBlockFirstByte = 4;

constexpr int kIntervalBytes = 1;
constexpr int kAddressBytes = 4;
constexpr int kPortBytes = 2;
constexpr int kRoutes = 8;

FieldId Field(const char *name, int index = -1) {
    return FieldId{BlockId::Master, QLatin1String(name), index};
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
    int at = kBlockFirstByte;
    auto take = [&reply, &at](int bytes) {
        const QString part = ReplyBytes(reply, at, bytes);
        at += bytes;
        return part;
    };
    // Decode into a copy: the record is replaced as a whole.
    MasterSettings decoded;
    decoded.NetTestInterval = HexToByteText(take(kIntervalBytes));
    decoded.NetTestAddress = HexToAddressText(take(kAddressBytes));
    for (int i = 0; i < kRoutes; ++i) {
        decoded.RouteAddress[i] = HexToAddressText(take(kAddressBytes));
    }
    for (int i = 0; i < kRoutes; ++i) {
        decoded.RoutePort[i] = HexToPortText(take(kPortBytes));
    }
    settings = decoded;
}

QString ByteTextToHex(const QString &text, const FieldId &field) {
    return FitRight(IntToHexText(IntegerInRange(text, 0, 255, field)), QStringLiteral("00"));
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
        FitRight(IntToHexText(IntegerInRange(text, 0, 65535, field)), QStringLiteral("0000"));
    return highFirst.mid(2, 2) + highFirst.left(2);
}

QString BuildMasterPayload(const MasterSettings &settings) {
    QString payload = ByteTextToHex(settings.NetTestInterval, Field("NetTestInterval"));
    payload += AddressTextToHex(settings.NetTestAddress, Field("NetTestAddress"));
    for (int i = 0; i < kRoutes; ++i) {
        payload += AddressTextToHex(settings.RouteAddress[i], Field("RouteAddress", i));
    }
    for (int i = 0; i < kRoutes; ++i) {
        payload += PortTextToHex(settings.RoutePort[i], Field("RoutePort", i));
    }
    return payload;
}

QString BuildMasterFrame(const MasterSettings &settings, const QString &currentCode,
                         const QString &newCode) {
    const QString payload = BuildMasterPayload(settings);
    CheckAccessCode(currentCode, Field("CurrentCode"));
    CheckAccessCode(newCode, Field("NewCode"));
    const QString body = QStringLiteral("08FF34") + currentCode + QStringLiteral("00") + payload +
                         QStringLiteral("01") + newCode;
    return QLatin1Char(':') + body + AppendLrc(body);
}
