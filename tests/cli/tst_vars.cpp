// Per-device values of a production batch, the watch for new ports and the batch's summary:
// the pure parts of programator-cli, checked with made-up files and device lists.

#include "Commands.h"
#include "Summary.h"
#include "Vars.h"
#include "Watch.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestVars : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void csvCells_data();
    void csvCells();
    void unterminatedQuoteIsRefused();

    void badFileIsRefusedNamingRowAndColumn_data();
    void badFileIsRefusedNamingRowAndColumn();
    void secretsAreNotRepeatedInRefusals();
    void cellsAreTypedAsTheProfileHoldsThem();
    void emptyCellLeavesTheSharedValue();

    void tableEntryChangesOnlyItsElement();
    void rowOverlaysAfterSharedProfile();

    void serialRowsFollowTheirAdapter();
    void serialOfNoConnectedAdapterIsRefused();
    void rowsMeetTheirPortsByAnyName_data();
    void rowsMeetTheirPortsByAnyName();
    void rowsThatCannotMeetAreRefused_data();
    void rowsThatCannotMeetAreRefused();
    void watchedPortFindsItsRow_data();
    void watchedPortFindsItsRow();
    void portsListTheirStableNames();

    void arrivals();
    void matchingPathsSkipsDeadLinks();
    void matchingPathsGiveEachDeviceOnce();

    void summaryCountsWrittenBlocksAndFields();
    void reportFormats();
};

void TestVars::csvCells_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("plain") << QStringLiteral("a,b\n1,2\n")
                           << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    QTest::newRow("no final newline")
        << QStringLiteral("a,b\n1,2") << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    QTest::newRow("CRLF") << QStringLiteral("a,b\r\n1,2\r\n")
                          << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    QTest::newRow("quoted comma, quote and newline")
        << QStringLiteral("a,b\n\"x,y\",\"say \"\"hi\"\"\nthere\"\n")
        << QList<QStringList>{{"a", "b"}, {"x,y", "say \"hi\"\nthere"}};
    QTest::newRow("empty cells kept")
        << QStringLiteral("a,b,c\n,,\n") << QList<QStringList>{{"a", "b", "c"}, {"", "", ""}};
    QTest::newRow("quoted empty cell at the end")
        << QStringLiteral("a,b\n1,\"\"") << QList<QStringList>{{"a", "b"}, {"1", ""}};
}

void TestVars::csvCells() {
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(ParseCsv(text), rows);
}

void TestVars::unterminatedQuoteIsRefused() {
    QVERIFY_THROWS_EXCEPTION(VarsError, ParseCsv(QStringLiteral("a,b\n\"1,2\n")));
}

void TestVars::badFileIsRefusedNamingRowAndColumn_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("where");
    QTest::newRow("not UTF-8") << QByteArray("port,slave.PhoneNumber\n/dev/a,\xff\xfe\n")
                               << QStringLiteral("not UTF-8");
    QTest::newRow("first column") << QByteArray("device,slave.PhoneNumber\n/dev/a,1\n")
                                  << QStringLiteral("row 1:");
    QTest::newRow("unknown block")
        << QByteArray("port,gps.Mode\n/dev/a,1\n") << QStringLiteral("row 1, column gps.Mode");
    QTest::newRow("unknown field") << QByteArray("port,slave.Colour\n/dev/a,red\n")
                                   << QStringLiteral("row 2, column slave.Colour");
    QTest::newRow("column twice") << QByteArray(
                                         "port,slave.PhoneNumber,slave.PhoneNumber\n/dev/a,1,2\n")
                                  << QStringLiteral("row 1, column slave.PhoneNumber");
    QTest::newRow("row too short")
        << QByteArray("port,slave.PhoneNumber,code\n/dev/a,1\n") << QStringLiteral("row 2:");
    QTest::newRow("device twice") << QByteArray(
                                         "port,slave.PhoneNumber\n/dev/a,1\n/dev/b,2\n/dev/./a,3\n")
                                  << QStringLiteral("row 4, column port");
    QTest::newRow("number out of range") << QByteArray("port,master.RoutePort[3]\n/dev/a,70000\n")
                                         << QStringLiteral("row 2, column master.RoutePort[3]");
    QTest::newRow("table index past 8") << QByteArray("port,master.RoutePort[8]\n/dev/a,1\n")
                                        << QStringLiteral("row 1, column master.RoutePort[8]");
    QTest::newRow("text too long")
        << QByteArray("port,slave.PhoneNumber\n/dev/a,12345678901234567\n")
        << QStringLiteral("row 2, column slave.PhoneNumber");
    QTest::newRow("text where a number goes")
        << QByteArray("port,encoder.GpsPowerOnTime\n/dev/a,soon\n")
        << QStringLiteral("row 2, column encoder.GpsPowerOnTime");
    QTest::newRow("choice outside its items") << QByteArray("port,encoder.GpsMode\n/dev/a,7\n")
                                              << QStringLiteral("row 2, column encoder.GpsMode");
    QTest::newRow("code not 8 hex")
        << QByteArray("port,code\n/dev/a,1234\n") << QStringLiteral("row 2, column code");
    QTest::newRow("new code not hex") << QByteArray("port,new_code\n/dev/a,1234567G\n")
                                      << QStringLiteral("row 2, column new_code");
    QTest::newRow("third row bad") << QByteArray("port,slave.SimPin\n/dev/a,1234\n/dev/b,1234567\n")
                                   << QStringLiteral("row 3, column slave.SimPin");
    QTest::newRow("empty device") << QByteArray("serial,slave.PhoneNumber\n,1\n")
                                  << QStringLiteral("row 2, column serial");
}

void TestVars::badFileIsRefusedNamingRowAndColumn() {
    QFETCH(QByteArray, file);
    QFETCH(QString, where);
    try {
        ParseVars(file);
        QFAIL("the file was taken");
    } catch (const VarsError &error) {
        QVERIFY2(error.Message.contains(where), qPrintable(error.Message));
    }
}

void TestVars::secretsAreNotRepeatedInRefusals() {
    const QList<QByteArray> files = {
        "port,slave.SimPin\n/dev/a,98765432\n",
        "port,slave.GprsPassword\n/dev/a,98765432109876543\n",
        "port,code\n/dev/a,987654321\n",
        "port,new_code\n/dev/a,9876543Z\n",
    };
    for (const QByteArray &file : files) {
        try {
            ParseVars(file);
            QFAIL(file.constData());
        } catch (const VarsError &error) {
            QVERIFY2(!error.Message.contains(QLatin1String("9876543")), qPrintable(error.Message));
        }
    }
}

void TestVars::cellsAreTypedAsTheProfileHoldsThem() {
    // A telephone number looks like a number but is a text; a port is a number; an input is a
    // check box. Guessing the type from the cell alone gets at least one of them wrong.
    const VarsTable table = ParseVars(
        "port,slave.PhoneNumber,master.RoutePort[2],encoder.InputUsed[0],encoder.GpsMode,code\n"
        "/dev/a,48600100200,5000,true,1,0a0B0c0D\n");
    QCOMPARE(table.BySerial, false);
    QVERIFY(table.Rows.contains(QStringLiteral("/dev/a")));
    const DeviceVars vars = table.Rows.value(QStringLiteral("/dev/a"));
    QCOMPARE(vars.Row, 2);
    QCOMPARE(vars.Cells.size(), 4);
    QCOMPARE(vars.Cells.at(0).Value, QJsonValue(QStringLiteral("48600100200")));
    QCOMPARE(vars.Cells.at(1).Field, QStringLiteral("RoutePort"));
    QCOMPARE(vars.Cells.at(1).Index, 2);
    QCOMPARE(vars.Cells.at(1).Value.toInteger(), 5000);
    QCOMPARE(vars.Cells.at(2).Value, QJsonValue(true));
    QCOMPARE(vars.Cells.at(3).Value.toInteger(), 1);
    QCOMPARE(vars.Code, std::optional<QString>(QStringLiteral("0A0B0C0D")));
    QVERIFY(!vars.NewCode);
    QVERIFY(vars.Holds(BlockId::Slave));
    QVERIFY(vars.Holds(BlockId::Master));
}

void TestVars::emptyCellLeavesTheSharedValue() {
    const VarsTable table = ParseVars("port,slave.PhoneNumber,code\n/dev/a,,\n");
    const DeviceVars vars = table.Rows.value(QStringLiteral("/dev/a"));
    QVERIFY(vars.Cells.isEmpty());
    QVERIFY(!vars.Code);
    ProgramState state;
    state.Slave.PhoneNumber = QStringLiteral("111");
    ApplyVars(BlockId::Slave, vars, state);
    QCOMPARE(state.Slave.PhoneNumber, QStringLiteral("111"));
}

void TestVars::tableEntryChangesOnlyItsElement() {
    const VarsTable table = ParseVars("port,master.RoutePort[3],master.RouteAddress[7]\n"
                                      "/dev/a,4004,10.0.0.8\n");
    ProgramState state;
    state.Master.NetTestInterval = QStringLiteral("30");
    state.Master.NetTestAddress = QStringLiteral("10.1.1.1");
    for (int i = 0; i < 8; ++i) {
        state.Master.RoutePort[static_cast<size_t>(i)] = QString::number(100 + i);
        state.Master.RouteAddress[static_cast<size_t>(i)] = QStringLiteral("10.0.0.%1").arg(i + 1);
    }
    ProgramState expected = state;
    expected.Master.RoutePort[3] = QStringLiteral("4004");
    expected.Master.RouteAddress[7] = QStringLiteral("10.0.0.8");
    ApplyVars(BlockId::Master, table.Rows.value(QStringLiteral("/dev/a")), state);
    QCOMPARE(state.Master.RoutePort, expected.Master.RoutePort);
    QCOMPARE(state.Master.RouteAddress, expected.Master.RouteAddress);
    QCOMPARE(state.Master.NetTestInterval, QStringLiteral("30"));
    // Another block's cells are not this block's business.
    const ProgramState untouched = state;
    ApplyVars(BlockId::Slave, table.Rows.value(QStringLiteral("/dev/a")), state);
    QCOMPARE(state.Slave, untouched.Slave);
}

void TestVars::rowOverlaysAfterSharedProfile() {
    const Profile shared = ProfileFromJson(
        R"({"programator-profile": 1, "slave": {"GprsApn": "fleet.apn", "PhoneNumber": "000"}})");
    const VarsTable table =
        ParseVars("port,slave.PhoneNumber,slave.SimPin\n/dev/a,601602603,4321\n");
    ProgramState state;
    state.Slave.GprsApn = QStringLiteral("old.apn");
    state.Slave.GprsUser = QStringLiteral("kept");
    Overlay(shared, state.Slave);
    ApplyVars(BlockId::Slave, table.Rows.value(QStringLiteral("/dev/a")), state);
    QCOMPARE(state.Slave.GprsApn, QStringLiteral("fleet.apn"));
    QCOMPARE(state.Slave.PhoneNumber, QStringLiteral("601602603"));
    QCOMPARE(state.Slave.SimPin, QStringLiteral("4321"));
    QCOMPARE(state.Slave.GprsUser, QStringLiteral("kept"));
}

namespace {

DetectedPort Adapter(const QString &path, const QString &serial) {
    DetectedPort port;
    port.path = path;
    port.serialNumber = serial;
    port.usbAdapter = true;
    return port;
}

} // namespace

void TestVars::serialRowsFollowTheirAdapter() {
    const VarsTable table = ParseVars("serial,slave.PhoneNumber\nA1B2,111\nC3D4,222\n");
    QVERIFY(table.BySerial);
    // The adapters swapped paths since the file was written: each row follows its serial.
    const QMap<QString, DeviceVars> byPort =
        VarsByPort(table, {Adapter(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("C3D4")),
                           Adapter(QStringLiteral("/dev/ttyS0"), QString()),
                           Adapter(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1B2"))});
    QCOMPARE(byPort.keys(), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));
    QCOMPARE(byPort.value(QStringLiteral("/dev/ttyUSB0")).Cells.at(0).Value,
             QJsonValue(QStringLiteral("222")));
    QCOMPARE(byPort.value(QStringLiteral("/dev/ttyUSB1")).Cells.at(0).Value,
             QJsonValue(QStringLiteral("111")));
}

void TestVars::serialOfNoConnectedAdapterIsRefused() {
    const VarsTable table = ParseVars("serial,slave.PhoneNumber\nA1B2,111\nZZZZ,222\n");
    try {
        VarsByPort(table, {Adapter(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("A1B2")),
                           Adapter(QStringLiteral("/dev/ttyS0"), QString())});
        QFAIL("a row without a device was taken");
    } catch (const VarsError &error) {
        QVERIFY2(error.Message.contains(QLatin1String("row 3, column serial")),
                 qPrintable(error.Message));
    }
}

namespace {

// udev's links in /dev/serial are a Linux matter; elsewhere a port name is taken as it is.
#ifdef Q_OS_UNIX
#define SKIP_WITHOUT_SERIAL_LINKS()
#else
#define SKIP_WITHOUT_SERIAL_LINKS() QSKIP("no symbolic links to ports here")
#endif

// A folder standing in for /dev: four kernel names, and udev's links to them in serial/by-id
// and serial/by-path. ttyUSB0 and ttyUSB1 are adapters of their own (serial numbers A1, B2);
// ttyUSB2 and ttyUSB3 are the two ports of one adapter, which share the serial number D4.
class FakeDev {
public:
    FakeDev() {
        const QDir root(m_dir.path());
        for (const char *folder : {"serial/by-id", "serial/by-path"}) {
            root.mkpath(QLatin1String(folder));
        }
        const struct {
            const char *kernel;
            const char *byId;
            const char *byPath;
        } ports[] = {
            {"ttyUSB0", "usb-FTDI_FT232R_A1-if00-port0", "pci-0000:00:14.0-usb-0:2:1.0-port0"},
            {"ttyUSB1", "usb-FTDI_FT232R_B2-if00-port0", "pci-0000:00:14.0-usb-0:3:1.0-port0"},
            {"ttyUSB2", "usb-FTDI_Dual_D4-if00-port0", "pci-0000:00:14.0-usb-0:4:1.0-port0"},
            {"ttyUSB3", "usb-FTDI_Dual_D4-if01-port0", "pci-0000:00:14.0-usb-0:4:1.1-port0"},
        };
        for (const auto &port : ports) {
            QFile kernel(root.filePath(QLatin1String(port.kernel)));
            m_ok = m_ok && kernel.open(QIODevice::WriteOnly);
            // Relative, as udev makes them.
            const QString target = QStringLiteral("../../") + QLatin1String(port.kernel);
            m_ok = m_ok &&
                   QFile::link(target, root.filePath(QStringLiteral("serial/by-id/") +
                                                     QLatin1String(port.byId))) &&
                   QFile::link(target, root.filePath(QStringLiteral("serial/by-path/") +
                                                     QLatin1String(port.byPath)));
        }
    }
    bool Ok() const { return m_ok && m_dir.isValid(); }
    QString Root() const { return m_dir.path(); }
    QString SerialDir() const { return m_dir.filePath(QStringLiteral("serial")); }
    // "ttyUSB0", "serial/by-id/..." as a full path; "%D" in a text stands for the folder.
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    QString Fill(QString text) const { return text.replace(QStringLiteral("%D"), Root()); }
    QList<DetectedPort> Detected() const {
        return {Adapter(Path(QStringLiteral("ttyUSB0")), QStringLiteral("A1")),
                Adapter(Path(QStringLiteral("ttyUSB1")), QStringLiteral("B2")),
                Adapter(Path(QStringLiteral("ttyUSB2")), QStringLiteral("D4")),
                Adapter(Path(QStringLiteral("ttyUSB3")), QStringLiteral("D4"))};
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = true;
};

const QString kById0 = QStringLiteral("serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
const QString kById1 = QStringLiteral("serial/by-id/usb-FTDI_FT232R_B2-if00-port0");
const QString kSlot0 = QStringLiteral("pci-0000:00:14.0-usb-0:2:1.0-port0");
const QString kSlot1 = QStringLiteral("pci-0000:00:14.0-usb-0:3:1.0-port0");
const QString kSlot2 = QStringLiteral("pci-0000:00:14.0-usb-0:4:1.0-port0");
const QString kSlot3 = QStringLiteral("pci-0000:00:14.0-usb-0:4:1.1-port0");

} // namespace

void TestVars::rowsMeetTheirPortsByAnyName_data() {
    QTest::addColumn<QString>("vars");
    // The ports of the run as given, within the fake folder.
    QTest::addColumn<QStringList>("ports");
    // The telephone number each of those ports gets, in the same order.
    QTest::addColumn<QStringList>("phones");
    QTest::newRow("rows by kernel name, ports by their by-id links")
        << QStringLiteral("port,slave.PhoneNumber\n%D/ttyUSB1,222\n%D/ttyUSB0,111\n")
        << QStringList{kById0, kById1} << QStringList{"111", "222"};
    QTest::newRow("rows by by-id link, ports by kernel name")
        << QStringLiteral("port,slave.PhoneNumber\n%D/") + kById0 + QStringLiteral(",111\n%D/") +
               kById1 + QStringLiteral(",222\n")
        << QStringList{"ttyUSB0", "ttyUSB1"} << QStringList{"111", "222"};
    QTest::newRow("rows by by-path link, ports by by-id link")
        << QStringLiteral("port,slave.PhoneNumber\n%D/serial/by-path/") + kSlot1 +
               QStringLiteral(",222\n%D/serial/by-path/") + kSlot0 + QStringLiteral(",111\n")
        << QStringList{kById0, kById1} << QStringList{"111", "222"};
    QTest::newRow("serial rows, ports by their by-path links")
        << QStringLiteral("serial,slave.PhoneNumber\nB2,222\nA1,111\n")
        << QStringList{QStringLiteral("serial/by-path/") + kSlot0,
                       QStringLiteral("serial/by-path/") + kSlot1}
        << QStringList{"111", "222"};
    QTest::newRow("slot rows, ports by kernel name")
        << QStringLiteral("slot,slave.PhoneNumber\n") + kSlot1 + QStringLiteral(",222\n") + kSlot0 +
               QStringLiteral(",111\n")
        << QStringList{"ttyUSB0", "ttyUSB1"} << QStringList{"111", "222"};
    QTest::newRow("slot rows as full paths, ports by by-id link")
        << QStringLiteral("slot,slave.PhoneNumber\n%D/serial/by-path/") + kSlot0 +
               QStringLiteral(",111\n%D/serial/by-path/") + kSlot1 + QStringLiteral(",222\n")
        << QStringList{kById0, kById1} << QStringList{"111", "222"};
    // What serial numbers cannot do: the two ports of one adapter, each with its own row.
    QTest::newRow("slot rows tell one adapter's ports apart")
        << QStringLiteral("slot,slave.PhoneNumber\n") + kSlot3 + QStringLiteral(",444\n") + kSlot2 +
               QStringLiteral(",333\n")
        << QStringList{"ttyUSB2", "ttyUSB3"} << QStringList{"333", "444"};
    // One port of a two-port adapter alone in the run: its serial number is no riddle.
    QTest::newRow("serial row of a shared adapter, one of its ports in the run")
        << QStringLiteral("serial,slave.PhoneNumber\nD4,333\n") << QStringList{"ttyUSB3"}
        << QStringList{"333"};
}

void TestVars::rowsMeetTheirPortsByAnyName() {
    QFETCH(QString, vars);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, phones);
    SKIP_WITHOUT_SERIAL_LINKS();
    FakeDev dev;
    QVERIFY(dev.Ok());
    for (QString &port : ports) {
        port = dev.Path(port);
    }
    const VarsTable table = ParseVars(dev.Fill(vars).toUtf8());
    const QMap<QString, DeviceVars> byPort =
        VarsByPort(table, dev.Detected(), ports, dev.SerialDir());
    QCOMPARE(byPort.size(), ports.size());
    for (qsizetype i = 0; i < ports.size(); ++i) {
        QVERIFY2(byPort.contains(ports.at(i)), qPrintable(byPort.keys().join(QLatin1Char(' '))));
        QCOMPARE(byPort.value(ports.at(i)).Cells.at(0).Value, QJsonValue(phones.at(i)));
    }
}

void TestVars::rowsThatCannotMeetAreRefused_data() {
    QTest::addColumn<QString>("vars");
    QTest::addColumn<QStringList>("ports");
    // Each must be in the message; "%D" is the fake folder.
    QTest::addColumn<QStringList>("said");
    // Both ports would get one row: one telephone number and PIN for two trackers.
    QTest::newRow("serial number shared by two ports of the run")
        << QStringLiteral("serial,slave.PhoneNumber\nD4,333\n")
        << QStringList{"ttyUSB2", "serial/by-id/usb-FTDI_Dual_D4-if01-port0"}
        << QStringList{"row 2, column serial", "D4", "%D/ttyUSB2",
                       "%D/serial/by-id/usb-FTDI_Dual_D4-if01-port0", "slot"};
    QTest::newRow("two rows naming one device")
        << QStringLiteral("port,slave.PhoneNumber\n%D/ttyUSB0,111\n%D/") + kById0 +
               QStringLiteral(",222\n")
        << QStringList{"ttyUSB0"} << QStringList{"row 3, column port", "row 2"};
    QTest::newRow("two slot rows naming one device")
        << QStringLiteral("slot,slave.PhoneNumber\n") + kSlot0 +
               QStringLiteral(",111\n%D/serial/by-path/") + kSlot0 + QStringLiteral(",222\n")
        << QStringList{"ttyUSB0"} << QStringList{"row 3, column slot", "row 2"};
    QTest::newRow("slot with nothing plugged in")
        << QStringLiteral("slot,slave.PhoneNumber\npci-0000:00:14.0-usb-0:9:1.0-port0,111\n")
        << QStringList{"ttyUSB0"}
        << QStringList{"row 2, column slot", "pci-0000:00:14.0-usb-0:9:1.0-port0"};
    QTest::newRow("slot that is no name in by-path")
        << QStringLiteral("slot,slave.PhoneNumber\n%D/ttyUSB0,111\n") << QStringList{"ttyUSB0"}
        << QStringList{"row 2, column slot", "%D/serial/by-path"};
}

void TestVars::rowsThatCannotMeetAreRefused() {
    QFETCH(QString, vars);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, said);
    SKIP_WITHOUT_SERIAL_LINKS();
    FakeDev dev;
    QVERIFY(dev.Ok());
    for (QString &port : ports) {
        port = dev.Path(port);
    }
    const VarsTable table = ParseVars(dev.Fill(vars).toUtf8());
    try {
        VarsByPort(table, dev.Detected(), ports, dev.SerialDir());
        QFAIL("the rows were taken");
    } catch (const VarsError &error) {
        for (const QString &part : said) {
            QVERIFY2(error.Message.contains(dev.Fill(part)), qPrintable(error.Message));
        }
    }
}

void TestVars::watchedPortFindsItsRow_data() {
    QTest::addColumn<QString>("vars");
    // The port that came, and every port the watch sees now.
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("present");
    // Its telephone number; empty: no row; "refused": refused.
    QTest::addColumn<QString>("phone");
    const QString byPort =
        QStringLiteral("port,slave.PhoneNumber\n%D/ttyUSB1,222\n%D/ttyUSB0,111\n");
    QTest::newRow("port row by kernel name, watched by-id")
        << byPort << kById0 << QStringList{kById0, kById1} << QStringLiteral("111");
    QTest::newRow("port row for another device")
        << byPort << QStringLiteral("ttyUSB2") << QStringList{"ttyUSB2"} << QString();
    QTest::newRow("serial row, watched by-path")
        << QStringLiteral("serial,slave.PhoneNumber\nA1,111\nB2,222\n")
        << QStringLiteral("serial/by-path/") + kSlot1
        << QStringList{QStringLiteral("serial/by-path/") + kSlot0,
                       QStringLiteral("serial/by-path/") + kSlot1}
        << QStringLiteral("222");
    QTest::newRow("slot row, watched by kernel name")
        << QStringLiteral("slot,slave.PhoneNumber\n") + kSlot3 + QStringLiteral(",444\n")
        << QStringLiteral("ttyUSB3") << QStringList{"ttyUSB2", "ttyUSB3"} << QStringLiteral("444");
    // The other port of its adapter is plugged in too: both would take the one row.
    QTest::newRow("serial row shared with another watched port")
        << QStringLiteral("serial,slave.PhoneNumber\nD4,333\n") << QStringLiteral("ttyUSB2")
        << QStringList{"ttyUSB2", "ttyUSB3"} << QStringLiteral("refused");
    QTest::newRow("serial row of a shared adapter, its other port away")
        << QStringLiteral("serial,slave.PhoneNumber\nD4,333\n") << QStringLiteral("ttyUSB2")
        << QStringList{"ttyUSB2"} << QStringLiteral("333");
}

void TestVars::watchedPortFindsItsRow() {
    QFETCH(QString, vars);
    QFETCH(QString, port);
    QFETCH(QStringList, present);
    QFETCH(QString, phone);
    SKIP_WITHOUT_SERIAL_LINKS();
    FakeDev dev;
    QVERIFY(dev.Ok());
    for (QString &path : present) {
        path = dev.Path(path);
    }
    const VarsTable table = ParseVars(dev.Fill(vars).toUtf8());
    try {
        const DeviceVars *row =
            VarsForPort(table, dev.Path(port), dev.Detected(), present, dev.SerialDir());
        QCOMPARE(row == nullptr ? QString() : row->Cells.at(0).Value.toString(), phone);
    } catch (const VarsError &error) {
        QVERIFY2(phone == QLatin1String("refused"), qPrintable(error.Message));
        QVERIFY2(error.Message.contains(dev.Path(QStringLiteral("ttyUSB3"))),
                 qPrintable(error.Message));
    }
}

void TestVars::portsListTheirStableNames() {
    SKIP_WITHOUT_SERIAL_LINKS();
    FakeDev dev;
    QVERIFY(dev.Ok());
    QList<DetectedPort> detected = dev.Detected();
    DetectedPort uart;
    uart.path = dev.Path(QStringLiteral("ttyS0"));
    detected.append(uart);
    AddStableNames(detected, dev.SerialDir());
    QCOMPARE(detected.at(0).byId, QStringList{dev.Path(kById0)});
    QCOMPARE(detected.at(1).byPath,
             QStringList{dev.Path(QStringLiteral("serial/by-path/") + kSlot1)});
    QCOMPARE(detected.at(4).byId, QStringList{});
    // A real port is a device file, not a plain one: its links are found all the same.
    const QString charDevice = dev.Path(QStringLiteral("serial/by-id/usb-Null_Device-if00"));
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), charDevice));
    QList<DetectedPort> device{Adapter(QStringLiteral("/dev/null"), QString())};
    AddStableNames(device, dev.SerialDir());
    QCOMPARE(device.at(0).byId, QStringList{charDevice});
    QVERIFY(QFile::remove(charDevice));

    QList<PortListing> listing;
    for (const DetectedPort &port : std::as_const(detected)) {
        listing.append(PortListing{port, {}});
    }
    const QStringList table = PortsTable(listing);
    QCOMPARE(table.at(0).split(QLatin1Char('\t')).mid(6), (QStringList{"BY-ID", "BY-PATH"}));
    QCOMPARE(table.at(1).split(QLatin1Char('\t')).mid(6),
             (QStringList{dev.Path(kById0), dev.Path(QStringLiteral("serial/by-path/") + kSlot0)}));
    // No stable names: a dash, like every other empty column.
    QCOMPARE(table.at(5).split(QLatin1Char('\t')).mid(6), (QStringList{"-", "-"}));
    const QJsonArray json = QJsonDocument::fromJson(PortsJson(listing)).array();
    QCOMPARE(json.at(2).toObject().value(QStringLiteral("by_id")).toArray(),
             QJsonArray{dev.Path(QStringLiteral("serial/by-id/usb-FTDI_Dual_D4-if00-port0"))});
    QCOMPARE(json.at(3).toObject().value(QStringLiteral("by_path")).toArray(),
             QJsonArray{dev.Path(QStringLiteral("serial/by-path/") + kSlot3)});
}

void TestVars::arrivals() {
    // Each step: the paths present at a poll, the jobs that finish before it, and what is
    // expected to start.
    ArrivalTracker tracker;
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), (QStringList{"/dev/a", "/dev/b"}));
    // Still there: not touched again, finished or not.
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), QStringList{});
    tracker.Finished(QStringLiteral("/dev/a"));
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), QStringList{});
    // Gone and back: the next tracker on that adapter.
    QCOMPARE(tracker.Arrivals({"/dev/b"}), QStringList{});
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), QStringList{"/dev/a"});
    // /dev/b drops out and comes back while its job still runs: that job reports the loss;
    // once it ends, the device there now is new.
    QCOMPARE(tracker.Arrivals({"/dev/a"}), QStringList{});
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), QStringList{});
    QVERIFY(tracker.Busy());
    tracker.Finished(QStringLiteral("/dev/b"));
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), QStringList{"/dev/b"});
}

void TestVars::matchingPathsSkipsDeadLinks() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile live(dir.filePath(QStringLiteral("ttyX1")));
    QVERIFY(live.open(QIODevice::WriteOnly));
    live.close();
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("ttyX2"))));
    QFile other(dir.filePath(QStringLiteral("other")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QCOMPARE(MatchingPaths(dir.filePath(QStringLiteral("ttyX*"))),
             QStringList{dir.filePath(QStringLiteral("ttyX1"))});
    // A pattern is only matched: shell syntax in it does nothing.
    QCOMPARE(MatchingPaths(dir.filePath(QStringLiteral("$(touch x)*"))), QStringList{});
    QVERIFY(!QFile::exists(QStringLiteral("x")));
}

void TestVars::matchingPathsGiveEachDeviceOnce() {
    SKIP_WITHOUT_SERIAL_LINKS();
    FakeDev dev;
    QVERIFY(dev.Ok());
    // Both kinds of link match: two names of each of the four devices, handled once each,
    // under the first name.
    const QStringList paths = MatchingPaths(dev.SerialDir() + QStringLiteral("/by-*/*"));
    QCOMPARE(paths.size(), 4);
    QStringList devices;
    for (const QString &path : paths) {
        QVERIFY2(path.startsWith(dev.SerialDir() + QStringLiteral("/by-id/")), qPrintable(path));
        devices.append(QFileInfo(path).canonicalFilePath());
    }
    devices.removeDuplicates();
    QCOMPARE(devices.size(), 4);
}

namespace {

DeviceResult Result(const QString &port, int exit, const QList<BlockOutcome> &blocks) {
    DeviceResult result;
    result.Port = port;
    result.Exit = exit;
    result.Blocks = blocks;
    result.DurationMs = 2500;
    return result;
}

BlockOutcome Outcome(BlockId block, const QString &status, int changes, const QString &error = {}) {
    BlockOutcome outcome;
    outcome.Block = block;
    outcome.Status = status;
    for (int i = 0; i < changes; ++i) {
        outcome.Changes.append({QStringLiteral("slave.F%1").arg(i), {}, {}, false});
    }
    outcome.Error = error;
    return outcome;
}

} // namespace

void TestVars::summaryCountsWrittenBlocksAndFields() {
    const DeviceResult verified = Result(QStringLiteral("/dev/a"), kExitOk,
                                         {Outcome(BlockId::Encoder, QStringLiteral("unchanged"), 0),
                                          Outcome(BlockId::Master, QStringLiteral("verified"), 2),
                                          Outcome(BlockId::Slave, QStringLiteral("verified"), 3)});
    QCOMPARE(BlocksWritten(verified), 2);
    QCOMPARE(FieldsChanged(verified), 5);
    QCOMPARE(ResultText(verified), QStringLiteral("ok"));

    // A dry run counts nothing written; a failed write neither.
    const DeviceResult failed =
        Result(QStringLiteral("/dev/b"), kExitDevice,
               {Outcome(BlockId::Encoder, QStringLiteral("would-write"), 4),
                Outcome(BlockId::Slave, QStringLiteral("failed"), 1, QStringLiteral("no answer"))});
    QCOMPARE(BlocksWritten(failed), 0);
    QCOMPARE(FieldsChanged(failed), 0);
    QCOMPARE(ResultText(failed), QStringLiteral("failed"));
    QCOMPARE(FirstError(failed), QStringLiteral("slave: no answer"));

    DeviceResult stopped = Result(QStringLiteral("/dev/c"), kExitOk,
                                  {Outcome(BlockId::Encoder, QStringLiteral("verified"), 1),
                                   Outcome(BlockId::Slave, QStringLiteral("stopped"), 0)});
    stopped.Stopped = true;
    QCOMPARE(ResultText(stopped), QStringLiteral("stopped"));

    const QStringList lines = SummaryLines({verified, failed, stopped});
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(0).startsWith(QLatin1String("PORT")));
    QVERIFY(
        lines.at(1).contains(QRegularExpression(QStringLiteral("^/dev/a +- +ok +2 +5 +2.5s$"))));
    QVERIFY(lines.at(2).contains(QLatin1String("slave: no answer")));
}

void TestVars::reportFormats() {
    DeviceResult result = Result(QStringLiteral("/dev/a,b"), kExitDiffers,
                                 {Outcome(BlockId::Slave, QStringLiteral("differs"), 1)});
    result.Serial = QStringLiteral("FT1");
    QByteArray bytes;
    QVERIFY(ReportFor(QStringLiteral("out.CSV"), {result}, &bytes));
    QCOMPARE(bytes, QByteArray("port,serial,result,exit,blocks_written,fields_changed,"
                               "duration_ms,reason\n\"/dev/a,b\",FT1,differs,1,1,1,2500,\n"));
    QVERIFY(ReportFor(QStringLiteral("out.json"), {result}, &bytes));
    const QJsonObject device = QJsonDocument::fromJson(bytes)
                                   .object()
                                   .value(QStringLiteral("devices"))
                                   .toArray()
                                   .at(0)
                                   .toObject();
    QCOMPARE(device.value(QStringLiteral("port")).toString(), QStringLiteral("/dev/a,b"));
    QCOMPARE(device.value(QStringLiteral("result")).toString(), QStringLiteral("differs"));
    QCOMPARE(device.value(QStringLiteral("blocks")).toObject().value(QStringLiteral("slave")),
             QJsonValue(QStringLiteral("differs")));
    QVERIFY(!ReportFor(QStringLiteral("out.txt"), {result}, &bytes));
}

QTEST_APPLESS_MAIN(TestVars)
#include "tst_vars.moc"
