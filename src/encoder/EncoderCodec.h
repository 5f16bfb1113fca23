#pragma once

// The encoder/GPS block on the wire: 14 payload bytes in the read reply and the write frame.
// The block's rows are its codec (BlockCodec); these are the calls the rest of the program
// makes.

#include "EncoderSettings.h"

#include <QString>

// Fills `settings` from a stored reply (the line without its ':'). All or nothing: when byte 12
// cannot be converted, ConversionError is thrown and `settings` is unchanged.
void DecodeEncoderReply(const QString &reply, EncoderSettings &settings);

// The 28 payload digits, bytes 1 to 14. Throws ConversionError, carrying the field, for a text
// that is not an integer, a number outside its field or an address that is not "0x" + 2 hex
// digits.
QString BuildEncoderPayload(const EncoderSettings &settings);

// ":09FF34" + current code + payload + new code + Lrc, without the CR. Both codes must be
// exactly eight hex digits; otherwise ConversionError.
QString BuildEncoderFrame(const EncoderSettings &settings, const QString &currentCode,
                          const QString &newCode);

// The two-bit codes of byte 12, high bit first ("00", "01", "10", "11"). Reading maps every
// code to a value; writing maps a value without an item of its own (-1, or anything the
// record should never hold) to the code of item 0.
int MessageContentFromCode(const QString &code);
QString MessageContentToCode(int value);
int GpsModeFromCode(const QString &code);
QString GpsModeToCode(int value);
