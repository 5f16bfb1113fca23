#include "EncoderCodec.h"

#include "link/TextHelpers.h"

// SCAFFOLD: replaced by the encoder/GPS codec.
void DecodeEncoderReply(const QString &, EncoderSettings &) {}
QString BuildEncoderPayload(const EncoderSettings &) { throw ConversionError(QStringLiteral("TODO")); }
QString BuildEncoderFrame(const EncoderSettings &, const QString &, const QString &) {
    throw ConversionError(QStringLiteral("TODO"));
}
