/*
 * Tests the conversions between the master block's hex text and its settings, using fixed strings
 * only, without a port or a device. One group decodes whole replies or single hex pieces into
 * display text; the other encodes settings text into hex and complete write frames, including
 * texts that must be refused with a ConversionError naming the field. Decoding is lenient and
 * turns missing or bad digits into zeros, while encoding is strict. The two directions meet in the
 * test that decodes a reply and writes it back unchanged. Tests share only constants and helper
 * functions, so they don't depend on the order they run in.
 */
#include "link/TextHelpers.h"
#include "master/MasterCodec.h"

#include <QTest>

namespace {

// 53 settings bytes: period 15, test address 192.168.1.100, the eight route addresses, then
// the eight ports low byte first (2001, 0, 65535, 80, 1, 256, 4660, 8080).
const char kBlock[] = "0F"
                      "C0A80164"
                      "0A000001"
                      "FFFFFFFF"
                      "00000000"
                      "7F000001"
                      "C0A80001"
                      "01020304"
                      "08080808"
                      "AC10FE01"
                      "D107"
                      "0000"
                      "FFFF"
                      "5000"
                      "0100"
                      "0001"
                      "3412"
                      "901F";

// A reply line as the engine stores it: without its ':' and with its CR. The byte before the
// block and the two after it carry values that must not reach the settings or a write.
QString Reply(const QString &block) {
    // With kBlock the body is 59 bytes: three header bytes, the spare A5, 53 settings bytes and
    // two trailing bytes. The block therefore starts at byte 4, character 8, and the tests that
    // cut or compare replies count from there.
    const QString body =
        QStringLiteral("08FF33") + QStringLiteral("A5") + block + QStringLiteral("EE77");
    // The sum wraps at 256 and the check digits are its two's complement. For kBlock the body adds
    // up to 0x1112, so the low byte is 0x12 and the digits are EE.
    quint8 sum = 0;
    for (char byte : QByteArray::fromHex(body.toLatin1())) {
        sum = static_cast<quint8>(sum + static_cast<quint8>(byte));
    }
    return body +
           QStringLiteral("%1")
               .arg(static_cast<quint8>(0 - sum), 2, 16, QLatin1Char('0'))
               .toUpper() +
           QLatin1Char('\r');
}

MasterSettings KnownSettings() {
    MasterSettings settings;
    settings.NetTestInterval = QStringLiteral("15");
    settings.NetTestAddress = QStringLiteral("192.168.1.100");
    for (int i = 0; i < 8; ++i) {
        settings.RouteAddress[i] = QStringLiteral("10.0.0.%1").arg(i + 1);
        settings.RoutePort[i] = QString::number(2001 + i);
    }
    return settings;
}

// A refusal as its field key and reason: "master.RoutePort[3]: <reason>".
QString Described(const ConversionError &error) {
    return QString::fromUtf8(error.what());
}

// The complete text expected from what() when a value is no integer, for example
// "master.RoutePort[3]: 'x' is not a valid integer value".
QString NotAnInteger(const QString &field, const QString &text) {
    return field + QStringLiteral(": '") + text + QStringLiteral("' is not a valid integer value");
}

// The 8-bit sum of every byte of a frame's body and check digits: 0 when the Lrc is right.
int FrameSum(const QString &frame) {
    // The leading ':' is not part of the sum. The cast reads each byte as 0..255 even where char
    // is signed, which keeps the remainder from going negative. The frame for KnownSettings adds
    // up to 0xCBC before its check digits 44, which bring it to 0xD00, remainder 0.
    int sum = 0;
    for (char byte : QByteArray::fromHex(frame.mid(1).toLatin1())) {
        sum += static_cast<quint8>(byte);
    }
    return sum % 256;
}

// Names the converter a table row is meant for, so that one table and one test body can serve
// bytes, addresses and ports.
enum class Conversion { Byte, Address, Port };

// Covers the encoding direction only. A ConversionError from the converter passes through to the
// caller, and the field is handed on so that the error can name it.
QString Convert(Conversion conversion, const QString &text, const FieldId &field) {
    switch (conversion) {
    case Conversion::Byte:
        return ByteTextToHex(text, field);
    case Conversion::Address:
        return AddressTextToHex(text, field);
    case Conversion::Port:
        return PortTextToHex(text, field);
    }
    // Reached only by a value outside the enumerators; the empty text matches no expected hex.
    return {};
}

// The key below is this field as the messages spell it, block, name and row in brackets, so the
// two constants have to change together.
const FieldId kField{BlockId::Master, QStringLiteral("RouteAddress"), 5};
const QString kFieldKey = QStringLiteral("master.RouteAddress[5]");

} // namespace

// Lets Conversion be stored in a test table column and fetched again. It has to stand outside the
// anonymous namespace and ahead of the first addColumn that uses the type.
Q_DECLARE_METATYPE(Conversion)

class MasterCodecTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds a test's rows by name, the test's own name followed by _data, so both slots of
    // a pair must be renamed together.
    void decodeReply_data();
    void decodeReply();
    void decodeShortReplyGivesZeros();
    void decodeHexTexts_data();
    void decodeHexTexts();
    void encodeTexts_data();
    void encodeTexts();
    void refusedTexts_data();
    void refusedTexts();
    void payloadStopsAtFirstError_data();
    void payloadStopsAtFirstError();
    void frameForKnownSettings();
    void unchangedSettingsWriteBackTheReplyBlock();
    void frameRefusesBadAccessCodes_data();
    void frameRefusesBadAccessCodes();
    void frameKeepsLowercaseCodesAsTyped();
};

void MasterCodecTest::decodeReply_data() {
    // clang-format off
    QTest::addColumn<QString>("reply");
    QTest::newRow("uppercase") << Reply(QString::fromLatin1(kBlock));
    // Lowers the header and check digits too. Both rows share the same expected values, so the
    // decoder has to read hex digits in either case.
    QTest::newRow("lowercase") << Reply(QString::fromLatin1(kBlock)).toLower();
    // clang-format on
}

void MasterCodecTest::decodeReply() {
    QFETCH(QString, reply);
    MasterSettings settings;
    // Leftovers from an earlier read or edit must all be replaced.
    settings.NetTestInterval = QStringLiteral("old");
    settings.NetTestAddress = QStringLiteral("old");
    settings.RouteAddress.fill(QStringLiteral("old"));
    settings.RoutePort.fill(QStringLiteral("old"));

    DecodeMasterReply(reply, settings);

    // A decoder that started one byte early would take the spare A5 for the period and give 165
    // here.
    QCOMPARE(settings.NetTestInterval, QStringLiteral("15"));
    QCOMPARE(settings.NetTestAddress, QStringLiteral("192.168.1.100"));
    const std::array<QString, 8> addresses = {
        QStringLiteral("10.0.0.1"),  QStringLiteral("255.255.255.255"), QStringLiteral("0.0.0.0"),
        QStringLiteral("127.0.0.1"), QStringLiteral("192.168.0.1"),     QStringLiteral("1.2.3.4"),
        QStringLiteral("8.8.8.8"),   QStringLiteral("172.16.254.1")};
    // Rows 4 and 5 hold 0100 and 0001, which are 1 and 256 with the low byte first. Reading the
    // high byte first would exchange them.
    const std::array<QString, 8> ports = {QStringLiteral("2001"),  QStringLiteral("0"),
                                          QStringLiteral("65535"), QStringLiteral("80"),
                                          QStringLiteral("1"),     QStringLiteral("256"),
                                          QStringLiteral("4660"),  QStringLiteral("8080")};
    QCOMPARE(settings.RouteAddress, addresses);
    QCOMPARE(settings.RoutePort, ports);
}

void MasterCodecTest::decodeShortReplyGivesZeros() {
    // The engine refuses such a reply before decoding, but the decoder itself stays total:
    // 60 characters hold the block up to the first byte of route 5's address.
    const QString reply = Reply(QString::fromLatin1(kBlock)).left(60);
    MasterSettings settings;
    DecodeMasterReply(reply, settings);
    QCOMPARE(settings.NetTestInterval, QStringLiteral("15"));
    QCOMPARE(settings.RouteAddress[4], QStringLiteral("192.168.0.1"));
    // After the 8 characters of header and spare byte, 52 remain, which is 26 bytes: 1 for the
    // period, 4 for the test address, 20 for routes 0 to 4 and the 01 that starts route 5. The
    // three parts beyond the cut read as 0.
    QCOMPARE(settings.RouteAddress[5], QStringLiteral("1.0.0.0"));
    QCOMPARE(settings.RouteAddress[6], QStringLiteral("0.0.0.0"));
    QCOMPARE(settings.RouteAddress[7], QStringLiteral("0.0.0.0"));
    // The ports follow all the route addresses, so they lie wholly beyond the cut.
    for (const QString &port : settings.RoutePort) {
        QCOMPARE(port, QStringLiteral("0"));
    }

    DecodeMasterReply(QString(), settings);
    QCOMPARE(settings.NetTestInterval, QStringLiteral("0"));
    QCOMPARE(settings.NetTestAddress, QStringLiteral("0.0.0.0"));
}

void MasterCodecTest::decodeHexTexts_data() {
    // clang-format off
    QTest::addColumn<Conversion>("conversion");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("text");
    QTest::newRow("byte 0F") << Conversion::Byte << "0F" << "15";
    QTest::newRow("byte ff") << Conversion::Byte << "ff" << "255";
    // A bad digit makes the whole byte 0; the good digit before it is not kept as 1.
    QTest::newRow("byte non-hex") << Conversion::Byte << "1G" << "0";
    QTest::newRow("byte empty") << Conversion::Byte << "" << "0";
    QTest::newRow("address") << Conversion::Address << "C0A80164" << "192.168.1.100";
    QTest::newRow("address zero") << Conversion::Address << "00000000" << "0.0.0.0";
    // Only the part holding the bad digit reads as 0.
    QTest::newRow("address one bad part") << Conversion::Address << "0AZZ0101" << "10.0.1.1";
    // The two bytes present give 10 and 1, and each missing part counts as 0.
    QTest::newRow("address cut short") << Conversion::Address << "0A01" << "10.1.0.0";
    QTest::newRow("port low byte first") << Conversion::Port << "D107" << "2001";
    QTest::newRow("port zero") << Conversion::Port << "0000" << "0";
    QTest::newRow("port highest") << Conversion::Port << "FFFF" << "65535";
    // Low byte 00 and high byte 01 make 1 * 256.
    QTest::newRow("port high byte only") << Conversion::Port << "0001" << "256";
    // A bad digit spoils the whole port, not just its byte.
    QTest::newRow("port non-hex") << Conversion::Port << "D1G7" << "0";
    QTest::newRow("port empty") << Conversion::Port << "" << "0";
    // clang-format on
}

// Calls the decoders directly, because Convert only goes from text to hex.
void MasterCodecTest::decodeHexTexts() {
    QFETCH(Conversion, conversion);
    QFETCH(QString, hex);
    QFETCH(QString, text);
    switch (conversion) {
    case Conversion::Byte:
        QCOMPARE(HexToByteText(hex), text);
        break;
    case Conversion::Address:
        QCOMPARE(HexToAddressText(hex), text);
        break;
    case Conversion::Port:
        QCOMPARE(HexToPortText(hex), text);
        break;
    }
}

// Spellings the encoders must accept. The result is uppercase and of fixed width whatever was
// typed: 2 digits for a byte, 8 for an address, 4 for a port.
void MasterCodecTest::encodeTexts_data() {
    // clang-format off
    QTest::addColumn<Conversion>("conversion");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hex");
    QTest::newRow("byte 15") << Conversion::Byte << "15" << "0F";
    QTest::newRow("byte 0") << Conversion::Byte << "0" << "00";
    QTest::newRow("byte 255") << Conversion::Byte << "255" << "FF";
    // Read as octal, 010 would give 08.
    QTest::newRow("byte leading zero is decimal") << Conversion::Byte << "010" << "0A";
    QTest::newRow("byte leading blanks") << Conversion::Byte << "  7" << "07";
    // A leading '$' marks a hexadecimal number. Its digits may be lowercase, but the output is
    // uppercase.
    QTest::newRow("byte dollar hex") << Conversion::Byte << "$ff" << "FF";
    QTest::newRow("byte plus sign") << Conversion::Byte << "+9" << "09";
    QTest::newRow("address zero") << Conversion::Address << "0.0.0.0" << "00000000";
    QTest::newRow("address leading zeros") << Conversion::Address << "010.1.1.1" << "0A010101";
    QTest::newRow("address leading blank") << Conversion::Address << " 7.0.0.1" << "07000001";
    // Blanks are skipped in front of each part, not just at the start of the text. Blanks after a
    // number are refused, as the rows of refusedTexts show.
    QTest::newRow("address blank before a part")
        << Conversion::Address << "1. 2.  3.4" << "01020304";
    // The '$' counts for its own part only, so hexadecimal and decimal parts can be mixed: $C0 is
    // 192 and $A8 is 168, while the last two are plain 1.
    QTest::newRow("address dollar parts") << Conversion::Address << "$C0.$A8.1.1" << "C0A80101";
    QTest::newRow("address highest") << Conversion::Address << "255.255.255.255" << "FFFFFFFF";
    QTest::newRow("port 2001") << Conversion::Port << "2001" << "D107";
    QTest::newRow("port 0") << Conversion::Port << "0" << "0000";
    QTest::newRow("port 65535") << Conversion::Port << "65535" << "FFFF";
    QTest::newRow("port 256") << Conversion::Port << "256" << "0001";
    // Decimal 80 is 0x0050, sent low byte first as 50 00.
    QTest::newRow("port leading blank and zeros") << Conversion::Port << " 0080" << "5000";
    QTest::newRow("port dollar hex") << Conversion::Port << "$1F90" << "901F";
    // clang-format on
}

void MasterCodecTest::encodeTexts() {
    QFETCH(Conversion, conversion);
    QFETCH(QString, text);
    QFETCH(QString, hex);
    QCOMPARE(Convert(conversion, text, kField), hex);
}

void MasterCodecTest::refusedTexts_data() {
    // clang-format off
    QTest::addColumn<Conversion>("conversion");
    QTest::addColumn<QString>("text");
    // Not an integer: the exact message with the failing text (for an address, the failing
    // part). Out of range: the quoted text and the accepted range must be named.
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("range");

    // The refusal quotes an empty text here, not the 1 that ends the address.
    QTest::newRow("address missing third dot") << Conversion::Address << "192.168.1" << "" << "";
    // The fourth part is everything after the third dot, so a fifth part is not dropped but spoils
    // the fourth, which is quoted as '4.5'.
    QTest::newRow("address five parts") << Conversion::Address << "1.2.3.4.5" << "4.5" << "";
    QTest::newRow("address trailing blank") << Conversion::Address << "1.2.3.4 " << "4 " << "";
    QTest::newRow("address empty") << Conversion::Address << "" << "" << "";
    QTest::newRow("address double dot") << Conversion::Address << "1..2.3" << "" << "";
    QTest::newRow("address leading dot") << Conversion::Address << ".1.2.3" << "" << "";
    QTest::newRow("address trailing dot") << Conversion::Address << "1.2.3." << "" << "";
    QTest::newRow("address with letters") << Conversion::Address << "1.2.x.4" << "x" << "";
    QTest::newRow("address part 256") << Conversion::Address << "256.0.0.0" << "256" << "0..255";
    QTest::newRow("address part 300 last")
        << Conversion::Address << "1.2.3.300" << "300" << "0..255";
    QTest::newRow("address negative part") << Conversion::Address << "-1.0.0.0" << "-1" << "0..255";
    // 268435456 is 0x10000000, whose low byte is 00. A range check made after cutting the number
    // down to a byte would accept it as 0.
    QTest::newRow("address part beyond 28 bits")
        << Conversion::Address << "1.2.3.268435456" << "268435456" << "0..255";
    QTest::newRow("byte empty") << Conversion::Byte << "" << "" << "";
    QTest::newRow("byte trailing blank") << Conversion::Byte << "5 " << "5 " << "";
    QTest::newRow("byte 300") << Conversion::Byte << "300" << "300" << "0..255";
    // The first value above the range; its last two hex digits alone would pass for 0.
    QTest::newRow("byte 256") << Conversion::Byte << "256" << "256" << "0..255";
    QTest::newRow("byte negative") << Conversion::Byte << "-1" << "-1" << "0..255";
    QTest::newRow("port 65536") << Conversion::Port << "65536" << "65536" << "0..65535";
    QTest::newRow("port 70000") << Conversion::Port << "70000" << "70000" << "0..65535";
    QTest::newRow("port negative") << Conversion::Port << "-1" << "-1" << "0..65535";
    // As a signed 32-bit number this would be -1, and read without a sign it is far above 65535,
    // so both readings are out of range. The message must quote the text as typed, not the number.
    QTest::newRow("port dollar all ones")
        << Conversion::Port << "$FFFFFFFF" << "$FFFFFFFF" << "0..65535";
    QTest::newRow("port empty") << Conversion::Port << "" << "" << "";
    QTest::newRow("port with blank inside") << Conversion::Port << "20 01" << "20 01" << "";
    QTest::newRow("port decimal point") << Conversion::Port << "2001.0" << "2001.0" << "";
    // clang-format on
}

void MasterCodecTest::refusedTexts() {
    QFETCH(Conversion, conversion);
    QFETCH(QString, text);
    QFETCH(QString, failing);
    QFETCH(QString, range);
    try {
        const QString hex = Convert(conversion, text, kField);
        // QFAIL leaves the test at once. Without it a text that was wrongly accepted would pass
        // unnoticed, since the checks below run only after an exception.
        QFAIL(qPrintable(QStringLiteral("accepted as ") + hex));
    } catch (const ConversionError &error) {
        // An empty range column stands for "not an integer", where the whole message is fixed. For
        // out-of-range values only the field, the quoted text and the range are checked, so the
        // rest of the wording may vary.
        if (range.isEmpty()) {
            QCOMPARE(Described(error), NotAnInteger(kFieldKey, failing));
        } else {
            QVERIFY2(error.Field() == kField, qPrintable(Described(error)));
            QVERIFY2(error.Reason().contains(QLatin1Char('\'') + failing + QLatin1Char('\'')),
                     qPrintable(Described(error)));
            QVERIFY2(error.Reason().contains(range), qPrintable(Described(error)));
        }
    }
}

void MasterCodecTest::payloadStopsAtFirstError_data() {
    // Each edit is "<field>=<text>" on otherwise good settings; several bad fields at once, and
    // the message must name the one that comes first on the wire.
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("interval before any address")
        << QStringList{"NetTestInterval=", "NetTestAddress=1.2.3"}
        << NotAnInteger(QStringLiteral("master.NetTestInterval"), "");
    QTest::newRow("test address before routes")
        << QStringList{"NetTestAddress=1.2.3", "RouteAddress0=x"}
        << NotAnInteger(QStringLiteral("master.NetTestAddress"), "");
    // All eight addresses go out before the first port, so route 7's address is named ahead of
    // port 0 despite its higher row.
    QTest::newRow("route addresses before ports")
        << QStringList{"RoutePort0=x", "RouteAddress7=1.2.3.4.5"}
        << NotAnInteger(QStringLiteral("master.RouteAddress[7]"), "4.5");
    QTest::newRow("ports in row order")
        << QStringList{"RoutePort5=", "RoutePort3=x"}
        << NotAnInteger(QStringLiteral("master.RoutePort[3]"), "x");
    // Only the field key is given, because the test compares the start of the message and the
    // wording of a range refusal is not fixed here.
    QTest::newRow("out of range port named by its row")
        << QStringList{"RoutePort5=70000"}
        << QStringLiteral("master.RoutePort[5]: ");
    // clang-format on
}

void MasterCodecTest::payloadStopsAtFirstError() {
    QFETCH(QStringList, edits);
    QFETCH(QString, message);
    MasterSettings settings = KnownSettings();
    for (const QString &edit : edits) {
        const QString field = edit.section(QLatin1Char('='), 0, 0);
        // Takes everything after the first '=', so "RoutePort5=" sets an empty text.
        const QString text = edit.section(QLatin1Char('='), 1);
        // The row is the last character of the name, which is enough for rows 0 to 7. For the two
        // NetTest fields it converts to 0 and is not used.
        const int row = field.right(1).toInt();
        if (field == QLatin1String("NetTestInterval")) {
            settings.NetTestInterval = text;
        } else if (field == QLatin1String("NetTestAddress")) {
            settings.NetTestAddress = text;
        } else if (field.startsWith(QLatin1String("RouteAddress"))) {
            settings.RouteAddress[row] = text;
        } else {
            // Any name not matched above is taken as a port, so a new kind of field needs its own
            // branch before this one.
            settings.RoutePort[row] = text;
        }
    }
    // Kept for the comparison at the end: a refused build must leave the settings as they were.
    const MasterSettings before = settings;
    try {
        // Both codes are well formed, so only the edited fields can cause the refusal.
        BuildMasterFrame(settings, QStringLiteral("52617384"), QStringLiteral("52617384"));
        QFAIL("a frame was built");
    } catch (const ConversionError &error) {
        QVERIFY2(Described(error).startsWith(message), qPrintable(Described(error)));
    }
    QCOMPARE(settings, before);
}

void MasterCodecTest::frameForKnownSettings() {
    const QString frame =
        BuildMasterFrame(KnownSettings(), QStringLiteral("52617384"), QStringLiteral("11223344"));
    // The frame is ':' and 67 bytes: 08FF34, the current code, 00, the 53 settings bytes, 01, the
    // new code and the check digits. That makes 1 + 2 * 67 = 135 characters, with no line ending.
    QCOMPARE(frame, QStringLiteral(":08FF3452617384000FC0A801640A0000010A0000020A0000030A000004"
                                   "0A0000050A0000060A0000070A000008D107D207D307D407D507D607D707"
                                   "D807011122334444"));
    QCOMPARE(frame.size(), 135);
    // The payload starts after ':' and eight bytes, at character 1 + 2 * 8 = 17, and its 53 bytes
    // take 106 characters.
    QCOMPARE(BuildMasterPayload(KnownSettings()), frame.mid(17, 106));
}

void MasterCodecTest::unchangedSettingsWriteBackTheReplyBlock() {
    const QString reply = Reply(QString::fromLatin1(kBlock));
    MasterSettings settings;
    DecodeMasterReply(reply, settings);
    const QString frame =
        BuildMasterFrame(settings, QStringLiteral("52617384"), QStringLiteral("0BADCAFE"));

    QCOMPARE(frame.size(), 135);
    QCOMPARE(frame.left(17), QStringLiteral(":08FF345261738400"));
    // Write bytes 8-60 are reply bytes 4-56; the bytes around the block in the reply (A5 before,
    // EE77 after) do not travel.
    QCOMPARE(frame.mid(1 + 2 * 8, 2 * 53), reply.mid(2 * 4, 2 * 53));
    // Byte 61 is the 01 right after the settings; the new code fills bytes 62 to 65.
    QCOMPARE(frame.mid(1 + 2 * 61, 10), QStringLiteral("010BADCAFE"));
    QCOMPARE(FrameSum(frame), 0);
}

void MasterCodecTest::frameRefusesBadAccessCodes_data() {
    // clang-format off
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("field");
    // Each row pairs this code with one bad code, so the field named in the refusal can only be
    // the bad one.
    const QString good = QStringLiteral("52617384");
    const QString current = QStringLiteral("master.CurrentCode");
    const QString next = QStringLiteral("master.NewCode");
    QTest::newRow("current too short") << "5261738" << good << current;
    QTest::newRow("current too long") << "526173840" << good << current;
    QTest::newRow("current not hex") << "5261738G" << good << current;
    QTest::newRow("current empty") << "" << good << current;
    // Eight characters long, so a length check alone would let it through. Unlike the numbers in
    // the settings, a code may not start with a blank.
    QTest::newRow("current with blank") << " 5261738" << good << current;
    QTest::newRow("new too short") << good << "1122334" << next;
    QTest::newRow("new not hex") << good << "1122334Z" << next;
    QTest::newRow("new too long") << good << "112233445" << next;
    // clang-format on
}

void MasterCodecTest::frameRefusesBadAccessCodes() {
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(QString, field);
    try {
        BuildMasterFrame(KnownSettings(), current, next);
        QFAIL("a frame was built");
    } catch (const ConversionError &error) {
        QVERIFY2(Described(error).startsWith(field + QStringLiteral(": ")),
                 qPrintable(Described(error)));
        // The refused code itself is never echoed back.
        const QString code = field.endsWith(QStringLiteral("NewCode")) ? next : current;
        // Every string contains the empty text, so a code with nothing left after trimming can't
        // be checked this way. Trimming also catches a code repeated without its blank.
        if (!code.trimmed().isEmpty()) {
            QVERIFY2(!error.Reason().contains(code.trimmed()), qPrintable(Described(error)));
        }
    }
}

void MasterCodecTest::frameKeepsLowercaseCodesAsTyped() {
    const QString frame =
        BuildMasterFrame(KnownSettings(), QStringLiteral("abcdef01"), QStringLiteral("a1b2c3d4"));
    // The current code starts after ':' and three bytes, at character 7; the new code starts at
    // byte 62, character 1 + 2 * 62 = 125.
    QCOMPARE(frame.mid(7, 8), QStringLiteral("abcdef01"));
    QCOMPARE(frame.mid(125, 8), QStringLiteral("a1b2c3d4"));
    // The check digits count the lowercase pairs by their value.
    QCOMPARE(FrameSum(frame), 0);
    // QByteArray::fromHex skips characters that are not hex digits, so a right sum alone would not
    // prove that the frame ends in two real digits.
    QVERIFY(IsHexText(frame.right(2), 2));
    QCOMPARE(frame.right(2), frame.right(2).toUpper());
}

// The conversions need no event loop or application object, so the test runs without creating one.
QTEST_APPLESS_MAIN(MasterCodecTest)
#include "tst_mastercodec.moc"
