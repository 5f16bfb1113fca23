#pragma once

// Frame syntax of the serial line: ':' + body as hex pairs + two-digit Lrc + CR.

#include <QByteArray>
#include <QString>

// The access code every read request carries and the closing check of the slave frames use.
// It is a setting: PROGRAMATOR_FACTORY_CODE overrides the built-in "52617384" when it holds
// exactly eight hex digits.
QString FactoryAccessCode();

// Two's complement of the 8-bit sum of the bytes.
quint8 Lrc(const QByteArray &bytes);

// Lrc of a body given as hex pairs (a lone last digit is ignored), as two uppercase digits.
// A pair that is not two hex digits throws the standard conversion error.
QString AppendLrc(const QString &body);

// The three fixed read requests, 18 bytes each with their CR. kind: 1 encoder/GPS, 2 master,
// 3 slave.
QByteArray ReadRequest(int kind);

// Characters a reply line needs between its ':' and its CR for its block and check digits.
int ReplyMinimumLength(int kind);

// A stored reply (the line without its ':' and with its CR) is intact when it is long enough
// for its block, holds only an even number of hex digits and its bytes, check included, add
// up to 0 modulo 256. The header is not examined.
bool CheckReplyIntegrity(const QString &reply, int kind);

// Bytes of a stored reply (the line after its ':'), counted from 0 at the first header byte:
// `count` bytes from byte `first`, as their hex digits exactly as they stand (digits 2k and
// 2k+1 for byte k), fewer or none where the reply ends before them. Nothing is checked; the
// decoder decides what a damaged or missing pair means. A block cut out of a reply is read
// the same way, counted from the block's first byte.
QString ReplyBytes(const QString &reply, int first, int count = 1);
