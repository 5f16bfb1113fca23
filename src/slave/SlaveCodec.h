#pragma once

// The GPRS slave block on the wire: the 128-byte block of the read reply, its two write frames,
// and the version byte that guards the write.

#include "SlaveSettings.h"
#include "blocks/FieldCodecs.h"
#include "link/FieldError.h"

#include <QString>

#include <optional>

// The caption "Wersja: FF" exactly selects the odometer layout.
bool IsOdometerLayout(const QString &versionCaption);

// Block byte 111 of a stored slave reply as its two characters (fewer for a short reply).
QString SlaveVersionPair(const QString &reply);

// True when the caption equals "Wersja: " followed by the reply's version pair.
bool SlaveVersionMatches(const QString &versionCaption, const QString &reply);

// Fills `settings` and `versionCaption` ("Wersja: " + EncoderVersion) from a stored reply. All
// or nothing: on ConversionError (a damaged reply, carrying the field) neither is changed.
// Each text is read no longer than a write takes it; in the odometer layout (version byte
// "FF") the password is byte 96 alone.
void DecodeSlaveReply(const QString &reply, SlaveSettings &settings, QString &versionCaption);

// The 256 block digits in the basic or the odometer layout. Throws ConversionError carrying the
// field for anything the device could not take as it stands, or could not give back whole: a
// text longer than APN 32, IP 16, PIN 6, telephone number 16, user name 16 or password 16
// (1 in the odometer layout) characters.
QString BuildSlaveBlock(const SlaveSettings &settings, bool odometerLayout);

// Frame 1 or 2 of a block: ":08FF36" + code + "4000"/"4040" + 128 digits + inner check +
// closing check, without the CR (151 characters). The code must be eight hex digits.
QString BuildSlaveFrame(const QString &block, const QString &currentCode, int frameNumber);

// The field conversions (FieldCodecs) on a block given as hex digits: `payload` holds block
// byte k at digits 2k and 2k+1; a pair beyond its end is empty.

// The text from `firstByte` up to the first 00 byte, at most `maxLength` bytes, each byte a
// code page 1250 character. An empty or non-hex pair before the end throws ConversionError.
QString HexToTextField(const QString &payload, int firstByte, int maxLength);

// The text in `width` bytes: its characters, one 00 byte, then blanks (0x20); a text of
// exactly `width` characters has no 00. A longer text, or one CheckTextComesBackWhole refuses,
// throws ConversionError carrying `field`; nothing is cut.
QString TextFieldToHex(const QString &text, int width,
                       const std::optional<FieldId> &field = std::nullopt);

// The `width` bytes from `firstByte`, low byte first, as an unsigned decimal text (FF FF FF FF
// is 4294967295). Empty pairs count for nothing.
QString LeHexToDecimal(const QString &payload, int firstByte, int width);
