#include "DeviceBlocks.h"

namespace Sim {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

QByteArray Ipv4(int a, int b, int c, int d) {
    QByteArray bytes;
    bytes.append(static_cast<char>(a));
    bytes.append(static_cast<char>(b));
    bytes.append(static_cast<char>(c));
    bytes.append(static_cast<char>(d));
    return bytes;
}

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int v : values) {
        bytes.append(static_cast<char>(v));
    }
    return bytes;
}

// Two-bit code of a base station's message content, high bit first.
enum MessageContent { kContentGps = 0b11, kContentEncoder = 0b10, kContentBoth = 0b00 };
// Two-bit code of the GPS switch.
enum GpsSwitch { kGpsOff = 0b00, kGpsOn = 0b01 };

quint8 EncoderFlags(bool output2On, bool output1On, MessageContent base2, MessageContent base1,
                    GpsSwitch gps) {
    return static_cast<quint8>((output2On ? 0x80 : 0) | (output1On ? 0x40 : 0) | (base2 << 4) |
                               (base1 << 2) | gps);
}

// Inputs "1" to "6" are bits 6 down to 1; "6" is the engine input.
quint8 InputBits(std::initializer_list<int> inputs) {
    quint8 bits = 0;
    for (int input : inputs) {
        bits = static_cast<quint8>(bits | (1 << (7 - input)));
    }
    return bits;
}

// Repeat intervals and the GPS power-on time travel in quarter seconds.
char Quarters(int seconds) {
    return static_cast<char>(seconds * 4);
}

} // namespace

quint8 Lrc(const QByteArray &bytes) {
    quint8 sum = 0;
    for (char b : bytes) {
        sum = static_cast<quint8>(sum + static_cast<quint8>(b));
    }
    return static_cast<quint8>(0 - sum);
}

bool IsHex(const QByteArray &text) {
    if (text.size() % 2 != 0) {
        return false;
    }
    for (char c : text) {
        if (HexValue(c) < 0) {
            return false;
        }
    }
    return true;
}

bool DecodeHex(const QByteArray &text, QByteArray *bytes) {
    if (!IsHex(text)) {
        return false;
    }
    QByteArray out;
    out.reserve(text.size() / 2);
    for (qsizetype i = 0; i < text.size(); i += 2) {
        out.append(static_cast<char>(HexValue(text.at(i)) * 16 + HexValue(text.at(i + 1))));
    }
    *bytes = out;
    return true;
}

QByteArray FactoryCode() {
    const QByteArray fromEnvironment = qgetenv("PROGRAMATOR_FACTORY_CODE");
    QByteArray code;
    if (fromEnvironment.size() == 8 && DecodeHex(fromEnvironment, &code)) {
        return code;
    }
    return QByteArray::fromHex("52617384");
}

QByteArray TextField(const QByteArray &text, int width) {
    QByteArray field = text;
    field.append('\0');
    while (field.size() < width) {
        field.append(' ');
    }
    return field.left(width);
}

QByteArray LittleEndian(quint32 value, int width) {
    QByteArray bytes;
    for (int i = 0; i < width; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return bytes;
}

QByteArray DefaultEncoderBlock() {
    QByteArray block;
    // Base station 1: every 5 s, inputs repeated 3 times, test once, RS485 address 0x01.
    block.append(Quarters(5)).append(char(3)).append(char(1)).append(char(0x01));
    // Base station 2: every 10 s, 2 and 1 repeats, address 0x02.
    block.append(Quarters(10)).append(char(2)).append(char(1)).append(char(0x02));
    // Information packet every 15 min with the engine on, every 60 min with it off.
    block.append(char(15)).append(char(60));
    // GPS power-on time 15 s.
    block.append(Quarters(15));
    block.append(static_cast<char>(
        EncoderFlags(false, false, kContentEncoder, kContentGps, kGpsOn))); // 0x2D
    block.append(static_cast<char>(InputBits({1, 2, 3, 4, 5, 6})));         // 0x7E
    block.append(static_cast<char>(InputBits({6})));                        // 0x02
    Q_ASSERT(block.size() == kEncoderBlockSize);
    return block;
}

QByteArray DefaultMasterBlock() {
    QByteArray block;
    block.append(char(0x00));
    block.append(char(15)); // network test every 15 min
    block.append(Ipv4(192, 168, 1, 100));
    for (int route = 0; route < 8; ++route) {
        block.append(Ipv4(10, 0, 0, route + 1));
    }
    for (int route = 0; route < 8; ++route) {
        block.append(LittleEndian(static_cast<quint32>(2001 + route), 2));
    }
    block.append(char(0x00)).append(char(0x00));
    Q_ASSERT(block.size() == kMasterBlockSize);
    return block;
}

QByteArray DefaultSlaveBlock(quint8 version) {
    QByteArray block;
    block.append(TextField(QByteArrayLiteral("internet"), 32));     // 0-31 APN
    block.append(Bytes({0xC0, 0xA8, 0x15, 0x42}));                  // 32-35 fixed
    block.append(TextField(QByteArrayLiteral("10.0.0.10"), 20));    // 36-55 IP
    block.append(TextField(QByteArrayLiteral("1234"), 6));          // 56-61 PIN
    block.append(Bytes({0x01, 0xFF}));                              // 62-63 fixed
    block.append(TextField(QByteArrayLiteral("+48600100200"), 16)); // 64-79 phone
    block.append(TextField(QByteArrayLiteral("gprs"), 16));         // 80-95 user
    if (version == 0xFF) {
        block.append(char(0x00));               // 96: what is left of the password
        block.append(LittleEndian(100, 3));     // 97-99 drift length
        block.append(LittleEndian(50, 3));      // 100-102 drift width
        block.append(LittleEndian(240, 2));     // 103-104 autosave time
        block.append(LittleEndian(8000000, 4)); // 105-108 odometer
        block.append(Bytes({0x00, 0x00}));      // 109-110 preserved
        block.append(static_cast<char>(version));
        block.append(Bytes({0x12, 0x34})); // 112-113 device code
    } else {
        block.append(TextField(QByteArray(), 16)); // 96-111 password
        block[kSlaveVersionOffset] = static_cast<char>(version);
    }
    block.append(QByteArray(kSlaveBlockSize - block.size(), '\0'));
    Q_ASSERT(block.size() == kSlaveBlockSize);
    return block;
}

} // namespace Sim
