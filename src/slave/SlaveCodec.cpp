#include "SlaveCodec.h"

#include "link/TextHelpers.h"

// SCAFFOLD: replaced by the slave codec.
bool IsOdometerLayout(const QString &versionCaption) {
    return versionCaption == QStringLiteral("Wersja: FF");
}
QString SlaveVersionPair(const QString &reply) { return reply.mid(228, 2); }
bool SlaveVersionMatches(const QString &versionCaption, const QString &reply) {
    return versionCaption == QStringLiteral("Wersja: ") + SlaveVersionPair(reply);
}
void DecodeSlaveReply(const QString &reply, SlaveSettings &settings, QString &versionCaption) {
    settings.EncoderVersion = SlaveVersionPair(reply);
    versionCaption = QStringLiteral("Wersja: ") + settings.EncoderVersion;
}
QString BuildSlaveBlock(const SlaveSettings &, bool) { throw ConversionError(QStringLiteral("TODO")); }
QString BuildSlaveFrame(const QString &, const QString &, int) {
    throw ConversionError(QStringLiteral("TODO"));
}
