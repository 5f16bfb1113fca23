#pragma once

// The GPRS master block on the wire: 53 settings bytes in the read reply and the write frame.

#include "MasterSettings.h"
#include "link/FieldError.h"

#include <QString>

// Never fails: missing or non-hex digits read as 0.
void DecodeMasterReply(const QString &reply, MasterSettings &settings);

// 106 payload digits. Throws ConversionError for the first text that is not an integer or is
// outside its field, carrying the field.
QString BuildMasterPayload(const MasterSettings &settings);

// ":08FF34" + current code + "00" + payload + "01" + new code + Lrc, without the CR (135
// characters). Both codes must be exactly eight hex digits; otherwise ConversionError.
QString BuildMasterFrame(const MasterSettings &settings, const QString &currentCode,
                         const QString &newCode);

// Reply side. Each is total: a digit pair that is missing or not hex reads as 0.
// Two hex digits -> decimal text ("0F" -> "15").
QString HexToByteText(const QString &hex);
// Eight hex digits, first part first -> dotted text ("C0A80164" -> "192.168.1.100").
QString HexToAddressText(const QString &hex);
// Four hex digits, low byte first -> decimal text ("D107" -> "2001"); any non-hex digit makes
// the whole port 0.
QString HexToPortText(const QString &hex);

// Write side. Every refusal carries `field`. A text that is not an integer gives the standard
// reason "'<text>' is not a valid integer value"; a value outside the field's range is
// refused instead of being cut.
// Decimal 0..255 (or "$" hex) -> two hex digits.
QString ByteTextToHex(const QString &text, const FieldId &field);
// Four dot-separated parts of 0..255 -> eight hex digits, first part first. A missing dot
// fails on the empty text, a fifth part fails on the remainder that still holds a dot.
QString AddressTextToHex(const QString &text, const FieldId &field);
// Decimal 0..65535 -> four hex digits, low byte first.
QString PortTextToHex(const QString &text, const FieldId &field);
