// The encoder/GPS block codec: reply payload -> record -> write payload and frame, and the
// texts that must be refused before anything reaches the device.

#include "encoder/EncoderCodec.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QTest>

#include <map>

// Runs the encoder block codec in both directions through QtTest tables, with no device or window
// involved. A 28-digit hex payload is wrapped as a stored reply, decoded into an EncoderSettings
// record, and built back into a payload or a whole frame that is compared as text. Expectations
// are mostly one sample block with a byte or a field changed, so a failure points at a narrow
// spot. Reading and writing are not exact inverses: remainders and codes without an item are
// normalised, and the tables pin down how. The cases share nothing but constants, so their order
// does not matter.
Q_DECLARE_METATYPE(EncoderSettings)

namespace {

// A plausible block: intervals 5 s and 10 s, counts 3/1 and 2/1, addresses 0x01 and 0x02,
// info every 15/60 min, GPS on for 15 s, base 2 "Dane z kodera", base 1 "Dane z GPS", GPS on,
// inputs 1-6 used, only the engine input normally open.
const QString kBlock = QStringLiteral("14030101280201020F3C3C2D7E02");

// A stored reply as the engine keeps it: header, payload, check; no ':' and no CR.
QString Reply(const QString &payload) {
    // The six header digits put payload byte 1 at offset 6 of the reply. The check is computed
    // over header and payload together, so the body has to be complete before AppendLrc() sees it.
    const QString body = QStringLiteral("09FF33") + payload;
    return body + AppendLrc(body);
}

// Starts from a default record, so whatever the decode does not assign keeps its default. A
// ConversionError passes straight through to the caller, which is why the tables feed this helper
// payloads whose byte 12 is valid hex.
EncoderSettings Decoded(const QString &payload) {
    EncoderSettings settings;
    DecodeEncoderReply(Reply(payload), settings);
    return settings;
}

// Payload with one byte (1..14) replaced.
QString WithByte(const QString &payload, int byte, const QString &pair) {
    // Works on a copy, so calls can be nested to change several bytes of the shared block.
    QString result = payload;
    // Bytes count from 1 and take two digits each: byte 12 starts at 2 * 11 = 22, where kBlock
    // holds "2D". The pair must be two characters long, or every later byte would shift.
    result.replace(2 * (byte - 1), 2, pair);
    return result;
}

// Prints bit 7 first, so the text reads like the binary form of the payload byte although the
// array index is the bit number. The used inputs of the sample block give 01111110, which is 7E.
QString Bits(const std::array<bool, 8> &flags) {
    QString text;
    for (int n = 7; n >= 0; --n) {
        text += flags[static_cast<size_t>(n)] ? QLatin1Char('1') : QLatin1Char('0');
    }
    return text;
}

// One line per record so a failed comparison shows what differs.
QString Describe(const EncoderSettings &s) {
    // Each arg() call fills the lowest markers still open, so the chain has to follow the
    // numbering: four texts take %1 to %4, then the number takes %5. A new field needs its marker
    // and its argument at the same place in the order.
    return QStringLiteral("b1[%1 %2 %3 %4 c%5] b2[%6 %7 %8 %9 c%10] gps[%11 %12] in[%13 %14] "
                          "out[%15 %16] info[%17 %18]")
        .arg(s.Base1Address, s.Base1InputRepeats, s.Base1TestRepeats, s.Base1RepeatInterval)
        .arg(s.Base1MessageContent)
        .arg(s.Base2Address, s.Base2InputRepeats, s.Base2TestRepeats, s.Base2RepeatInterval)
        .arg(s.Base2MessageContent)
        .arg(s.GpsMode)
        .arg(s.GpsPowerOnTime, Bits(s.InputUsed), Bits(s.InputNormallyOpen))
        .arg(s.Output1PowerOnState)
        .arg(s.Output2PowerOnState)
        .arg(s.InfoIntervalEngineOn, s.InfoIntervalEngineOff);
}

// Gives fields of the same kind the same value, which suits payloads made of one repeated digit
// and makes a recognisable starting record. The count also fills the two info intervals, because
// those are whole bytes 0..255 like the repeats; the seconds go to the three quarter-scaled
// fields.
EncoderSettings Uniform(const QString &address, const QString &count, const QString &seconds,
                        int content, int gps, bool flags) {
    EncoderSettings s;
    s.Base1Address = s.Base2Address = address;
    s.Base1InputRepeats = s.Base1TestRepeats = s.Base2InputRepeats = s.Base2TestRepeats = count;
    s.InfoIntervalEngineOn = s.InfoIntervalEngineOff = count;
    s.Base1RepeatInterval = s.Base2RepeatInterval = s.GpsPowerOnTime = seconds;
    s.Base1MessageContent = s.Base2MessageContent = content;
    s.GpsMode = gps;
    s.InputUsed.fill(flags);
    s.InputNormallyOpen.fill(flags);
    s.Output1PowerOnState = s.Output2PowerOnState = flags;
    return s;
}

using TextField = QString EncoderSettings::*;
// Maps the field names used in the refusal table to member pointers, so one test body can put a
// bad text into whichever field a row names. The map is built on the first call, and a name
// missing from it makes at() throw std::out_of_range.
const std::map<QString, TextField> &TextFields() {
    static const std::map<QString, TextField> fields = {
        {QStringLiteral("Base1Address"), &EncoderSettings::Base1Address},
        {QStringLiteral("Base1InputRepeats"), &EncoderSettings::Base1InputRepeats},
        {QStringLiteral("Base1TestRepeats"), &EncoderSettings::Base1TestRepeats},
        {QStringLiteral("Base1RepeatInterval"), &EncoderSettings::Base1RepeatInterval},
        {QStringLiteral("Base2Address"), &EncoderSettings::Base2Address},
        {QStringLiteral("Base2InputRepeats"), &EncoderSettings::Base2InputRepeats},
        {QStringLiteral("Base2TestRepeats"), &EncoderSettings::Base2TestRepeats},
        {QStringLiteral("Base2RepeatInterval"), &EncoderSettings::Base2RepeatInterval},
        {QStringLiteral("GpsPowerOnTime"), &EncoderSettings::GpsPowerOnTime},
        {QStringLiteral("InfoIntervalEngineOn"), &EncoderSettings::InfoIntervalEngineOn},
        {QStringLiteral("InfoIntervalEngineOff"), &EncoderSettings::InfoIntervalEngineOff},
    };
    return fields;
}

// Eight hex digits, the form an access code must have, so a refusal in a test that uses it comes
// from the other input.
const QString kCode = QStringLiteral("52617384");

} // namespace

// QtTest runs the private slots in declaration order and calls each X_data() before X() to fill
// its table, then runs X() once per row. A new table therefore needs both slots, with the names
// matching exactly.
class EncoderCodecTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decode_data();
    void decode();
    void failedDecodeChangesNothing_data();
    void failedDecodeChangesNothing();
    void twoBitCodesRead_data();
    void twoBitCodesRead();
    void twoBitCodesWrite_data();
    void twoBitCodesWrite();
    void readThenWrite_data();
    void readThenWrite();
    void payloadByte_data();
    void payloadByte();
    void frameLayout_data();
    void frameLayout();
    void refusals_data();
    void refusals();
    void encodingLeavesRecordAlone();
};

void EncoderCodecTest::decode_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<EncoderSettings>("expected");

    // Zero bits do not mean item 0 everywhere: content code 00 is item 2, while GPS code 00 is
    // mode 0.
    QTest::newRow("all 00") << Reply(QString(28, QLatin1Char('0')))
                            << Uniform(QStringLiteral("0x00"), QStringLiteral("0"),
                                       QStringLiteral("0"), 2, 0, false);
    // Quarter fields top out at 63, since 255 / 4 is 63 remainder 3. Code 11 stands for content
    // item 0 but for GPS mode 2.
    QTest::newRow("all FF") << Reply(QString(28, QLatin1Char('F')))
                            << Uniform(QStringLiteral("0xFF"), QStringLiteral("255"),
                                       QStringLiteral("63"), 0, 2, true);

    // Expected values for kBlock, written out by hand rather than decoded, so the decoder is not
    // checked against itself. The later rows copy this record and change just what their bytes
    // change.
    EncoderSettings sample = Uniform({}, {}, {}, 0, 0, false);
    // Byte 1 is 14 hex, which is 20 quarters of a second, so 5 s. Byte 5 is 28 hex, 40 quarters,
    // so 10 s.
    sample.Base1RepeatInterval = QStringLiteral("5");
    sample.Base1InputRepeats = QStringLiteral("3");
    sample.Base1TestRepeats = QStringLiteral("1");
    sample.Base1Address = QStringLiteral("0x01");
    sample.Base2RepeatInterval = QStringLiteral("10");
    sample.Base2InputRepeats = QStringLiteral("2");
    sample.Base2TestRepeats = QStringLiteral("1");
    sample.Base2Address = QStringLiteral("0x02");
    sample.InfoIntervalEngineOn = QStringLiteral("15");
    sample.InfoIntervalEngineOff = QStringLiteral("60");
    sample.GpsPowerOnTime = QStringLiteral("15");
    // Byte 12 is 2D, in bits 00 10 11 01: both outputs off, base 2 code 10 for item 1, base 1 code
    // 11 for item 0, GPS code 01 for mode 1.
    sample.Base2MessageContent = 1;
    sample.Base1MessageContent = 0;
    sample.GpsMode = 1;
    // The list starts with bit 0, the reverse of how the byte is written: 7E is 0111 1110, so bits
    // 1 to 6 are set. Byte 14 is 02, which sets bit 1 alone.
    sample.InputUsed = {false, true, true, true, true, true, true, false};
    sample.InputNormallyOpen = {false, true, false, false, false, false, false, false};
    QTest::newRow("sample block") << Reply(kBlock) << sample;

    // Header and check digits are the engine's business; the decode looks at the payload only.
    QTest::newRow("header and check not examined")
        << QStringLiteral("000000") + kBlock + QStringLiteral("ZZ") << sample;

    // Quarter fields drop the remainder; the address keeps the device's digits as they are.
    EncoderSettings odd = sample;
    // DF is 223, and 223 / 4 gives 55 remainder 3. Byte 11 is 09, which gives 2 remainder 1.
    odd.Base1RepeatInterval = QStringLiteral("55");
    odd.GpsPowerOnTime = QStringLiteral("2");
    odd.Base2Address = QStringLiteral("0x1f");
    QTest::newRow("quarters rounded down, address as sent")
        << Reply(WithByte(
               WithByte(WithByte(kBlock, 1, QStringLiteral("DF")), 11, QStringLiteral("09")), 8,
               QStringLiteral("1f")))
        << odd;

    // 15 is 00 01 01 01 in bits. Code 01 has no content item and reads as -1, yet the same two
    // bits are mode 1 for GPS.
    EncoderSettings codes15 = sample;
    codes15.Output1PowerOnState = codes15.Output2PowerOnState = false;
    codes15.Base1MessageContent = codes15.Base2MessageContent = -1;
    codes15.GpsMode = 1;
    QTest::newRow("byte 12 = 15: no content item, GPS on")
        << Reply(WithByte(kBlock, 12, QStringLiteral("15"))) << codes15;

    // 02 is 00 00 00 10 in bits. Here the contents are valid, code 00 being item 2, and GPS code
    // 10 is the one without an item.
    EncoderSettings codes02 = sample;
    codes02.Base1MessageContent = codes02.Base2MessageContent = 2;
    codes02.GpsMode = -1;
    QTest::newRow("byte 12 = 02: no GPS item")
        << Reply(WithByte(kBlock, 12, QStringLiteral("02"))) << codes02;

    // AD is 10 10 11 01 in bits, the sample's 2D with bit 7 added. Bit 7 is output 2 and bit 6 is
    // output 1, so a decoder that swapped the two would fail here.
    EncoderSettings outputs = sample;
    outputs.Output2PowerOnState = true;
    outputs.Base2MessageContent = 1;
    outputs.Base1MessageContent = 0;
    outputs.GpsMode = 1;
    QTest::newRow("byte 12 = AD: output 2 on, output 1 off")
        << Reply(WithByte(kBlock, 12, QStringLiteral("AD"))) << outputs;

    // Bits 0 and 7 of the input bytes are kept in the record so they can go back unchanged.
    EncoderSettings edges = sample;
    // 81 sets bits 0 and 7. 40 sets bit 6, which belongs to input 1, because the inputs are
    // numbered down from bit 6.
    edges.InputUsed = {true, false, false, false, false, false, false, true};
    edges.InputNormallyOpen = {false, false, false, false, false, false, true, false};
    QTest::newRow("input bits 0 and 7, input 1 normally open")
        << Reply(WithByte(WithByte(kBlock, 13, QStringLiteral("81")), 14, QStringLiteral("40")))
        << edges;

    // A count that is not hex reads as 0 rather than stopping the read.
    EncoderSettings lenient = sample;
    // G1 costs just its own count, and "7?" clears the whole input byte instead of keeping the
    // valid digit. The reply is assembled by hand with a 00 check, so AppendLrc() is not given
    // digits that are not hex.
    lenient.Base1InputRepeats = QStringLiteral("0");
    lenient.InputUsed.fill(false);
    QTest::newRow("non-hex count and input byte read as 0")
        << QStringLiteral("09FF33") +
               WithByte(WithByte(kBlock, 2, QStringLiteral("G1")), 13, QStringLiteral("7?")) +
               QStringLiteral("00")
        << lenient;
}

void EncoderCodecTest::decode() {
    QFETCH(QString, reply);
    QFETCH(EncoderSettings, expected);
    // The target starts with values no decode of the tables gives as text, so a field that the
    // decode forgets to assign still says "old" and fails the comparison.
    EncoderSettings settings =
        Uniform(QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old"), 1, 1, true);
    DecodeEncoderReply(reply, settings);
    // The text comparison comes first because it shows which field differs; the record comparison
    // after it also covers anything Describe() does not print.
    QCOMPARE(Describe(settings), Describe(expected));
    QVERIFY(settings == expected);
}

void EncoderCodecTest::failedDecodeChangesNothing_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("message");
    QTest::newRow("byte 12 not hex")
        << QStringLiteral("09FF33") + WithByte(kBlock, 12, QStringLiteral("X5")) +
               QStringLiteral("00")
        << "'$X5' is not a valid integer value";
    // 23 digits are eleven whole bytes and the "2" of 2D, and half a byte is refused rather than
    // read as 2. No check digits are added, since a following 0 would complete the byte to a valid
    // 20.
    QTest::newRow("reply ends inside byte 12")
        << QStringLiteral("09FF33") + kBlock.left(23) << "'$2' is not a valid integer value";
    QTest::newRow("reply ends before byte 12")
        << QStringLiteral("09FF33") + kBlock.left(8) << "'$' is not a valid integer value";
}

// The record must never mix two devices: bytes 1-4 decode before byte 12 in the field order,
// and a decode that stopped there would leave base 1 new and everything else old.
void EncoderCodecTest::failedDecodeChangesNothing() {
    QFETCH(QString, reply);
    QFETCH(QString, message);
    // The starting record comes from zeros, so it differs from kBlock in each of bytes 1 to 4 and
    // a partly applied decode cannot go unnoticed.
    EncoderSettings settings = Decoded(QString(28, QLatin1Char('0')));
    const EncoderSettings before = settings;
    try {
        DecodeEncoderReply(reply, settings);
        QFAIL("the decode was expected to fail");
    } catch (const ConversionError &error) {
        QCOMPARE(error.Reason(), message);
        // A bad byte in a reply is not blamed on an input field, unlike the range and address
        // refusals on the write side, so the optional field has to stay empty.
        QVERIFY(!error.Field().has_value());
    }
    QCOMPARE(Describe(settings), Describe(before));
}

// The same two bits mean different things to the two readers. Each has one code without an item,
// 01 for content and 10 for GPS, and reports it as -1.
void EncoderCodecTest::twoBitCodesRead_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("gps");
    QTest::newRow("11") << "11" << 0 << 2;
    QTest::newRow("10") << "10" << 1 << -1;
    QTest::newRow("01") << "01" << -1 << 1;
    QTest::newRow("00") << "00" << 2 << 0;
}

void EncoderCodecTest::twoBitCodesRead() {
    QFETCH(QString, code);
    QFETCH(int, content);
    QFETCH(int, gps);
    QCOMPARE(MessageContentFromCode(code), content);
    QCOMPARE(GpsModeFromCode(code), gps);
}

// Values outside 0..2 fall back to the code of item 0, which is 11 for content and 00 for GPS. An
// unreadable code is therefore not restored by a write: content 01 reads as -1 and goes out as 11.
void EncoderCodecTest::twoBitCodesWrite_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("contentCode");
    QTest::addColumn<QString>("gpsCode");
    QTest::newRow("0") << 0 << "11"
                       << "00";
    QTest::newRow("1") << 1 << "10"
                       << "01";
    QTest::newRow("2") << 2 << "00"
                       << "11";
    QTest::newRow("-1 sends item 0") << -1 << "11"
                                     << "00";
    QTest::newRow("3 sends item 0") << 3 << "11"
                                    << "00";
}

void EncoderCodecTest::twoBitCodesWrite() {
    QFETCH(int, value);
    QFETCH(QString, contentCode);
    QFETCH(QString, gpsCode);
    QCOMPARE(MessageContentToCode(value), contentCode);
    QCOMPARE(GpsModeToCode(value), gpsCode);
}

// Lists where a block that is read and written back unedited comes out different, and where it
// must not.
void EncoderCodecTest::readThenWrite_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("written");
    QTest::newRow("all 00") << QString(28, QLatin1Char('0')) << QString(28, QLatin1Char('0'));
    // The two low bits of the quarter bytes (1, 5, 11) are not kept.
    QTest::newRow("all FF") << QString(28, QLatin1Char('F'))
                            << QStringLiteral("FCFFFFFFFCFFFFFFFFFFFCFFFFFF");
    QTest::newRow("sample block reproduced") << kBlock << kBlock;
    // 15 is 00 01 01 01: both contents read as -1 and go out as 11, GPS 01 survives, giving 00 11
    // 11 01 = 3D.
    QTest::newRow("byte 12 = 15 -> 3D")
        << WithByte(kBlock, 12, QStringLiteral("15")) << WithByte(kBlock, 12, QStringLiteral("3D"));
    // GPS code 10 reads as -1 and goes out as 00, while content code 00 is item 2 and stays, so
    // the byte becomes 00.
    QTest::newRow("byte 12 = 02 -> 00")
        << WithByte(kBlock, 12, QStringLiteral("02")) << WithByte(kBlock, 12, QStringLiteral("00"));
    // 223 reads as 55 s, and 55 * 4 is 220 = DC.
    QTest::newRow("interval DF -> DC")
        << WithByte(kBlock, 1, QStringLiteral("DF")) << WithByte(kBlock, 1, QStringLiteral("DC"));
    QTest::newRow("power-on 3C kept")
        << WithByte(kBlock, 11, QStringLiteral("3C")) << WithByte(kBlock, 11, QStringLiteral("3C"));
    QTest::newRow("power-on 09 -> 08")
        << WithByte(kBlock, 11, QStringLiteral("09")) << WithByte(kBlock, 11, QStringLiteral("08"));
    QTest::newRow("input bits 0 and 7 carried")
        << WithByte(WithByte(kBlock, 13, QStringLiteral("81")), 14, QStringLiteral("FF"))
        << WithByte(WithByte(kBlock, 13, QStringLiteral("81")), 14, QStringLiteral("FF"));
    // The address is kept as text, so its letter case survives the round trip.
    QTest::newRow("lowercase address sent as read")
        << WithByte(kBlock, 4, QStringLiteral("0a")) << WithByte(kBlock, 4, QStringLiteral("0a"));
}

void EncoderCodecTest::readThenWrite() {
    QFETCH(QString, read);
    QFETCH(QString, written);
    QCOMPARE(BuildEncoderPayload(Decoded(read)), written);
}

void EncoderCodecTest::payloadByte_data() {
    QTest::addColumn<EncoderSettings>("settings");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("pair");

    // Every row starts from this decoded sample; with() edits a copy, so no row sees the change of
    // another.
    const EncoderSettings base = Decoded(kBlock);
    auto with = [&base](const std::function<void(EncoderSettings &)> &change) {
        EncoderSettings s = base;
        change(s);
        return s;
    };

    // Seconds are stored times four: 55 * 4 = 220 = DC.
    QTest::newRow("interval 55 s")
        << with([](auto &s) { s.Base1RepeatInterval = "55"; }) << 1 << "DC";
    QTest::newRow("interval 1 s") << with([](auto &s) { s.Base1RepeatInterval = "1"; }) << 1
                                  << "04";
    // 63 * 4 = 252 = FC still fits in a byte; 64 * 4 = 256 would not, hence the 0..63 limit in the
    // refusal table.
    QTest::newRow("interval 63 s, the largest")
        << with([](auto &s) { s.Base2RepeatInterval = "63"; }) << 5 << "FC";
    QTest::newRow("power-on 15 s") << with([](auto &s) { s.GpsPowerOnTime = "15"; }) << 11 << "3C";
    QTest::newRow("power-on 2 s, two digits")
        << with([](auto &s) { s.GpsPowerOnTime = "2"; }) << 11 << "08";
    QTest::newRow("info 0 min") << with([](auto &s) { s.InfoIntervalEngineOn = "0"; }) << 9 << "00";
    QTest::newRow("info 255 min") << with([](auto &s) { s.InfoIntervalEngineOff = "255"; }) << 10
                                  << "FF";
    QTest::newRow("count 9") << with([](auto &s) { s.Base2TestRepeats = "9"; }) << 7 << "09";
    // What the integer conversion accepts besides plain digits.
    QTest::newRow("leading zeros are decimal")
        << with([](auto &s) { s.Base1InputRepeats = "010"; }) << 2 << "0A";
    QTest::newRow("leading blanks")
        << with([](auto &s) { s.Base1TestRepeats = "  7"; }) << 3 << "07";
    // A number is converted and printed again in uppercase, so $1f leaves as 1F. An address is
    // copied digit by digit and keeps its lowercase, as the row with 0x1f shows.
    QTest::newRow("$ hex") << with([](auto &s) { s.Base2InputRepeats = "$1f"; }) << 6 << "1F";
    QTest::newRow("address 0x07") << with([](auto &s) { s.Base1Address = "0x07"; }) << 4 << "07";
    QTest::newRow("address typed lowercase")
        << with([](auto &s) { s.Base2Address = "0x1f"; }) << 8 << "1f";

    // Byte 12: output 2, output 1, base 2 code, base 1 code, GPS code.
    QTest::newRow("mixed codes") << with([](auto &s) {
        // Base 2 item 0 is 11, base 1 item 1 is 10 and GPS mode 1 is 01, so the byte is 00 11 10
        // 01 = 39.
        s.Output1PowerOnState = s.Output2PowerOnState = false;
        s.Base2MessageContent = 0;
        s.Base1MessageContent = 1;
        s.GpsMode = 1;
    }) << 12 << "39";
    // Takes its arguments in the order of the bits, highest first. Content 2 and GPS 0 both encode
    // as 00, so rows that pass them isolate the bits under test.
    const auto codes = [&with](bool out2, bool out1, int base2, int base1, int gps) {
        return with([=](EncoderSettings &s) {
            s.Output2PowerOnState = out2;
            s.Output1PowerOnState = out1;
            s.Base2MessageContent = base2;
            s.Base1MessageContent = base1;
            s.GpsMode = gps;
        });
    };
    QTest::newRow("output 2 alone") << codes(true, false, 2, 2, 0) << 12 << "80";
    QTest::newRow("output 1 alone") << codes(false, true, 2, 2, 0) << 12 << "40";
    QTest::newRow("GPS code 11 kept") << codes(false, false, 2, 2, 2) << 12 << "03";
    // Both contents become 11 and GPS becomes 00, giving 00 11 11 00 = 3C.
    QTest::newRow("no selection sends item 0") << codes(false, false, -1, -1, -1) << 12 << "3C";

    // Input "1" is bit 6 ... input "6" (engine) is bit 1.
    QTest::newRow("inputs 1-6 used")
        << with([](auto &s) { s.InputUsed = {false, true, true, true, true, true, true, false}; })
        << 13 << "7E";
    QTest::newRow("engine input alone") << with([](auto &s) {
        s.InputUsed = {false, true, false, false, false, false, false, false};
    }) << 13 << "02";
    QTest::newRow("bits 0 and 7 normally open") << with([](auto &s) {
        s.InputNormallyOpen = {true, false, false, false, false, false, false, true};
    }) << 14 << "81";
}

void EncoderCodecTest::payloadByte() {
    QFETCH(EncoderSettings, settings);
    QFETCH(int, byte);
    QFETCH(QString, pair);
    const QString payload = BuildEncoderPayload(settings);
    // Fourteen bytes of two digits. The length is checked first because the offsets below mean
    // nothing in a payload of another size.
    QCOMPARE(payload.size(), 28);
    QCOMPARE(payload.mid(2 * (byte - 1), 2), pair);
    // The change lands in its own byte only; every other byte is the base block's.
    QCOMPARE(WithByte(payload, byte, QStringLiteral("..")),
             WithByte(kBlock, byte, QStringLiteral("..")));
}

// The check is the two's complement of the byte sum. In the first row the bytes after the colon
// add up to 0x574, and 0x100 - 0x74 = 0x8C; in the second they add up to 0x54C, which gives B4.
void EncoderCodecTest::frameLayout_data() {
    QTest::addColumn<QString>("currentCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<QString>("frame");
    QTest::newRow("uppercase codes") << kCode << "12345678"
                                     << ":09FF345261738414030101280201020F3C3C2D7E02123456788C";
    // Lowercase digits go out as typed and still count with their value in the check.
    QTest::newRow("lowercase codes as typed")
        << "abcdef01"
        << "0a0b0c0d"
        << ":09FF34abcdef0114030101280201020F3C3C2D7E020a0b0c0dB4";
}

void EncoderCodecTest::frameLayout() {
    QFETCH(QString, currentCode);
    QFETCH(QString, newCode);
    QFETCH(QString, frame);
    const QString built = BuildEncoderFrame(Decoded(kBlock), currentCode, newCode);
    QCOMPARE(built, frame);
    // Colon and header 09FF34 take 7 characters, the current code 8, the payload 28, the new code
    // 8 and the check 2. The payload therefore starts at 7 + 8 = 15, and the frame text carries no
    // line end.
    QCOMPARE(built.size(), 53);
    QCOMPARE(built.mid(15, 28), kBlock);
}

// Each message is a fragment that the error text must contain, so many rows give just its
// beginning. Range and address refusals quote the text as typed, for example '-0001' and not -1.
void EncoderCodecTest::refusals_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    const QString notInteger = QStringLiteral("is not a valid integer value");
    QTest::newRow("count 256") << "Base1InputRepeats"
                               << "256"
                               << "encoder.Base1InputRepeats: wartość '256' jest poza "
                                  "zakresem 0..255";
    QTest::newRow("count -1") << "Base1TestRepeats"
                              << "-1"
                              << "encoder.Base1TestRepeats: wartość '-1' jest poza zakresem";
    QTest::newRow("base 2 count") << "Base2InputRepeats"
                                  << "1000"
                                  << "encoder.Base2InputRepeats: wartość '1000'";
    QTest::newRow("base 2 test count") << "Base2TestRepeats"
                                       << "-0001"
                                       << "encoder.Base2TestRepeats: wartość '-0001'";
    QTest::newRow("interval 64 s") << "Base1RepeatInterval"
                                   << "64"
                                   << "encoder.Base1RepeatInterval: wartość '64' jest poza "
                                      "zakresem 0..63";
    QTest::newRow("interval negative") << "Base2RepeatInterval"
                                       << "-1"
                                       << "encoder.Base2RepeatInterval: wartość '-1'";
    // $40 is 64 in decimal, so the limit applies to the converted value, not to the look of the
    // text.
    QTest::newRow("interval $40") << "Base2RepeatInterval"
                                  << "$40"
                                  << "encoder.Base2RepeatInterval: wartość '$40'";
    QTest::newRow("power-on 64 s") << "GpsPowerOnTime"
                                   << "64"
                                   << "encoder.GpsPowerOnTime";
    QTest::newRow("info 300 min") << "InfoIntervalEngineOn"
                                  << "300"
                                  << "encoder.InfoIntervalEngineOn: wartość "
                                     "'300' jest poza zakresem 0..255";
    QTest::newRow("info negative") << "InfoIntervalEngineOff"
                                   << "-5"
                                   << "encoder.InfoIntervalEngineOff";
    // Texts that are not numbers keep the standard conversion message.
    QTest::newRow("info empty") << "InfoIntervalEngineOff"
                                << ""
                                << "'' is not a valid integer value";
    QTest::newRow("info letters") << "InfoIntervalEngineOn"
                                  << "abc"
                                  << "'abc' " + notInteger;
    // Blanks are tolerated in front of a number but not behind it; compare the "leading blanks"
    // row of payloadByte_data().
    QTest::newRow("trailing blank") << "Base1InputRepeats"
                                    << "5 "
                                    << "'5 ' " + notInteger;
    QTest::newRow("fraction") << "Base1RepeatInterval"
                              << "2.5"
                              << "'2.5' " + notInteger;
    // Addresses: anything but "0x" + two hex digits would shift the rest of the frame.
    QTest::newRow("address one digit") << "Base1Address"
                                       << "0x5"
                                       << "encoder.Base1Address: adres '0x5'";
    QTest::newRow("address three digits") << "Base2Address"
                                          << "0x123"
                                          << "encoder.Base2Address: adres '0x123'";
    QTest::newRow("address without 0x") << "Base1Address"
                                        << "05"
                                        << "encoder.Base1Address";
    QTest::newRow("address not hex") << "Base2Address"
                                     << "0xG1"
                                     << "encoder.Base2Address";
    QTest::newRow("address empty") << "Base1Address"
                                   << ""
                                   << "encoder.Base1Address";
    // The prefix is matched with a lowercase x, even though the digits may be in either case.
    QTest::newRow("address 0X") << "Base2Address"
                                << "0X05"
                                << "encoder.Base2Address";
    // Access codes: exactly eight hex digits, and the refusal never repeats the code.
    QTest::newRow("current code short") << "currentCode"
                                        << "5261738"
                                        << "encoder.CurrentCode";
    QTest::newRow("current code not hex") << "currentCode"
                                          << "5261738Z"
                                          << "encoder.CurrentCode";
    QTest::newRow("new code long") << "newCode"
                                   << "526173840"
                                   << "encoder.NewCode";
    QTest::newRow("new code empty") << "newCode"
                                    << ""
                                    << "encoder.NewCode";
}

void EncoderCodecTest::refusals() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);

    // Everything starts out valid and exactly one input is then spoiled, so the refusal can be
    // traced to that input.
    EncoderSettings settings = Decoded(kBlock);
    QString currentCode = kCode;
    QString newCode = kCode;
    // The two codes are arguments of BuildEncoderFrame() and not members of the record, so they
    // are picked out before the map lookup, which has no entry for them.
    if (field == QLatin1String("currentCode")) {
        currentCode = text;
    } else if (field == QLatin1String("newCode")) {
        newCode = text;
    } else {
        settings.*(TextFields().at(field)) = text;
    }

    try {
        const QString frame = BuildEncoderFrame(settings, currentCode, newCode);
        QFAIL(qPrintable(QStringLiteral("refusal expected, got the frame ") + frame));
    } catch (const ConversionError &error) {
        const QString described = QString::fromUtf8(error.what());
        QVERIFY2(described.contains(message), qPrintable(described));
        // Both code rows end in "Code" and no record field name does. The empty text is left out
        // because every string contains the empty string, and the check would fail for no reason.
        if (field.endsWith(QLatin1String("Code")) && !text.isEmpty()) {
            QVERIFY2(!described.contains(text), "the refusal repeats the access code");
        }
    }
}

// Encoding only reads the record; a refused write must not have "fixed" anything either.
void EncoderCodecTest::encodingLeavesRecordAlone() {
    EncoderSettings settings = Decoded(kBlock);
    settings.Base1RepeatInterval = QStringLiteral("64");
    const EncoderSettings before = settings;
    // 64 s is out of range, so this goes down the refusal path; the 7 s below takes the successful
    // path, and the record is compared after each.
    QVERIFY_THROWS_EXCEPTION(ConversionError, BuildEncoderFrame(settings, kCode, kCode));
    QVERIFY(settings == before);
    settings.Base1RepeatInterval = QStringLiteral("7");
    const EncoderSettings valid = settings;
    BuildEncoderFrame(settings, kCode, kCode);
    QVERIFY(settings == valid);
}

// Needs no application object, because the codec works on strings and records alone.
QTEST_APPLESS_MAIN(EncoderCodecTest)
#include "tst_encodercodec.moc"
