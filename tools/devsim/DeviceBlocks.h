#pragma once

// The simulated device's own view of its memory: the three configuration blocks as raw bytes,
// the check value of the line and the factory contents. Deliberately independent of the
// program's codecs, so a mistake there cannot hide behind the same mistake here.

#include <QByteArray>
#include <QString>

namespace Sim {

constexpr int kEncoderBlockSize = 14; // payload bytes 1-14 of the encoder/GPS reply
constexpr int kMasterBlockSize = 56;  // reply bytes 3-58; the settings are offsets 1-53
constexpr int kSlaveBlockSize = 128;
constexpr int kSlaveVersionOffset = 111;

// Two's complement of the 8-bit sum of the bytes.
quint8 Lrc(const QByteArray &bytes);

// Strict hex decoding: an even number of hex digits of either case, nothing else.
bool IsHex(const QByteArray &text);
bool DecodeHex(const QByteArray &text, QByteArray *bytes);

// The code every read carries and the slave frames' closing check is computed from:
// PROGRAMATOR_FACTORY_CODE when it holds eight hex digits, otherwise 52617384.
QByteArray FactoryCode();

// A text field: the text's bytes, one 00 byte, then blanks (0x20) up to `width`;
// a text of `width` bytes or more is cut and has no 00.
QByteArray TextField(const QByteArray &text, int width);
// `value` in `width` bytes, low byte first.
QByteArray LittleEndian(quint32 value, int width);

QByteArray DefaultEncoderBlock();
QByteArray DefaultMasterBlock();
// Version 0xFF gives the odometer layout, any other version the basic layout, with `version`
// at block byte 111 in both.
QByteArray DefaultSlaveBlock(quint8 version);

} // namespace Sim
