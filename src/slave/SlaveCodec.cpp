#include "SlaveCodec.h"

#include "SlaveFields.h"
#include "blocks/BlockCodec.h"
#include "link/Frames.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

const char kVersionPrefix[] = "Wersja: ";
const char kOdometerCaption[] = "Wersja: FF";

using S = SlaveSettings;

const BlockFrames &Frames() {
    return BlockFields<S>::Info().Frames;
}

FieldId AccessCodeField(const char *name) {
    return FieldId{BlockId::Slave, QLatin1String(name)};
}

// Whether a text of the block may be quoted back in a refusal: its row says.
bool SecretField(const std::optional<FieldId> &field) {
    return field.has_value() && IsSecretFieldOf<S>(*field);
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
    return DecodeText1250(LineBytes::FromDigits(payload), firstByte, maxLength);
}

QString TextFieldToHex(const QString &text, int width, const std::optional<FieldId> &field) {
    return EncodeText1250(text, width, field, SecretField(field)).Hex();
}

QString LeHexToDecimal(const QString &payload, int firstByte, int width) {
    return QString::number(DecodeCount(LineBytes::FromDigits(payload), firstByte, width));
}

void DecodeSlaveReply(const QString &reply, SlaveSettings &settings, QString &versionCaption) {
    SlaveSettings decoded;
    BlockCodec<S>::Decode(ReplyBlock(reply.endsWith(QLatin1Char('\r')) ? reply.chopped(1) : reply,
                                     static_cast<int>(BlockId::Slave)),
                          decoded);
    // The caption changes with the record, and only when the whole decode succeeded.
    settings = decoded;
    versionCaption = QLatin1String(kVersionPrefix) + decoded.EncoderVersion;
}

QString BuildSlaveBlock(const SlaveSettings &settings, bool odometerLayout) {
    return BlockCodec<S>::Encode(settings, odometerLayout).Hex();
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
    // Each frame carries half of the block: the number of block bytes in the frame and the
    // first one's offset, then the bytes.
    const int half = Frames().BlockBytes / 2;
    const bool first = frameNumber == 1;
    LineBytes inner;
    inner.Append(static_cast<quint8>(half));
    inner.Append(static_cast<quint8>(first ? 0 : half));
    inner.Append(LineBytes::FromDigits(block).Mid(first ? 0 : half, half));
    // The inner check covers the body from the length byte on. The closing check is always
    // that of the header with the factory code, whatever code the frame carries: with the
    // factory code the frame is then an ordinary well-formed line.
    LineBytes header = LineBytes::FromDigits(QLatin1String(Frames().WriteHeader));
    LineBytes frame = header;
    frame.Append(LineBytes::FromDigits(currentCode));
    frame.Append(inner);
    frame.Append(Lrc(inner.Bytes()));
    header.Append(LineBytes::FromDigits(FactoryAccessCode()));
    frame.Append(Lrc(header.Bytes()));
    return QLatin1Char(':') + frame.Hex();
}
