#pragma once

// The device stores its texts one byte per character in the Central European code page 1250.
// Qt cannot be relied on to carry that code page (it needs ICU), so the table is our own.
// The five bytes the code page leaves undefined (81, 83, 88, 90, 98) stand for the C1 control
// of the same value in both directions, so whatever a device holds survives a read and a write.

#include <QChar>
#include <QtGlobal>

// The character a byte stands for. Bytes 00-7F are ASCII.
QChar CodePage1250ToChar(quint8 byte);

// The byte of a character, or -1 when the code page has no byte for it.
int CharToCodePage1250(QChar c);
