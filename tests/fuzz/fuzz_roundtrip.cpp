// Settings built from the input go out through each block's write, come back as the device
// would send its read reply, and are decoded again. The write must lay every field at its
// bytes (checked against a layout written out here), the frames must carry valid checks, and
// every value the block can carry must come back as the dialogs would show it.

#include "FuzzChecks.h"

#include "encoder/EncoderCodec.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"
#include "master/MasterCodec.h"
#include "slave/SlaveCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using fuzz::Fail;
using fuzz::RequireEqual;

// Both slave frames are built with this code, while their closing check is computed over
// FactoryAccessCode(). The two need not be equal, so SlaveRoundTrip asks for a zero sum over the
// whole frame only when they are.
const QString kFactoryCode = QStringLiteral("52617384");

// Code page 1250 from 0x80 on, as Unicode; 0 marks the five bytes the code page leaves out.
const char16_t kHighHalf[128] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, // 80
    0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179, // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9, // F8
};

QString Pair(int value) {
    // The mask keeps the result at exactly two digits: 10 gives "0A" and 261 gives "05". The
    // expected layouts count on this, since they are compared by digit position.
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// `width` bytes, low byte first.
QString LittleEndian(qint64 value, int width) {
    // Port 502 is 0x01F6, so with a width of 2 it gives "F601". Bits above the width are dropped
    // without notice, so callers draw values that fit. The parameter is 64 bits wide because the
    // odometer goes up to 4294967295, which an int cannot hold.
    QString hex;
    for (int i = 0; i < width; ++i) {
        hex += Pair(static_cast<int>((value >> (8 * i)) & 0xFF));
    }
    return hex;
}

// Letter case is random, so text from here goes into a written frame as it stands but has to be
// put in upper case before it is compared with anything decoded from a reply.
QString HexDigits(FuzzedDataProvider &in, int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        const int digit = in.ConsumeIntegralInRange(0, 15);
        QChar c = QLatin1Char("0123456789ABCDEF"[digit]);
        text += in.ConsumeBool() ? c.toLower() : c;
    }
    return text;
}

// A number as a technician may type it: plain, with leading zeros, after blanks and a '+', or
// as '$' and hex digits of either case.
QString NumberText(FuzzedDataProvider &in, qint64 value) {
    // Ten may come out as "0010", " +10", "$0a" or "10". The value must not be negative, because
    // the '+' and '$' forms put their sign in front of whatever QString::number returns. Callers
    // keep the plain decimal form as the expected result.
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 1:
        return QString(in.ConsumeIntegralInRange(1, 3), QLatin1Char('0')) + QString::number(value);
    case 2:
        return (in.ConsumeBool() ? QStringLiteral(" \t") : QStringLiteral(" ")) + QLatin1Char('+') +
               QString::number(value);
    case 3: {
        QString hex = QString::number(value, 16);
        hex = in.ConsumeBool() ? hex.toUpper() : hex;
        return QLatin1Char('$') + QString(in.ConsumeIntegralInRange(0, 2), QLatin1Char('0')) + hex;
    }
    default:
        return QString::number(value);
    }
}

// Body and check digits of a frame add up to 0 modulo 256.
void RequireWellFormed(const QString &frame, const char *what) {
    // The colon is not part of the sum. An even digit count is tested before the helpers that work
    // on pairs, and the comparison ignores case because a frame may carry hex digits as they were
    // typed.
    const QString digits = frame.mid(1);
    FUZZ_REQUIRE(frame.startsWith(QLatin1Char(':')) && digits.size() % 2 == 0 &&
                     fuzz::AsDeviceSendsIt(digits) == digits.toUpper() &&
                     fuzz::RefPairSum(digits) == 0,
                 QString::fromUtf8(what) + QStringLiteral(" is not a well-formed frame: ") + frame);
}

// The reply line as the engine stores it: header, block, check digits, CR.
QString DeviceReply(const QString &header, const QString &block) {
    // The check digits are taken over the block as the device sends it, not as it was written.
    // There is no leading colon, and the CR stays, as in the replies the decoders are given.
    const QString body = header + fuzz::AsDeviceSendsIt(block);
    return body + fuzz::RefCheckDigits(body) + QLatin1Char('\r');
}

// Each draw fills three things together: the typed text in s, the raw value in bytes and the
// canonical text in expected. The frame is then checked against bytes and the decoded reply
// against expected, so a mistake made alike in writing and reading still shows in the frame.
void EncoderRoundTrip(FuzzedDataProvider &in) {
    EncoderSettings s;
    std::array<int, 15> bytes{}; // payload bytes 1..14 as they must go out, addresses aside
    auto decimal = [&in, &bytes](QString &field, int byte) {
        const int value = in.ConsumeIntegralInRange(0, 255);
        field = NumberText(in, value);
        bytes[byte] = value;
        return QString::number(value);
    };
    // The field travels multiplied by four, so 63 is the largest value that fits a byte (252).
    // Typed as 10 it goes out as 40, hex 28, and must be read back as "10".
    auto quarter = [&in, &bytes](QString &field, int byte) {
        const int value = in.ConsumeIntegralInRange(0, 63);
        field = NumberText(in, value);
        bytes[byte] = value * 4;
        return QString::number(value);
    };
    // Addresses go out as typed and come back as the device sends them.
    auto address = [&in](QString &field) {
        // The digits keep their typed case in the outgoing frame, where the payload takes them
        // from the record without the "0x". Only the expected text is put in upper case.
        const QString digits = HexDigits(in, 2);
        field = QStringLiteral("0x") + digits;
        return QStringLiteral("0x") + digits.toUpper();
    };
    EncoderSettings expected;
    expected.Base1RepeatInterval = quarter(s.Base1RepeatInterval, 1);
    expected.Base1InputRepeats = decimal(s.Base1InputRepeats, 2);
    expected.Base1TestRepeats = decimal(s.Base1TestRepeats, 3);
    expected.Base1Address = address(s.Base1Address);
    expected.Base2RepeatInterval = quarter(s.Base2RepeatInterval, 5);
    expected.Base2InputRepeats = decimal(s.Base2InputRepeats, 6);
    expected.Base2TestRepeats = decimal(s.Base2TestRepeats, 7);
    expected.Base2Address = address(s.Base2Address);
    expected.InfoIntervalEngineOn = decimal(s.InfoIntervalEngineOn, 9);
    expected.InfoIntervalEngineOff = decimal(s.InfoIntervalEngineOff, 10);
    expected.GpsPowerOnTime = quarter(s.GpsPowerOnTime, 11);

    // Item indices with their two-bit codes; -1 (no item) goes out as item 0.
    static const int kContentCode[] = {3, 3, 2, 0}; // for -1, 0, 1, 2
    // Both tables are indexed by item + 1, so the first two entries are equal: no item and item 0
    // share a code. That is why the expected items below are raised to at least 0, as -1 cannot
    // come back.
    static const int kGpsCode[] = {0, 0, 1, 3};
    s.Base1MessageContent = in.ConsumeIntegralInRange(-1, 2);
    s.Base2MessageContent = in.ConsumeIntegralInRange(-1, 2);
    s.GpsMode = in.ConsumeIntegralInRange(-1, 2);
    s.Output1PowerOnState = in.ConsumeBool();
    s.Output2PowerOnState = in.ConsumeBool();
    expected.Base1MessageContent = std::max(s.Base1MessageContent, 0);
    expected.Base2MessageContent = std::max(s.Base2MessageContent, 0);
    expected.GpsMode = std::max(s.GpsMode, 0);
    expected.Output1PowerOnState = s.Output1PowerOnState;
    expected.Output2PowerOnState = s.Output2PowerOnState;
    // Two output bits, then three two-bit codes. With output 2 on, output 1 off, base 2 item 1,
    // base 1 item 0 and GPS item 2 this is 80 | 20 | 0C | 03 = AF in hex.
    bytes[12] = (s.Output2PowerOnState ? 0x80 : 0) | (s.Output1PowerOnState ? 0x40 : 0) |
                kContentCode[s.Base2MessageContent + 1] << 4 |
                kContentCode[s.Base1MessageContent + 1] << 2 | kGpsCode[s.GpsMode + 1];
    const int used = in.ConsumeIntegral<uint8_t>();
    const int normallyOpen = in.ConsumeIntegral<uint8_t>();
    // Bit n belongs to input n, so a used byte of 5 marks the inputs with index 0 and 2.
    for (int n = 0; n < 8; ++n) {
        s.InputUsed[n] = ((used >> n) & 1) != 0;
        s.InputNormallyOpen[n] = ((normallyOpen >> n) & 1) != 0;
    }
    expected.InputUsed = s.InputUsed;
    expected.InputNormallyOpen = s.InputNormallyOpen;
    bytes[13] = used;
    bytes[14] = normallyOpen;

    const QString current = HexDigits(in, 8);
    const QString next = HexDigits(in, 8);
    // Kept to show that building a frame leaves the typed texts alone, for instance that it does
    // not replace "$0a" with "10" in the record.
    const EncoderSettings original = s;
    QString frame;
    try {
        frame = BuildEncoderFrame(s, current, next);
    } catch (const ConversionError &error) {
        Fail(QStringLiteral("encoder write refused valid settings: ") +
             QString::fromUtf8(error.what()));
    }
    FUZZ_REQUIRE(s == original, QStringLiteral("encoder write changed the record"));
    QString payload;
    // Bytes 4 and 8 are the addresses, whose slots in the array stay 0 and are not read. The loop
    // yields 14 bytes, or 28 digits.
    for (int byte = 1; byte <= 14; ++byte) {
        payload += (byte == 4 || byte == 8) ? (byte == 4 ? s.Base1Address : s.Base2Address).mid(2)
                                            : Pair(bytes[byte]);
    }
    RequireEqual(frame.left(frame.size() - 2), QStringLiteral(":09FF34") + current + payload + next,
                 "encoder frame");
    RequireWellFormed(frame, "encoder frame");

    // The payload starts at 15, after the colon, six header digits and the eight digits of
    // current. Neither current nor next is part of the reply.
    const QString reply = DeviceReply(QStringLiteral("09FF33"), frame.mid(15, 28));
    FUZZ_REQUIRE(CheckReplyIntegrity(reply, 1),
                 QStringLiteral("encoder reply not intact: ") + reply);
    EncoderSettings decoded;
    // Planted so that a decode which leaves the address untouched, or adds to it, fails the
    // comparison.
    decoded.Base1Address = QStringLiteral("stale");
    DecodeEncoderReply(reply, decoded);
    FUZZ_REQUIRE(decoded == expected,
                 QStringLiteral("encoder settings did not survive the round trip"));
}

void MasterRoundTrip(FuzzedDataProvider &in) {
    MasterSettings s;
    MasterSettings expected;
    QString payload;
    const int interval = in.ConsumeIntegralInRange(0, 255);
    s.NetTestInterval = NumberText(in, interval);
    expected.NetTestInterval = QString::number(interval);
    payload += Pair(interval);
    auto address = [&in, &payload](QString &field) {
        QStringList typed;
        QStringList canonical;
        for (int part = 0; part < 4; ++part) {
            const int value = in.ConsumeIntegralInRange(0, 255);
            typed.append(NumberText(in, value));
            canonical.append(QString::number(value));
            payload += Pair(value);
        }
        field = typed.join(QLatin1Char('.'));
        return canonical.join(QLatin1Char('.'));
    };
    expected.NetTestAddress = address(s.NetTestAddress);
    for (int i = 0; i < 8; ++i) {
        expected.RouteAddress[i] = address(s.RouteAddress[i]);
    }
    // The ports have a loop of their own because the block holds all the addresses first and then
    // all the ports. Joining the two loops would interleave them in the payload.
    for (int i = 0; i < 8; ++i) {
        const int port = in.ConsumeIntegralInRange(0, 65535);
        s.RoutePort[i] = NumberText(in, port);
        expected.RoutePort[i] = QString::number(port);
        payload += LittleEndian(port, 2);
    }

    const QString current = HexDigits(in, 8);
    const QString next = HexDigits(in, 8);
    QString frame;
    try {
        frame = BuildMasterFrame(s, current, next);
    } catch (const ConversionError &error) {
        Fail(QStringLiteral("master write refused valid settings: ") +
             QString::fromUtf8(error.what()));
    }
    // One interval byte, nine addresses of four bytes and eight ports of two make 53 bytes. They
    // start at digit 17, after the "00", which gives the 106 digits cut out for the reply.
    RequireEqual(frame.left(frame.size() - 2),
                 QStringLiteral(":08FF34") + current + QStringLiteral("00") + payload +
                     QStringLiteral("01") + next,
                 "master frame");
    RequireWellFormed(frame, "master frame");

    // The device answers with one byte before the block and two after it.
    const QString block = HexDigits(in, 2) + frame.mid(17, 106) + HexDigits(in, 4);
    const QString reply = DeviceReply(QStringLiteral("08FF33"), block);
    FUZZ_REQUIRE(CheckReplyIntegrity(reply, 2),
                 QStringLiteral("master reply not intact: ") + reply);
    MasterSettings decoded;
    // The last port is the one a decoding loop that stops early would miss.
    decoded.RoutePort[7] = QStringLiteral("stale");
    DecodeMasterReply(reply, decoded);
    FUZZ_REQUIRE(decoded == expected,
                 QStringLiteral("master settings did not survive the round trip"));
}

// A text of printable code page 1250 characters, shorter than `limit`, and its bytes.
QString DeviceText(FuzzedDataProvider &in, int limit, QString &hex) {
    // Staying below the limit leaves room for the 00 that ends the text in its field. A limit of 1
    // therefore always gives an empty text.
    const int length = in.ConsumeIntegralInRange(0, limit - 1);
    QString text;
    hex.clear();
    for (int i = 0; i < length; ++i) {
        int byte = in.ConsumeIntegralInRange(0x20, 0xFF);
        if (byte == 0x7F || (byte >= 0x80 && kHighHalf[byte - 0x80] == 0)) {
            // The remainder is at most 94, so the result lies between 20 and 7E hex and cannot be
            // 7F again. Byte 81 hex is 129, which leaves 34 and becomes 42 hex, 'B'.
            byte = 0x20 + byte % 0x5F; // back into printable ASCII
        }
        text += byte < 0x80 ? QChar(static_cast<char16_t>(byte)) : QChar(kHighHalf[byte - 0x80]);
        hex += Pair(byte);
    }
    return text;
}

// A text field of `width` bytes: the text's bytes, one 00, blanks up to the width.
QString Field(const QString &hex, int width) {
    // The bytes 4142 in a field of 6 become 414200202020. An empty text in a field of 1 is just
    // 00.
    QString field = hex + QStringLiteral("00");
    while (field.size() < 2 * width) {
        field += QStringLiteral("20");
    }
    return field.left(2 * width);
}

// The two layouts share their first 96 bytes and differ in the last 32. With odometer set, the
// password shrinks to a single byte and the numbers and codes take up the room; otherwise it has
// 16 bytes and zeros follow. Both come to 128 bytes, which the two frames split evenly.
void SlaveRoundTrip(FuzzedDataProvider &in) {
    const bool odometer = in.ConsumeBool();
    SlaveSettings s;
    QString apn, ip, pin, phone, user, password;
    s.GprsApn = DeviceText(in, 32, apn);
    s.GprsIp = DeviceText(in, 17, ip);
    s.SimPin = DeviceText(in, 6, pin);
    s.PhoneNumber = DeviceText(in, 16, phone);
    s.GprsUser = DeviceText(in, 16, user);
    s.GprsPassword = DeviceText(in, odometer ? 1 : 16, password);

    QString expectedBlock = Field(apn, 32) + QStringLiteral("C0A81542") + Field(ip, 20) +
                            Field(pin, 6) + QStringLiteral("01FF") + Field(phone, 16) +
                            Field(user, 16);
    // The upper bounds are the largest values that fit the three, three, two and four bytes these
    // numbers occupy. They are drawn for either layout, but only used with odometer set.
    const qint64 driftLength = in.ConsumeIntegralInRange<qint64>(0, 16777215);
    const qint64 driftWidth = in.ConsumeIntegralInRange<qint64>(0, 16777215);
    const qint64 autosave = in.ConsumeIntegralInRange<qint64>(0, 65535);
    const qint64 reading = in.ConsumeIntegralInRange<qint64>(0, 4294967295);
    if (odometer) {
        s.DriftLength = NumberText(in, driftLength);
        s.DriftWidth = NumberText(in, driftWidth);
        s.AutosaveTime = NumberText(in, autosave);
        s.Odometer = NumberText(in, reading);
        s.PreservedBytes = HexDigits(in, 4);
        s.EncoderVersion = HexDigits(in, 2);
        s.DeviceCode = HexDigits(in, 4);
        expectedBlock +=
            Field(password, 1) + LittleEndian(driftLength, 3) + LittleEndian(driftWidth, 3) +
            LittleEndian(autosave, 2) + LittleEndian(reading, 4) + s.PreservedBytes.toUpper() +
            s.EncoderVersion.toUpper() + s.DeviceCode.toUpper() + QString(28, QLatin1Char('0'));
    } else {
        // Not written in this layout, so not even looked at: anything goes.
        const std::string junk = in.ConsumeRandomLengthString(12);
        s.DriftLength = s.AutosaveTime = s.PreservedBytes = QString::fromLatin1(junk.c_str());
        s.DriftWidth = s.Odometer = s.EncoderVersion = s.DeviceCode = QStringLiteral("x");
        expectedBlock += Field(password, 16) + QString(32, QLatin1Char('0'));
    }

    QString block;
    QString frames[2];
    try {
        block = BuildSlaveBlock(s, odometer);
        frames[0] = BuildSlaveFrame(block, kFactoryCode, 1);
        frames[1] = BuildSlaveFrame(block, kFactoryCode, 2);
    } catch (const ConversionError &error) {
        Fail(QStringLiteral("slave write refused valid settings: ") +
             QString::fromUtf8(error.what()));
    }
    // Upper case on this side only, since the expected block is already built that way while the
    // preserved bytes, version and device code may go out as typed.
    RequireEqual(block.toUpper(), expectedBlock, "slave block");
    for (int n = 0; n < 2; ++n) {
        const QString &frame = frames[n];
        // The colon and header take 7 digits, the code 8, length and position 4 and the half block
        // 128, together 147. The inner check follows at 147 and the closing check at 149, which
        // makes 151.
        RequireEqual(frame.left(147),
                     QStringLiteral(":08FF36") + kFactoryCode +
                         (n == 0 ? QStringLiteral("4000") : QStringLiteral("4040")) +
                         block.mid(128 * n, 128),
                     n == 0 ? "slave frame 1" : "slave frame 2");
        // The inner check closes the length byte to the block; the closing check is always
        // the header's with the factory code.
        FUZZ_REQUIRE(frame.size() == 151 && fuzz::RefPairSum(frame.mid(15, 134)) == 0 &&
                         frame.mid(149) ==
                             fuzz::RefCheckDigits(QStringLiteral("08FF36") + FactoryAccessCode()),
                     QStringLiteral("slave frame %1 checks: %2").arg(n + 1).arg(frame));
        // With the factory code the closing check makes the frame an ordinary line.
        if (FactoryAccessCode() == kFactoryCode) {
            // The pairs from the length byte through the inner check add up to 0, and so do
            // header, code and closing check once the codes agree. The whole frame then does too.
            RequireWellFormed(frame, n == 0 ? "slave frame 1" : "slave frame 2");
        }
    }

    // The device stores the two halves and sends the block back.
    const QString reply =
        DeviceReply(QStringLiteral("08FF35"), frames[0].mid(19, 128) + frames[1].mid(19, 128));
    FUZZ_REQUIRE(CheckReplyIntegrity(reply, 3), QStringLiteral("slave reply not intact: ") + reply);
    SlaveSettings decoded;
    QString caption = QStringLiteral("stale");
    DecodeSlaveReply(reply, decoded, caption);
    // Holds in both layouts. The version itself is compared with the input only when odometer is
    // set, because the other layout does not carry it.
    RequireEqual(caption, QStringLiteral("Wersja: ") + decoded.EncoderVersion, "version caption");
    RequireEqual(decoded.GprsApn, s.GprsApn, "APN");
    RequireEqual(decoded.GprsIp, s.GprsIp, "IP");
    RequireEqual(decoded.SimPin, s.SimPin, "PIN");
    RequireEqual(decoded.PhoneNumber, s.PhoneNumber, "phone number");
    RequireEqual(decoded.GprsUser, s.GprsUser, "user");
    RequireEqual(decoded.GprsPassword, s.GprsPassword, "password");
    if (odometer) {
        RequireEqual(decoded.DriftLength, QString::number(driftLength), "drift length");
        RequireEqual(decoded.DriftWidth, QString::number(driftWidth), "drift width");
        RequireEqual(decoded.AutosaveTime, QString::number(autosave), "autosave");
        RequireEqual(decoded.Odometer, QString::number(reading), "odometer");
        RequireEqual(decoded.PreservedBytes, s.PreservedBytes.toUpper(), "preserved");
        RequireEqual(decoded.EncoderVersion, s.EncoderVersion.toUpper(), "version");
        RequireEqual(decoded.DeviceCode, s.DeviceCode.toUpper(), "device code");
    }
}

} // namespace

// The three trips draw from one provider in turn, so an added or moved draw changes what a stored
// input means for everything after it. Once the input is used up, draws return the lowest value of
// their range, so even an empty input runs all three.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzedDataProvider in(data, size);
    EncoderRoundTrip(in);
    MasterRoundTrip(in);
    SlaveRoundTrip(in);
    return 0;
}
