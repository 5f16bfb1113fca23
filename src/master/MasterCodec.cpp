#include "MasterCodec.h"

#include "link/TextHelpers.h"

// SCAFFOLD: replaced by the master codec.
void DecodeMasterReply(const QString &, MasterSettings &) {}
QString BuildMasterPayload(const MasterSettings &) { throw ConversionError(QStringLiteral("TODO")); }
QString BuildMasterFrame(const MasterSettings &, const QString &, const QString &) {
    throw ConversionError(QStringLiteral("TODO"));
}
