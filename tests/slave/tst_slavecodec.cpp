// The slave block codec: the version rule, the field conversions in both directions, the block
// layouts, the two write frames and every refusal that keeps a bad text off the device.

#include "SlaveFixtures.h"
#include "blocks/CodePage1250.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"
#include "session/AllBlocks.h"
#include "slave/OdometerUnits.h"
#include "slave/SlaveCodec.h"

#include <QLocale>
#include <QTest>

#include <functional>
#include <limits>

namespace {

using Field = QString SlaveSettings::*;

// Each repetition adds one hex pair, so the result has 2 * count characters: Repeat("20", 31)
// gives 62 characters, the blanks that follow the 00 of an empty 32-byte text.
QString Repeat(const char *pair, int count) {
    return QString::fromLatin1(pair).repeated(count);
}

// Turns byte positions into hex character positions, two characters to a byte: BlockByte(block,
// 96, 2) takes characters 192 to 195. mid() gives a shorter text when the block ends early, so a
// truncated block shows up as a failed comparison rather than as an access past the end.
QString BlockByte(const QString &block, int first, int count = 1) {
    return block.mid(2 * first, 2 * count);
}

// The 8-bit sum of the hex pairs of a text.
int PairSum(const QString &hex) {
    int sum = 0;
    // The bound i + 1 leaves out an unpaired last digit. A pair that is not hex counts as 0,
    // because toInt() returns 0 when it fails, so the tests that use the sum compare the frame
    // length or contents as well.
    for (int i = 0; i + 1 < hex.size(); i += 2) {
        sum += hex.mid(i, 2).toInt(nullptr, 16);
    }
    return sum % 256;
}

// A refusal as its field key and reason: "slave.GprsApn: <reason>".
QString Described(const ConversionError &error) {
    // The bytes of what() are read as UTF-8, since the messages checked here hold Polish letters
    // and quoted characters such as '✓'.
    return QString::fromUtf8(error.what());
}

// Turns the field name of a data row into a pointer to the member, so one test body can set or
// read whichever field the row names. The names are case-sensitive, and the refusal tests also use
// them as the field part of a FieldId, so a key has to be spelled as the codec reports it.
Field FieldNamed(const QString &name) {
    static const QHash<QString, Field> fields = {
        {QStringLiteral("GprsApn"), &SlaveSettings::GprsApn},
        {QStringLiteral("GprsIp"), &SlaveSettings::GprsIp},
        {QStringLiteral("SimPin"), &SlaveSettings::SimPin},
        {QStringLiteral("PhoneNumber"), &SlaveSettings::PhoneNumber},
        {QStringLiteral("GprsUser"), &SlaveSettings::GprsUser},
        {QStringLiteral("GprsPassword"), &SlaveSettings::GprsPassword},
        {QStringLiteral("DriftLength"), &SlaveSettings::DriftLength},
        {QStringLiteral("DriftWidth"), &SlaveSettings::DriftWidth},
        {QStringLiteral("AutosaveTime"), &SlaveSettings::AutosaveTime},
        {QStringLiteral("Odometer"), &SlaveSettings::Odometer},
        {QStringLiteral("PreservedBytes"), &SlaveSettings::PreservedBytes},
        {QStringLiteral("EncoderVersion"), &SlaveSettings::EncoderVersion},
        {QStringLiteral("DeviceCode"), &SlaveSettings::DeviceCode},
    };
    // A name missing from the table yields a null member pointer, which must not be applied to a
    // SlaveSettings. A field used in a new data row therefore needs its entry above first.
    return fields.value(name);
}

} // namespace

// Lets an Extended travel through a QTest column and QFETCH, as the number formatting rows need.
// The macro specialises a Qt template, so it has to stand outside the unnamed namespace and before
// the first addColumn<Extended>.
Q_DECLARE_METATYPE(Extended)

class SlaveCodecTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test function. The slots below run in the order of
    // declaration, and a slot ending in _data fills the table for the slot of the same name
    // without the ending.
    void initTestCase();

    // Which layout applies, and whether the connected device still has the version that was read.
    void odometerLayoutNeedsTheExactCaption_data();
    void odometerLayoutNeedsTheExactCaption();
    void verificationComparesTheVersionByte_data();
    void verificationComparesTheVersionByte();

    // From the settings to the 128-byte block: positions, fill, limits and character conversion.
    void emptyBasicBlockHasTheFixedBytesAndFill();
    void textFieldsFillTheirWrittenWidth_data();
    void textFieldsFillTheirWrittenWidth();
    void textsLongerThanTheDeviceTakesAreRefused_data();
    void textsLongerThanTheDeviceTakesAreRefused();
    void odometerLayoutPlacesNumbersAndHexFields_data();
    void odometerLayoutPlacesNumbersAndHexFields();
    void basicLayoutIgnoresTheOdometerFields();
    void polishLettersTravelAsCodePage1250_data();
    void polishLettersTravelAsCodePage1250();
    void codePageTableRoundTrips();

    // From the reply back to the settings, alone and as a round trip with the builder.
    void writeThenReadAgrees_data();
    void writeThenReadAgrees();
    void decodeOfABasicDeviceTakesVersionFromPassword();
    void decodeReadsFourByteValuesUnsigned_data();
    void decodeReadsFourByteValuesUnsigned();
    void userNameNeverShowsThePassword();
    void odometerPasswordStopsAtItsByte();
    void readThenWriteIsNeverRefused_data();
    void readThenWriteIsNeverRefused();
    void damagedReplyChangesNothing_data();
    void damagedReplyChangesNothing();

    // Texts and access codes that must end in a ConversionError instead of a block or frame.
    void refusals_data();
    void refusals();
    void accessCodeRefusals_data();
    void accessCodeRefusals();

    // The two frames that carry the block, with their inner and closing checks.
    void framesCarryBothHalvesWithTheirChecks();
    void closingCheckIgnoresTheCurrentCode();
    void lowercaseCodeGoesAsTyped();

    // The labels beside the odometer fields and the 64-bit arithmetic they are computed with.
    void odometerUnitTexts_data();
    void odometerUnitTexts();
    void labelsNextToRoundingBoundaries_data();
    void labelsNextToRoundingBoundaries();
    void odometerLabelAcrossTheUnsignedRange_data();
    void odometerLabelAcrossTheUnsignedRange();
    void factorsAreRoundedTo64Bits_data();
    void factorsAreRoundedTo64Bits();
    void productsRoundHalvesToEven_data();
    void productsRoundHalvesToEven();
    void fifteenSignificantDigitsWithoutExponent_data();
    void fifteenSignificantDigitsWithoutExponent();
};

void SlaveCodecTest::initTestCase() {
    // The closing check is computed from the factory code; make sure it is the default one.
    qunsetenv("PROGRAMATOR_FACTORY_CODE");
    // The frame tests compare against check digits worked out from exactly this code. When this
    // comparison fails, Qt Test skips the test functions, so a different default shows up here
    // once and not as a series of puzzling check mismatches.
    QCOMPARE(FactoryAccessCode(), QStringLiteral("52617384"));
}

// The caption is the sole input to the layout decision, so the rows vary it by one detail at a
// time: letter case, the blank after the colon, a blank at the end, the digits.
void SlaveCodecTest::odometerLayoutNeedsTheExactCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("odometer");
    QTest::newRow("FF") << QStringLiteral("Wersja: FF") << true;
    QTest::newRow("lowercase ff") << QStringLiteral("Wersja: ff") << false;
    QTest::newRow("mixed case") << QStringLiteral("Wersja: Ff") << false;
    QTest::newRow("no blank") << QStringLiteral("Wersja:FF") << false;
    QTest::newRow("trailing blank") << QStringLiteral("Wersja: FF ") << false;
    // Before the first read the label has no version yet, and that counts as the basic layout.
    QTest::newRow("design-time caption") << QStringLiteral("Wersja:") << false;
    QTest::newRow("other version") << QStringLiteral("Wersja: 20") << false;
}

// readThenWriteIsNeverRefused relies on the same function to pick the layout for a caption that
// came from decoding, so the caption the decoder writes has to match this spelling character for
// character.
void SlaveCodecTest::odometerLayoutNeedsTheExactCaption() {
    QFETCH(QString, caption);
    QFETCH(bool, odometer);
    QCOMPARE(IsOdometerLayout(caption), odometer);
}

// Each row pairs the caption left by an earlier read with the reply of the device now connected.
// Only byte 111 of the block is to be weighed, and as text, not as a number.
void SlaveCodecTest::verificationComparesTheVersionByte_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("matches");

    QString block = BuildSlaveBlock(AcceptedSlaveSettings(), true);
    const QString ff = StoredSlaveReply(block);
    QString lower = ff;
    // A stored reply has six characters in front of the block, so the version, byte 111, stands at
    // characters 228 and 229 of the reply.
    lower.replace(2 * 111 + 6, 2, QStringLiteral("ff"));
    QString otherDevice = block;
    otherDevice.replace(2 * 112, 4, QStringLiteral("BEEF")); // device code differs only
    // In the basic layout byte 111 is the last byte of the 16-byte password field. With a short
    // password it is a blank, 20, which is why the row for this reply expects the caption "Wersja:
    // 20".
    const QString basic = StoredSlaveReply(BuildSlaveBlock(AcceptedSlaveSettings(), false));

    QTest::newRow("same version") << QStringLiteral("Wersja: FF") << ff << true;
    QTest::newRow("other device, same version")
        << QStringLiteral("Wersja: FF") << StoredSlaveReply(otherDevice) << true;
    // The digits are compared as they stand in the reply: lowercase agrees with lowercase, while
    // the next row shows that FF and ff do not agree although they are the same byte.
    QTest::newRow("lowercase read, lowercase caption")
        << QStringLiteral("Wersja: ff") << lower << true;
    QTest::newRow("case differs") << QStringLiteral("Wersja: FF") << lower << false;
    QTest::newRow("other version") << QStringLiteral("Wersja: FF") << basic << false;
    QTest::newRow("basic device") << QStringLiteral("Wersja: 20") << basic << true;
    // No version has been read, so there is nothing to agree with and the answer must be no, even
    // for a sound reply.
    QTest::newRow("no read yet") << QStringLiteral("Wersja:") << ff << false;
    // A reply that stops inside the version byte must not match a caption ending the same way.
    QTest::newRow("reply cut inside the version")
        << QStringLiteral("Wersja: F") << ff.left(2 * 111 + 7) << false;
    // An empty version cut from an empty reply would equal the empty end of this caption. The
    // expected false shows that a missing version byte counts as a mismatch.
    QTest::newRow("empty reply") << QStringLiteral("Wersja: ") << QString() << false;
}

// The comparison guards a write: a wrong true would let a block go to a device with another
// layout, a wrong false would merely ask for another read.
void SlaveCodecTest::verificationComparesTheVersionByte() {
    QFETCH(QString, caption);
    QFETCH(QString, reply);
    QFETCH(bool, matches);
    QCOMPARE(SlaveVersionMatches(caption, reply), matches);
}

void SlaveCodecTest::emptyBasicBlockHasTheFixedBytesAndFill() {
    // Assembled by hand from the layout so that it does not depend on the builder. The first half
    // is 32 + 4 + 20 + 6 + 2 = 64 bytes, the second 3 * 16 + 16 = 64, together 128 bytes or 256
    // hex characters.
    const QString expected =
        // APN, fixed address, IP, PIN, fixed 01 FF
        QStringLiteral("00") + Repeat("20", 31) + QStringLiteral("C0A81542") +
        QStringLiteral("00") + Repeat("20", 19) + QStringLiteral("00") + Repeat("20", 5) +
        QStringLiteral("01FF") +
        // telephone number, user name, password, zero fill
        (QStringLiteral("00") + Repeat("20", 15)).repeated(3) + Repeat("00", 16);
    QCOMPARE(expected.size(), 256);
    // The default settings leave the number fields empty as well. That would be refused in the
    // odometer layout, but the basic layout does not look at them.
    QCOMPARE(BuildSlaveBlock(SlaveSettings(), false), expected);
}

// A text is followed by one 00 and then by blanks up to the field's width. The rows cover the
// edges: a text that fills the field and so has no 00, one with room for the 00 alone or with a
// few blanks, and a very short one.
void SlaveCodecTest::textFieldsFillTheirWrittenWidth_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("firstByte");
    QTest::addColumn<QString>("expected"); // the field's written bytes

    // 26 letters and 6 digits make exactly 32 characters, the whole APN field.
    const QString apn32 = QStringLiteral("abcdefghijklmnopqrstuvwxyz012345");
    QTest::newRow("APN of 32 has no 00")
        << "GprsApn" << apn32 << 0 << QString::fromLatin1(apn32.toLatin1().toHex().toUpper());
    // Four digits in six bytes: 31 32 33 34, then the 00, then a single blank.
    QTest::newRow("PIN of 4") << "SimPin"
                              << "1234" << 56 << "313233340020";
    QTest::newRow("PIN of 6") << "SimPin"
                              << "123456" << 56 << "313233343536";
    // The IP field is 20 bytes wide although at most 16 characters are accepted, so even the
    // longest IP is followed by its 00 and three blanks.
    QTest::newRow("IP of 16 keeps its 00") << "GprsIp" << QStringLiteral("1").repeated(16) << 36
                                           << Repeat("31", 16) + QStringLiteral("00202020");
    QTest::newRow("user of 1") << "GprsUser"
                               << "u" << 80 << "7500" + Repeat("20", 14);
}

// Changes a single field of otherwise acceptable settings, so whatever moves in the block comes
// from that field.
void SlaveCodecTest::textFieldsFillTheirWrittenWidth() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, firstByte);
    QFETCH(QString, expected);
    SlaveSettings settings = AcceptedSlaveSettings();
    settings.*FieldNamed(field) = text;
    // The rows use fields that lie below byte 96, where both layouts place them alike; the same
    // expectation therefore serves for both.
    for (bool odometer : {false, true}) {
        const QString block = BuildSlaveBlock(settings, odometer);
        QCOMPARE(block.size(), 256);
        // The number of bytes to compare comes from the expected text, two characters to a byte,
        // so each row decides how far it looks.
        QCOMPARE(BlockByte(block, firstByte, int(expected.size() / 2)), expected);
        // The neighbours keep their fixed bytes.
        QCOMPARE(BlockByte(block, 32, 4), QStringLiteral("C0A81542"));
        // Bytes 62 and 63 follow the PIN directly. A six-digit PIN that wrote a 00 after itself
        // would overwrite the 01.
        QCOMPARE(BlockByte(block, 62, 2), QStringLiteral("01FF"));
    }
}

// Produces for each layout and text field one row just past the limit and one of 40 characters.
// The limit is part of the row because the message has to state it.
void SlaveCodecTest::textsLongerThanTheDeviceTakesAreRefused_data() {
    QTest::addColumn<bool>("odometer");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");

    // One past what the device holds and gives back whole, and far past it.
    for (bool odometer : {false, true}) {
        const char *layout = odometer ? "odometer" : "basic";
        // Only the password's limit depends on the layout: 16 characters in the basic one, a
        // single one in the odometer layout, where byte 97 already belongs to the drift length.
        const std::pair<const char *, int> limits[] = {
            {"GprsApn", 32},     {"GprsIp", 16},   {"SimPin", 6},
            {"PhoneNumber", 16}, {"GprsUser", 16}, {"GprsPassword", odometer ? 1 : 16}};
        for (const auto &[field, limit] : limits) {
            QTest::addRow("%s %d, %s", field, limit + 1, layout)
                << odometer << field << QStringLiteral("x").repeated(limit + 1) << limit;
            // Seven times "Tajne9" is 42 characters, cut to 40. Unlike a run of x it has a
            // recognisable beginning, which the test looks for in the message when the field is
            // secret.
            QTest::addRow("%s 40, %s", field, layout)
                << odometer << field << QStringLiteral("Tajne9").repeated(7).left(40) << limit;
        }
    }
    // The IP is written to 20 bytes, but a device gives only 16 back: 17 to 19 go wrong
    // although they would fit.
    QTest::newRow("IP of 19 with room for its 00")
        << false << "GprsIp" << QStringLiteral("1").repeated(19) << 16;
}

// Checks three things for each row: the refusal itself, what its message tells and conceals, and
// that the text cut to the limit is accepted.
void SlaveCodecTest::textsLongerThanTheDeviceTakesAreRefused() {
    QFETCH(bool, odometer);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, limit);
    SlaveSettings settings = AcceptedSlaveSettings();
    settings.*FieldNamed(field) = text;
    const FieldId id{BlockId::Slave, field};
    try {
        // If this returns, QFAIL ends the test function at once, so the code after the catch block
        // is reached only after a refusal.
        const QString block = BuildSlaveBlock(settings, odometer);
        QFAIL(qPrintable(QStringLiteral("cut short instead of refused: ") + block));
    } catch (const ConversionError &error) {
        QVERIFY2(error.Field() == id, qPrintable(Described(error)));
        // Tells a text the user has to correct from a reply the device sent broken; both arrive as
        // a ConversionError.
        QVERIFY(!error.IsDamagedReply());
        const QString described = Described(error);
        // Searching for "znak" without an ending accepts whichever Polish plural the number calls
        // for. The limit may be named even for a secret field, since it is the same for any text.
        QVERIFY2(error.Reason().contains(QStringLiteral("najwyżej %1 znak").arg(limit)),
                 qPrintable(described));
        if (IsSecretField(id)) {
            // Neither the text nor its length: both belong to the secret.
            QVERIFY2(!described.contains(text.left(limit + 1)), qPrintable(described));
            // For the 40-character password row, for example, the message may say that 16 are
            // allowed but must not contain "40".
            QVERIFY2(!described.contains(QString::number(text.size())), qPrintable(described));
        } else {
            // For a field that is not secret the actual length has to be stated, so the user can
            // see how much to remove.
            QVERIFY2(error.Reason().contains(QStringLiteral("tekst ma %1 znak").arg(text.size())),
                     qPrintable(described));
        }
    }
    // The field alone decides: the same text within the limit goes through.
    settings.*FieldNamed(field) = text.left(limit);
    // Without this, a builder that refused the field for some other reason would pass too. The
    // 40-character APN row, for instance, must be accepted once cut to 32.
    QCOMPARE(BuildSlaveBlock(settings, odometer).size(), 256);
}

// Numbers are stored low byte first in 3, 3, 2 and 4 bytes starting at 97, 100, 103 and 105. The
// preserved bytes, version and device code are hex texts that go in as typed, from bytes 109, 111
// and 112.
void SlaveCodecTest::odometerLayoutPlacesNumbersAndHexFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("firstByte");
    QTest::addColumn<QString>("expected");
    // 10000 is 2710 in hex, so the three bytes from the lowest up are 10 27 00.
    QTest::newRow("drift length 10000") << "DriftLength"
                                        << "10000" << 97 << "102700";
    // A leading zero does not switch to octal: 0010 is ten, stored as 0A, not eight.
    QTest::newRow("leading zeros are decimal") << "DriftLength"
                                               << "0010" << 97 << "0A0000";
    QTest::newRow("drift length largest") << "DriftLength"
                                          << "16777215" << 97 << "FFFFFF";
    // A leading $ marks a hex number: $10 is 16 and is stored as 10 00 00.
    QTest::newRow("hex notation") << "DriftLength"
                                  << "$10" << 97 << "100000";
    // Blanks in front of a number are skipped. Blanks after it are not accepted; the row "autosave
    // trailing blank" among the refusals covers that side.
    QTest::newRow("leading blanks") << "DriftWidth"
                                    << "  1" << 100 << "010000";
    // 65536 is 2^16, so the two low bytes are 00 and the 1 stands in the third. A field stored
    // high byte first would show 01 00 00.
    QTest::newRow("drift width") << "DriftWidth"
                                 << "65536" << 100 << "000001";
    QTest::newRow("autosave largest") << "AutosaveTime"
                                      << "65535" << 103 << "FFFF";
    // 258 is 0102 in hex and has two different bytes, so their order can be seen; 65535 in the row
    // before looks the same either way.
    QTest::newRow("autosave 258") << "AutosaveTime"
                                  << "258" << 103 << "0201";
    // The odometer is four unsigned bytes: every count up to 2^32-1 goes out whole.
    QTest::newRow("odometer 2^31-1") << "Odometer"
                                     << "2147483647" << 105 << "FFFFFF7F";
    // The first value that does not fit a signed 32-bit number; it must go out as 00 00 00 80 and
    // not be refused as negative or too large.
    QTest::newRow("odometer 2^31") << "Odometer"
                                   << "2147483648" << 105 << "00000080";
    QTest::newRow("odometer 2^32-1") << "Odometer"
                                     << "4294967295" << 105 << "FFFFFFFF";
    QTest::newRow("odometer hex 2^32-1") << "Odometer"
                                         << "$FFFFFFFF" << 105 << "FFFFFFFF";
    QTest::newRow("odometer plus sign") << "Odometer"
                                        << "+1" << 105 << "01000000";
    // Not a number: AB stays in front of CD. Swapping them like the bytes of a number would change
    // what the device keeps.
    QTest::newRow("preserved bytes in order") << "PreservedBytes"
                                              << "ABCD" << 109 << "ABCD";
    QTest::newRow("version") << "EncoderVersion"
                             << "FF" << 111 << "FF";
    QTest::newRow("device code in order") << "DeviceCode"
                                          << "1234" << 112 << "1234";
    QTest::newRow("one-character password") << "GprsPassword"
                                            << "s" << 96 << "73";
    // Here an empty password is a single 00 with no blanks after it, since the field is one byte
    // wide.
    QTest::newRow("empty password") << "GprsPassword"
                                    << "" << 96 << "00";
}

// Places one value at a time in the odometer layout and looks only at its own bytes and at the
// fill at the end.
void SlaveCodecTest::odometerLayoutPlacesNumbersAndHexFields() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, firstByte);
    QFETCH(QString, expected);
    SlaveSettings settings = AcceptedSlaveSettings();
    settings.*FieldNamed(field) = text;
    const QString block = BuildSlaveBlock(settings, true);
    QCOMPARE(block.size(), 256);
    QCOMPARE(BlockByte(block, firstByte, int(expected.size() / 2)), expected);
    // Bytes 114 to 127 follow the two-byte device code and stay 00 whatever the row sets.
    QCOMPARE(BlockByte(block, 114, 14), Repeat("00", 14));
}

void SlaveCodecTest::basicLayoutIgnoresTheOdometerFields() {
    // Whatever the odometer dialog holds, a device of another version gets its password there.
    SlaveSettings settings = AcceptedSlaveSettings();
    settings.GprsPassword = QStringLiteral("haslo");
    // The reference is built while the odometer fields still hold acceptable values. Comparing
    // with it later shows that the bad values were neither written nor checked.
    const QString reference = BuildSlaveBlock(settings, false);
    // From here on the fields get texts the odometer layout cannot store: not a number, too large
    // for 3 bytes, negative, empty, too short and not hex. A builder that validated them
    // regardless of the layout would throw and fail the test.
    settings.DriftLength = QStringLiteral("abc");
    settings.DriftWidth = QStringLiteral("99999999");
    settings.AutosaveTime = QStringLiteral("-1");
    settings.Odometer = QString();
    settings.PreservedBytes = QStringLiteral("x");
    settings.EncoderVersion = QString();
    settings.DeviceCode = QStringLiteral("zz");
    const QString block = BuildSlaveBlock(settings, false);
    QCOMPARE(block, reference);
    // Five letters, the 00 and ten blanks fill bytes 96 to 111, the range where the other layout
    // keeps the password byte, numbers, preserved bytes and version.
    QCOMPARE(BlockByte(block, 96, 16), QStringLiteral("6861736C6F00") + Repeat("20", 10));
    QCOMPARE(BlockByte(block, 112, 16), Repeat("00", 16));
}

// The expected bytes are written out by hand, which catches a table that is wrong in the same way
// in both directions; a plain round trip would not notice that.
void SlaveCodecTest::polishLettersTravelAsCodePage1250_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("ą ł ż Ś") << QStringLiteral("ąłżŚ") << "B9B3BF8C";
    QTest::newRow("all lowercase") << QStringLiteral("ąćęłńóśźż") << "B9E6EAB3F1F39C9FBF";
    QTest::newRow("all uppercase") << QStringLiteral("ĄĆĘŁŃÓŚŹŻ") << "A5C6CAA3D1D38C8FAF";
    QTest::newRow("euro and dash") << QStringLiteral("€–") << "8096";
    // Code page 1250 assigns no character to byte 81. It is carried as the character U+0081, so a
    // device that holds the byte gets it back unchanged.
    QTest::newRow("undefined byte kept") << QString(QChar(0x81)) << "81";
}

// Tests both directions on a 16-byte field: the letters must come first, then the 00, and reading
// has to stop there and leave out the blanks.
void SlaveCodecTest::polishLettersTravelAsCodePage1250() {
    QFETCH(QString, text);
    QFETCH(QString, bytes);
    const int width = 16;
    const QString hex = TextFieldToHex(text, width);
    QCOMPARE(hex.left(bytes.size()), bytes);
    QCOMPARE(hex.mid(bytes.size(), 2), QStringLiteral("00"));
    QCOMPARE(HexToTextField(hex, 0, width), text);
}

// Together the two checks in the loop make the table a one-to-one mapping, which is what lets a
// text read from a device be written back without change.
void SlaveCodecTest::codePageTableRoundTrips() {
    // Every byte but 00 stands for a character that is written back as the same byte, and no
    // two bytes share a character.
    QSet<char16_t> seen;
    // Starts at 1 because a 00 byte marks the end of a text and does not stand for a character of
    // it.
    for (int byte = 1; byte < 256; ++byte) {
        const QChar c = CodePage1250ToChar(static_cast<quint8>(byte));
        QVERIFY2(!seen.contains(c.unicode()), qPrintable(QString::number(byte, 16)));
        seen.insert(c.unicode());
        QCOMPARE(CharToCodePage1250(c), byte);
    }
    // Characters outside the code page are refused, not replaced.
    for (char16_t u : {char16_t(0x80), char16_t(0x0100), char16_t(0x2713), char16_t(0xD83D)}) {
        // U+0080 is on the list although byte 80 exists: that byte stands for the euro sign, so
        // the control character has no byte of its own. D83D is half of a surrogate pair and no
        // character by itself.
        QCOMPARE(CharToCodePage1250(QChar(u)), -1);
    }
}

// Most rows expect the same text back. The exceptions are numbers, which come back in plain
// decimal whatever the notation typed: 0010 returns as 10 and $00FF as 255.
void SlaveCodecTest::writeThenReadAgrees_data() {
    QTest::addColumn<bool>("odometer");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("readBack");

    // The two halves differ, so a reader that stopped early or took the wrong bytes would not give
    // the same text by chance.
    const QString apn32 = QStringLiteral("A").repeated(16) + QStringLiteral("b").repeated(16);
    QTest::newRow("APN of 32") << false << "GprsApn" << apn32 << apn32;
    // The address has 15 characters; the slash brings it to the limit of 16, the most that is read
    // back.
    QTest::newRow("IP of 16") << false << "GprsIp"
                              << "192.168.100.200/"
                              << "192.168.100.200/";
    QTest::newRow("PIN of 4") << false << "SimPin"
                              << "1234"
                              << "1234";
    // A full PIN stops at its own 6 bytes, not at the fixed 01 FF after them.
    QTest::newRow("PIN of 6") << false << "SimPin"
                              << "123456"
                              << "123456";
    QTest::newRow("phone of 16") << false << "PhoneNumber"
                                 << "+486001002003004"
                                 << "+486001002003004";
    QTest::newRow("user of 16") << false << "GprsUser"
                                << "uzytkownik012345"
                                << "uzytkownik012345";
    QTest::newRow("password of 16, basic") << false << "GprsPassword"
                                           << "haslo-haslo-1234"
                                           << "haslo-haslo-1234";
    QTest::newRow("Polish APN") << false << "GprsApn" << QStringLiteral("żółć.pl")
                                << QStringLiteral("żółć.pl");
    // The 00 marks the end of the text, so a blank typed at the end can be told from the fill
    // blanks that come after the 00 and must survive.
    QTest::newRow("blanks are kept") << false << "GprsApn"
                                     << " a b "
                                     << " a b ";
    QTest::newRow("empty password, odometer") << true << "GprsPassword"
                                              << ""
                                              << "";
    QTest::newRow("password of one, odometer") << true << "GprsPassword"
                                               << "a"
                                               << "a";
    QTest::newRow("drift length") << true << "DriftLength"
                                  << "10000"
                                  << "10000";
    QTest::newRow("drift length 0010") << true << "DriftLength"
                                       << "0010"
                                       << "10";
    QTest::newRow("drift width") << true << "DriftWidth"
                                 << "16777215"
                                 << "16777215";
    QTest::newRow("autosave") << true << "AutosaveTime"
                              << "65535"
                              << "65535";
    QTest::newRow("odometer") << true << "Odometer"
                              << "2147483647"
                              << "2147483647";
    QTest::newRow("odometer hex") << true << "Odometer"
                                  << "$00FF"
                                  << "255";
    QTest::newRow("odometer 2^31") << true << "Odometer"
                                   << "2147483648"
                                   << "2147483648";
    QTest::newRow("odometer 2^32-1") << true << "Odometer"
                                     << "4294967295"
                                     << "4294967295";
    QTest::newRow("odometer hex 2^32-1") << true << "Odometer"
                                         << "$FFFFFFFF"
                                         << "4294967295";
    QTest::newRow("preserved bytes") << true << "PreservedBytes"
                                     << "A55A"
                                     << "A55A";
    // The device code is kept as hex text, so its leading zero must not disappear as it would from
    // a number.
    QTest::newRow("device code") << true << "DeviceCode"
                                 << "0102"
                                 << "0102";
}

// The whole way of one value: settings, block, two frames, the block put together again, reply,
// settings.
void SlaveCodecTest::writeThenReadAgrees() {
    QFETCH(bool, odometer);
    QFETCH(QString, field);
    QFETCH(QString, written);
    QFETCH(QString, readBack);
    SlaveSettings settings = AcceptedSlaveSettings();
    settings.*FieldNamed(field) = written;
    const QString block = BuildSlaveBlock(settings, odometer);
    // Through both frames, as the device would store them.
    const QString frame1 = BuildSlaveFrame(block, QStringLiteral("52617384"), 1);
    const QString frame2 = BuildSlaveFrame(block, QStringLiteral("52617384"), 2);
    // In each frame 19 characters come before the data: the colon, three bytes, the access code
    // and two more bytes. The 128 characters after them are 64 bytes, half of the block.
    const QString stored = frame1.mid(19, 128) + frame2.mid(19, 128);
    QCOMPARE(stored, block);

    // Starts from empty settings, so the value compared below can only have come from the reply.
    SlaveSettings read;
    QString caption;
    DecodeSlaveReply(StoredSlaveReply(stored), read, caption);
    QCOMPARE(read.*FieldNamed(field), readBack);
    // In the basic layout the caption depends on the password: the row with "haslo-haslo-1234"
    // fills the field up to byte 111, and its last character 4 would be shown as version 34. So
    // only the odometer layout is checked.
    if (odometer) {
        QCOMPARE(caption, QStringLiteral("Wersja: FF"));
    }
}

// The decoder reads the odometer fields from their fixed positions for a basic device too, where
// those bytes belong to the password field and the zero fill. The values expected here therefore
// describe the password's fill, not any setting.
void SlaveCodecTest::decodeOfABasicDeviceTakesVersionFromPassword() {
    SlaveSettings written = AcceptedSlaveSettings();
    const QString block = BuildSlaveBlock(written, false);
    SlaveSettings read;
    QString caption = QStringLiteral("Wersja:");
    DecodeSlaveReply(StoredSlaveReply(block), read, caption);
    // Byte 111 is the password's last blank; the numbers come from the blanks too.
    QCOMPARE(read.EncoderVersion, QStringLiteral("20"));
    QCOMPARE(caption, QStringLiteral("Wersja: 20"));
    // Bytes 109 and 110 also lie inside the password field, while the device code at 112 and 113
    // comes from the zero fill behind it.
    QCOMPARE(read.PreservedBytes, QStringLiteral("2020"));
    QCOMPARE(read.DeviceCode, QStringLiteral("0000"));
    // Three blanks read as one number, 2105376. This holds only while the fixture's password is
    // empty: then byte 96 is the 00 and bytes 97 to 99 are fill. A longer password in the fixture
    // would change this value.
    QCOMPARE(read.DriftLength, QString::number(0x202020));
    QCOMPARE(read.GprsApn, written.GprsApn);
    QCOMPARE(read.GprsIp, written.GprsIp);
    QCOMPARE(read.SimPin, written.SimPin);
    QCOMPARE(read.PhoneNumber, written.PhoneNumber);
    QCOMPARE(read.GprsUser, written.GprsUser);
    QCOMPARE(read.GprsPassword, QString());
}

void SlaveCodecTest::decodeReadsFourByteValuesUnsigned_data() {
    QTest::addColumn<QString>("bytes"); // block bytes 105-108
    QTest::addColumn<QString>("odometer");
    // An erased device reads all FF: the largest count, not -1, so it can be written back.
    QTest::newRow("all FF is 2^32-1") << "FFFFFFFF"
                                      << "4294967295";
    QTest::newRow("2^31") << "00000080"
                          << "2147483648";
    QTest::newRow("2^31-1") << "FFFFFF7F"
                            << "2147483647";
    // Four different bytes show the order: 01 is the lowest, so the number is 04030201 in hex, or
    // 67305985.
    QTest::newRow("low byte first") << "01020304" << QString::number(0x04030201);
    QTest::newRow("zero") << "00000000"
                          << "0";
}

void SlaveCodecTest::decodeReadsFourByteValuesUnsigned() {
    QFETCH(QString, bytes);
    QFETCH(QString, odometer);
    QString block = BuildSlaveBlock(AcceptedSlaveSettings(), true);
    // The bytes are put straight into the finished block, which keeps the builder's own number
    // conversion out of this test.
    block.replace(2 * 105, 8, bytes);
    SlaveSettings read;
    QString caption;
    DecodeSlaveReply(StoredSlaveReply(block), read, caption);
    QCOMPARE(read.Odometer, odometer);
    // The helper is also called directly. It gets the bare block, without the six characters in
    // front of a reply, and counts its start and length in bytes.
    QCOMPARE(LeHexToDecimal(block, 105, 4), odometer);
}

// Sixteen characters fill bytes 80 to 95 and leave no room for a 00. A reader that looked only for
// the 00 would run on into byte 96 and show the name as "0123456789ABCDEFtajne".
void SlaveCodecTest::userNameNeverShowsThePassword() {
    SlaveSettings settings = AcceptedSlaveSettings();
    settings.GprsUser = QStringLiteral("0123456789ABCDEF");
    settings.GprsPassword = QStringLiteral("tajne");
    SlaveSettings read;
    QString caption;
    DecodeSlaveReply(StoredSlaveReply(BuildSlaveBlock(settings, false)), read, caption);
    QCOMPARE(read.GprsUser, settings.GprsUser);
    QCOMPARE(read.GprsPassword, settings.GprsPassword);
}

// Reading on to the next 00 would take the bytes 68 10 27 and give "h", a control character and an
// apostrophe. In this layout the width of one byte has to end the text.
void SlaveCodecTest::odometerPasswordStopsAtItsByte() {
    // Byte 96 is followed by the numbers with no 00 between: the password must not take them.
    SlaveSettings settings = AcceptedSlaveSettings();
    settings.GprsPassword = QStringLiteral("h");
    settings.DriftLength = QStringLiteral("10000"); // 10 27 00
    QString block = BuildSlaveBlock(settings, true);
    SlaveSettings read;
    QString caption;
    DecodeSlaveReply(StoredSlaveReply(block), read, caption);
    QCOMPARE(caption, QStringLiteral("Wersja: FF"));
    QCOMPARE(read.GprsPassword, QStringLiteral("h"));
    QCOMPARE(read.DriftLength, QStringLiteral("10000"));
    // A 00 at byte 96 is an empty password.
    block.replace(2 * 96, 2, QStringLiteral("00"));
    // The settings object is used again and still holds "h", so the empty result also shows that
    // an empty field replaces the old text and is not skipped.
    DecodeSlaveReply(StoredSlaveReply(block), read, caption);
    QCOMPARE(read.GprsPassword, QString());
}

// Whatever a device can send must be accepted on its way back, otherwise a user could read a
// device and then be unable to write it. The rows therefore fill the fields to their limits with
// bytes no dialog has checked.
void SlaveCodecTest::readThenWriteIsNeverRefused_data() {
    QTest::addColumn<QString>("block");
    // Devices whose text fields hold no 00 at all: every read window is full.
    QString basic = Repeat("41", 128);
    // Byte 111 is 41 like the rest, so the caption becomes "Wersja: 41" and the basic layout is
    // chosen.
    QTest::newRow("basic, every byte a letter") << basic;
    QString odometer = Repeat("41", 128);
    // This one byte turns the same block into the odometer layout, where only a single byte is
    // left for the password.
    odometer.replace(2 * 111, 2, QStringLiteral("FF"));
    QTest::newRow("odometer, every byte a letter") << odometer;
    QString odometerHigh = odometer;
    // Covers bytes 0 to 95, that is the text fields in front of the password. The limits count
    // characters, and each of these is one byte on the device but more than one in UTF-8.
    odometerHigh.replace(0, 2 * 96, Repeat("B9", 96)); // "ą" in code page 1250
    QTest::newRow("odometer, Polish letters") << odometerHigh;
    // The numbers at the top of their bytes: an erased device, and a reading from 2^31 on.
    QString erased = odometer;
    // Bytes 97 to 108 are the four numbers, 3 + 3 + 2 + 4 = 12 bytes, each now at the largest
    // value its width holds: 16777215 twice, 65535 and 4294967295.
    erased.replace(2 * 97, 2 * 12, Repeat("FF", 12));
    QTest::newRow("odometer, every number byte FF") << erased;
    QString past31 = odometer;
    past31.replace(2 * 105, 8, QStringLiteral("00000080"));
    QTest::newRow("odometer, reading 2^31") << past31;
}

// Decodes a block, builds a new one from the result and decodes that again. The two blocks are not
// compared as a whole, because the rows also overwrite fixed bytes such as 32 to 35, which the
// builder sets back to their own values.
void SlaveCodecTest::readThenWriteIsNeverRefused() {
    QFETCH(QString, block);
    SlaveSettings read;
    QString caption;
    DecodeSlaveReply(StoredSlaveReply(block), read, caption);
    // The layout follows from the caption just decoded, so a caption in the wrong form would send
    // an odometer device down the basic path.
    const bool odometer = IsOdometerLayout(caption);
    QString written;
    try {
        written = BuildSlaveBlock(read, odometer);
    } catch (const ConversionError &error) {
        QFAIL(
            qPrintable(QStringLiteral("a read was refused on its way back: ") + Described(error)));
    }
    // And what goes back is read as the same texts again. (In the basic layout the numbers
    // are read from the password and the zero fill, so only the texts are compared.)
    SlaveSettings again;
    // Decoding into a fresh object makes sure that a field the decoder leaves out shows up as
    // empty instead of keeping the text of the first read.
    DecodeSlaveReply(StoredSlaveReply(written), again, caption);
    for (const char *field :
         {"GprsApn", "GprsIp", "SimPin", "PhoneNumber", "GprsUser", "GprsPassword"}) {
        QCOMPARE(again.*FieldNamed(QLatin1String(field)), read.*FieldNamed(QLatin1String(field)));
    }
    if (odometer) {
        // Bytes 97 to 113 are the numbers, the preserved bytes, the version and the device code: 3
        // + 3 + 2 + 4 + 2 + 1 + 2 = 17. They have to return exactly as they were read.
        QCOMPARE(written.mid(2 * 97, 2 * 17), block.mid(2 * 97, 2 * 17));
        for (const char *field : {"DriftLength", "DriftWidth", "AutosaveTime", "Odometer"}) {
            QCOMPARE(again.*FieldNamed(QLatin1String(field)),
                     read.*FieldNamed(QLatin1String(field)));
        }
    }
}

// The field in each row is the one the error must name. That ties the rows to the order in which
// the decoder meets the damage as well as to its place.
void SlaveCodecTest::damagedReplyChangesNothing_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("field"); // named in the message
    const QString good = StoredSlaveReply(BuildSlaveBlock(AcceptedSlaveSettings(), true));
    QString badApn = good;
    // Byte 3 of the block is inside the APN. The 6 skips the characters in front of the block, so
    // the bad pair replaces characters 12 and 13 of the reply.
    badApn.replace(6 + 2 * 3, 2, QStringLiteral("G1"));
    QString badPassword = good;
    // Byte 96 is the single password byte of this layout, so the damage has to be found although
    // the texts in front of it are sound.
    badPassword.replace(6 + 2 * 96, 2, QStringLiteral("4Z"));
    QTest::newRow("non-hex pair in the APN") << badApn << QStringLiteral("GprsApn");
    QTest::newRow("non-hex pair in the password") << badPassword << QStringLiteral("GprsPassword");
    // Cut inside the telephone number, before its 00.
    QTest::newRow("reply ends inside a text")
        << good.left(6 + 2 * 70) << QStringLiteral("PhoneNumber");
    // Without any data no field can be read, and the PIN is the one reported, not the APN that
    // comes first in the block. Decoding the fields in another order would change this row.
    QTest::newRow("empty reply") << QString() << QStringLiteral("SimPin");
}

// Decoding has to be all or nothing. With damage in the telephone number or the password, fields
// before it are still readable, and copying those over before the error would leave a mix of two
// devices in the settings.
void SlaveCodecTest::damagedReplyChangesNothing() {
    QFETCH(QString, reply);
    QFETCH(QString, field);
    SlaveSettings settings = AcceptedSlaveSettings();
    // Differs from the APN in the reply, so a partial copy would be noticed in the comparison at
    // the end.
    settings.GprsApn = QStringLiteral("edited");
    const SlaveSettings before = settings;
    QString caption = QStringLiteral("Wersja: 20");
    try {
        DecodeSlaveReply(reply, settings, caption);
        QFAIL("a damaged reply was decoded");
    } catch (const ConversionError &error) {
        // Marks the reply as the cause, not a text typed by the user;
        // textsLongerThanTheDeviceTakesAreRefused expects the opposite answer.
        QVERIFY2(error.IsDamagedReply(), qPrintable(Described(error)));
        QVERIFY2(error.Field() == (FieldId{BlockId::Slave, field}), qPrintable(Described(error)));
        QVERIFY2(error.Reason().contains(QStringLiteral("is not a valid integer value")),
                 qPrintable(Described(error)));
    }
    // The settings and the caption are checked separately because the decoder gets them as two
    // output arguments and must leave both alone.
    QVERIFY(settings == before);
    QCOMPARE(caption, QStringLiteral("Wersja: 20"));
}

// Each row spoils one field and gives the key the message must begin with and a fragment of the
// reason, so a refusal for the wrong field or the wrong reason also fails.
void SlaveCodecTest::refusals_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");     // the field as the message names it
    QTest::addColumn<QString>("fragment"); // what else the message must say

    const QString length = QStringLiteral("slave.DriftLength");
    const QString width = QStringLiteral("slave.DriftWidth");
    const QString autosave = QStringLiteral("slave.AutosaveTime");
    const QString odometer = QStringLiteral("slave.Odometer");
    const QString notInteger = QStringLiteral("is not a valid integer value");

    QTest::newRow("length not a number")
        << "DriftLength"
        << "12a" << length << QStringLiteral("'12a' ") + notInteger;
    // An empty number is an error and not 0. The quotes around nothing in the message make the
    // empty text visible.
    QTest::newRow("length empty") << "DriftLength"
                                  << "" << length << QStringLiteral("'' ") + notInteger;
    QTest::newRow("length decimal comma") << "DriftLength"
                                          << "1,5" << length << notInteger;
    // 16777216 is 2^24, the first value that needs a fourth byte. Storing the low three bytes
    // would silently write 0.
    QTest::newRow("length one past 3 bytes") << "DriftLength"
                                             << "16777216" << length << "0..16777215";
    QTest::newRow("length negative") << "DriftLength"
                                     << "-1" << length << "0..16777215";
    QTest::newRow("width one past 3 bytes") << "DriftWidth"
                                            << "16777216" << width << "0..16777215";
    // This value does not even fit 32 bits and is reported as no valid integer, whereas 16777216
    // in the row before is a valid number outside the field's range.
    QTest::newRow("width beyond 32 bits") << "DriftWidth"
                                          << "99999999999" << width << notInteger;
    QTest::newRow("autosave one past 2 bytes") << "AutosaveTime"
                                               << "65536" << autosave << "0..65535";
    QTest::newRow("autosave trailing blank") << "AutosaveTime"
                                             << "5 " << autosave << notInteger;
    QTest::newRow("odometer negative") << "Odometer"
                                       << "-5" << odometer << "0..4294967295";
    // Compared with the negative value before it, the range is worded differently here: "0 do
    // 4294967295" in place of "0..4294967295". Both wordings are part of what the rows fix.
    QTest::newRow("odometer one past 4 bytes") << "Odometer"
                                               << "4294967296" << odometer << "0 do 4294967295";
    QTest::newRow("odometer hex one past 4 bytes") << "Odometer"
                                                   << "$100000000" << odometer << "0 do 4294967295";
    // The field holds two bytes, so four hex digits are needed; three would leave half a byte and
    // shift whatever follows.
    QTest::newRow("preserved bytes short") << "PreservedBytes"
                                           << "ABC"
                                           << "slave.PreservedBytes"
                                           << "'ABC'";
    QTest::newRow("version of one digit") << "EncoderVersion"
                                          << "F"
                                          << "slave.EncoderVersion"
                                          << "2 cyfrach";
    QTest::newRow("device code not hex") << "DeviceCode"
                                         << "12G4"
                                         << "slave.DeviceCode"
                                         << "4 cyfrach";
    QTest::newRow("device code long") << "DeviceCode"
                                      << "12345"
                                      << "slave.DeviceCode"
                                      << "4 cyfrach";
    // Positions in the message are counted from 1: after "net" the check mark is character 4.
    QTest::newRow("APN with a check mark") << "GprsApn" << QStringLiteral("net✓") << "slave.GprsApn"
                                           << QStringLiteral("'✓' (pozycja 4)");
    // The emoji takes two QChars. Expecting it whole between the quotes makes sure that the
    // message does not show half of a surrogate pair.
    QTest::newRow("user with an emoji")
        << "GprsUser" << QStringLiteral("a😀") << QStringLiteral("slave.GprsUser")
        << QStringLiteral("'😀'");
    QTest::newRow("phone with a Cyrillic letter")
        << "PhoneNumber" << QStringLiteral("+48д") << "slave.PhoneNumber"
        << "pozycja 4";
    QTest::newRow("IP with a C1 control the code page lacks")
        << "GprsIp" << QString(QChar(0x80)) << "slave.GprsIp"
        << "pozycja 1";
    // The device takes a 00 byte for the end of the text: a read would give back less.
    QTest::newRow("user with a NUL")
        << "GprsUser" << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << "slave.GprsUser"
        << "pozycja 3";
    QTest::newRow("APN of a NUL alone") << "GprsApn" << QString(QChar(0)) << "slave.GprsApn"
                                        << "pozycja 1";
    // The text has 15 characters and the NUL is the 16th, so the length is within the limit and
    // the refusal must come from the character itself.
    QTest::newRow("NUL at the end of a full phone number")
        << "PhoneNumber" << QStringLiteral("+48600100200300") + QChar(0) << "slave.PhoneNumber"
        << "pozycja 16";
    QTest::newRow("password of a NUL")
        << "GprsPassword" << QString(QChar(0)) << "slave.GprsPassword"
        << "pozycja 1";
    QTest::newRow("PIN with a NUL") << "SimPin" << QStringLiteral("12") + QChar(0) << "slave.SimPin"
                                    << "pozycja 3";
}

void SlaveCodecTest::refusals() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, fragment);
    SlaveSettings settings = AcceptedSlaveSettings();
    settings.*FieldNamed(field) = text;
    try {
        // Built in the odometer layout, because the basic one ignores the number and hex fields
        // and would accept those rows.
        BuildSlaveBlock(settings, true);
        QFAIL("the block was built");
    } catch (const ConversionError &error) {
        // The colon belongs to the comparison, so a longer key that merely begins the same way
        // does not pass.
        QVERIFY2(Described(error).startsWith(name + QLatin1Char(':')),
                 qPrintable(Described(error)));
        QVERIFY2(error.Reason().contains(fragment), qPrintable(Described(error)));
    }
}

// The code is eight hex digits in the frame, at a fixed place. A shorter or longer one would move
// the data behind it, and one that is not hex could not be sent as bytes.
void SlaveCodecTest::accessCodeRefusals_data() {
    QTest::addColumn<QString>("code");
    QTest::newRow("seven digits") << "5261738";
    QTest::newRow("nine digits") << "526173840";
    QTest::newRow("not hex") << "5261738G";
    QTest::newRow("empty") << "";
    QTest::newRow("blank inside") << "5261 384";
}

void SlaveCodecTest::accessCodeRefusals() {
    QFETCH(QString, code);
    const QString block = BuildSlaveBlock(AcceptedSlaveSettings(), false);
    // Both frames carry the code, so each of them has to refuse it on its own; a check made for
    // frame 1 alone would not be enough.
    for (int frame : {1, 2}) {
        try {
            BuildSlaveFrame(block, code, frame);
            QFAIL("a frame with a malformed code was built");
        } catch (const ConversionError &error) {
            QVERIFY2(error.Field() == (FieldId{BlockId::Slave, QStringLiteral("CurrentCode")}),
                     qPrintable(Described(error)));
            // The code itself is never shown back.
            if (!code.isEmpty()) {
                // An empty code is left out because any text contains the empty text, and the
                // check would fail for no reason.
                QVERIFY2(!Described(error).contains(code), qPrintable(Described(error)));
            }
        }
    }
}

// A frame is 151 characters: the colon, 7 bytes up to the end of the access code, 2 more, 64 bytes
// of data, the inner check and the closing check. That is 1 + 2 * (7 + 2 + 64 + 1 + 1).
void SlaveCodecTest::framesCarryBothHalvesWithTheirChecks() {
    SlaveSettings settings = AcceptedSlaveSettings();
    settings.DriftLength = QStringLiteral("10000");
    const QString block = BuildSlaveBlock(settings, true);
    const QString code = FactoryAccessCode();
    for (int n : {1, 2}) {
        const QString frame = BuildSlaveFrame(block, code, n);
        QCOMPARE(frame.size(), 151);
        QCOMPARE(frame.left(19), QStringLiteral(":08FF3652617384") +
                                     (n == 1 ? QStringLiteral("4000") : QStringLiteral("4040")));
        // Frame 1 takes characters 0 to 127 of the block and frame 2 the rest, so neither a gap
        // nor an overlap can arise at byte 64.
        QCOMPARE(frame.mid(19, 128), block.mid(n == 1 ? 0 : 128, 128));
        // The inner check zeroes body bytes 7-73; with the factory code the closing check
        // makes the whole line well-formed.
        QCOMPARE(PairSum(frame.mid(15, 134)), 0);
        // This sum comes out as 0 only when the code sent is the factory code, since the closing
        // check is computed from that one. closingCheckIgnoresTheCurrentCode shows the other case.
        QCOMPARE(PairSum(frame.mid(1)), 0);
    }
}

// The closing check stays the same whichever code is sent. The device therefore receives a line
// whose total is not 0 when its code is not the factory one, and that is the expected form.
void SlaveCodecTest::closingCheckIgnoresTheCurrentCode() {
    const QString block = BuildSlaveBlock(AcceptedSlaveSettings(), true);
    for (int n : {1, 2}) {
        const QString factory = BuildSlaveFrame(block, QStringLiteral("52617384"), n);
        const QString other = BuildSlaveFrame(block, QStringLiteral("12345678"), n);
        QCOMPARE(other.mid(7, 8), QStringLiteral("12345678"));
        // Lrc of 08 FF 36 52 61 73 84.
        QCOMPARE(factory.right(2), QStringLiteral("19"));
        QCOMPARE(other.right(2), QStringLiteral("19"));
        // Only the code differs in the body; the inner check does not cover it.
        QCOMPARE(other.mid(15, 134), factory.mid(15, 134));
    }
}

// The letters a to f are valid hex digits and are sent in the case they were typed; the builder
// must neither refuse them nor turn them into capitals.
void SlaveCodecTest::lowercaseCodeGoesAsTyped() {
    const QString block = BuildSlaveBlock(AcceptedSlaveSettings(), false);
    const QString frame = BuildSlaveFrame(block, QStringLiteral("abcdef01"), 1);
    QCOMPARE(frame.mid(7, 8), QStringLiteral("abcdef01"));
    QCOMPARE(frame.size(), 151);
}

// By the expected texts one count is 1.2 m of length or 1.8 m of width, 240 counts make a minute
// and 8000 a kilometre. Lengths and widths show a fraction with the decimal sign of the locale,
// minutes and kilometres are rounded to whole numbers.
void SlaveCodecTest::odometerUnitTexts_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("polish");
    QTest::addColumn<QString>("english");

    QTest::newRow("length 10") << "length" << 10 << "[12 m]"
                               << "[12 m]";
    QTest::newRow("length 3") << "length" << 3 << "[3,6 m]"
                              << "[3.6 m]";
    QTest::newRow("length 1") << "length" << 1 << "[1,2 m]"
                              << "[1.2 m]";
    // -5 * 1.2 is -6, a whole number, and is shown without a decimal sign or a trailing zero.
    QTest::newRow("length -5") << "length" << -5 << "[-6 m]"
                               << "[-6 m]";
    QTest::newRow("length 0") << "length" << 0 << "[0 m]"
                              << "[0 m]";
    // 2147483647 * 1.2 is 2576980376.4: ten digits in front of the decimal sign, shown in full and
    // without grouping them in thousands.
    QTest::newRow("length largest, no exponent") << "length" << 2147483647 << "[2576980376,4 m]"
                                                 << "[2576980376.4 m]";
    QTest::newRow("width 1") << "width" << 1 << "[1,8 m]"
                             << "[1.8 m]";
    QTest::newRow("width 7") << "width" << 7 << "[12,6 m]"
                             << "[12.6 m]";
    QTest::newRow("width 10") << "width" << 10 << "[18 m]"
                              << "[18 m]";
    // 1/60 is held a little high: 120 lands on 0.5 exactly, 600 just above 2.5.
    QTest::newRow("autosave 120") << "autosave" << 120 << "[0 min]"
                                  << "[0 min]";
    // 240 / 240 is exactly one minute, and the slight excess in the factor 1/60 must not show in
    // the result.
    QTest::newRow("autosave 240") << "autosave" << 240 << "[1 min]"
                                  << "[1 min]";
    QTest::newRow("autosave 360") << "autosave" << 360 << "[2 min]"
                                  << "[2 min]";
    QTest::newRow("autosave 600") << "autosave" << 600 << "[3 min]"
                                  << "[3 min]";
    // -120 is half a minute below zero and rounds to 0. The text must not become "-0".
    QTest::newRow("autosave -120") << "autosave" << -120 << "[0 min]"
                                   << "[0 min]";
    QTest::newRow("autosave largest") << "autosave" << 65535 << "[273 min]"
                                      << "[273 min]";
    // 0.001 is held a little low: 12000 lands just below 1.5, 20000 on 2.5 exactly.
    QTest::newRow("odometer 4000") << "odometer" << 4000 << "[0 km]"
                                   << "[0 km]";
    QTest::newRow("odometer 8000") << "odometer" << 8000 << "[1 km]"
                                   << "[1 km]";
    QTest::newRow("odometer 12000") << "odometer" << 12000 << "[1 km]"
                                    << "[1 km]";
    QTest::newRow("odometer 20000") << "odometer" << 20000 << "[2 km]"
                                    << "[2 km]";
    // -12000 is -1.5 km by plain arithmetic, but the factor held a little low leaves it just short
    // of that, so it rounds to -1 and not to the even -2.
    QTest::newRow("odometer -12000") << "odometer" << -12000 << "[-1 km]"
                                     << "[-1 km]";
    QTest::newRow("odometer largest") << "odometer" << 2147483647 << "[268435 km]"
                                      << "[268435 km]";
}

void SlaveCodecTest::odometerUnitTexts() {
    QFETCH(QString, row);
    QFETCH(qint32, value);
    QFETCH(QString, polish);
    QFETCH(QString, english);
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // The two rounded texts take no locale because a whole number has no decimal sign, so they
    // have to be the same in both languages. A row name other than the three tested here falls
    // through to the odometer.
    const std::function<QString(const QLocale &)> text = [&](const QLocale &locale) {
        if (row == QLatin1String("length")) {
            return DriftLengthText(value, locale);
        }
        if (row == QLatin1String("width")) {
            return DriftWidthText(value, locale);
        }
        if (row == QLatin1String("autosave")) {
            return AutosaveTimeText(value);
        }
        return OdometerText(value);
    };
    QCOMPARE(text(pl), polish);
    QCOMPARE(text(en), english);
}

// The expected texts come from tests/slave/odometer_expected.py, which rounds exact rationals
// to a 64-bit significand with halves to even; nothing of the program takes part. Each half of a
// minute or a kilometre is shown with its neighbours: whether it lands on the half (and goes to
// the even number), above or below it depends on how 1/60 and 0.001 were rounded, and a
// different width of floating point moves some of them to the other side.
void SlaveCodecTest::labelsNextToRoundingBoundaries_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("text");
    // The length and width rows are not near a rounding limit. They show that multiplying by 1.2
    // and 1.8 leaves no stray digits, such as 3,59999, behind.
    QTest::newRow("length 1") << "length" << 1 << "[1,2 m]";
    QTest::newRow("length 3") << "length" << 3 << "[3,6 m]";
    QTest::newRow("length 7") << "length" << 7 << "[8,4 m]";
    QTest::newRow("length -5") << "length" << -5 << "[-6 m]";
    QTest::newRow("length 0") << "length" << 0 << "[0 m]";
    QTest::newRow("length 10") << "length" << 10 << "[12 m]";
    QTest::newRow("length 2147483647") << "length" << 2147483647 << "[2576980376,4 m]";
    // The smallest value is taken from numeric_limits because 2147483648 does not fit an int: the
    // literal with a minus in front would have a wider type than the qint32 column.
    QTest::newRow("length -2147483648")
        << "length" << std::numeric_limits<qint32>::min() << "[-2576980377,6 m]";
    QTest::newRow("width 1") << "width" << 1 << "[1,8 m]";
    QTest::newRow("width 7") << "width" << 7 << "[12,6 m]";
    QTest::newRow("width -7") << "width" << -7 << "[-12,6 m]";
    QTest::newRow("width 2147483647") << "width" << 2147483647 << "[3865470564,6 m]";
    QTest::newRow("width -2147483648")
        << "width" << std::numeric_limits<qint32>::min() << "[-3865470566,4 m]";
    // Half minutes lie at the odd multiples of 120. Each is listed with the counts directly before
    // and after it, and for those two the result does not depend on the last bit of the factor.
    QTest::newRow("autosave 119") << "autosave" << 119 << "[0 min]";
    QTest::newRow("autosave 120 (half, lands on it)") << "autosave" << 120 << "[0 min]";
    QTest::newRow("autosave 121") << "autosave" << 121 << "[1 min]";
    QTest::newRow("autosave 359") << "autosave" << 359 << "[1 min]";
    QTest::newRow("autosave 360 (half, lands above it)") << "autosave" << 360 << "[2 min]";
    QTest::newRow("autosave 361") << "autosave" << 361 << "[2 min]";
    QTest::newRow("autosave 599") << "autosave" << 599 << "[2 min]";
    // The most telling of the minute halves: 600 / 240 is 2.5, and an exact half would go to the
    // even 2. The expected 3 appears only when the product lies above the half.
    QTest::newRow("autosave 600 (half, lands above it)") << "autosave" << 600 << "[3 min]";
    QTest::newRow("autosave 601") << "autosave" << 601 << "[3 min]";
    QTest::newRow("autosave 839") << "autosave" << 839 << "[3 min]";
    QTest::newRow("autosave 840 (half, lands above it)") << "autosave" << 840 << "[4 min]";
    QTest::newRow("autosave 841") << "autosave" << 841 << "[4 min]";
    QTest::newRow("autosave 1079") << "autosave" << 1079 << "[4 min]";
    // 1080 / 240 is 4.5 and lands on the half itself, so the even 4 is right. Rounding halves up
    // would give 5.
    QTest::newRow("autosave 1080 (half, lands on it)") << "autosave" << 1080 << "[4 min]";
    QTest::newRow("autosave 1081") << "autosave" << 1081 << "[5 min]";
    QTest::newRow("autosave 1319") << "autosave" << 1319 << "[5 min]";
    QTest::newRow("autosave 1320 (half, lands above it)") << "autosave" << 1320 << "[6 min]";
    QTest::newRow("autosave 1321") << "autosave" << 1321 << "[6 min]";
    // The negative counts mirror the positive ones: the sign is kept apart from the size, so
    // "above" and "below" in the row names refer to the distance from zero.
    QTest::newRow("autosave -121") << "autosave" << -121 << "[-1 min]";
    QTest::newRow("autosave -120 (half, lands on it)") << "autosave" << -120 << "[0 min]";
    QTest::newRow("autosave -119") << "autosave" << -119 << "[0 min]";
    QTest::newRow("autosave -361") << "autosave" << -361 << "[-2 min]";
    QTest::newRow("autosave -360 (half, lands above it)") << "autosave" << -360 << "[-2 min]";
    QTest::newRow("autosave -359") << "autosave" << -359 << "[-1 min]";
    QTest::newRow("autosave -601") << "autosave" << -601 << "[-3 min]";
    QTest::newRow("autosave -600 (half, lands above it)") << "autosave" << -600 << "[-3 min]";
    QTest::newRow("autosave -599") << "autosave" << -599 << "[-2 min]";
    QTest::newRow("autosave -841") << "autosave" << -841 << "[-4 min]";
    QTest::newRow("autosave -840 (half, lands above it)") << "autosave" << -840 << "[-4 min]";
    QTest::newRow("autosave -839") << "autosave" << -839 << "[-3 min]";
    QTest::newRow("autosave -1081") << "autosave" << -1081 << "[-5 min]";
    QTest::newRow("autosave -1080 (half, lands on it)") << "autosave" << -1080 << "[-4 min]";
    QTest::newRow("autosave -1079") << "autosave" << -1079 << "[-4 min]";
    QTest::newRow("autosave -1321") << "autosave" << -1321 << "[-6 min]";
    QTest::newRow("autosave -1320 (half, lands above it)") << "autosave" << -1320 << "[-6 min]";
    QTest::newRow("autosave -1319") << "autosave" << -1319 << "[-5 min]";
    // 2147483640 / 240 is 8947848.5. Close to the top of the range a half still has to be
    // recognised as such and go to the even number.
    QTest::newRow("autosave 2147483639") << "autosave" << 2147483639 << "[8947848 min]";
    QTest::newRow("autosave 2147483640 (half, lands on it)")
        << "autosave" << 2147483640 << "[8947848 min]";
    QTest::newRow("autosave 2147483641") << "autosave" << 2147483641 << "[8947849 min]";
    QTest::newRow("autosave -2147483641") << "autosave" << -2147483641 << "[-8947849 min]";
    QTest::newRow("autosave -2147483640 (half, lands on it)")
        << "autosave" << -2147483640 << "[-8947848 min]";
    QTest::newRow("autosave -2147483639") << "autosave" << -2147483639 << "[-8947848 min]";
    // Half kilometres lie at the odd multiples of 4000. With the factor 0.001 held low, some of
    // them end up just below the half and go down even where the even number would be the upper
    // one.
    QTest::newRow("odometer 3999") << "odometer" << 3999 << "[0 km]";
    QTest::newRow("odometer 4000 (half, lands below it)") << "odometer" << 4000 << "[0 km]";
    QTest::newRow("odometer 4001") << "odometer" << 4001 << "[1 km]";
    QTest::newRow("odometer 11999") << "odometer" << 11999 << "[1 km]";
    // 12000 / 8000 is 1.5, and an exact half would go to the even 2. The expected 1 comes from the
    // product falling just below; 28000 and 44000 behave the same way.
    QTest::newRow("odometer 12000 (half, lands below it)") << "odometer" << 12000 << "[1 km]";
    QTest::newRow("odometer 12001") << "odometer" << 12001 << "[2 km]";
    QTest::newRow("odometer 19999") << "odometer" << 19999 << "[2 km]";
    QTest::newRow("odometer 20000 (half, lands on it)") << "odometer" << 20000 << "[2 km]";
    QTest::newRow("odometer 20001") << "odometer" << 20001 << "[3 km]";
    QTest::newRow("odometer 27999") << "odometer" << 27999 << "[3 km]";
    QTest::newRow("odometer 28000 (half, lands below it)") << "odometer" << 28000 << "[3 km]";
    QTest::newRow("odometer 28001") << "odometer" << 28001 << "[4 km]";
    QTest::newRow("odometer 35999") << "odometer" << 35999 << "[4 km]";
    QTest::newRow("odometer 36000 (half, lands on it)") << "odometer" << 36000 << "[4 km]";
    QTest::newRow("odometer 36001") << "odometer" << 36001 << "[5 km]";
    QTest::newRow("odometer 43999") << "odometer" << 43999 << "[5 km]";
    QTest::newRow("odometer 44000 (half, lands below it)") << "odometer" << 44000 << "[5 km]";
    QTest::newRow("odometer 44001") << "odometer" << 44001 << "[6 km]";
    QTest::newRow("odometer -4001") << "odometer" << -4001 << "[-1 km]";
    QTest::newRow("odometer -4000 (half, lands below it)") << "odometer" << -4000 << "[0 km]";
    QTest::newRow("odometer -3999") << "odometer" << -3999 << "[0 km]";
    QTest::newRow("odometer -12001") << "odometer" << -12001 << "[-2 km]";
    QTest::newRow("odometer -12000 (half, lands below it)") << "odometer" << -12000 << "[-1 km]";
    QTest::newRow("odometer -11999") << "odometer" << -11999 << "[-1 km]";
    QTest::newRow("odometer -20001") << "odometer" << -20001 << "[-3 km]";
    QTest::newRow("odometer -20000 (half, lands on it)") << "odometer" << -20000 << "[-2 km]";
    QTest::newRow("odometer -19999") << "odometer" << -19999 << "[-2 km]";
    QTest::newRow("odometer -28001") << "odometer" << -28001 << "[-4 km]";
    QTest::newRow("odometer -28000 (half, lands below it)") << "odometer" << -28000 << "[-3 km]";
    QTest::newRow("odometer -27999") << "odometer" << -27999 << "[-3 km]";
    QTest::newRow("odometer -36001") << "odometer" << -36001 << "[-5 km]";
    QTest::newRow("odometer -36000 (half, lands on it)") << "odometer" << -36000 << "[-4 km]";
    QTest::newRow("odometer -35999") << "odometer" << -35999 << "[-4 km]";
    QTest::newRow("odometer -44001") << "odometer" << -44001 << "[-6 km]";
    QTest::newRow("odometer -44000 (half, lands below it)") << "odometer" << -44000 << "[-5 km]";
    QTest::newRow("odometer -43999") << "odometer" << -43999 << "[-5 km]";
    // 2147476000 / 8000 is 268434.5, the last half below 2^31; it lands on the half and goes to
    // the even 268434.
    QTest::newRow("odometer 2147475999") << "odometer" << 2147475999 << "[268434 km]";
    QTest::newRow("odometer 2147476000 (half, lands on it)")
        << "odometer" << 2147476000 << "[268434 km]";
    QTest::newRow("odometer 2147476001") << "odometer" << 2147476001 << "[268435 km]";
    QTest::newRow("odometer -2147476001") << "odometer" << -2147476001 << "[-268435 km]";
    QTest::newRow("odometer -2147476000 (half, lands on it)")
        << "odometer" << -2147476000 << "[-268434 km]";
    QTest::newRow("odometer -2147475999") << "odometer" << -2147475999 << "[-268434 km]";
    // The ends of the signed 32-bit range: neither sign may overflow, although the smallest value
    // has no positive counterpart in 32 bits.
    QTest::newRow("autosave 2147483647") << "autosave" << 2147483647 << "[8947849 min]";
    QTest::newRow("autosave -2147483648")
        << "autosave" << std::numeric_limits<qint32>::min() << "[-8947849 min]";
    QTest::newRow("odometer 2147483647") << "odometer" << 2147483647 << "[268435 km]";
    QTest::newRow("odometer -2147483648")
        << "odometer" << std::numeric_limits<qint32>::min() << "[-268435 km]";
}

// Only the Polish locale is used, since the rounding does not depend on the language and
// odometerUnitTexts already compares the decimal signs.
void SlaveCodecTest::labelsNextToRoundingBoundaries() {
    QFETCH(QString, row);
    QFETCH(qint32, value);
    QFETCH(QString, text);
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    QString shown;
    if (row == QLatin1String("length")) {
        shown = DriftLengthText(value, pl);
    } else if (row == QLatin1String("width")) {
        shown = DriftWidthText(value, pl);
    } else if (row == QLatin1String("autosave")) {
        shown = AutosaveTimeText(value);
    } else {
        shown = OdometerText(value);
    }
    QCOMPARE(shown, text);
}

// Also from tests/slave/odometer_expected.py. The odometer keeps four unsigned bytes, so its
// label goes on past 2^31 - 1 up to 2^32 - 1 instead of turning negative.
void SlaveCodecTest::odometerLabelAcrossTheUnsignedRange_data() {
    // The column is 64 bits wide because the values go past what a qint32 holds; a narrower one
    // would turn them negative before the label is made.
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("odometer 2147483647") << Q_INT64_C(2147483647) << "[268435 km]";
    // One past the signed range: 2147483648 / 8000 is 268435.456, so the label stays the same as
    // for the count before it instead of jumping to -268435.
    QTest::newRow("odometer 2147483648") << Q_INT64_C(2147483648) << "[268435 km]";
    QTest::newRow("odometer 4294963999") << Q_INT64_C(4294963999) << "[536870 km]";
    // 4294964000 / 8000 is 536870.5, the last half below 2^32, and it goes to the even 536870.
    QTest::newRow("odometer 4294964000 (half, lands on it)")
        << Q_INT64_C(4294964000) << "[536870 km]";
    QTest::newRow("odometer 4294964001") << Q_INT64_C(4294964001) << "[536871 km]";
    QTest::newRow("odometer 4294967295") << Q_INT64_C(4294967295) << "[536871 km]";
}

// Calls the label directly, without the row names of the other tests, because only the odometer
// field has four unsigned bytes.
void SlaveCodecTest::odometerLabelAcrossTheUnsignedRange() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(OdometerText(value), text);
}

// Also from tests/slave/odometer_expected.py: 1/60 is held high, 0.001 low.
void SlaveCodecTest::factorsAreRoundedTo64Bits_data() {
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<quint64>("significand");
    QTest::addColumn<int>("exponent");
    // 6/5 is an endless run of 9 in hex. The part cut off begins with another 9, more than half,
    // so the last digit goes up to A.
    QTest::newRow("6/5") << 6 << 5 << Q_UINT64_C(0x999999999999999A) << -63;
    // For 9/5 the part cut off begins with 6, less than half, so the digits stay and the factor is
    // a little low.
    QTest::newRow("9/5") << 9 << 5 << Q_UINT64_C(0xE666666666666666) << -63;
    // The digits 8 repeat without end, and what is cut off is slightly more than a half, so the
    // last digit becomes 9. This is the excess that lifts 600 counts above 2.5 minutes.
    QTest::newRow("1/60") << 1 << 60 << Q_UINT64_C(0x8888888888888889) << -69;
    QTest::newRow("1/1000") << 1 << 1000 << Q_UINT64_C(0x83126E978D4FDF3B) << -73;
    // 1/4 is 2^63 * 2^-65. Nothing is cut off, and the significand is still shifted until its top
    // bit is set.
    QTest::newRow("power of two, exact") << 1 << 4 << Q_UINT64_C(0x8000000000000000) << -65;
}

void SlaveCodecTest::factorsAreRoundedTo64Bits() {
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(quint64, significand);
    QFETCH(int, exponent);
    const Extended factor = Extended::FromRatio(quint64(numerator), quint64(denominator));
    QCOMPARE(factor.negative, false);
    QCOMPARE(factor.significand, significand);
    QCOMPARE(factor.exponent, exponent);
}

// Products of 2^62 + 1 or 2^62 + 3 with a small factor have 65 or 66 significant bits; the
// expected results were checked against exact rationals in tests/slave/odometer_expected.py.
void SlaveCodecTest::productsRoundHalvesToEven_data() {
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("right");
    QTest::addColumn<quint64>("significand");
    QTest::addColumn<int>("exponent");
    QTest::addColumn<bool>("negative");
    // Both factors fit a 64-bit significand exactly, so any rounding seen in the results happens
    // in the multiplication.
    const qint64 plusOne = 0x4000000000000001;
    const qint64 plusThree = 0x4000000000000003;
    QTest::newRow("fits, nothing cut")
        << plusOne << qint64(3) << Q_UINT64_C(0xC000000000000003) << 0 << false;
    // (2^62 + 1) * 5 needs 65 bits. Halving it leaves 2.5 in the low part, exactly between 2 and
    // 3, and the even 2 is kept.
    QTest::newRow("tie after an even bit stays")
        << plusOne << qint64(5) << Q_UINT64_C(0xA000000000000002) << 1 << false;
    // Here the low part is 15 / 2 = 7.5. The lower neighbour 7 is odd, so the tie goes up to 8.
    QTest::newRow("tie after an odd bit goes up")
        << plusThree << qint64(5) << Q_UINT64_C(0xA000000000000008) << 1 << false;
    // Times 9 the product has 66 bits and two are cut: 9 / 4 is 2.25, which goes down to 2.
    QTest::newRow("under a half goes down")
        << plusOne << qint64(9) << Q_UINT64_C(0x9000000000000002) << 2 << false;
    // 27 / 4 is 6.75 and goes up to 7. Deciding by the first cut bit and the one after it is what
    // separates this case from a tie.
    QTest::newRow("over a half goes up")
        << plusThree << qint64(9) << Q_UINT64_C(0x9000000000000007) << 2 << false;
    // The same digits as the positive tie, with the sign set: -7.5 becomes -8, so the sign plays
    // no part in the rounding.
    QTest::newRow("negative tie rounds the magnitude")
        << -plusThree << qint64(5) << Q_UINT64_C(0xA000000000000008) << 1 << true;
    // Zero has one form only, without a sign and with exponent 0. A sign left over from -7 could
    // turn up as "-0" in a text.
    QTest::newRow("zero has no sign") << qint64(0) << qint64(-7) << Q_UINT64_C(0) << 0 << false;
}

void SlaveCodecTest::productsRoundHalvesToEven() {
    QFETCH(qint64, left);
    QFETCH(qint64, right);
    QFETCH(quint64, significand);
    QFETCH(int, exponent);
    QFETCH(bool, negative);
    const Extended product = Multiply(Extended::FromInteger(left), Extended::FromInteger(right));
    QCOMPARE(product.significand, significand);
    QCOMPARE(product.exponent, exponent);
    QCOMPARE(product.negative, negative);
}

// Fifteen digits are kept, counted from the first one that is not zero. The expected texts use the
// Polish comma, and an exponent is not allowed however large or small the value is.
void SlaveCodecTest::fifteenSignificantDigitsWithoutExponent_data() {
    QTest::addColumn<Extended>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("one third") << Extended::FromRatio(1, 3) << "0,333333333333333";
    QTest::newRow("two thirds rounds up") << Extended::FromRatio(2, 3) << "0,666666666666667";
    // The three zeros after the comma are not significant digits; they have to be written out
    // where many formats would switch to an exponent.
    QTest::newRow("small") << Extended::FromRatio(123, 1000000) << "0,000123";
    // 10^20 is larger than a 64-bit integer can hold, so it has to be made as a product and the
    // formatter cannot simply go through a quint64.
    QTest::newRow("large, no exponent")
        << Multiply(Extended::FromInteger(10000000000), Extended::FromInteger(10000000000))
        << "100000000000000000000";
    // The first fifteen digits end in 345 and the rest is 67, more than half, so they become 346.
    // The two places that were dropped are filled with zeros to keep the size of the number.
    QTest::newRow("seventeen digits keep fifteen")
        << Extended::FromInteger(12345678901234567) << "12345678901234600";
    QTest::newRow("negative fraction")
        << Multiply(Extended::FromInteger(-1), Extended::FromRatio(1, 2)) << "-0,5";
    QTest::newRow("trailing zeros go") << Extended::FromRatio(5, 2) << "2,5";
    // Exact decimal ties at the sixteenth digit go to the even fifteenth.
    QTest::newRow("tie after an even digit stays")
        << Extended::FromInteger(1234567890123465) << "1234567890123460";
    QTest::newRow("tie after an odd digit goes up")
        << Extended::FromInteger(1234567890123475) << "1234567890123480";
    // Seventeen digits, with 51 after the fifteenth. Looking at the 5 alone would take this for a
    // tie and keep the even 6; the 1 behind it makes the digit go up to 7.
    QTest::newRow("just above a tie goes up")
        << Extended::FromInteger(12345678901234651) << "12345678901234700";
    // Half of 1999999999999999 is 999999999999999.5: fifteen nines and a tie. The last nine is
    // odd, so it goes up, and the carry runs through to a number with one digit more.
    QTest::newRow("carry through every nine")
        << Multiply(Extended::FromInteger(1999999999999999), Extended::FromRatio(1, 2))
        << "1000000000000000";
    // A default-made Extended counts as zero, and the search for a first digit other than zero has
    // to end for it as well.
    QTest::newRow("zero") << Extended() << "0";
}

void SlaveCodecTest::fifteenSignificantDigitsWithoutExponent() {
    QFETCH(Extended, value);
    QFETCH(QString, text);
    QCOMPARE(FormatSignificant15(value, QLocale(QLocale::Polish, QLocale::Poland)), text);
}

// Runs the tests without creating an application object, so nothing in this class may need an
// event loop or widgets.
QTEST_APPLESS_MAIN(SlaveCodecTest)
#include "tst_slavecodec.moc"
