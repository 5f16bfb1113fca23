// Arbitrary reply lines through the integrity check and the three block decoders. A decode
// never crashes; one that fails leaves the record as it was; one that succeeds gives a record
// that the matching write takes back without complaint and turns into the reply's own block
// (less what the record cannot carry).

#include "FuzzChecks.h"

#include "encoder/EncoderCodec.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"
#include "master/MasterCodec.h"
#include "slave/SlaveCodec.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

using fuzz::Fail;
using fuzz::RequireEqual;

// Characters between the ':' and the CR that each block's reply needs: header, block, check.
int RefMinimumLength(int kind) {
    switch (kind) {
    case 1:
        return 6 + 28 + 2;
    case 2:
        return 6 + 2 + 106 + 2;
    case 3:
        return 6 + 256 + 2;
    default:
        return 2;
    }
}

bool RefIntact(const QString &reply, int kind) {
    QStringView line(reply);
    if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
    }
    if (line.size() < RefMinimumLength(kind) || line.size() % 2 != 0) {
        return false;
    }
    for (qsizetype k = 0; k < line.size(); k += 2) {
        if (!fuzz::RefHexValue(line.mid(k, 2))) {
            return false;
        }
    }
    return fuzz::RefPairSum(line) == 0;
}

// A record that no decode produces, so a partial overwrite shows.
EncoderSettings EncoderSentinel() {
    EncoderSettings s;
    s.Base1Address = s.Base2Address = QStringLiteral("old address");
    s.Base1InputRepeats = s.Base2InputRepeats = QStringLiteral("old repeats");
    s.Base1TestRepeats = s.Base2TestRepeats = QStringLiteral("old tests");
    s.Base1RepeatInterval = s.Base2RepeatInterval = QStringLiteral("old interval");
    s.Base1MessageContent = s.Base2MessageContent = s.GpsMode = 7;
    s.GpsPowerOnTime = QStringLiteral("old time");
    s.InputUsed.fill(true);
    s.InputNormallyOpen.fill(true);
    s.Output1PowerOnState = s.Output2PowerOnState = true;
    s.InfoIntervalEngineOn = s.InfoIntervalEngineOff = QStringLiteral("old info");
    return s;
}

// Payload byte k (1..14) of an encoder reply; shorter or empty past the end.
QString EncoderPair(const QString &reply, int byte) {
    return reply.mid(2 * byte + 4, 2);
}

int LenientValue(const QString &pair) {
    return pair.size() == 2 ? static_cast<int>(fuzz::RefHexValue(pair).value_or(0)) : 0;
}

QString UpperPair(int value) {
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

void CheckEncoder(const QString &reply) {
    EncoderSettings settings = EncoderSentinel();
    const EncoderSettings before = settings;
    const bool codesReadable =
        fuzz::RefHexValue(EncoderPair(reply, 12)).has_value() && EncoderPair(reply, 12).size() == 2;
    try {
        DecodeEncoderReply(reply, settings);
    } catch (const ConversionError &) {
        FUZZ_REQUIRE(!codesReadable, QStringLiteral("encoder decode refused a readable byte 12"));
        FUZZ_REQUIRE(settings == before,
                     QStringLiteral("failed encoder decode changed the record"));
        return;
    }
    FUZZ_REQUIRE(codesReadable, QStringLiteral("encoder decode took an unreadable byte 12"));

    // Written back, the record gives the reply's payload with the low two bits of the quarter
    // bytes dropped and the codes without an item of their own replaced by item 0's.
    const bool addressesHex =
        fuzz::RefHexValue(EncoderPair(reply, 4)) && EncoderPair(reply, 4).size() == 2 &&
        fuzz::RefHexValue(EncoderPair(reply, 8)) && EncoderPair(reply, 8).size() == 2;
    QString payload;
    try {
        payload = BuildEncoderPayload(settings);
    } catch (const ConversionError &error) {
        FUZZ_REQUIRE(!addressesHex, QStringLiteral("decoded encoder record refused: ") +
                                        QString::fromUtf8(error.what()));
        return;
    }
    FUZZ_REQUIRE(addressesHex, QStringLiteral("encoder write took a malformed address"));

    QString expected;
    for (int byte = 1; byte <= 14; ++byte) {
        const QString pair = EncoderPair(reply, byte);
        int value = LenientValue(pair);
        switch (byte) {
        case 1:
        case 5:
        case 11:
            value &= 0xFC;
            break;
        case 12: {
            int content2 = (value >> 4) & 3;
            int content1 = (value >> 2) & 3;
            int gps = value & 3;
            content2 = content2 == 1 ? 3 : content2;
            content1 = content1 == 1 ? 3 : content1;
            gps = gps == 2 ? 0 : gps;
            value = (value & 0xC0) | (content2 << 4) | (content1 << 2) | gps;
            break;
        }
        default:
            break;
        }
        expected += (byte == 4 || byte == 8) ? pair : UpperPair(value);
    }
    RequireEqual(payload, expected, "encoder reply decoded and written back");
}

// Four digits low byte first; a short text keeps what it has, anything not hex is a zero port.
int PortValue(const QString &digits) {
    return static_cast<int>(fuzz::RefHexValue(digits.mid(2, 2) + digits.left(2)).value_or(0));
}

void CheckMaster(const QString &reply) {
    MasterSettings settings;
    settings.NetTestInterval = QStringLiteral("old");
    DecodeMasterReply(reply, settings);

    // Every field now holds canonical numbers, so the write takes the record back; the block
    // it writes is the reply's, each unreadable byte (each unreadable port) as zero.
    QString payload;
    try {
        payload = BuildMasterPayload(settings);
    } catch (const ConversionError &error) {
        Fail(QStringLiteral("decoded master record refused: ") + QString::fromUtf8(error.what()));
    }
    const QString block = reply.left(118).mid(8);
    QString expected;
    auto byteAt = [&block](int digit) {
        const QString pair = block.mid(digit, 2);
        return static_cast<int>(fuzz::RefHexValue(pair).value_or(0));
    };
    for (int byte = 0; byte < 1 + 4 * 9; ++byte) {
        expected += UpperPair(byteAt(2 * byte));
    }
    for (int port = 0; port < 8; ++port) {
        const int value = PortValue(block.mid(74 + 4 * port, 4));
        expected += UpperPair(value & 0xFF) + UpperPair(value >> 8);
    }
    RequireEqual(payload, expected, "master reply decoded and written back");
}

SlaveSettings SlaveSentinel() {
    SlaveSettings s;
    s.GprsApn = s.GprsIp = s.SimPin = s.PhoneNumber = QStringLiteral("old text");
    s.GprsUser = s.GprsPassword = QStringLiteral("old secret");
    s.DriftLength = s.DriftWidth = s.AutosaveTime = s.Odometer = QStringLiteral("old number");
    s.PreservedBytes = s.EncoderVersion = s.DeviceCode = QStringLiteral("old hex");
    return s;
}

// A plain decimal count, 0 to 4294967295: no sign, no leading zeros.
bool IsCanonicalDecimal(const QString &text) {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return ok && QString::number(value) == text;
}

void CheckSlave(const QString &reply) {
    SlaveSettings settings = SlaveSentinel();
    const SlaveSettings before = settings;
    QString caption = QStringLiteral("old caption");
    try {
        DecodeSlaveReply(reply, settings, caption);
    } catch (const ConversionError &) {
        FUZZ_REQUIRE(!RefIntact(reply, 3), QStringLiteral("slave decode refused an intact reply"));
        FUZZ_REQUIRE(settings == before && caption == QStringLiteral("old caption"),
                     QStringLiteral("failed slave decode changed the record or the caption"));
        return;
    }
    RequireEqual(caption, QStringLiteral("Wersja: ") + settings.EncoderVersion, "version caption");
    const struct {
        const QString &text;
        int longest;
    } texts[] = {
        {settings.GprsApn, 32},  {settings.GprsIp, 16},
        {settings.SimPin, 6},    {settings.PhoneNumber, 16},
        {settings.GprsUser, 16}, {settings.GprsPassword, IsOdometerLayout(caption) ? 1 : 16}};
    for (const auto &field : texts) {
        FUZZ_REQUIRE(
            field.text.size() <= field.longest && !field.text.contains(QChar(0)),
            QStringLiteral("slave text field '%1' too long or holds a NUL").arg(field.text));
    }
    for (const QString *number : {&settings.DriftLength, &settings.DriftWidth,
                                  &settings.AutosaveTime, &settings.Odometer}) {
        FUZZ_REQUIRE(IsCanonicalDecimal(*number),
                     QStringLiteral("slave number '%1' is not a plain decimal").arg(*number));
    }
    FUZZ_REQUIRE(settings.PreservedBytes.size() <= 4 && settings.EncoderVersion.size() <= 2 &&
                     settings.DeviceCode.size() <= 4,
                 QStringLiteral("slave hex fields too long"));

    if (!RefIntact(reply, 3)) {
        return;
    }
    // An intact reply's record goes back out in either layout, whatever its bytes, and the
    // odometer layout writes the numbers and hex fields back as the reply carried them. A
    // device of another version may hold a longer password than the odometer layout takes;
    // there it is cut to one character first, as the technician would have to.
    try {
        BuildSlaveBlock(settings, false);
    } catch (const ConversionError &error) {
        Fail(QStringLiteral("decoded slave record refused in the basic layout: ") +
             QString::fromUtf8(error.what()));
    }
    QString block;
    SlaveSettings forOdometer = settings;
    forOdometer.GprsPassword = settings.GprsPassword.left(1);
    try {
        block = BuildSlaveBlock(forOdometer, true);
    } catch (const ConversionError &error) {
        Fail(QStringLiteral("decoded slave record refused in the odometer layout: ") +
             QString::fromUtf8(error.what()));
    }
    RequireEqual(block.mid(2 * 97, 2 * 17).toUpper(), reply.mid(6 + 2 * 97, 2 * 17).toUpper(),
                 "slave numbers and hex fields written back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (const QString &reply : fuzz::InputTexts(data, size)) {
        for (int kind = 0; kind <= 3; ++kind) {
            FUZZ_REQUIRE(CheckReplyIntegrity(reply, kind) == RefIntact(reply, kind),
                         QStringLiteral("CheckReplyIntegrity(kind %1) disagrees").arg(kind));
        }
        CheckEncoder(reply);
        CheckMaster(reply);
        CheckSlave(reply);
    }
    return 0;
}
