#pragma once

// The GPRS master block on the wire: 53 settings bytes in the read reply and the write frame.

#include "MasterSettings.h"

#include <QString>

// Never fails: missing or non-hex digits read as 0.
void DecodeMasterReply(const QString &reply, MasterSettings &settings);

// 106 payload digits. Throws ConversionError for the first text that is not an integer or is
// outside its field (naming the field).
QString BuildMasterPayload(const MasterSettings &settings);

// ":08FF34" + current code + "00" + payload + "01" + new code + Lrc, without the CR (135
// characters). Both codes must be exactly eight hex digits; otherwise ConversionError.
QString BuildMasterFrame(const MasterSettings &settings, const QString &currentCode,
                         const QString &newCode);
