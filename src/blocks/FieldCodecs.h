#pragma once

// The conversions a field row names, between a value as the record keeps it and its bytes in a
// block. BlockCodec picks one by the row's encoding; each is written once, here. Refusals are
// ConversionErrors carrying the field; a decode reads what it can and says only where a reply
// cannot be read.

#include "link/FieldError.h"
#include "link/Frames.h"

#include <QString>

#include <optional>

// ---- Code page 1250 texts --------------------------------------------------------------------

// The text from `first` up to the first 00 byte, at most `maxLength` bytes, each byte a code
// page 1250 character. A byte before the end that is not two hex digits, or is missing, throws
// the standard conversion error quoting its digits ("'$4Z' is not a valid integer value").
QString DecodeText1250(const LineBytes &block, int first, int maxLength);

// Refuses a text of more than `limit` characters (a character outside the basic plane counts
// once), naming what takes it: "urządzenie" unless told. A secret's length is never said.
//
// Here and below, `secret` is whether the field's value may never be quoted back, which the
// field's row says (IsSecretFieldOf).
void CheckTextLength(const QString &text, int limit, const std::optional<FieldId> &field,
                     bool secret, const QString &device = QString());

// The one check of every text that goes to the device, whichever way it came (a dialog, a
// profile, a vars file): refuses, with ConversionError carrying `field`, a text that a read
// would not give back as it was sent. That is a NUL, which the device takes for the end of the
// text, and a character that code page 1250 has no byte for. The characters of a secret field
// are never quoted. The length is each field's own and checked apart.
void CheckTextComesBackWhole(const QString &text, const std::optional<FieldId> &field, bool secret);

// The text in `width` bytes: its characters, one 00 byte, then blanks (20); a text of exactly
// `width` characters has no 00. A longer text, or one CheckTextComesBackWhole refuses, throws
// ConversionError carrying `field`; nothing is cut.
LineBytes EncodeText1250(const QString &text, int width,
                         const std::optional<FieldId> &field = std::nullopt, bool secret = false);

// ---- Counts ---------------------------------------------------------------------------------

// The `width` bytes from `first`, low byte first, as an unsigned count. A byte holding a
// character that is not hex makes the whole count 0; a missing byte counts for nothing, a cut
// one for its lone digit.
quint32 DecodeCount(const LineBytes &block, int first, int width);

// `value` in `width` bytes, low byte first (the caller has checked that it fits).
LineBytes EncodeCount(qint64 value, int width);

// A decimal text in `width` bytes (1 to 4), low byte first, taking every count the bytes hold.
// The text is read as IntegerFromText reads it, or for four bytes as WideIntegerFromText does.
// Refuses, with ConversionError carrying `field`, a text that is not an integer and a number
// that is negative or does not fit.
LineBytes EncodeFullCount(const QString &text, int width,
                          const std::optional<FieldId> &field = std::nullopt, bool secret = false);

// ---- Addresses ------------------------------------------------------------------------------

// Four bytes from `first`, first part first, as dotted decimal; each byte read leniently.
QString DecodeIpv4(const LineBytes &block, int first);

// Four dot-separated parts of 0..255, first part first. A missing dot fails on the empty text,
// a fifth part fails on the remainder that still holds a dot. Refusals carry `field`.
LineBytes EncodeIpv4(const QString &text, const FieldId &field, bool secret);

// "0x" and two hex digits: the byte, its digits as typed. Anything else would shift every
// later byte of the frame and is refused.
LineBytes EncodeBusAddress(const QString &text, const FieldId &field);

// Hex digits the device gave, `width` bytes of them, as they stand. Only a damaged read can
// leave them malformed; that is refused, asking for a new read.
LineBytes EncodeAsRead(const QString &text, int width, const FieldId &field);
