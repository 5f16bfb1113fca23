/*
 * Translates the GPRS master settings between texts and wire bytes. Whole blocks go through
 * BlockCodec, while the single-value functions convert one text at a time with the same kind of
 * helpers. On the write side a refused text or code throws, so no partial frame is returned.
 */
#include "MasterCodec.h"

#include "MasterFields.h"
#include "blocks/BlockCodec.h"
#include "link/Frames.h"

namespace {

using S = MasterSettings;

FieldId AccessCodeField(const char *name) {
    return FieldId{BlockId::Master, QLatin1String(name)};
}

} // namespace

QString HexToByteText(const QString &hex) {
    return QString::number(DecodeCount(LineBytes::FromDigits(hex), 0, 1));
}

QString HexToAddressText(const QString &hex) {
    return DecodeIpv4(LineBytes::FromDigits(hex), 0);
}

// The second byte weighs 256: D1 07 is 7 * 256 + 209 = 2001.
QString HexToPortText(const QString &hex) {
    return QString::number(DecodeCount(LineBytes::FromDigits(hex), 0, 2));
}

void DecodeMasterReply(const QString &reply, MasterSettings &settings) {
    BlockCodec<S>::Decode(ReplyBlock(reply, static_cast<int>(BlockId::Master)), settings);
}

QString ByteTextToHex(const QString &text, const FieldId &field) {
    return EncodeCount(IntegerInRange(text, 0, 255, field, IsSecretFieldOf<S>(field)), 1).Hex();
}

QString AddressTextToHex(const QString &text, const FieldId &field) {
    return EncodeIpv4(text, field, IsSecretFieldOf<S>(field)).Hex();
}

// Limit and width come from the RoutePort row, whereas HexToPortText has its two bytes written
// out; the two must agree.
QString PortTextToHex(const QString &text, const FieldId &field) {
    const FieldRow<S> &port = RowOf(&S::RoutePort);
    return EncodeCount(IntegerInRange(text, 0, port.Largest, field, IsSecretFieldOf<S>(field)),
                       port.Width)
        .Hex();
}

QString BuildMasterPayload(const MasterSettings &settings) {
    return BlockCodec<S>::Encode(settings, false).Hex();
}

QString BuildMasterFrame(const MasterSettings &settings, const QString &currentCode,
                         const QString &newCode) {
    // Encoded before the codes are checked, so a bad setting is reported ahead of a bad code.
    const LineBytes payload = BlockCodec<S>::Encode(settings, false);
    CheckAccessCode(currentCode, AccessCodeField("CurrentCode"));
    CheckAccessCode(newCode, AccessCodeField("NewCode"));
    // The device takes the settings between a 00 and a 01; the codes go on the line as typed.
    LineBytes body =
        LineBytes::FromDigits(QLatin1String(BlockFields<S>::Info().Frames.WriteHeader));
    body.Append(LineBytes::FromDigits(currentCode));
    body.Append(quint8{0x00});
    body.Append(payload);
    body.Append(quint8{0x01});
    body.Append(LineBytes::FromDigits(newCode));
    // The body is 3 + 4 + 1 + 53 + 1 + 4 = 66 bytes, or 132 digits; the colon and two Lrc digits
    // make 135 characters.
    return FrameLine(body);
}
