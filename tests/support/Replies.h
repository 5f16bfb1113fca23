#pragma once

// Intact reply lines for the three read requests, as a device sends them: ':' + header +
// block + check + CR.

#include "link/Frames.h"

#include <QByteArray>
#include <QString>

namespace replies {

inline QByteArray Line(const QString &header, const QString &block) {
    const QString body = header + block;
    return (QLatin1Char(':') + body + AppendLrc(body) + QLatin1Char('\r')).toLatin1();
}

// 14 payload bytes of a plausible encoder/GPS block.
inline QString EncoderBlock() {
    return QStringLiteral("14030101280201020F3C3C2D7E02");
}

// Reply bytes 3-58: one spare byte, test every 15 min to 192.168.1.100, routes 10.0.0.1..8,
// ports 2001..2008 low byte first, two spare bytes.
inline QString MasterBlock() {
    QString block = QStringLiteral("000FC0A80164");
    for (int i = 1; i <= 8; ++i) {
        block += QStringLiteral("0A0000%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    }
    for (int i = 1; i <= 8; ++i) {
        const int port = 2000 + i;
        block += QStringLiteral("%1%2")
                     .arg(port & 0xFF, 2, 16, QLatin1Char('0'))
                     .arg(port >> 8, 2, 16, QLatin1Char('0'))
                     .toUpper();
    }
    return block + QStringLiteral("0000");
}

// A text field: its bytes, one 00, then blanks up to the width.
inline QString TextField(const QByteArray &text, int width) {
    QString hex = QString::fromLatin1(text.toHex().toUpper()) + QStringLiteral("00");
    while (hex.size() < 2 * width) {
        hex += QStringLiteral("20");
    }
    return hex.left(2 * width);
}

// 128 block bytes; `version` is block byte 111 (two hex digits, as the device sends them).
inline QString SlaveBlock(const QString &version = QStringLiteral("FF")) {
    QString block = TextField("internet", 32) + QStringLiteral("C0A81542") +
                    TextField("10.0.0.10", 20) + TextField("1234", 6) + QStringLiteral("01FF") +
                    TextField("+48600100200", 16) + TextField("gprs", 16);
    // Byte 96: empty password; 97-99 drift length 100; 100-102 drift width 50; 103-104
    // autosave 240; 105-108 odometer 8000000; 109-110 spare; 111 version; 112-113 device code.
    block += QStringLiteral("00") + QStringLiteral("640000") + QStringLiteral("320000") +
             QStringLiteral("F000") + QStringLiteral("00127A00") + QStringLiteral("0000") +
             version + QStringLiteral("1234");
    while (block.size() < 256) {
        block += QStringLiteral("00");
    }
    return block;
}

inline QByteArray Encoder(const QString &block = EncoderBlock()) {
    return Line(QStringLiteral("09FF33"), block);
}
inline QByteArray Master(const QString &block = MasterBlock()) {
    return Line(QStringLiteral("08FF33"), block);
}
inline QByteArray Slave(const QString &block = SlaveBlock()) {
    return Line(QStringLiteral("08FF35"), block);
}

} // namespace replies
