// Profiles: a record written to a file and read back is the same record and gives the same
// bytes on the wire; a partial file overlays only what it holds; every refusal names its key;
// secrets stay out unless asked for; the output is stable byte for byte.

#include "Replies.h"
#include "encoder/EncoderCodec.h"
#include "master/MasterCodec.h"
#include "profile/Profile.h"
#include "slave/SlaveCodec.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace {

// The stored reply of a line: without its ':' and CR, as the engine keeps it.
QString Stored(const QByteArray &line) {
    // Cuts one character from each end, so ":0102" with its CR becomes "0102". The line must have
    // at least two characters, since chopped() may not remove more than there is.
    return QString::fromLatin1(line.mid(1).chopped(1));
}

// Takes 14 bytes as 28 hex digits. Going through the reply decoder gives the record the same
// spelling of numbers and addresses that a read from a device gives, which the round-trip
// comparisons depend on.
EncoderSettings EncoderFrom(const QString &block) {
    EncoderSettings settings;
    DecodeEncoderReply(Stored(replies::Encoder(block)), settings);
    return settings;
}

// The block is 56 bytes in hex, the size of the all-zero block in masterRoundTrip().
MasterSettings MasterFrom(const QString &block) {
    MasterSettings settings;
    DecodeMasterReply(Stored(replies::Master(block)), settings);
    return settings;
}

SlaveSettings SlaveFrom(const QString &block) {
    SlaveSettings settings;
    QString caption;
    // The decoder also fills a caption, which the tests here have no use for.
    DecodeSlaveReply(Stored(replies::Slave(block)), settings, caption);
    return settings;
}

// Another device's slave block: other texts, numbers, spare bytes and device code.
QString OtherSlaveBlock(const QString &version) {
    // The text fields and the bytes between them take 32 + 4 + 20 + 6 + 2 + 16 + 16 = 96 bytes, so
    // the next group starts at byte 96, counted from 0. The PIN 9999 set here is what
    // profileWithoutSecretsKeepsTheDevicePasswordAndPin() expects to survive.
    QString block = replies::TextField("apn.other", 32) + QStringLiteral("C0A81542") +
                    replies::TextField("10.9.9.9", 20) + replies::TextField("9999", 6) +
                    QStringLiteral("01FF") + replies::TextField("+48111222333", 16) +
                    replies::TextField("inny", 16);
    // From byte 96 on: one 00, two numbers of 3 bytes, one of 2, then the odometer 04000000 at
    // bytes 105-108. ABCD, the version and 5678 fill bytes 109-113, the part that slaveRoundTrip()
    // expects the target to keep.
    block += QStringLiteral("00") + QStringLiteral("010000") + QStringLiteral("020000") +
             QStringLiteral("0300") + QStringLiteral("04000000") + QStringLiteral("ABCD") +
             version + QStringLiteral("5678");
    // 256 hex digits are 128 bytes. The fields above end after byte 113, so 14 zero bytes are
    // added.
    while (block.size() < 256) {
        block += QStringLiteral("00");
    }
    return block;
}

// The layout flag has to match the version byte in the slave record, FF for the odometer layout
// and 20 for the basic one, because it decides which slave keys the profile holds.
Profile WholeProfile(const EncoderSettings &encoder, const MasterSettings &master,
                     const SlaveSettings &slave, bool odometerLayout) {
    Profile profile;
    profile.Encoder = EncoderProfileBlock(encoder);
    profile.Master = MasterProfileBlock(master);
    profile.Slave = SlaveProfileBlock(slave, odometerLayout);
    return profile;
}

// These records are also the source of the README example, so a change to the default reply blocks
// has to be followed by a change there.
Profile DefaultDeviceProfile() {
    return WholeProfile(EncoderFrom(replies::EncoderBlock()), MasterFrom(replies::MasterBlock()),
                        SlaveFrom(replies::SlaveBlock()), true);
}

// Keeps the order in which Compare() reports, so comparing with a fixed list checks that order as
// well as the set of keys.
QStringList KeysOf(const QList<FieldDifference> &differences) {
    QStringList keys;
    for (const FieldDifference &difference : differences) {
        keys.append(difference.Key);
    }
    return keys;
}

QStringList BlockKeys(const QByteArray &json, const QString &block) {
    // QJsonObject sorts its keys, so the order is taken from the text itself.
    QStringList keys;
    // Reads the written text line by line, which ties it to the writer's layout: one key per line.
    // An address table spread over several lines would have its elements taken for keys, as they
    // start with a quote too.
    const QString text = QString::fromUtf8(json);
    const qsizetype start = text.indexOf(QLatin1Char('"') + block + QStringLiteral("\": {"));
    // A block that is not in the file gives an empty list, which then fails the comparison in the
    // caller.
    if (start < 0) {
        return keys;
    }
    // The first closing brace ends the block, because a block contains values and arrays but no
    // object inside it.
    const qsizetype end = text.indexOf(QLatin1Char('}'), start);
    const QStringList lines = text.mid(start, end - start).split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('"'))) {
            // In "GpsMode": 0 the closing quote is at index 8, so 7 characters are taken from
            // index 1 and the result is GpsMode.
            keys.append(line.mid(1, line.indexOf(QLatin1Char('"'), 1) - 1));
        }
    }
    return keys;
}

// Wraps the blocks in an object with the version key that a profile must have. With no blocks the
// comma is left out too, or the result would not be valid JSON.
QByteArray WithVersion(const QByteArray &blocks) {
    return QByteArrayLiteral("{\"programator-profile\": 1") +
           (blocks.isEmpty() ? QByteArray() : QByteArrayLiteral(", ") + blocks) +
           QByteArrayLiteral("}");
}

} // namespace

// The tests share no state. Most take one path: a hex block is decoded to a record, turned into a
// profile block, written with ProfileToJson(), read with ProfileFromJson() and laid over another
// record with Overlay(). Compare() or the payload builders then judge the outcome by what would be
// sent.
class TestProfile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void encoderRoundTrip_data();
    void encoderRoundTrip();
    void masterRoundTrip();
    void slaveRoundTrip_data();
    void slaveRoundTrip();
    void partialProfileKeepsTheDeviceValues();
    void refusalNamesTheKey_data();
    void refusalNamesTheKey();
    void valuesAtTheLimitsLoad_data();
    void valuesAtTheLimitsLoad();
    void refusalsNeverRepeatASecret_data();
    void refusalsNeverRepeatASecret();
    void secretsOnlyWhenAsked();
    void profileWithoutSecretsKeepsTheDevicePasswordAndPin();
    void writtenKeysAreWhatAWriteCarriesInMemberOrder_data();
    void writtenKeysAreWhatAWriteCarriesInMemberOrder();
    void outputIsStable();
    void textsSurviveEscaping();
    void numberTextThatIsNotAnIntegerCannotBeSaved();
    void compareEncoderByBytesSent();
    void compareMasterNamesTheTableElement();
    void compareSlaveFollowsTheLayout();
    void readmeExampleIsWhatTheToolWrites();
};

void TestProfile::encoderRoundTrip_data() {
    QTest::addColumn<QString>("block");
    QTest::newRow("plausible device") << replies::EncoderBlock();
    // GPS code 11 (mode 2, no item of its own), all flags and input bits 0 and 7 set.
    QTest::newRow("all bits set") << QStringLiteral("FF").repeated(14);
    // Byte 12 = 0x15: both message contents -1, GPS mode 1.
    QTest::newRow("contents without an item")
        << QStringLiteral("14030101280201020F3C3C") + QStringLiteral("15817E");
}

void TestProfile::encoderRoundTrip() {
    QFETCH(QString, block);
    const EncoderSettings device = EncoderFrom(block);
    Profile profile;
    profile.Encoder = EncoderProfileBlock(device);
    // The false leaves secrets out of the file. The encoder record has to come back whole all the
    // same.
    const Profile loaded = ProfileFromJson(ProfileToJson(profile, false));

    // Loaded over a different device, the record becomes the first device's.
    EncoderSettings other = EncoderFrom(QStringLiteral("00").repeated(14));
    // Overlay() changes the target in place. The target starts from zero bytes, so a nonzero value
    // lost on the way through the file would still be zero here.
    Overlay(loaded, other);
    QCOMPARE(other, device);
    // Equal records should give equal bytes; checking the payload as well ties the round trip to
    // what the device would receive.
    QCOMPARE(BuildEncoderPayload(other), BuildEncoderPayload(device));
}

void TestProfile::masterRoundTrip() {
    const MasterSettings device = MasterFrom(replies::MasterBlock());
    Profile profile;
    profile.Master = MasterProfileBlock(device);
    const Profile loaded = ProfileFromJson(ProfileToJson(profile, false));

    // 56 zero bytes differ from the default device in its interval, test address, routes and
    // ports, so these must all come from the profile.
    MasterSettings other = MasterFrom(QStringLiteral("00").repeated(56));
    Overlay(loaded, other);
    QCOMPARE(other, device);
    QCOMPARE(BuildMasterPayload(other), BuildMasterPayload(device));
}

void TestProfile::slaveRoundTrip_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("odometerBytes"); // block bytes 105-108; empty: as the block has
    QTest::newRow("basic layout") << QStringLiteral("20") << QString();
    QTest::newRow("odometer layout") << QStringLiteral("FF") << QString();
    // Readings from 2^31 on, up to an erased device's all FF: the profile keeps them whole.
    QTest::newRow("odometer layout, reading 2^31")
        << QStringLiteral("FF") << QStringLiteral("00000080");
    // FFFFFFFF is 4294967295, which a signed 32-bit number cannot hold, so a reader limited to
    // that range would lose it.
    QTest::newRow("odometer layout, erased odometer")
        << QStringLiteral("FF") << QStringLiteral("FFFFFFFF");
}

void TestProfile::slaveRoundTrip() {
    QFETCH(QString, version);
    QFETCH(QString, odometerBytes);
    // The version byte selects the layout in these rows, and the flag passed to the profile and
    // block functions has to agree with it.
    const bool odometer = version == QLatin1String("FF");
    QString deviceBlock = replies::SlaveBlock(version);
    if (!odometerBytes.isEmpty()) {
        // Two hex digits make a byte, so byte 105 starts at digit 210 and 8 digits cover bytes
        // 105-108. The value is stored low byte first: 00000080 is 2^31.
        deviceBlock.replace(2 * 105, 8, odometerBytes);
    }
    const SlaveSettings device = SlaveFrom(deviceBlock);
    Profile profile;
    profile.Slave = SlaveProfileBlock(device, odometer);
    // Secrets are included here, since otherwise the target would keep its own PIN and password
    // and the comparison below would report them.
    const Profile loaded = ProfileFromJson(ProfileToJson(profile, true));

    // The target has the same version as the source, and so the same layout, but different
    // contents. The untouched copy shows afterwards what it had to keep.
    const SlaveSettings before = SlaveFrom(OtherSlaveBlock(version));
    SlaveSettings other = before;
    Overlay(loaded, other);
    // Compare() is used instead of record equality because the two records are meant to differ in
    // device code and preserved bytes.
    QVERIFY2(Compare(device, other, odometer).isEmpty(),
             qPrintable(KeysOf(Compare(device, other, odometer)).join(QLatin1Char(' '))));
    // The target keeps its own identity and the bytes it carries from its own read.
    QCOMPARE(other.DeviceCode, before.DeviceCode);
    QCOMPARE(other.EncoderVersion, before.EncoderVersion);
    QCOMPARE(other.PreservedBytes, before.PreservedBytes);

    const QString written = BuildSlaveBlock(other, odometer);
    const QString expected = BuildSlaveBlock(device, odometer);
    if (odometer) {
        // Bytes 109-113 are the device's own; every other byte is the profile's.
        QCOMPARE(written.left(2 * 109), expected.left(2 * 109));
        // Digit 228 is the start of byte 114, just after the five bytes that belong to the device.
        QCOMPARE(written.mid(2 * 114), expected.mid(2 * 114));
        // These 10 digits are bytes 109-113, which OtherSlaveBlock() set to ABCD, the version and
        // 5678. They must come from the target's own read, or a write would give it another
        // device's code.
        QCOMPARE(written.mid(2 * 109, 10), BuildSlaveBlock(before, true).mid(2 * 109, 10));
    } else {
        QCOMPARE(written, expected);
        // Nothing of the odometer numbers travels in a basic-layout profile.
        QCOMPARE(other.Odometer, before.Odometer);
    }
    // These keys are in both layouts. Holds() tells whether the file contained a key, which is
    // separate from the value stored for it.
    for (const QString &member :
         {QStringLiteral("GprsApn"), QStringLiteral("GprsIp"), QStringLiteral("SimPin"),
          QStringLiteral("PhoneNumber"), QStringLiteral("GprsUser")}) {
        QVERIFY2(loaded.Slave->Holds(member), qPrintable(member));
    }
}

void TestProfile::partialProfileKeepsTheDeviceValues() {
    const QByteArray json = WithVersion(
        "\"encoder\": {\"GpsMode\": 0, \"InputUsed\": [false, true, true, true, true, true, "
        "true, true]}, \"master\": {\"RoutePort\": [1, 2, 3, 4, 5, 6, 7, 8]}, "
        "\"slave\": {\"GprsApn\": \"nowy.apn\"}");
    const Profile profile = ProfileFromJson(json);

    const EncoderSettings encoderDevice = EncoderFrom(replies::EncoderBlock());
    const MasterSettings masterDevice = MasterFrom(replies::MasterBlock());
    const SlaveSettings slaveDevice = SlaveFrom(replies::SlaveBlock());
    EncoderSettings encoder = encoderDevice;
    MasterSettings master = masterDevice;
    SlaveSettings slave = slaveDevice;
    Overlay(profile, encoder);
    Overlay(profile, master);
    Overlay(profile, slave);

    QCOMPARE(encoder.GpsMode, 0);
    // The file gives this port as the number 4, while the record keeps numbers as text, so it
    // arrives as "4".
    QCOMPARE(master.RoutePort[3], QStringLiteral("4"));
    QCOMPARE(slave.GprsApn, QStringLiteral("nowy.apn"));
    // The device's GPS mode is 1 and its inputs 0x7E; only what the file names changes.
    QCOMPARE(KeysOf(Compare(encoderDevice, encoder)),
             QStringList({"encoder.GpsMode", "encoder.InputUsed[7]"}));
    // The ports 1 to 8 replace 2001 to 2008, so each of the eight elements counts as a difference
    // of its own.
    QCOMPARE(KeysOf(Compare(masterDevice, master)).size(), 8);
    QCOMPARE(master.RouteAddress, masterDevice.RouteAddress);
    QCOMPARE(master.NetTestInterval, masterDevice.NetTestInterval);
    QCOMPARE(KeysOf(Compare(slaveDevice, slave, true)), QStringList({"slave.GprsApn"}));

    // A profile without a block leaves that record alone.
    const Profile encoderOnly = ProfileFromJson(WithVersion("\"encoder\": {}"));
    MasterSettings untouched = masterDevice;
    Overlay(encoderOnly, untouched);
    QCOMPARE(untouched, masterDevice);
}

// Each row pairs a profile that must be refused with the key the error must name. The key is empty
// where the text is not a JSON object at all and there is nothing to name.
void TestProfile::refusalNamesTheKey_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("key");

    QTest::newRow("not JSON") << QByteArray("{\"programator-profile\": 1,") << QString();
    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("not an object") << QByteArray("[1]") << QString();
    QTest::newRow("no version") << QByteArray("{\"encoder\": {}}")
                                << QStringLiteral("programator-profile");
    QTest::newRow("newer version")
        << QByteArray("{\"programator-profile\": 2}") << QStringLiteral("programator-profile");
    QTest::newRow("version as text")
        << QByteArray("{\"programator-profile\": \"1\"}") << QStringLiteral("programator-profile");
    // An unknown block is refused instead of skipped, so a misspelt name cannot pass for settings
    // that were applied. The same holds for unknown keys inside a block.
    QTest::newRow("unknown block") << WithVersion("\"gps\": {}") << QStringLiteral("gps");
    QTest::newRow("block not an object")
        << WithVersion("\"master\": [1]") << QStringLiteral("master");

    QTest::newRow("unknown key") << WithVersion("\"slave\": {\"GprsApnName\": \"x\"}")
                                 << QStringLiteral("slave.GprsApnName");
    QTest::newRow("key in another block")
        << WithVersion("\"encoder\": {\"GprsApn\": \"x\"}") << QStringLiteral("encoder.GprsApn");
    // Keys are compared with their case: gpsmode is not GpsMode.
    QTest::newRow("key of a different case")
        << WithVersion("\"encoder\": {\"gpsmode\": 1}") << QStringLiteral("encoder.gpsmode");
    // The record or the main window knows these values, but a profile may not set them. They are
    // refused by name like an unknown key.
    QTest::newRow("access code") << WithVersion("\"master\": {\"AccessCode\": \"52617384\"}")
                                 << QStringLiteral("master.AccessCode");
    QTest::newRow("device code") << WithVersion("\"slave\": {\"DeviceCode\": \"1234\"}")
                                 << QStringLiteral("slave.DeviceCode");
    QTest::newRow("device version") << WithVersion("\"slave\": {\"EncoderVersion\": \"FF\"}")
                                    << QStringLiteral("slave.EncoderVersion");

    QTest::newRow("text given as number")
        << WithVersion("\"slave\": {\"GprsApn\": 5}") << QStringLiteral("slave.GprsApn");
    // The record holds this interval as text, yet the file has to give it as a JSON number.
    QTest::newRow("number given as text")
        << WithVersion("\"master\": {\"NetTestInterval\": \"15\"}")
        << QStringLiteral("master.NetTestInterval");
    QTest::newRow("check box given as number")
        << WithVersion("\"encoder\": {\"Output1PowerOnState\": 1}")
        << QStringLiteral("encoder.Output1PowerOnState");
    QTest::newRow("null") << WithVersion("\"encoder\": {\"Base1Address\": null}")
                          << QStringLiteral("encoder.Base1Address");
    // An error in one element carries its index, counted from 0, so the third element is
    // InputUsed[2].
    QTest::newRow("table element of the wrong type")
        << WithVersion("\"encoder\": {\"InputUsed\": [true, true, \"yes\", true, true, true, "
                       "true, true]}")
        << QStringLiteral("encoder.InputUsed[2]");
    // A table must have exactly 8 elements. A wrong length is a fault of the whole table, so the
    // key has no index.
    QTest::newRow("table of 7") << WithVersion("\"master\": {\"RoutePort\": [1, 2, 3, 4, 5, 6, 7]}")
                                << QStringLiteral("master.RoutePort");
    QTest::newRow("table of 9")
        << WithVersion("\"encoder\": {\"InputNormallyOpen\": [true, true, true, true, true, "
                       "true, true, true, true]}")
        << QStringLiteral("encoder.InputNormallyOpen");
    QTest::newRow("table not an array")
        << WithVersion("\"master\": {\"RouteAddress\": \"10.0.0.1\"}")
        << QStringLiteral("master.RouteAddress");

    // GpsMode has the items 0, 1 and 2. A choice may also be -1, for a device value without an
    // item, so the lowest refused number is -2.
    QTest::newRow("choice above its items")
        << WithVersion("\"encoder\": {\"GpsMode\": 3}") << QStringLiteral("encoder.GpsMode");
    QTest::newRow("choice below -1") << WithVersion("\"encoder\": {\"Base2MessageContent\": -2}")
                                     << QStringLiteral("encoder.Base2MessageContent");
    QTest::newRow("choice not whole") << WithVersion("\"encoder\": {\"Base1MessageContent\": 0.5}")
                                      << QStringLiteral("encoder.Base1MessageContent");

    // This row and the next ones go one step past a limit: 256 for a byte and 64 for an interval
    // that ends at 63. valuesAtTheLimitsLoad_data() has the matching values that still load.
    QTest::newRow("count above a byte") << WithVersion("\"encoder\": {\"Base1InputRepeats\": 256}")
                                        << QStringLiteral("encoder.Base1InputRepeats");
    QTest::newRow("interval above 63 s")
        << WithVersion("\"encoder\": {\"Base2RepeatInterval\": 64}")
        << QStringLiteral("encoder.Base2RepeatInterval");
    QTest::newRow("negative minutes") << WithVersion("\"encoder\": {\"InfoIntervalEngineOff\": -1}")
                                      << QStringLiteral("encoder.InfoIntervalEngineOff");
    QTest::newRow("port above 65535")
        << WithVersion("\"master\": {\"RoutePort\": [1, 2, 3, 65536, 5, 6, 7, 8]}")
        << QStringLiteral("master.RoutePort[3]");
    QTest::newRow("number not whole") << WithVersion("\"master\": {\"NetTestInterval\": 2.5}")
                                      << QStringLiteral("master.NetTestInterval");
    // 1e10 is a whole number but larger than 4294967295, the highest odometer reading.
    QTest::newRow("number beyond 32 bits")
        << WithVersion("\"slave\": {\"Odometer\": 1e10}") << QStringLiteral("slave.Odometer");
    // 16777216 is 2^24, one more than three bytes can hold.
    QTest::newRow("drift above 3 bytes") << WithVersion("\"slave\": {\"DriftLength\": 16777216}")
                                         << QStringLiteral("slave.DriftLength");
    QTest::newRow("negative odometer")
        << WithVersion("\"slave\": {\"Odometer\": -1}") << QStringLiteral("slave.Odometer");
    QTest::newRow("odometer one past 4 bytes")
        << WithVersion("\"slave\": {\"Odometer\": 4294967296}") << QStringLiteral("slave.Odometer");
    QTest::newRow("drift at 2^32-1, a count only the odometer takes")
        << WithVersion("\"slave\": {\"DriftWidth\": 4294967295}")
        << QStringLiteral("slave.DriftWidth");

    // A text that is too long is refused, not cut, so the user learns of it before anything is
    // written. The APN may have 32 characters.
    QTest::newRow("APN of 33") << WithVersion("\"slave\": {\"GprsApn\": \"" + QByteArray(33, 'a') +
                                              "\"}")
                               << QStringLiteral("slave.GprsApn");
    // Written with its 00 byte, but a read gives back only 16 characters.
    QTest::newRow("IP of 17") << WithVersion("\"slave\": {\"GprsIp\": \"" + QByteArray(17, '1') +
                                             "\"}")
                              << QStringLiteral("slave.GprsIp");
    QTest::newRow("user of 17") << WithVersion("\"slave\": {\"GprsUser\": \"" +
                                               QByteArray(17, 'u') + "\"}")
                                << QStringLiteral("slave.GprsUser");
    // The doubled backslash leaves the escape for the JSON parser, so the profile reader sees the
    // character U+260E itself.
    QTest::newRow("character the device cannot hold")
        << WithVersion("\"slave\": {\"PhoneNumber\": \"+48\\u260e\"}")
        << QStringLiteral("slave.PhoneNumber");
    // A read ends a text at its first 00 byte: what follows a NUL would never come back.
    QTest::newRow("NUL in a text") << WithVersion("\"slave\": {\"GprsUser\": \"ab\\u0000cd\"}")
                                   << QStringLiteral("slave.GprsUser");
    QTest::newRow("NUL as the password")
        << WithVersion("\"slave\": {\"GprsPassword\": \"\\u0000\"}")
        << QStringLiteral("slave.GprsPassword");

    // An address is written as 0x and two hex digits. Both the bare 05 and the short 0x5 are
    // refused, although each could be read as a number.
    QTest::newRow("address without its 0x")
        << WithVersion("\"encoder\": {\"Base1Address\": \"05\"}")
        << QStringLiteral("encoder.Base1Address");
    QTest::newRow("address of one digit") << WithVersion("\"encoder\": {\"Base2Address\": \"0x5\"}")
                                          << QStringLiteral("encoder.Base2Address");
    QTest::newRow("IP address of three parts")
        << WithVersion("\"master\": {\"NetTestAddress\": \"192.168.1\"}")
        << QStringLiteral("master.NetTestAddress");
    QTest::newRow("IP address part above 255")
        << WithVersion("\"master\": {\"RouteAddress\": [\"1.1.1.1\", \"1.1.1.1\", \"1.1.1.1\", "
                       "\"1.1.1.1\", \"1.1.1.1\", \"1.1.1.1\", \"1.1.1.1\", \"1.2.3.256\"]}")
        << QStringLiteral("master.RouteAddress[7]");
    // The first bad key in the record's member order is the one named.
    QTest::newRow("two bad keys")
        << WithVersion("\"encoder\": {\"InfoIntervalEngineOn\": 999, \"Base1TestRepeats\": 999}")
        << QStringLiteral("encoder.Base1TestRepeats");
}

void TestProfile::refusalNamesTheKey() {
    QFETCH(QByteArray, json);
    QFETCH(QString, key);
    try {
        ProfileFromJson(json);
        // QFAIL returns from the test function, so a profile that was accepted does not reach the
        // checks in the handler.
        QFAIL("the profile was accepted");
    } catch (const ProfileError &error) {
        QCOMPARE(error.Key(), key);
        QVERIFY(!error.Reason().isEmpty());
        // A user sees the message, so it has to begin with the key. The errors about the file as a
        // whole have no key and no such prefix.
        if (!key.isEmpty()) {
            QVERIFY2(error.Message().startsWith(key + QStringLiteral(": ")),
                     qPrintable(error.Message()));
        }
    }
}

// The counterpart of the refusals: each row sits on a limit or uses an unusual form that must
// still be accepted. Moving a limit means changing a row here and its neighbour in
// refusalNamesTheKey_data().
void TestProfile::valuesAtTheLimitsLoad_data() {
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("version only") << WithVersion(QByteArray());
    QTest::newRow("empty blocks") << WithVersion("\"encoder\": {}, \"master\": {}, \"slave\": {}");
    QTest::newRow("byte counts at 255")
        << WithVersion("\"encoder\": {\"Base1InputRepeats\": 255, \"InfoIntervalEngineOn\": 255}");
    QTest::newRow("interval at 63 s") << WithVersion("\"encoder\": {\"Base1RepeatInterval\": 63}");
    // JSON does not tell 1.0 from 1, so the value decides and not the spelling. 2.5 is refused.
    QTest::newRow("a whole number written as 1.0")
        << WithVersion("\"encoder\": {\"Base1TestRepeats\": 1.0}");
    QTest::newRow("choices the device can report")
        << WithVersion("\"encoder\": {\"GpsMode\": 2, \"Base1MessageContent\": -1}");
    // Any byte in the form 0x and two digits will do, and the hex letters may be in lower case.
    QTest::newRow("address beyond the dialog's list")
        << WithVersion("\"encoder\": {\"Base1Address\": \"0x1f\"}");
    // Both ends of the port range load, 0 included; 65536 is refused.
    QTest::newRow("port 65535") << WithVersion(
        "\"master\": {\"RoutePort\": [0, 65535, 1, 1, 1, 1, 1, 1]}");
    QTest::newRow("widest numbers")
        << WithVersion("\"slave\": {\"DriftLength\": 16777215, \"AutosaveTime\": 65535, "
                       "\"Odometer\": 2147483647}");
    QTest::newRow("odometer 2^31") << WithVersion("\"slave\": {\"Odometer\": 2147483648}");
    QTest::newRow("odometer 2^32-1") << WithVersion("\"slave\": {\"Odometer\": 4294967295}");
    // Lengths here are 32 for the APN, 6 for the PIN and 16 for the address, phone number, user
    // and password.
    QTest::newRow("texts at their limits")
        << WithVersion("\"slave\": {\"GprsApn\": \"" + QByteArray(32, 'a') + "\", \"GprsIp\": \"" +
                       QByteArray(16, '1') +
                       "\", \"SimPin\": \"123456\", "
                       "\"PhoneNumber\": \"" +
                       QByteArray(16, '6') + "\", \"GprsUser\": \"" + QByteArray(16, 'u') +
                       "\", \"GprsPassword\": \"" + QByteArray(16, 'p') + "\"}");
    // These letters are outside ASCII but the device can hold them, unlike U+260E in the refused
    // rows.
    QTest::newRow("Polish letters") << WithVersion("\"slave\": {\"GprsUser\": \"żółć\"}");
}

void TestProfile::valuesAtTheLimitsLoad() {
    QFETCH(QByteArray, json);
    try {
        // Acceptance is what counts here, so the result is dropped; the round-trip tests check the
        // values.
        ProfileFromJson(json);
    } catch (const ProfileError &error) {
        QFAIL(qPrintable(error.Message()));
    }
}

// Both long values are one character over their limit: 7 digits for a PIN of 6 and 17 characters
// for a password of 16. The last row looks for the readable start of the password, so quoting part
// of it fails too.
void TestProfile::refusalsNeverRepeatASecret_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("secret");
    QTest::newRow("PIN too long") << WithVersion("\"slave\": {\"SimPin\": \"9876543\"}")
                                  << QStringLiteral("9876543");
    QTest::newRow("password too long")
        << WithVersion("\"slave\": {\"GprsPassword\": \"sekretnehaslo1234\"}")
        << QStringLiteral("sekretnehaslo1234");
    QTest::newRow("password with a character the device cannot hold")
        << WithVersion("\"slave\": {\"GprsPassword\": \"tajne\\u260e\"}")
        << QStringLiteral("tajne");
}

void TestProfile::refusalsNeverRepeatASecret() {
    QFETCH(QByteArray, json);
    QFETCH(QString, secret);
    try {
        ProfileFromJson(json);
        QFAIL("the profile was accepted");
    } catch (const ProfileError &error) {
        QVERIFY2(!error.Message().contains(secret), qPrintable(error.Message()));
        // The text from what() is checked as well as Message(), because code that catches a
        // std::exception would print that one.
        QVERIFY(!QByteArray(error.what()).contains(secret.toUtf8()));
    }
}

void TestProfile::secretsOnlyWhenAsked() {
    // Version 20 is the basic layout. The odometer layout keeps a password of one character, too
    // short for the one set below.
    SlaveSettings slave = SlaveFrom(replies::SlaveBlock(QStringLiteral("20")));
    slave.SimPin = QStringLiteral("4321");
    slave.GprsPassword = QStringLiteral("tajne-haslo");
    Profile profile;
    profile.Slave = SlaveProfileBlock(slave, false);

    // The same profile is written twice, so it is the flag given to ProfileToJson() that keeps the
    // secrets out, and not the content of the block.
    const QByteArray plain = ProfileToJson(profile, false);
    QVERIFY(!plain.contains("SimPin"));
    QVERIFY(!plain.contains("GprsPassword"));
    // The values are searched for as well as the keys, so a secret that slipped into the file
    // under another name would be noticed.
    QVERIFY(!plain.contains("4321"));
    QVERIFY(!plain.contains("tajne-haslo"));
    // The user name is not a secret and stays in the file.
    QVERIFY(plain.contains("\"GprsUser\": \"gprs\""));

    const QByteArray withSecrets = ProfileToJson(profile, true);
    QVERIFY(withSecrets.contains("\"SimPin\": \"4321\""));
    QVERIFY(withSecrets.contains("\"GprsPassword\": \"tajne-haslo\""));
    const Profile loaded = ProfileFromJson(withSecrets);
    QCOMPARE(loaded.Slave->Values.SimPin, slave.SimPin);
    QCOMPARE(loaded.Slave->Values.GprsPassword, slave.GprsPassword);
}

void TestProfile::profileWithoutSecretsKeepsTheDevicePasswordAndPin() {
    // Source and target both use the basic layout, so the comparison at the end covers the same
    // fields on both sides.
    SlaveSettings source = SlaveFrom(replies::SlaveBlock(QStringLiteral("20")));
    source.SimPin = QStringLiteral("1111");
    source.GprsPassword = QStringLiteral("zrodlowe");
    Profile profile;
    profile.Slave = SlaveProfileBlock(source, false);
    const Profile loaded = ProfileFromJson(ProfileToJson(profile, false));
    // The keys must count as not held, rather than as empty texts, or Overlay() would wipe the
    // target's own PIN and password.
    QVERIFY(!loaded.Slave->Holds(QStringLiteral("SimPin")));
    QVERIFY(!loaded.Slave->Holds(QStringLiteral("GprsPassword")));

    SlaveSettings target = SlaveFrom(OtherSlaveBlock(QStringLiteral("20")));
    target.GprsPassword = QStringLiteral("docelowe");
    Overlay(loaded, target);
    // 9999 is the PIN from OtherSlaveBlock(). The source's 1111 must not have replaced it.
    QCOMPARE(target.SimPin, QStringLiteral("9999"));
    QCOMPARE(target.GprsPassword, QStringLiteral("docelowe"));
    QCOMPARE(target.GprsApn, source.GprsApn);
    // Apart from the two secrets the target now matches the source.
    const QList<FieldDifference> left = Compare(source, target, false);
    QCOMPARE(KeysOf(left), QStringList({"slave.SimPin", "slave.GprsPassword"}));
    for (const FieldDifference &difference : left) {
        // The flag marks a difference whose values should not be shown openly, so it has to be set
        // for both keys.
        QVERIFY(difference.Secret);
    }
}

// The lists give the exact order expected in the file, which is also the order in which Compare()
// reports. A new setting has to be added here at its place in that order.
void TestProfile::writtenKeysAreWhatAWriteCarriesInMemberOrder_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<bool>("odometer");
    QTest::addColumn<bool>("secrets");
    QTest::addColumn<QStringList>("keys");

    const QStringList encoder = {"Base1Address",
                                 "Base1InputRepeats",
                                 "Base1TestRepeats",
                                 "Base1RepeatInterval",
                                 "Base2Address",
                                 "Base2InputRepeats",
                                 "Base2TestRepeats",
                                 "Base2RepeatInterval",
                                 "Base1MessageContent",
                                 "Base2MessageContent",
                                 "GpsMode",
                                 "GpsPowerOnTime",
                                 "InputUsed",
                                 "InputNormallyOpen",
                                 "Output1PowerOnState",
                                 "Output2PowerOnState",
                                 "InfoIntervalEngineOn",
                                 "InfoIntervalEngineOff"};
    QTest::newRow("encoder") << QStringLiteral("encoder") << true << true << encoder;
    QTest::newRow("master") << QStringLiteral("master") << true << true
                            << QStringList({"NetTestInterval", "NetTestAddress", "RouteAddress",
                                            "RoutePort"});
    // The basic layout has no room for the drift, autosave and odometer numbers, so its profile
    // stops after the six texts.
    QTest::newRow("slave, basic layout")
        << QStringLiteral("slave") << false << true
        << QStringList({"GprsApn", "GprsIp", "SimPin", "PhoneNumber", "GprsUser", "GprsPassword"});
    QTest::newRow("slave, odometer layout")
        << QStringLiteral("slave") << true << true
        << QStringList({"GprsApn", "GprsIp", "SimPin", "PhoneNumber", "GprsUser", "GprsPassword",
                        "DriftLength", "DriftWidth", "AutosaveTime", "Odometer"});
    // Ten keys less SimPin and GprsPassword leave eight, with the others in unchanged order.
    QTest::newRow("slave, odometer layout, no secrets")
        << QStringLiteral("slave") << true << false
        << QStringList({"GprsApn", "GprsIp", "PhoneNumber", "GprsUser", "DriftLength", "DriftWidth",
                        "AutosaveTime", "Odometer"});
}

void TestProfile::writtenKeysAreWhatAWriteCarriesInMemberOrder() {
    QFETCH(QString, block);
    QFETCH(bool, odometer);
    QFETCH(bool, secrets);
    QFETCH(QStringList, keys);
    // All three blocks are present in each row, so the key list also shows that settings do not
    // end up in a neighbouring block. The version byte is chosen to fit the layout flag.
    const Profile profile = WholeProfile(
        EncoderFrom(replies::EncoderBlock()), MasterFrom(replies::MasterBlock()),
        SlaveFrom(replies::SlaveBlock(odometer ? QStringLiteral("FF") : QStringLiteral("20"))),
        odometer);
    const QByteArray json = ProfileToJson(profile, secrets);
    QCOMPARE(BlockKeys(json, block), keys);
    // Access codes, the device code and the version never reach a file.
    QVERIFY(!json.contains("52617384"));
    QVERIFY(!json.contains("DeviceCode"));
    QVERIFY(!json.contains("EncoderVersion"));
    QVERIFY(!json.contains("PreservedBytes"));
}

void TestProfile::outputIsStable() {
    const QByteArray first = ProfileToJson(DefaultDeviceProfile(), true);
    // The file ends with a line break, which the README comparison needs, since its example runs
    // up to the line of the closing fence.
    QVERIFY(first.endsWith("}\n"));
    QVERIFY(first.startsWith("{\n    \"programator-profile\": 1,\n    \"encoder\": {\n        \""));
    // Reading and writing again must reproduce the text exactly, including key order, number
    // spelling and indentation, so that saved profiles can be compared as text.
    const QByteArray second = ProfileToJson(ProfileFromJson(first), true);
    QCOMPARE(second, first);

    // A partial profile is written back as the same partial profile.
    const QByteArray partial = WithVersion("\"slave\": {\"Odometer\": 5, \"GprsApn\": \"a\"}");
    // The input names Odometer before GprsApn. The output has them the other way round, because
    // the writer follows member order and not the order of the file it read.
    const QByteArray rewritten = ProfileToJson(ProfileFromJson(partial), false);
    QCOMPARE(rewritten,
             QByteArray("{\n    \"programator-profile\": 1,\n    \"slave\": {\n"
                        "        \"GprsApn\": \"a\",\n        \"Odometer\": 5\n    }\n}\n"));
    // Once written in this form, a further pass changes nothing.
    QCOMPARE(ProfileToJson(ProfileFromJson(rewritten), false), rewritten);
}

void TestProfile::textsSurviveEscaping() {
    SlaveSettings slave = SlaveFrom(replies::SlaveBlock(QStringLiteral("20")));
    // Contains quotes, a backslash and Polish letters. At 19 characters it is within the limit of
    // 32, so loading it again is not refused for its length.
    slave.GprsApn = QStringLiteral("\"cudzysłów\" \\ ąęśżź");
    slave.GprsUser = QStringLiteral("tab\there\x01");
    Profile profile;
    profile.Slave = SlaveProfileBlock(slave, false);
    const QByteArray json = ProfileToJson(profile, false);
    // Polish letters stay readable UTF-8 rather than \u escapes.
    QVERIFY(json.contains(QStringLiteral("ąęśżź").toUtf8()));
    QVERIFY(json.contains("tab\\there\\u0001"));
    // Qt's own parser has to accept the text too, so the escapes are valid JSON and not merely
    // something that this reader understands.
    QVERIFY(QJsonDocument::fromJson(json).isObject());
    const Profile loaded = ProfileFromJson(json);
    QCOMPARE(loaded.Slave->Values.GprsApn, slave.GprsApn);
    QCOMPARE(loaded.Slave->Values.GprsUser, slave.GprsUser);
}

void TestProfile::numberTextThatIsNotAnIntegerCannotBeSaved() {
    // A dialog accepts any text; a profile holds numbers, so such a record is refused by name
    // instead of being saved as something a write would refuse anyway.
    EncoderSettings encoder = EncoderFrom(replies::EncoderBlock());
    encoder.GpsPowerOnTime = QStringLiteral("abc");
    Profile profile;
    // Making the block does not check the text. The refusal comes from ProfileToJson(), so that is
    // the call inside the try.
    profile.Encoder = EncoderProfileBlock(encoder);
    try {
        ProfileToJson(profile, false);
        QFAIL("a text that is not a number was saved");
    } catch (const ProfileError &error) {
        QCOMPARE(error.Key(), QStringLiteral("encoder.GpsPowerOnTime"));
    }
    // A number text in another spelling is saved as its value.
    encoder.GpsPowerOnTime = QStringLiteral(" 010");
    profile.Encoder = EncoderProfileBlock(encoder);
    // The blank and the leading zero are gone and the number is read as decimal: 010 is ten, not
    // eight. It stands without quotes, as a number.
    QVERIFY(ProfileToJson(profile, false).contains("\"GpsPowerOnTime\": 10,"));
}

void TestProfile::compareEncoderByBytesSent() {
    const EncoderSettings device = EncoderFrom(replies::EncoderBlock());
    EncoderSettings same = device;
    // A leading zero and lower-case hex letters change the texts but not the bytes they are sent
    // as, so no difference may be reported.
    same.Base1InputRepeats = QStringLiteral("0") + device.Base1InputRepeats;
    same.Base1Address = device.Base1Address.toLower();
    QCOMPARE(KeysOf(Compare(device, same)), QStringList());

    EncoderSettings changed = device;
    changed.GpsMode = 0;
    changed.Output2PowerOnState = !device.Output2PowerOnState;
    changed.InputNormallyOpen[7] = !device.InputNormallyOpen[7];
    const QList<FieldDifference> differences = Compare(device, changed);
    // The output state was changed before the input table, yet the table comes first in the
    // result, because differences are listed in member order.
    QCOMPARE(KeysOf(differences), QStringList({"encoder.GpsMode", "encoder.InputNormallyOpen[7]",
                                               "encoder.Output2PowerOnState"}));
    // Old is the value of the first argument and New that of the second, both as text even for a
    // choice.
    QCOMPARE(differences.at(0).Old, QString::number(device.GpsMode));
    QCOMPARE(differences.at(0).New, QStringLiteral("0"));
    QVERIFY(!differences.at(0).Secret);

    // A choice without an item is sent as item 0: no difference on the wire.
    EncoderSettings noItem = device;
    noItem.Base1MessageContent = -1;
    EncoderSettings itemZero = device;
    itemZero.Base1MessageContent = 0;
    QCOMPARE(KeysOf(Compare(noItem, itemZero)), QStringList());

    // A text the write would refuse has no bytes; it still differs from a valid one.
    EncoderSettings refused = device;
    refused.Base2Address = QStringLiteral("0xZZ");
    // If both sides were simply reduced to bytes, a text without bytes could drop out of the
    // comparison. It has to be reported under its key.
    QCOMPARE(KeysOf(Compare(device, refused)), QStringList({"encoder.Base2Address"}));
}

void TestProfile::compareMasterNamesTheTableElement() {
    const MasterSettings device = MasterFrom(replies::MasterBlock());
    MasterSettings changed = device;
    changed.RoutePort[3] = QStringLiteral("2100");
    changed.RouteAddress[0] = QStringLiteral("010.0.0.1"); // the same address in another spelling
    const QList<FieldDifference> differences = Compare(device, changed);
    QCOMPARE(differences.size(), 1);
    // The initialiser gives key, old value, new value and the secret flag. Index 3 is the fourth
    // port, 2004 on the default device.
    QCOMPARE(differences.at(0),
             (FieldDifference{QStringLiteral("master.RoutePort[3]"), QStringLiteral("2004"),
                              QStringLiteral("2100"), false}));
}

void TestProfile::compareSlaveFollowsTheLayout() {
    const SlaveSettings device = SlaveFrom(replies::SlaveBlock());

    SlaveSettings numbers = device;
    numbers.Odometer = QStringLiteral("1");
    numbers.PreservedBytes = QStringLiteral("FFFF");
    numbers.DeviceCode = QStringLiteral("9999");
    numbers.EncoderVersion = QStringLiteral("20");
    // The preserved bytes, device code and version differ as well but are not settings, so the
    // odometer is the sole difference.
    QCOMPARE(KeysOf(Compare(device, numbers, true)), QStringList({"slave.Odometer"}));
    // The basic layout does not carry the odometer, so the same two records count as equal.
    QCOMPARE(KeysOf(Compare(device, numbers, false)), QStringList());

    // The odometer layout keeps a one-character password; a longer one is refused by the
    // write, so it is compared as it stands and never taken for its first character.
    SlaveSettings password = device;
    password.GprsPassword = QStringLiteral("abc");
    SlaveSettings samePrefix = device;
    samePrefix.GprsPassword = QStringLiteral("axyz");
    // Both passwords begin with "a". Cutting them to the one character of this layout would make
    // them look equal.
    QCOMPARE(KeysOf(Compare(password, samePrefix, true)), QStringList({"slave.GprsPassword"}));
    SlaveSettings one = device;
    one.GprsPassword = QStringLiteral("a");
    // A one-character password fits this layout, and a record compared with itself must show no
    // difference.
    QCOMPARE(KeysOf(Compare(one, one, true)), QStringList());
    const QList<FieldDifference> basic = Compare(password, samePrefix, false);
    // The basic layout carries the full passwords, so here they differ by their bytes.
    QCOMPARE(KeysOf(basic), QStringList({"slave.GprsPassword"}));
    QVERIFY(basic.at(0).Secret);

    // A six-character PIN is the longest the device keeps, and reads back as it was written.
    SlaveSettings pin = device;
    pin.SimPin = QStringLiteral("123456");
    QCOMPARE(KeysOf(Compare(pin, pin, false)), QStringList());
    SlaveSettings otherPin = device;
    otherPin.SimPin = QStringLiteral("123457");
    // The two PINs differ in the sixth character alone, so this fails if the comparison stops
    // after five.
    QCOMPARE(KeysOf(Compare(pin, otherPin, false)), QStringList({"slave.SimPin"}));
}

void TestProfile::readmeExampleIsWhatTheToolWrites() {
    // The README shows the file the tool writes for the test devices (odometer layout, with
    // --include-secrets), so the documented format cannot drift from the real one.
    QFile readme(QStringLiteral(PROGRAMATOR_SOURCE_DIR "/README.md"));
    // The file is opened without text mode, so the bytes are compared as they are and README.md
    // must have plain line feeds.
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QByteArray text = readme.readAll();
    const QByteArray fence = "```json\n";
    // The search starts at the Profiles heading, so a JSON example in an earlier section is not
    // mistaken for this one.
    const qsizetype start = text.indexOf("## Profiles");
    QVERIFY(start >= 0);
    const qsizetype open = text.indexOf(fence, start);
    QVERIFY(open >= 0);
    // Searching from behind the opening fence avoids finding that fence again.
    const qsizetype close = text.indexOf("```\n", open + fence.size());
    QVERIFY(close >= 0);
    // The example starts after the 8 characters of the opening fence and ends just before the
    // closing one, so its final line break is included, as in the tool's output.
    const QByteArray example = text.mid(open + fence.size(), close - open - fence.size());
    QCOMPARE(example, ProfileToJson(DefaultDeviceProfile(), true));
}

// Nothing here needs an event loop or windows, so the tests run without an application object.
QTEST_APPLESS_MAIN(TestProfile)
#include "tst_profile.moc"
