// Field identities and how the windows name them: the key text a field is known by in files,
// which fields are secret, the captions the error boxes show and the box text of a refusal.

#include "session/AllBlocks.h"
#include "slave/SlaveCodec.h"
#include "ui/FieldCaptions.h"

#include <QTest>

// QTest stores table values by meta-type, which is what lets a BlockId be a column type and be
// fetched back with QFETCH.
Q_DECLARE_METATYPE(BlockId)

class FieldCaptionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs a slot with the slot of the same name plus _data and runs it once for each row
    // of that table, so the two have to be renamed together.
    void fieldKeys_data();
    void fieldKeys();
    void secretsAreKnownByIdentity_data();
    void secretsAreKnownByIdentity();
    void captionsAreThoseOfTheDialogs_data();
    void captionsAreThoseOfTheDialogs();
    void errorBoxTexts_data();
    void errorBoxTexts();
    void refusalOfATooLongTextNamesFieldAndLimit_data();
    void refusalOfATooLongTextNamesFieldAndLimit();
};

// An index of -1 stands for a field that is not part of a table: its key ends after the name. From
// 0 upwards the index belongs to the key, in brackets.
void FieldCaptionsTest::fieldKeys_data() {
    QTest::addColumn<BlockId>("block");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("key");
    QTest::newRow("encoder") << BlockId::Encoder << "Base1Address" << -1 << "encoder.Base1Address";
    QTest::newRow("encoder table")
        << BlockId::Encoder << "InputUsed" << 0 << "encoder.InputUsed[0]";
    QTest::newRow("master") << BlockId::Master << "NetTestInterval" << -1
                            << "master.NetTestInterval";
    QTest::newRow("master table") << BlockId::Master << "RoutePort" << 3 << "master.RoutePort[3]";
    QTest::newRow("master last entry")
        << BlockId::Master << "RouteAddress" << 7 << "master.RouteAddress[7]";
    QTest::newRow("slave") << BlockId::Slave << "GprsApn" << -1 << "slave.GprsApn";
    // CurrentCode exists in more than one block; the block prefix keeps the keys apart.
    QTest::newRow("access code") << BlockId::Slave << "CurrentCode" << -1 << "slave.CurrentCode";
}

void FieldCaptionsTest::fieldKeys() {
    QFETCH(BlockId, block);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, key);
    QCOMPARE(FieldKey(FieldId{block, name, index}), key);
}

// Secrecy follows from the block and the name, not from the value. The false rows include close
// neighbours of the secret ones, GprsUser beside GprsPassword, so treating a whole group of fields
// as secret would fail here.
void FieldCaptionsTest::secretsAreKnownByIdentity_data() {
    QTest::addColumn<BlockId>("block");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("secret");
    QTest::newRow("password") << BlockId::Slave << "GprsPassword" << true;
    QTest::newRow("PIN") << BlockId::Slave << "SimPin" << true;
    QTest::newRow("slave code") << BlockId::Slave << "CurrentCode" << true;
    QTest::newRow("encoder current code") << BlockId::Encoder << "CurrentCode" << true;
    QTest::newRow("encoder new code") << BlockId::Encoder << "NewCode" << true;
    QTest::newRow("master new code") << BlockId::Master << "NewCode" << true;
    QTest::newRow("user name") << BlockId::Slave << "GprsUser" << false;
    QTest::newRow("APN") << BlockId::Slave << "GprsApn" << false;
    QTest::newRow("telephone") << BlockId::Slave << "PhoneNumber" << false;
    QTest::newRow("route port") << BlockId::Master << "RoutePort" << false;
}

void FieldCaptionsTest::secretsAreKnownByIdentity() {
    QFETCH(BlockId, block);
    QFETCH(QString, name);
    QFETCH(bool, secret);
    QCOMPARE(IsSecretField(FieldId{block, name}), secret);
}

void FieldCaptionsTest::captionsAreThoseOfTheDialogs_data() {
    QTest::addColumn<BlockId>("block");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::newRow("base 2 address")
        << BlockId::Encoder << "Base2Address" << -1 << QStringLiteral("Baza nr 2 – Adres (RS485)");
    QTest::newRow("information packet")
        << BlockId::Encoder << "InfoIntervalEngineOff" << -1
        << QStringLiteral("Pakiet informacyjny – gdy silnik wyłaczony co");
    QTest::newRow("encoder new code")
        << BlockId::Encoder << "NewCode" << -1 << QStringLiteral("Nowy kod dostępu (Koder / GPS)");
    // The index is the bit number, while the caption shows the number of the input, and the two
    // differ: index 6 is captioned as input 1.
    QTest::newRow("input 1 is bit 6") << BlockId::Encoder << "InputUsed" << 6
                                      << QStringLiteral("Wejścia i wyjścia – Używane: wejście 1");
    // Rows of the route table are captioned by their index as two digits after 0x: index 0 gives
    // 0x00, index 7 gives 0x07. The part after the arrow tells the address from the port.
    QTest::newRow("route address row")
        << BlockId::Master << "RouteAddress" << 0 << QStringLiteral("0x00 <---> Adres IP");
    QTest::newRow("route port row")
        << BlockId::Master << "RoutePort" << 7 << QStringLiteral("0x07 <---> Port");
    QTest::newRow("network test") << BlockId::Master << "NetTestAddress" << -1
                                  << QStringLiteral("Test sieci GPRS: Adres IP");
    // One field of the programming window serves the master and the slave writes.
    QTest::newRow("master code") << BlockId::Master << "CurrentCode" << -1
                                 << QStringLiteral("Aktualny kod dostępu (Master / Slave)");
    QTest::newRow("slave code") << BlockId::Slave << "CurrentCode" << -1
                                << QStringLiteral("Aktualny kod dostępu (Master / Slave)");
    QTest::newRow("password") << BlockId::Slave << "GprsPassword" << -1
                              << QStringLiteral("Sieć GPRS: Hasło");
    QTest::newRow("odometer") << BlockId::Slave << "Odometer" << -1
                              << QStringLiteral("Licznik km: Licznik kilometrów [*1/8m]");
    // A field without a caption of its own is still named, by its key.
    QTest::newRow("unknown field") << BlockId::Slave << "Unknown" << -1 << "slave.Unknown";
    // GprsApn has a caption, but as a field without an index. With index 2 it falls back to its
    // key, so the unexpected index stays visible.
    QTest::newRow("index on a plain field")
        << BlockId::Slave << "GprsApn" << 2 << "slave.GprsApn[2]";
}

void FieldCaptionsTest::captionsAreThoseOfTheDialogs() {
    QFETCH(BlockId, block);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, caption);
    QCOMPARE(FieldCaption(FieldId{block, name, index}), caption);
}

// The rows hold a number for the kind of error, and errorBoxTexts builds the ConversionError from
// it, so the columns need only int and QString.
void FieldCaptionsTest::errorBoxTexts_data() {
    QTest::addColumn<int>("kind"); // 0 no field, 1 refused field, 2 damaged reply
    QTest::addColumn<QString>("box");
    QTest::newRow("no field") << 0 << "'x' is not a valid integer value";
    // The caption goes before the reason, and the index reaches it: RoutePort 3 is shown as 0x03.
    QTest::newRow("refused field") << 1 << "0x03 <---> Port: 'x' is not a valid integer value";
    // This kind blames the device's answer and not a typed value: the block comes first, then the
    // field's caption, with the reason in brackets.
    QTest::newRow("damaged reply")
        << 2
        << QStringLiteral("Odczyt slave: odpowiedź urządzenia jest uszkodzona w polu Sieć GPRS: "
                          "PIN ('x' is not a valid integer value).");
}

void FieldCaptionsTest::errorBoxTexts() {
    QFETCH(int, kind);
    QFETCH(QString, box);
    const QString reason = QStringLiteral("'x' is not a valid integer value");
    const ConversionError error =
        kind == 0 ? ConversionError(reason)
        : kind == 1
            ? ConversionError(FieldId{BlockId::Master, QStringLiteral("RoutePort"), 3}, reason)
            : ConversionError::DamagedReply(FieldId{BlockId::Slave, QStringLiteral("SimPin")},
                                            reason);
    QCOMPARE(ErrorBoxText(error), box);
}

void FieldCaptionsTest::refusalOfATooLongTextNamesFieldAndLimit_data() {
    QTest::addColumn<bool>("odometer");
    QTest::addColumn<QString>("apn");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("box");
    // The Polish noun follows its number, so the message needs three forms: 40 and 16 take
    // "znaków", 33 and 32 take "znaki", 1 takes "znak".
    QTest::newRow("APN of 40") << false << QStringLiteral("a").repeated(40) << QString()
                               << QStringLiteral("Sieć GPRS: APN: tekst ma 40 znaków, urządzenie "
                                                 "przyjmuje najwyżej 32 znaki.");
    // 33 is the shortest refused length, one above the limit of 32.
    QTest::newRow("APN of 33") << false << QStringLiteral("a").repeated(33) << QString()
                               << QStringLiteral("Sieć GPRS: APN: tekst ma 33 znaki, urządzenie "
                                                 "przyjmuje najwyżej 32 znaki.");
    // Neither the password nor its length is told.
    QTest::newRow("password, basic")
        << false << QString() << QStringLiteral("Tajne#Haslo9-Tajne")
        << QStringLiteral("Sieć GPRS: Hasło: tekst jest za długi, urządzenie przyjmuje najwyżej "
                          "16 znaków.");
    // With the odometer the limit is a single character, so these five are refused although they
    // would fit the basic limit of 16. The box names the version along with this lower limit.
    QTest::newRow("password, odometer")
        << true << QString() << QStringLiteral("Tajne")
        << QStringLiteral("Sieć GPRS: Hasło: tekst jest za długi, urządzenie w wersji FF "
                          "przyjmuje najwyżej 1 znak.");
}

void FieldCaptionsTest::refusalOfATooLongTextNamesFieldAndLimit() {
    QFETCH(bool, odometer);
    QFETCH(QString, apn);
    QFETCH(QString, password);
    QFETCH(QString, box);
    SlaveSettings settings;
    settings.GprsApn = apn;
    settings.GprsPassword = password;
    // These settings are texts too and get plain values, so that the refusal comes from the APN or
    // the password and not from one of them.
    settings.DriftLength = settings.DriftWidth = settings.AutosaveTime = settings.Odometer =
        QStringLiteral("0");
    settings.PreservedBytes = settings.DeviceCode = QStringLiteral("0000");
    settings.EncoderVersion = QStringLiteral("FF");
    try {
        BuildSlaveBlock(settings, odometer);
        // Reached only when nothing was thrown. Without it a builder that took the overlong text
        // would skip the comparison and the test would pass.
        QFAIL("the block was built");
    } catch (const ConversionError &error) {
        QCOMPARE(ErrorBoxText(error), box);
    }
}

// No application object is created, as the tests only compare texts and flags.
QTEST_APPLESS_MAIN(FieldCaptionsTest)
#include "tst_fieldcaptions.moc"
