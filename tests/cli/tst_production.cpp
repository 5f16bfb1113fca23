// A production batch: programator-cli writing many simulated devices at once, each on its own
// pseudo-terminal, judged by what every device holds afterwards, by the report and by the exit
// status. Faults of one device must stay with that device.

#include "CliProcess.h"
#include "DevSim.h"
#include "link/FieldError.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace {

// Shared by every device of the batch.
const QByteArray kSharedProfile = R"({
    "programator-profile": 1,
    "master": {"NetTestInterval": 15, "NetTestAddress": "10.20.30.40"},
    "slave": {"GprsApn": "fleet.example", "GprsUser": "fleet"}
})";

// Upper limit, in milliseconds, for one run of the tool: two minutes. RunCli and RunServed use it
// for whole runs, and the killed-device test uses it for Finish. It is a guard against a run that
// hangs, so a test should not depend on reaching it.
constexpr int kRunTimeoutMs = 120000;

using Run = CliRun;

// Builds the child's environment from the one the test runs in, minus whatever could change the
// outcome. The result is a copy, so tests add their own variables to it, as WithHistory does,
// without touching this process or another test.
QProcessEnvironment CliEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Access codes set in the shell that starts the tests must not reach the child. The tests give
    // codes through the vars file, or give none at all, and check what happens then.
    env.remove(QStringLiteral("PROGRAMATOR_CODE"));
    env.remove(QStringLiteral("PROGRAMATOR_NEW_CODE"));
    // The messages these tests read are the English ones, whatever this machine's locale.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        env.remove(QLatin1String(name));
    }
    // With LC_ALL and LC_MESSAGES gone, LANG decides the message language, since the other two
    // take precedence over it. C.UTF-8 gives untranslated messages and keeps the output in UTF-8,
    // which the tests decode as such.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return env;
}

// Blocks until the tool has ended. The default environment is built anew for each call that omits
// it. Use this only where the test process itself has nothing to do meanwhile: a test that holds a
// RawPrinter needs RunServed or BackgroundCli, because the printer works through this process's
// events. The working directory matters for ports given as relative paths.
Run RunCli(const QStringList &arguments, const QProcessEnvironment &env = CliEnvironment(),
           const QString &workingDirectory = {}) {
    return RunToEnd(QStringLiteral(PROGRAMATOR_CLI_PATH), arguments, env, kRunTimeoutMs,
                    workingDirectory);
}

// programator-cli started and left running, for a test that acts while it runs.
class BackgroundCli : public RunningCli {
public:
    // Starts the tool on construction and fixes which program is run. Callers check Started()
    // first, then act on the running process through Signal, Running and ErrSoFar, and collect
    // exit status and output with Finish.
    explicit BackgroundCli(const QStringList &arguments,
                           const QProcessEnvironment &env = CliEnvironment())
        : RunningCli(QStringLiteral(PROGRAMATOR_CLI_PATH), arguments, env) {}
};

// What a device holds, read with the tool itself: "slave.PhoneNumber" -> value.
QJsonObject ReadBack(const QString &port, BlockId block) {
    // Runs a separate `read` of one block and returns the inner object of that block, so callers
    // look up PhoneNumber and not slave.PhoneNumber. BlockKey gives both the -b argument and the
    // key in the output. Secrets are asked for because callers compare fields such as SimPin. No
    // access code is passed, even for devices whose code a test has changed.
    const Run run =
        RunCli({QStringLiteral("read"), QStringLiteral("--port"), port,
                QStringLiteral("--include-secrets"), QStringLiteral("-b"), BlockKey(block)});
    // A failed read gives an empty object rather than stopping the test. The caller's comparison
    // then fails on an empty value, and the warning tells why.
    if (run.Exit != 0) {
        qWarning("read-back of %s: %s", qPrintable(port), qPrintable(run.Err));
        return {};
    }
    return QJsonDocument::fromJson(run.Out.toUtf8()).object().value(BlockKey(block)).toObject();
}

// Counts the frames of one kind in a simulator's log. The kind is the second space-separated word
// of a line (section 1, counted from 0), so in "a slave-write-1 b" it is "slave-write-1". The
// comparison is exact, which keeps slave-write-1 and slave-write-2 apart, and a line with one word
// counts for nothing.
int CountOf(const QStringList &received, const QString &kind) {
    int count = 0;
    for (const QString &line : received) {
        if (line.section(QLatin1Char(' '), 1, 1) == kind) {
            ++count;
        }
    }
    return count;
}

// Access code of a device by its index: device 5 gets 1A2B3C05. The index is padded to two digits,
// so codes stay eight characters long and distinct for 0 to 99.
QString Code(int device) {
    return QStringLiteral("1A2B3C%1").arg(device, 2, 10, QLatin1Char('0'));
}
// The code a device is changed to: device 5 gets 5E6F7005. The prefix differs from that of Code,
// so an old code can't be mistaken for a new one of any device.
QString NewCode(int device) {
    return QStringLiteral("5E6F70%1").arg(device, 2, 10, QLatin1Char('0'));
}
// Telephone number by index, padded to four digits: device 2 gets 48600100002. Because the numbers
// differ between devices, a value written to the wrong device or printed on the wrong label shows
// up in a comparison.
QString Phone(int device) {
    return QStringLiteral("4860010%1").arg(device, 4, 10, QLatin1Char('0'));
}

// A raw network label printer on 127.0.0.1, as label printers listen on 9100: each connection
// is one label, whole once its sender has closed the connection.
class RawPrinter : public QObject {
public:
    // Connections are accepted and read only while this process handles events, so the test must
    // wait with WaitFor or qWait and not block. The class defines no signals or slots of its own
    // and therefore needs no Q_OBJECT.
    RawPrinter() {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { Accept(); });
    }
    // Port 0 lets the system pick a free port, which Port() then reports. A given port lets a test
    // bring up a printer at an address the tool has already been told. False means the port could
    // not be taken.
    bool Listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    quint16 Port() const { return m_server.serverPort(); }
    // Meaningful only after Listen has succeeded, since the server reports port 0 while it is not
    // listening.
    QString Destination() const { return QStringLiteral("socket://127.0.0.1:%1").arg(Port()); }
    // A reference to the live list: it grows while events run, so a size read before a wait may be
    // out of date after it.
    const QList<QByteArray> &Labels() const { return m_labels; }

private:
    void Accept() {
        // One newConnection signal may stand for several waiting connections, so the loop takes
        // them until none is left.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // A label may arrive in several pieces. They are joined per socket, and the first
            // piece creates the entry. The socket is captured by value because the loop variable
            // is gone by the time data arrives.
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket] { m_partial[socket] += socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The closed connection completes the label: the pieces so far plus whatever is
                // still buffered. Taking the entry also removes it from the hash. A connection
                // that sent nothing has no entry and adds an empty label, so a stray connection
                // shows in the count.
                m_labels.append(m_partial.take(socket) + socket->readAll());
                // The socket is emitting the signal being handled here, so it may only be deleted
                // later, from the event loop. Without this it would live until the server, its
                // parent, is destroyed.
                socket->deleteLater();
            });
        }
    }

    QTcpServer m_server;
    // Bytes of the connections still open, by socket, so that labels sent at the same time do not
    // mix.
    QHash<QTcpSocket *, QByteArray> m_partial;
    // Finished labels in the order their connections closed, which need not be the order of the
    // devices.
    QList<QByteArray> m_labels;
};

// A port on 127.0.0.1 that nothing listens on now: a printer that is off.
quint16 PortOfAPrinterThatIsOff() {
    // Has the system pick a free port by listening on port 0. The listener is local to this
    // function, so it is closed again on return and a connection to that port is refused. Zero
    // means no port could be had, and callers check for it before starting the tool.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        return 0;
    }
    // The number is read while the probe still listens; once it is closed, serverPort() would give
    // 0. The destructor closes it after the return value has been taken.
    return probe.serverPort();
}

// The braces are placeholders the tool fills in. The label tests find the unit between ^FD and ^FS
// and expect the text to start with ^XA and end with ^XZ and a newline, so a change here must be
// carried over to those checks.
const QByteArray kZplTemplate = "^XA^FO20,20^FD{unit}^FS^FO20,60^FD{phone}^FS^XZ\n";
// A second field with the values every front end fills alike.
const QByteArray kZplShared = "^XA^FO20,100^FD{time}|{station}|{operator}|{records}^FS^XZ\n";

// programator-cli run to its end while the test's own events run, so that a printer the test
// holds takes its labels as they come.
Run RunServed(const QStringList &arguments, const QProcessEnvironment &env) {
    // The loop that waits for the process is also what lets a RawPrinter in this process accept
    // connections. With a blocking wait the tool would be waiting for a printer that cannot answer
    // until the tool has ended.
    RunningCli cli(QStringLiteral(PROGRAMATOR_CLI_PATH), arguments, env);
    // A tool that did not start gives a default Run, and the caller's check of the exit status and
    // output is made on that.
    if (!cli.Started()) {
        return {};
    }
    // The result of the wait is not used: after a timeout, Finish still gets its own five seconds
    // and returns whatever there is for the caller to judge.
    WaitFor([&] { return !cli.Running(); }, kRunTimeoutMs);
    return cli.Finish(5000);
}

// Points the tool at the given history store. Tests keep the store in their own temporary
// directory, so the records they count come from their own runs alone. The write and the later
// `history` call must name the same store.
QProcessEnvironment WithHistory(const QString &store) {
    QProcessEnvironment env = CliEnvironment();
    env.insert(QStringLiteral("PROGRAMATOR_HISTORY"), store);
    return env;
}

// `history --unit UNIT --json` of the store: one object per record.
QList<QJsonObject> RecordsOfUnit(const QString &store, const QString &unit) {
    // Reads the store through the tool itself, in a second run after the write has ended. The
    // output is one JSON object per line, so it is split and parsed line by line; empty parts are
    // dropped because the last newline would otherwise add an empty record. A failed command warns
    // and gives an empty list, which is also what a unit without records gives.
    const Run run = RunCli(
        {QStringLiteral("history"), QStringLiteral("--unit"), unit, QStringLiteral("--json")},
        WithHistory(store));
    if (run.Exit != 0) {
        qWarning("history --unit %s: %s", qPrintable(unit), qPrintable(Describe(run)));
        return {};
    }
    QList<QJsonObject> records;
    for (const QString &line : run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        records.append(QJsonDocument::fromJson(line.toUtf8()).object());
    }
    return records;
}

// Keeps the records whose action is "print", in their order. What this leaves out are the records
// of the unit's job, so one history can be checked for both.
QList<QJsonObject> PrintRecords(const QList<QJsonObject> &records) {
    QList<QJsonObject> prints;
    for (const QJsonObject &record : records) {
        if (record.value("action").toString() == QLatin1String("print")) {
            prints.append(record);
        }
    }
    return prints;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per row. init() runs before each of these runs, so rows
// share neither devices nor files. The helpers below build up the common state: StartDevices fills
// m_devices, and Ports and VarsFor read it, so they belong after it.
class TestProduction : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void eightDevicesEachHoldTheirOwnRow();
    void badVarsSendNothing_data();
    void badVarsSendNothing();
    void varsFileShapeNeverReachesTheDevice_data();
    void varsFileShapeNeverReachesTheDevice();
    void rowsMeetTheirPortsByAnyName_data();
    void rowsMeetTheirPortsByAnyName();
    void faultFailsOnlyItsDevice_data();
    void faultFailsOnlyItsDevice();
    void deviceKilledMidSlaveWriteFailsAlone();
    void watchPicksUpDeviceStartedLater();
    void interruptFinishesSlaveWritesAndExits130();
    void stopStartsNoNewStep();
    void newCodeColumnReachesEveryDevice();
    void stopBeforeReadBackIsNotCountedDone();
    void watchKeepsEveryTrackersProfile();

    void labelForEachPassedUnitOnly();
    void printerDownThenUpPrintsTheLabelOnce();
    void labelNeverPrintedNamesItsUnitAndExits4();
    void secondStopGivesUpWaitingLabels();
    void noLabelWithoutAPass_data();
    void noLabelWithoutAPass();
    void pdfLabelFromALayout();
    void stoppedUnitGetsNoLabel();
    void unitPicksItsRowAndFindsItsRecords();
    void unitAndLabelMistakesSendNothing_data();
    void unitAndLabelMistakesSendNothing();

private:
    // Starts `count` simulators; false when one does not start.
    bool StartDevices(int count, const QStringList &arguments);
    QString WriteFile(const QString &name, const QByteArray &bytes);
    QStringList Ports() const;
    // A vars file giving device i its phone number, PIN, route port 3 and access code.
    QByteArray VarsFor(int count) const;

    // The index is the device's number throughout: Code(i), Phone(i) and Ports().at(i) all belong
    // to element i. The simulators are held by pointer, so a reference such as `first` in the stop
    // tests stays valid until StartDevices or init clears the vector.
    std::vector<std::unique_ptr<DevSim>> m_devices;
    // Holds the profiles, vars files, reports, labels and history of one test run. Replacing the
    // pointer in init removes the old directory with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Gives every test and every data row a clean start. The previous simulators are destroyed before
// the previous directory is removed.
void TestProduction::init() {
    m_devices.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Replaces the devices of any earlier call and starts the new ones one by one, all with the same
// arguments. It stops at the first that does not start, leaving m_devices shorter than count, so
// callers must verify the result before they index into it. With --no-pace the simulator runs
// unpaced; an empty list leaves it at line speed, for tests that must act in the middle of a
// write.
bool TestProduction::StartDevices(int count, const QStringList &arguments) {
    m_devices.clear();
    for (int i = 0; i < count; ++i) {
        m_devices.push_back(std::make_unique<DevSim>(arguments));
        if (!m_devices.back()->Start()) {
            return false;
        }
    }
    return true;
}

// Writes bytes exactly as given, with no translation of line ends, which the tests of lone CR and
// CRLF depend on. An existing file of that name is replaced. The local QFile is closed on return,
// so the content is on disk before the caller starts the tool. On failure it only warns and still
// returns the path.
QString TestProduction::WriteFile(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qWarning("cannot write %s", qPrintable(path));
    }
    return path;
}

// Port paths in device order. Tests pass them to --port in this order and expect the entries of
// the report in the same order.
QStringList TestProduction::Ports() const {
    QStringList ports;
    for (const auto &device : m_devices) {
        ports.append(device->PortPath());
    }
    return ports;
}

QByteArray TestProduction::VarsFor(int count) const {
    // Index i counts down to 0 inclusive, so it has to be signed; with an unsigned index the
    // condition i >= 0 would hold for ever.
    QByteArray vars = "port,slave.PhoneNumber,slave.SimPin,master.RoutePort[3],code\n";
    // Rows in the reverse order of the ports: a row goes by its port, not its place.
    for (int i = count - 1; i >= 0; --i) {
        // The two-argument arg() fills %1 and %2 in one go, and each later arg() fills the lowest
        // marker left. Device 0 gets its port, 48600100000, 1000, 4000 and 1A2B3C00, so each of
        // the four values tells which device it was meant for.
        vars += QStringLiteral("%1,%2,%3,%4,%5\n")
                    .arg(m_devices.at(static_cast<size_t>(i))->PortPath(), Phone(i))
                    .arg(1000 + i)
                    .arg(4000 + i)
                    .arg(Code(i))
                    .toUtf8();
    }
    return vars;
}

// The main case: shared values from the profile and own values from the vars file meet in the same
// blocks. It checks the tool's report, then reads each device back, because the report alone would
// not show that a row went to the wrong port.
void TestProduction::eightDevicesEachHoldTheirOwnRow() {
    const int count = 8;
    QVERIFY(StartDevices(count, {QStringLiteral("--no-pace")}));
    // A row carries a single code, while a simulator holds two, so both are set to the same value
    // before the batch starts.
    for (int i = 0; i < count; ++i) {
        // A device written with another's row would refuse its code.
        QVERIFY(m_devices.at(static_cast<size_t>(i))->SetCode(QStringLiteral("gprs"), Code(i)));
        QVERIFY(m_devices.at(static_cast<size_t>(i))->SetCode(QStringLiteral("encoder"), Code(i)));
    }
    const QString profile = WriteFile(QStringLiteral("shared.json"), kSharedProfile);
    const QString vars = WriteFile(QStringLiteral("vars.csv"), VarsFor(count));
    const QString report = m_dir->filePath(QStringLiteral("report.json"));
    QStringList arguments{QStringLiteral("write"),    profile, QStringLiteral("--vars"), vars,
                          QStringLiteral("--report"), report};
    for (const QString &port : Ports()) {
        arguments << QStringLiteral("--port") << port;
    }
    // The ports go in ascending order and the rows of VarsFor in descending order, so matching by
    // position would pair device 0 with the row of device 7.
    const Run run = RunCli(arguments);
    QVERIFY2(run.Exit == 0, qPrintable(run.Err + run.Out));
    // A code never reaches the output.
    for (int i = 0; i < count; ++i) {
        QVERIFY(!run.Out.contains(Code(i)) && !run.Err.contains(Code(i)));
    }

    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QJsonArray devices =
        QJsonDocument::fromJson(reportFile.readAll()).object().value("devices").toArray();
    QCOMPARE(devices.size(), count);
    // Report entries are expected in the order of the --port options, however the parallel writes
    // finish. Two blocks are written per device, master and slave, since the per-device columns
    // fall into blocks the shared profile already has.
    for (int i = 0; i < count; ++i) {
        const QString port = m_devices.at(static_cast<size_t>(i))->PortPath();
        QCOMPARE(devices.at(i).toObject().value("port").toString(), port);
        QCOMPARE(devices.at(i).toObject().value("result").toString(), QStringLiteral("ok"));
        QCOMPARE(devices.at(i).toObject().value("blocks_written").toInt(), 2);

        // PhoneNumber and SimPin come from the row and the two Gprs fields from the shared
        // profile, so a row that replaced the shared block instead of adding to it would fail
        // here. For device 7 the PIN is 1007.
        const QJsonObject slave = ReadBack(port, BlockId::Slave);
        QCOMPARE(slave.value("PhoneNumber").toString(), Phone(i));
        QCOMPARE(slave.value("SimPin").toString(), QString::number(1000 + i));
        QCOMPARE(slave.value("GprsApn").toString(), QStringLiteral("fleet.example"));
        QCOMPARE(slave.value("GprsUser").toString(), QStringLiteral("fleet"));
        const QJsonObject master = ReadBack(port, BlockId::Master);
        QCOMPARE(master.value("NetTestAddress").toString(), QStringLiteral("10.20.30.40"));
        // The column master.RoutePort[3] counts from 0, so it is element 3 of the array that
        // `read` gives: 4007 for device 7. NetTestAddress shows that the shared part of the master
        // block survived it.
        QCOMPARE(master.value("RoutePort").toArray().at(3).toInt(), 4000 + i);
    }
    // The summary: a header and one row per device.
    for (const QString &port : Ports()) {
        // The port path is escaped so that characters with a meaning in a pattern, such as the
        // dot, match themselves. The rest is a dash in the second column, the result and the
        // number of blocks written.
        QVERIFY2(run.Err.contains(QRegularExpression(QRegularExpression::escape(port) +
                                                     QStringLiteral(" +- +ok +2 "))),
                 qPrintable(run.Err));
    }
}

// Rows are numbered as in the file, with the header as row 1, so the second device's line is row
// 3. In the first cases the first device's row is good, which shows that a fault further down
// holds back the whole batch.
void TestProduction::badVarsSendNothing_data() {
    QTest::addColumn<QString>("vars");
    QTest::addColumn<QString>("message");
    // %1 and %2 are the two devices' ports.
    QTest::newRow("bad cell") << QStringLiteral(
                                     "port,slave.PhoneNumber\n%1,123\n%2,12345678901234567\n")
                              << QStringLiteral("row 3, column slave.PhoneNumber");
    // The code in row 2 is accepted and the four-character one in row 3 is refused, so the message
    // has to name row 3.
    QTest::newRow("bad code") << QStringLiteral("port,code\n%1,12345678\n%2,1234\n")
                              << QStringLiteral("row 3, column code");
    // Both devices have their rows; the extra one matches no port of the run. That alone must stop
    // the batch, since it may mean a wrong port list or a mistyped path.
    QTest::newRow("row for no device")
        << QStringLiteral("port,slave.PhoneNumber\n%1,1\n%2,2\n/dev/nothing-here,3\n")
        << QStringLiteral("row 4 names /dev/nothing-here");
    // The opposite case: %2 is a port of the run but no row names it. Going on would write that
    // device with the shared values alone.
    QTest::newRow("device without a row")
        << QStringLiteral("port,slave.PhoneNumber\n%1,1\n") << QStringLiteral("no row for");
    QTest::newRow("serial of no adapter")
        << QStringLiteral("serial,slave.PhoneNumber\nNO-SUCH-SERIAL,1\n")
        << QStringLiteral("row 2, column serial");
    // A misspelt key is refused by its header, even when none of its cells holds anything.
    QTest::newRow("unknown column, all its cells empty")
        << QStringLiteral("port,slave.PhoneNumber,slave.Colour\n%1,1,\n%2,2,\n")
        << QStringLiteral("row 1, column slave.Colour");
    // The device would end the text at the NUL and give back "ab".
    QTest::newRow("NUL in a text")
        << QStringLiteral("port,slave.GprsUser\n%1,x\n%2,ab") + QChar(0) + QStringLiteral("cd\n")
        << QStringLiteral("row 3, column slave.GprsUser");
}

// A mistake in the vars file must be found before the first byte is sent. Checking the exit status
// alone would not show this: a tool that stopped halfway could give the same status with one
// device already written.
void TestProduction::badVarsSendNothing() {
    QFETCH(QString, vars);
    QFETCH(QString, message);
    QVERIFY(StartDevices(2, {QStringLiteral("--no-pace")}));
    const QString profile = WriteFile(QStringLiteral("shared.json"), kSharedProfile);
    // replace() changes the string it is called on, so it works on a copy of the fetched value.
    const QString varsFile =
        WriteFile(QStringLiteral("vars.csv"), QString(vars)
                                                  .replace(QStringLiteral("%1"), Ports().at(0))
                                                  .replace(QStringLiteral("%2"), Ports().at(1))
                                                  .toUtf8());
    const Run run =
        RunCli({QStringLiteral("write"), profile, QStringLiteral("--vars"), varsFile,
                QStringLiteral("--port"), Ports().at(0), QStringLiteral("--port"), Ports().at(1)});
    // Status 2 is expected for mistakes in what the user gave, as opposed to 3 when a device
    // fails.
    QCOMPARE(run.Exit, 2);
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    // Nothing may reach either device, not even a read, including the one whose row was in order.
    for (const auto &device : m_devices) {
        QCOMPARE(device->Received(), QStringList{});
    }
}

void TestProduction::varsFileShapeNeverReachesTheDevice_data() {
    QTest::addColumn<QByteArray>("vars");
    // %1 and %2 are the two devices' ports; each row gives its device a telephone number and a
    // user name. How the file ends its lines, quotes its cells or marks its encoding must never
    // show in what a device holds.
    QTest::newRow("lone CR ending the last line")
        << QByteArray("port,slave.GprsUser,slave.PhoneNumber\n%1,u1,+48600100201\n"
                      "%2,u2,+48600100202\r");
    // The BOM stands right before the quoted header, where it would make the first column's name
    // unknown if it were kept. Only lone CRs separate the rows, so a reader that knows only LF
    // would see one long line.
    QTest::newRow("lone CR line ends, BOM, quoted cells")
        << QByteArray("\xEF\xBB\xBF\"port\",slave.PhoneNumber,slave.GprsUser\r"
                      "\"%1\",\"+48600100201\",\"u1\"\r"
                      "%2,+48600100202,\"u2\"\r");
    // A quoted cell may hold a comma, and a doubled quote in it stands for one quote: "u,""2" is
    // the text u,"2.
    QTest::newRow("CRLF, a quoted comma and quote")
        << QByteArray("port,slave.PhoneNumber,slave.GprsUser\r\n%1,+48600100201,\"u1\"\r\n"
                      "%2,+48600100202,\"u,\"\"2\"\r\n");
}

// The vars stay bytes from the table to the file, since a conversion to text and back is one more
// place where BOM or line ends could change. Both values are read back from the devices, as a
// leftover CR or quote would show there.
void TestProduction::varsFileShapeNeverReachesTheDevice() {
    QFETCH(QByteArray, vars);
    QVERIFY(StartDevices(2, {QStringLiteral("--no-pace")}));
    const QString profile = WriteFile(QStringLiteral("shared.json"), kSharedProfile);
    const QString varsFile =
        WriteFile(QStringLiteral("vars.csv"), QByteArray(vars)
                                                  .replace("%1", Ports().at(0).toUtf8())
                                                  .replace("%2", Ports().at(1).toUtf8()));
    const Run run =
        RunCli({QStringLiteral("write"), profile, QStringLiteral("--vars"), varsFile,
                QStringLiteral("--port"), Ports().at(0), QStringLiteral("--port"), Ports().at(1)});
    QVERIFY2(run.Exit == 0, qPrintable(run.Err + run.Out));
    // The expected name of the second user depends on the row. Only the CSV with the quoted comma
    // contains "u," in its raw text; the other two hold a plain u2.
    const QString second = QString::fromUtf8(vars).contains(QLatin1String("u,"))
                               ? QStringLiteral("u,\"2")
                               : QStringLiteral("u2");
    const QStringList users{QStringLiteral("u1"), second};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject slave = ReadBack(Ports().at(i), BlockId::Slave);
        // Device 0 must hold +48600100201 and device 1 +48600100202, the numbers in the table. The
        // last column of a row is where a line end that was not removed would stick.
        QCOMPARE(slave.value("PhoneNumber").toString(), QStringLiteral("+4860010020%1").arg(i + 1));
        QCOMPARE(slave.value("GprsUser").toString(), users.at(i));
    }
}

// Each row pairs one way of naming a device in the vars file with a different way of naming it to
// the run. The tool can match them only by finding that both names lead to the same device.
void TestProduction::rowsMeetTheirPortsByAnyName_data() {
    // The vars file's first column.
    QTest::addColumn<QString>("column");
    // How a row names its device: "device", the pseudo-terminal itself (the kernel's name);
    // "by-id", a link in serial/by-id; "slot", its name in serial/by-path.
    QTest::addColumn<QString>("rowsBy");
    // How the run names the ports: "link", the simulator's own link; "by-id"; "relative", a
    // link in the working directory given as ./NAME; "watch", a watch of serial/by-id/*.
    QTest::addColumn<QString>("portsBy");
    QTest::newRow("rows by kernel name, ports by by-id link")
        << QStringLiteral("port") << QStringLiteral("device") << QStringLiteral("by-id");
    QTest::newRow("rows by by-id link, ports by another link")
        << QStringLiteral("port") << QStringLiteral("by-id") << QStringLiteral("link");
    QTest::newRow("rows by slot, ports by another link")
        << QStringLiteral("slot") << QStringLiteral("slot") << QStringLiteral("link");
    QTest::newRow("rows by kernel name, ports relative to the working directory")
        << QStringLiteral("port") << QStringLiteral("device") << QStringLiteral("relative");
    QTest::newRow("rows by kernel name, watching by-id links")
        << QStringLiteral("port") << QStringLiteral("device") << QStringLiteral("watch");
}

// Builds the links the system would make for real adapters, then writes two devices and checks
// that each got its own row. All names are created in every case; the data row decides which of
// them go into the vars file and the command line.
void TestProduction::rowsMeetTheirPortsByAnyName() {
    QFETCH(QString, column);
    QFETCH(QString, rowsBy);
    QFETCH(QString, portsBy);
    const int count = 2;
    QVERIFY(StartDevices(count, {QStringLiteral("--no-pace")}));
    // udev's links to each device, in a folder standing in for /dev/serial.
    const QDir dir(m_dir->path());
    QVERIFY(dir.mkpath(QStringLiteral("serial/by-id")) &&
            dir.mkpath(QStringLiteral("serial/by-path")));
    const QString serialDir = dir.filePath(QStringLiteral("serial"));
    QStringList byId;
    QStringList slotNames;
    QStringList ports;
    QByteArray vars = column.toUtf8() + ",slave.PhoneNumber,slave.SimPin\n";
    for (int i = 0; i < count; ++i) {
        const DevSim &device = *m_devices.at(static_cast<size_t>(i));
        byId.append(serialDir + QStringLiteral("/by-id/usb-Sim_Tracker_SN%1-if00-port0").arg(i));
        // A slot is named by the bare file name in by-path, not by its full path. Device 0 is in
        // slot platform-sim-usb-0:1:1.0-port0, so the number here is one higher than the index.
        slotNames.append(QStringLiteral("platform-sim-usb-0:%1:1.0-port0").arg(i + 1));
        QVERIFY(QFile::link(device.DevicePath(), byId.constLast()));
        QVERIFY(QFile::link(device.DevicePath(),
                            serialDir + QStringLiteral("/by-path/") + slotNames.constLast()));
        // This link leads to the simulator's own link and not straight to the device, so the tool
        // has to follow more than one step.
        QVERIFY(QFile::link(device.PortPath(), dir.filePath(QStringLiteral("dev%1.tty").arg(i))));
        const QString name = rowsBy == QLatin1String("device")  ? device.DevicePath()
                             : rowsBy == QLatin1String("by-id") ? byId.constLast()
                                                                : slotNames.constLast();
        vars += QStringLiteral("%1,%2,%3\n").arg(name, Phone(i)).arg(1000 + i).toUtf8();
        // For "watch" an empty string is appended only to keep the list in step; that branch below
        // does not use the list.
        ports.append(portsBy == QLatin1String("link")       ? device.PortPath()
                     : portsBy == QLatin1String("by-id")    ? byId.constLast()
                     : portsBy == QLatin1String("relative") ? QStringLiteral("./dev%1.tty").arg(i)
                                                            : QString());
    }
    const QString profile = WriteFile(QStringLiteral("shared.json"), kSharedProfile);
    const QString varsFile = WriteFile(QStringLiteral("vars.csv"), vars);
    QProcessEnvironment env = CliEnvironment();
    env.insert(QStringLiteral("PROGRAMATOR_SERIAL_DIR"), serialDir);
    QStringList arguments{QStringLiteral("write"), profile, QStringLiteral("--vars"), varsFile};

    // A watch goes on until it is stopped, so this case runs in the background, waits for both
    // devices and ends the run itself.
    if (portsBy == QLatin1String("watch")) {
        BackgroundCli cli(arguments + QStringList{QStringLiteral("--watch"),
                                                  serialDir + QStringLiteral("/by-id/*")},
                          env);
        QVERIFY(cli.Started());
        // The outcome is kept and judged only after Finish, so that the process has been ended and
        // a failure can show its whole output. One message is counted per device, hence two.
        const bool bothDone =
            WaitFor([&] { return cli.ErrSoFar().count("slave verify: verified") == count; }, 30000);
        cli.Signal(SIGINT);
        const Run run = cli.Finish(10000);
        QVERIFY2(bothDone, qPrintable(Describe(run)));
        QCOMPARE(run.Exit, 130);
    } else {
        for (const QString &port : std::as_const(ports)) {
            arguments << QStringLiteral("--port") << port;
        }
        // The run starts in the temporary directory because ./dev0.tty is resolved against it. The
        // other ways of naming a port are absolute and do not depend on it.
        const Run run = RunCli(arguments, env, m_dir->path());
        QVERIFY2(run.Exit == 0, qPrintable(run.Err + run.Out));
    }
    for (int i = 0; i < count; ++i) {
        const QJsonObject slave =
            ReadBack(m_devices.at(static_cast<size_t>(i))->PortPath(), BlockId::Slave);
        QCOMPARE(slave.value("PhoneNumber").toString(), Phone(i));
        QCOMPARE(slave.value("SimPin").toString(), QString::number(1000 + i));
    }
}

// The names in the second column are the simulator's own names for its faults and go to SetFault
// as they are.
void TestProduction::faultFailsOnlyItsDevice_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("silent") << QStringLiteral("silent");
    QTest::newRow("corrupt reply") << QStringLiteral("bad-check");
    QTest::newRow("short reply") << QStringLiteral("short");
    QTest::newRow("hang-up mid-exchange") << QStringLiteral("hangup");
}

// One of four devices misbehaves from the start. The run must fail as a whole, yet the other three
// must be written and reported as if the faulty one were not there.
void TestProduction::faultFailsOnlyItsDevice() {
    QFETCH(QString, fault);
    const int count = 4;
    // Neither first nor last, so there are healthy devices on both sides of it in the port order.
    const int faulty = 2;
    QVERIFY(StartDevices(count, {QStringLiteral("--no-pace")}));
    QVERIFY(m_devices.at(faulty)->SetFault(fault));
    const QString profile = WriteFile(QStringLiteral("shared.json"), kSharedProfile);
    const QString report = m_dir->filePath(QStringLiteral("report.csv"));
    QStringList arguments{QStringLiteral("write"), profile, QStringLiteral("--report"), report};
    for (const QString &port : Ports()) {
        arguments << QStringLiteral("--port") << port;
    }
    const Run run = RunCli(arguments);
    // Status 3 is expected as soon as one device fails, although three of the four succeed.
    QCOMPARE(run.Exit, 3);

    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QStringList rows =
        QString::fromUtf8(reportFile.readAll()).split('\n', Qt::SkipEmptyParts);
    // Four devices and the header line make five rows, so row i + 1 belongs to device i.
    QCOMPARE(rows.size(), count + 1);
    for (int i = 0; i < count; ++i) {
        const QStringList cells = rows.at(i + 1).split(QLatin1Char(','));
        QCOMPARE(cells.at(0), Ports().at(i));
        // Counted from 0, cell 2 is the result, cell 3 the device's status and cell 7 must give
        // some text for the failure. The faulty device is not read back, as its fault is still set
        // and would spoil the reading too.
        if (i == faulty) {
            QCOMPARE(cells.at(2), QStringLiteral("failed"));
            QCOMPARE(cells.at(3), QStringLiteral("3"));
            QVERIFY2(!cells.at(7).isEmpty(), qPrintable(rows.at(i + 1)));
            continue;
        }
        QCOMPARE(cells.at(2), QStringLiteral("ok"));
        QCOMPARE(ReadBack(Ports().at(i), BlockId::Slave).value("GprsApn").toString(),
                 QStringLiteral("fleet.example"));
    }
}

// Unlike the faults above, this device works until the middle of a step. The test waits for the
// first slave frame, kills the simulator before the second, and lets the batch run on to its end.
void TestProduction::deviceKilledMidSlaveWriteFailsAlone() {
    const int count = 8;
    const int victim = 5;
    QVERIFY(StartDevices(count, {QStringLiteral("--no-pace")}));
    const QString profile = WriteFile(QStringLiteral("shared.json"), kSharedProfile);
    const QString report = m_dir->filePath(QStringLiteral("report.json"));
    QStringList arguments{QStringLiteral("write"), profile, QStringLiteral("--report"), report};
    for (const QString &port : Ports()) {
        arguments << QStringLiteral("--port") << port;
    }
    BackgroundCli cli(arguments);
    QVERIFY(cli.Started());
    // The slave write pauses a second between its frames: the simulator dies in that pause.
    DevSim &killed = *m_devices.at(victim);
    // Received() shows the frame as soon as the simulator has it, so the kill is tied to the
    // exchange itself and not to a guess at how long the earlier steps take.
    QVERIFY(WaitFor([&] { return CountOf(killed.Received(), "slave-write-1") > 0; }, 30000));
    // Confirms that the pause has not run out yet; otherwise the test would be killing a device
    // that already had its whole slave write.
    QCOMPARE(CountOf(killed.Received(), "slave-write-2"), 0);
    killed.Kill();
    const Run run = cli.Finish(kRunTimeoutMs);
    QVERIFY2(run.Exit == 3, qPrintable(Describe(run)));

    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QJsonArray devices =
        QJsonDocument::fromJson(reportFile.readAll()).object().value("devices").toArray();
    QCOMPARE(devices.size(), count);
    for (int i = 0; i < count; ++i) {
        const QJsonObject device = devices.at(i).toObject();
        QCOMPARE(device.value("port").toString(), Ports().at(i));
        if (i == victim) {
            QCOMPARE(device.value("result").toString(), QStringLiteral("failed"));
            // The reason must start with the block in which the device was lost, so the operator
            // knows how far it got.
            QVERIFY(device.value("reason").toString().startsWith(QLatin1String("slave: ")));
            continue;
        }
        QCOMPARE(device.value("result").toString(), QStringLiteral("ok"));
        QCOMPARE(device.value("blocks").toObject().value("slave").toString(),
                 QStringLiteral("verified"));
        // Exactly one second frame: the healthy devices completed their slave write and did not
        // repeat it because of the dead one.
        QCOMPARE(CountOf(m_devices.at(static_cast<size_t>(i))->Received(), "slave-write-2"), 1);
    }
}

void TestProduction::watchPicksUpDeviceStartedLater() {
    // Constructed but not started: its link directory is already known and can be watched, while
    // no port exists in it yet. It is declared before the tool, so it also outlives it.
    DevSim late({QStringLiteral("--no-pace")});
    const QString profile = WriteFile(QStringLiteral("shared.json"), kSharedProfile);
    const QString report = m_dir->filePath(QStringLiteral("report.csv"));
    BackgroundCli cli({QStringLiteral("write"), profile, QStringLiteral("--watch"),
                       late.LinkDirectory() + QStringLiteral("/tty*"), QStringLiteral("--report"),
                       report});
    QVERIFY(cli.Started());
    // The device may start only once the watch is under way; otherwise it might be found in the
    // first look, and the test would not show a later arrival.
    QVERIFY(WaitFor([&] { return cli.ErrSoFar().contains("Watching"); }, 10000));
    // Nothing there yet: the tool waits.
    QTest::qWait(300);
    QVERIFY(cli.Running());

    QVERIFY(late.Start());
    QVERIFY(WaitFor([&] { return cli.ErrSoFar().contains("slave verify: verified"); }, 30000));
    // Still there: it is not written a second time.
    QTest::qWait(600);
    // The wait of 600 ms is long enough for about three looks of a watch that looks every 200 ms,
    // and none of them may start a new write to a device that has stayed in place.
    QCOMPARE(CountOf(late.Received(), "slave-write-1"), 1);
    QVERIFY(cli.Running());

    // A watch has no end of its own, so 130 is its normal status here, even though the device was
    // written without fault.
    cli.Signal(SIGINT);
    const Run run = cli.Finish(10000);
    QVERIFY2(run.Exit == 130, qPrintable(Describe(run)));
    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QStringList rows =
        QString::fromUtf8(reportFile.readAll()).split('\n', Qt::SkipEmptyParts);
    // The header and one row. The second cell is empty, and ok with 0 shows that the stop of the
    // watch is not held against a finished device.
    QCOMPARE(rows.size(), 2);
    QVERIFY2(rows.at(1).startsWith(late.PortPath() + QStringLiteral(",,ok,0,")),
             qPrintable(rows.at(1)));
    QCOMPARE(ReadBack(late.PortPath(), BlockId::Slave).value("GprsApn").toString(),
             QStringLiteral("fleet.example"));
}

void TestProduction::interruptFinishesSlaveWritesAndExits130() {
    // Paced at 9600 baud, so the batch is still under way when it is stopped.
    const int count = 4;
    QVERIFY(StartDevices(count, {}));
    const QString profile = WriteFile(QStringLiteral("shared.json"), kSharedProfile);
    const QString report = m_dir->filePath(QStringLiteral("report.json"));
    QStringList arguments{QStringLiteral("write"), profile, QStringLiteral("--report"), report};
    for (const QString &port : Ports()) {
        arguments << QStringLiteral("--port") << port;
    }
    BackgroundCli cli(arguments);
    QVERIFY(cli.Started());
    DevSim &first = *m_devices.front();
    // Paced devices are slow, hence the longer limit. Waiting for the first slave frame puts the
    // signal into the gap between the two frames.
    QVERIFY(WaitFor([&] { return CountOf(first.Received(), "slave-write-1") > 0; }, 60000));
    // The 50 ms between the signals give the first time to be taken; two pending signals of the
    // same kind may be delivered as one. They are also short against the second between the
    // frames, so the second signal still falls into the gap.
    cli.Signal(SIGINT);
    QTest::qWait(50);
    // A second Ctrl-C while a slave write is between its frames is refused, not obeyed.
    cli.Signal(SIGINT);
    const Run run = cli.Finish(30000);
    QVERIFY2(run.Exit == 130, qPrintable(Describe(run)));
    QVERIFY2(run.Err.contains(QLatin1String("cannot be stopped between its two frames")),
             qPrintable(run.Err));

    for (const auto &device : m_devices) {
        const QStringList received = device->Received();
        // On every device the first and second frames must balance: either the slave write was not
        // begun or it was completed. A count of 1 and 0 would mean a half-written block.
        QCOMPARE(CountOf(received, "slave-write-1"), CountOf(received, "slave-write-2"));
    }
    QCOMPARE(CountOf(first.Received(), "slave-write-2"), 1);

    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QJsonArray devices =
        QJsonDocument::fromJson(reportFile.readAll()).object().value("devices").toArray();
    QCOMPARE(devices.size(), count);
    for (int i = 0; i < count; ++i) {
        const QJsonObject device = devices.at(i).toObject();
        QCOMPARE(device.value("port").toString(), Ports().at(i));
        // How far the other devices got depends on timing, so the result is tied to what each one
        // received. For those with a complete slave write the result is left open here.
        const bool slaveWritten =
            CountOf(m_devices.at(static_cast<size_t>(i))->Received(), "slave-write-2") == 1;
        // A device whose slave block was never written is marked unfinished.
        if (!slaveWritten) {
            QCOMPARE(device.value("result").toString(), QStringLiteral("stopped"));
        }
    }
    // The summary still lists every device.
    for (const QString &port : Ports()) {
        // The pattern is anchored to the start of a line because the port also appears in the
        // progress messages. Either result is allowed, but a missing device is not.
        QVERIFY2(run.Err.contains(QRegularExpression(QStringLiteral("(^|\\n)") +
                                                     QRegularExpression::escape(port) +
                                                     QStringLiteral(" +- +(ok|stopped) "))),
                 qPrintable(run.Err));
    }
}

// The stop falls into the step after the master read. That step may end, but the slave steps
// behind it must not start, and both devices must be reported as stopped.
void TestProduction::stopStartsNoNewStep() {
    // Paced, so the master write under way when the stop comes is still on the line.
    QVERIFY(StartDevices(2, {}));
    const QString profile = WriteFile(QStringLiteral("shared.json"), kSharedProfile);
    const QString report = m_dir->filePath(QStringLiteral("report.csv"));
    BackgroundCli cli({QStringLiteral("write"), profile, QStringLiteral("--report"), report,
                       QStringLiteral("--port"), Ports().at(0), QStringLiteral("--port"),
                       Ports().at(1)});
    QVERIFY(cli.Started());
    QVERIFY(WaitFor([&] { return cli.ErrSoFar().contains("master read: done"); }, 30000));
    // SIGTERM must act as the same orderly stop as SIGINT, down to the status 130.
    cli.Signal(SIGTERM);
    const Run run = cli.Finish(30000);
    QVERIFY2(run.Exit == 130, qPrintable(Describe(run)));
    for (const auto &device : m_devices) {
        const QStringList received = device->Received();
        // The write under way was finished; nothing after it was begun.
        QCOMPARE(CountOf(received, "slave-read"), 0);
        QCOMPARE(CountOf(received, "slave-write-1"), 0);
    }
    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QStringList rows =
        QString::fromUtf8(reportFile.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(rows.at(i + 1).startsWith(Ports().at(i) + QStringLiteral(",,stopped,")),
                 qPrintable(rows.at(i + 1)));
    }
}

// A batch whose shared profile changes nothing the devices hold, with a new_code column: each
// device still gets its own new code, in both of its units.
void TestProduction::newCodeColumnReachesEveryDevice() {
    const int count = 3;
    QVERIFY(StartDevices(count, {QStringLiteral("--no-pace")}));
    QByteArray vars = "port,code,new_code\n";
    // Both codes of the simulator are set first, so the row's code column is right for it. Device
    // 1 gets a row with 1A2B3C01 as its current and 5E6F7001 as its new code.
    for (int i = 0; i < count; ++i) {
        DevSim &device = *m_devices.at(static_cast<size_t>(i));
        QVERIFY(device.SetCode(QStringLiteral("encoder"), Code(i)));
        QVERIFY(device.SetCode(QStringLiteral("gprs"), Code(i)));
        vars += QStringLiteral("%1,%2,%3\n").arg(device.PortPath(), Code(i), NewCode(i)).toUtf8();
    }
    // The slave alone, as the devices already hold it: the code blocks join the run themselves.
    const QString profile =
        WriteFile(QStringLiteral("same.json"),
                  R"({"programator-profile": 1, "slave": {"GprsApn": "internet"}})");
    const QString varsFile = WriteFile(QStringLiteral("vars.csv"), vars);
    const QString report = m_dir->filePath(QStringLiteral("report.json"));
    QStringList arguments{QStringLiteral("write"),    profile, QStringLiteral("--vars"), varsFile,
                          QStringLiteral("--report"), report};
    for (const QString &port : Ports()) {
        arguments << QStringLiteral("--port") << port;
    }
    const Run run = RunCli(arguments);
    QVERIFY2(run.Exit == 0, qPrintable(run.Err + run.Out));

    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QJsonArray devices =
        QJsonDocument::fromJson(reportFile.readAll()).object().value("devices").toArray();
    QCOMPARE(devices.size(), count);
    for (int i = 0; i < count; ++i) {
        DevSim &device = *m_devices.at(static_cast<size_t>(i));
        // The simulator is asked directly. The tool's own report could claim a change that did not
        // take place, and a read through the tool does not ask for a code.
        QCOMPARE(device.Code(QStringLiteral("encoder")), NewCode(i));
        QCOMPARE(device.Code(QStringLiteral("gprs")), NewCode(i));
        const QJsonObject entry = devices.at(i).toObject();
        QCOMPARE(entry.value("port").toString(), device.PortPath());
        QCOMPARE(entry.value("result").toString(), QStringLiteral("ok"));
        // The outer parentheses are needed: without them the preprocessor would take the comma
        // inside the braces as one between macro arguments.
        QCOMPARE(entry.value("code_sent").toArray(),
                 (QJsonArray{QStringLiteral("encoder"), QStringLiteral("master")}));
        for (const char *block : {"encoder", "master"}) {
            QVERIFY2(run.Out.contains(QStringLiteral("%1 %2: new access code sent")
                                          .arg(device.PortPath(), QLatin1String(block))),
                     qPrintable(run.Out));
        }
        // The output says that a code was sent to each block but must not show the code itself, on
        // either stream.
        QVERIFY(!run.Out.contains(NewCode(i)) && !run.Err.contains(NewCode(i)));
    }
}

// A stop during a batch's slave writes: a device whose write went out but was not read back is
// neither ok nor counted as written, in the report, in --json and in the summary.
void TestProduction::stopBeforeReadBackIsNotCountedDone() {
    QVERIFY(StartDevices(2, {QStringLiteral("--no-pace")}));
    const QString profile =
        WriteFile(QStringLiteral("slave.json"),
                  R"({"programator-profile": 1, "slave": {"GprsApn": "fleet.example"}})");
    // The first device is given a wrong code: it ignores its slave frames.
    const QString vars = WriteFile(QStringLiteral("vars.csv"),
                                   QStringLiteral("port,code\n%1,0BADC0DE\n%2,52617384\n")
                                       .arg(Ports().at(0), Ports().at(1))
                                       .toUtf8());
    const QString report = m_dir->filePath(QStringLiteral("report.json"));
    BackgroundCli cli({QStringLiteral("write"), profile, QStringLiteral("--vars"), vars,
                       QStringLiteral("--report"), report, QStringLiteral("--json"),
                       QStringLiteral("--port"), Ports().at(0), QStringLiteral("--port"),
                       Ports().at(1)});
    QVERIFY(cli.Started());
    DevSim &first = *m_devices.front();
    // The stop comes after the first frame. The tool still has to send the second, so the write is
    // complete on the wire, but the read-back that would find out that the device ignored it is no
    // longer made.
    QVERIFY(WaitFor([&] { return CountOf(first.Received(), "slave-write-1") > 0; }, 30000));
    cli.Signal(SIGINT);
    const Run run = cli.Finish(30000);
    QVERIFY2(run.Exit == 130, qPrintable(Describe(run)));
    const QString &out = run.Out;
    const QString &err = run.Err;

    // Maps each port to its line of the JSON output, so the checks below don't depend on the order
    // in which the devices were printed.
    QMap<QString, QJsonObject> printed;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        printed.insert(object.value("port").toString(), object);
    }
    QFile reportFile(report);
    QVERIFY(reportFile.open(QIODevice::ReadOnly));
    const QJsonArray devices =
        QJsonDocument::fromJson(reportFile.readAll()).object().value("devices").toArray();
    QCOMPARE(devices.size(), 2);
    int unverified = 0;
    for (int i = 0; i < 2; ++i) {
        const QString port = Ports().at(i);
        const QStringList received = m_devices.at(static_cast<size_t>(i))->Received();
        // The slave's first read and the write's own check read; a third is the read-back.
        const bool written = CountOf(received, "slave-write-2") == 1;
        // The count tells how far the device got: fewer than three reads means that the run ended
        // before the read-back.
        const bool readBack = CountOf(received, "slave-read") == 3;
        // For the first device the state is certain, because the signal was sent during its slave
        // write. If this fails, the timing of the test was missed and the checks below would prove
        // nothing.
        if (i == 0) {
            QVERIFY2(written && !readBack, qPrintable(received.join(u'\n')));
        }
        // The second device may have been ahead or behind when the stop came. It is checked only
        // if it ended in the same state, written but not read back.
        if (!written || readBack) {
            continue;
        }
        ++unverified;
        const QJsonObject entry = devices.at(i).toObject();
        QCOMPARE(entry.value("port").toString(), port);
        QCOMPARE(entry.value("blocks").toObject().value("slave").toString(),
                 QStringLiteral("unverified"));
        QCOMPARE(entry.value("result").toString(), QStringLiteral("stopped"));
        QCOMPARE(entry.value("exit").toInt(), 130);
        // A block counts as written only once it has been verified, so the frames that went out do
        // not raise the number.
        QCOMPARE(entry.value("blocks_written").toInt(), 0);
        // The default of -1 makes a missing port or a missing field fail the comparison instead of
        // passing as some status.
        QCOMPARE(printed.value(port).value("exit").toInt(-1), 130);
        QVERIFY2(err.contains(QRegularExpression(QStringLiteral("(^|\\n)") +
                                                 QRegularExpression::escape(port) +
                                                 QStringLiteral(" +- +stopped +0 +0 "))),
                 qPrintable(err));
    }
    // Keeps the test from passing with an empty loop, in which both devices were skipped.
    QVERIFY(unverified >= 1);
}

// A watch reads every tracker plugged into an adapter, one after the other: each keeps its own
// profile, named after the port and the time of its read, and none overwrites another.
void TestProduction::watchKeepsEveryTrackersProfile() {
    QVERIFY(StartDevices(2, {QStringLiteral("--no-pace")}));
    // Told apart by the master's network test interval (block byte 1).
    QString master = m_devices.at(1)->Block(QStringLiteral("master"));
    // Block() gives the bytes as hex text, two characters each, so byte 1 starts at character 2.
    // Writing 21 there sets it to 0x21, which is 33 in the JSON.
    QVERIFY(m_devices.at(1)->SetBlock(QStringLiteral("master"),
                                      master.replace(2, 2, QStringLiteral("21"))));
    QTemporaryDir ports;
    QVERIFY(ports.isValid());
    // One fixed link stands for the adapter, and the simulator it points to is the tracker plugged
    // into it. Both trackers thus appear under the same port name, which is what could make their
    // files collide.
    const QString adapter = ports.filePath(QStringLiteral("w1.tty"));
    QVERIFY(QFile::link(m_devices.at(0)->PortPath(), adapter));
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // Lists the directory afresh at each call, so it can serve as the condition of a wait.
    const auto profiles = [&] {
        return QDir(out.path()).entryList({QStringLiteral("*.json")}, QDir::Files);
    };

    BackgroundCli cli({QStringLiteral("read"), QStringLiteral("--watch"),
                       ports.filePath(QStringLiteral("w1*")), QStringLiteral("-o"), out.path()});
    QVERIFY(cli.Started());
    QVERIFY(WaitFor([&] { return profiles().size() == 1; }, 30000));
    // The first tracker is unplugged, and the next one plugged into the same adapter once the
    // watch, which looks every 200 ms, has seen it gone.
    QVERIFY(QFile::remove(adapter));
    // At one look every 200 ms this leaves room for about five. If the link were replaced between
    // two looks, the watch would see the same port still there and would not read the second
    // tracker.
    QTest::qWait(1000);
    QVERIFY(QFile::link(m_devices.at(1)->PortPath(), adapter));
    // Kept until the tool has been stopped, so that a failure does not leave the checks without
    // the run's end.
    const bool both = WaitFor([&] { return profiles().size() == 2; }, 30000);
    cli.Signal(SIGINT);
    const Run run = cli.Finish(30000);
    QVERIFY2(both, qPrintable(profiles().join(u' ')));
    QVERIFY2(run.Exit == 130, qPrintable(Describe(run)));

    QList<int> intervals;
    for (const QString &name : profiles()) {
        // The name is the link's file name, eight digits, T, six digits and Z for the time, and
        // then .json. A further number before the extension is accepted as well.
        QVERIFY2(QRegularExpression(QStringLiteral("^w1\\.tty-\\d{8}T\\d{6}Z(-\\d+)?\\.json$"))
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
        QFile file(out.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        intervals.append(QJsonDocument::fromJson(file.readAll())
                             .object()
                             .value("master")
                             .toObject()
                             .value("NetTestInterval")
                             .toInt());
    }
    // The values are sorted, so the order of the file names does not matter. With an overwritten
    // file there would be one value; with the same tracker read twice, two equal ones.
    std::sort(intervals.begin(), intervals.end());
    QCOMPARE(intervals, (QList<int>{15, 33}));
}

void TestProduction::labelForEachPassedUnitOnly() {
    const int count = 3;
    const int faulty = 1;
    // The middle one of three devices spoils its replies, so labels must come for units U-0 and
    // U-2 and not for U-1.
    QVERIFY(StartDevices(count, {QStringLiteral("--no-pace")}));
    QVERIFY(m_devices.at(faulty)->SetFault(QStringLiteral("bad-check")));
    QByteArray vars = "port,unit,slave.PhoneNumber\n";
    for (int i = 0; i < count; ++i) {
        vars += QStringLiteral("%1,U-%2,%3\n").arg(Ports().at(i)).arg(i).arg(Phone(i)).toUtf8();
    }
    RawPrinter printer;
    QVERIFY(printer.Listen());
    QStringList arguments{
        QStringLiteral("write"),     WriteFile(QStringLiteral("shared.json"), kSharedProfile),
        QStringLiteral("--vars"),    WriteFile(QStringLiteral("vars.csv"), vars),
        QStringLiteral("--label"),   WriteFile(QStringLiteral("unit.zpl"), kZplTemplate),
        QStringLiteral("--printer"), printer.Destination()};
    for (const QString &port : Ports()) {
        arguments << QStringLiteral("--port") << port;
    }
    // RunServed and not RunCli, because the printer lives in this process and must take the labels
    // while the tool runs.
    const Run run =
        RunServed(arguments, WithHistory(m_dir->filePath(QStringLiteral("history.sqlite"))));
    QVERIFY2(run.Exit == 3, qPrintable(Describe(run)));
    // The tool's end does not mean that this process has handled the last connection. At least two
    // are waited for here; the exact number is checked further down, after a pause.
    QVERIFY(WaitFor([&] { return printer.Labels().size() >= 2; }, 10000));
    // Time for a label sent twice to arrive as well.
    QTest::qWait(300);
    QStringList printed;
    for (const QByteArray &label : printer.Labels()) {
        const QRegularExpressionMatch unit =
            QRegularExpression(QStringLiteral("\\^FD(U-\\d)\\^FS")).match(QString::fromUtf8(label));
        QVERIFY2(unit.hasMatch(), label.constData());
        // The digit after "U-" is the device's index, so U-2 leads to Phone(2). This ties the two
        // fields of a label together.
        const int device = unit.captured(1).mid(2).toInt();
        // Each label carries its own unit's values, not another device's.
        QVERIFY2(label.contains(Phone(device).toUtf8()), label.constData());
        QVERIFY2(label.startsWith("^XA") && label.endsWith("^XZ\n"), label.constData());
        printed.append(unit.captured(1));
    }
    // Labels arrive in the order the devices finish, so they are sorted before the comparison. A
    // duplicate would make the list longer and fail it.
    printed.sort();
    QCOMPARE(printed, (QStringList{QStringLiteral("U-0"), QStringLiteral("U-2")}));
    QVERIFY2(run.Err.contains(Ports().at(0) + QStringLiteral(" (unit U-0): label printed.")),
             qPrintable(run.Err));
    QVERIFY2(!run.Err.contains(QStringLiteral("(unit U-1)")), qPrintable(run.Err));
}

void TestProduction::printerDownThenUpPrintsTheLabelOnce() {
    QVERIFY(StartDevices(1, {QStringLiteral("--no-pace")}));
    const quint16 port = PortOfAPrinterThatIsOff();
    QVERIFY(port != 0);
    const QString store = m_dir->filePath(QStringLiteral("history.sqlite"));
    // The printer's port is fixed on the command line before anything listens there. The label
    // therefore can't be delivered at the first attempt, and the test decides when the printer
    // comes up.
    BackgroundCli cli(
        {QStringLiteral("write"), WriteFile(QStringLiteral("shared.json"), kSharedProfile),
         QStringLiteral("--unit"), QStringLiteral("U-9"), QStringLiteral("--label"),
         WriteFile(QStringLiteral("unit.zpl"), kZplTemplate + kZplShared),
         QStringLiteral("--printer"), QStringLiteral("socket://127.0.0.1:%1").arg(port),
         QStringLiteral("--port"), Ports().constFirst(), QStringLiteral("--json")},
        WithHistory(store));
    QVERIFY(cli.Started());
    QVERIFY2(
        WaitFor(
            [&] { return cli.ErrSoFar().contains("(unit U-9): the label waits for the printer"); },
            60000),
        cli.ErrSoFar().constData());
    // The unit passed and its label waits: the run does not end without it.
    QVERIFY(cli.Running());
    RawPrinter printer;
    // The same port as the tool was given. From here on the waits below must run events, or the
    // tool's next attempt would find a listener that does not accept.
    QVERIFY(printer.Listen(port));
    QVERIFY(WaitFor([&] { return !cli.Running(); }, 60000));
    const Run run = cli.Finish(5000);
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    // The tool may have ended before the closing of its connection was handled here, so the label
    // gets a little more time. The 300 ms after that would bring in a second copy.
    QVERIFY(WaitFor([&] { return !printer.Labels().isEmpty(); }, 5000));
    QTest::qWait(300);
    QCOMPARE(printer.Labels().size(), 1);
    QVERIFY(printer.Labels().constFirst().contains("^FDU-9^FS"));
    QVERIFY2(run.Err.contains(QStringLiteral("(unit U-9): label printed.")), qPrintable(run.Err));

    // The label is in the history as printed once, with the attempt of the unit's write.
    const QJsonObject result = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    QCOMPARE(result.value("unit").toString(), QStringLiteral("U-9"));
    QVERIFY(result.value("passed").toBool());
    const QList<QJsonObject> records = RecordsOfUnit(store, QStringLiteral("U-9"));
    const QList<QJsonObject> prints = PrintRecords(records);
    QCOMPARE(prints.size(), 1);
    QCOMPARE(prints.constFirst().value("outcome").toString(), QStringLiteral("printed"));
    // The attempt id links the print to the write that earned it: both the JSON result and the
    // print record must carry the same one.
    QCOMPARE(prints.constFirst().value("attempt").toString(), result.value("attempt").toString());

    // The values the station writes too: the local time to the minute, this host and login,
    // and the unit's job records (the print's own comes after), separated by spaces.
    const QRegularExpressionMatch shared =
        QRegularExpression(QStringLiteral("\\^FD(.*)\\|(.*)\\|(.*)\\|(.*)\\^FS"))
            .match(QString::fromUtf8(printer.Labels().constFirst()));
    // A dot does not match a line end, and only the second line of the label has bars, so the four
    // groups come from the shared field and not from the unit's line above it.
    QVERIFY2(shared.hasMatch(), printer.Labels().constFirst().constData());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                 .match(shared.captured(1))
                 .hasMatch(),
             qPrintable(shared.captured(1)));
    QCOMPARE(shared.captured(2), QSysInfo::machineHostName());
    QVERIFY(!shared.captured(3).isEmpty());
    QStringList jobRecords;
    // The label is filled in before it is printed and so cannot name the record of its own
    // printing. Only the remaining records of the unit are compared with it, sorted, as their
    // order on the label is not part of the check.
    for (const QJsonObject &record : records) {
        if (record.value("action").toString() != QLatin1String("print")) {
            jobRecords.append(record.value("id").toString());
        }
    }
    QStringList labelRecords = shared.captured(4).split(QLatin1Char(' '));
    QVERIFY2(!jobRecords.isEmpty(), "the unit's job left no records");
    jobRecords.sort();
    labelRecords.sort();
    QCOMPARE(labelRecords, jobRecords);
}

void TestProduction::labelNeverPrintedNamesItsUnitAndExits4() {
    QVERIFY(StartDevices(1, {QStringLiteral("--no-pace")}));
    const quint16 port = PortOfAPrinterThatIsOff();
    QVERIFY(port != 0);
    const QString store = m_dir->filePath(QStringLiteral("history.sqlite"));
    QProcessEnvironment env = WithHistory(store);
    // The minute a label is retried for, shortened: the printer never comes.
    env.insert(QStringLiteral("PROGRAMATOR_LABEL_RETRY_MS"), QStringLiteral("1500"));
    // No printer lives in this process, so the blocking RunCli will do.
    const Run run =
        RunCli({QStringLiteral("write"), WriteFile(QStringLiteral("shared.json"), kSharedProfile),
                QStringLiteral("--unit"), QStringLiteral("U-5"), QStringLiteral("--label"),
                WriteFile(QStringLiteral("unit.zpl"), kZplTemplate), QStringLiteral("--printer"),
                QStringLiteral("socket://127.0.0.1:%1").arg(port), QStringLiteral("--port"),
                Ports().constFirst()},
               env);
    // Status 4 tells this case apart from a failed device, which gives 3: the unit is fine and
    // only its label is missing.
    QVERIFY2(run.Exit == 4, qPrintable(Describe(run)));
    QVERIFY2(run.Err.contains(QStringLiteral("(unit U-5): the label could not be printed")),
             qPrintable(run.Err));
    // The unit keeps its PASS: its blocks were written and verified.
    QVERIFY2(run.Out.contains(QStringLiteral("verified")), qPrintable(run.Out));
    const QList<QJsonObject> prints = PrintRecords(RecordsOfUnit(store, QStringLiteral("U-5")));
    // Although the tool tried for 1.5 seconds, the history holds a single record with the final
    // outcome and not one per attempt.
    QCOMPARE(prints.size(), 1);
    QCOMPARE(prints.constFirst().value("outcome").toString(), QStringLiteral("failed"));
    QCOMPARE(prints.constFirst().value("reason_code").toString(), QStringLiteral("printer-failed"));
}

// The operator stops a run that only waits for a printer: the first Ctrl-C still waits for the
// label of the unit that passed, the second gives it up, saying which unit lacks it.
void TestProduction::secondStopGivesUpWaitingLabels() {
    QVERIFY(StartDevices(1, {QStringLiteral("--no-pace")}));
    const quint16 port = PortOfAPrinterThatIsOff();
    QVERIFY(port != 0);
    const QString store = m_dir->filePath(QStringLiteral("history.sqlite"));
    BackgroundCli cli(
        {QStringLiteral("write"), WriteFile(QStringLiteral("shared.json"), kSharedProfile),
         QStringLiteral("--unit"), QStringLiteral("U-7"), QStringLiteral("--label"),
         WriteFile(QStringLiteral("unit.zpl"), kZplTemplate), QStringLiteral("--printer"),
         QStringLiteral("socket://127.0.0.1:%1").arg(port), QStringLiteral("--port"),
         Ports().constFirst()},
        WithHistory(store));
    QVERIFY(cli.Started());
    // The unit has passed by now and only the label is open, so both signals fall into the wait
    // for the printer. The retry time is left at its default here, so it is the second signal that
    // ends the wait.
    QVERIFY(
        WaitFor([&] { return cli.ErrSoFar().contains("the label waits for the printer"); }, 60000));
    cli.Signal(SIGINT);
    QVERIFY(WaitFor([&] { return cli.ErrSoFar().contains("Waiting for 1 label"); }, 10000));
    QTest::qWait(300);
    // After the first signal the run must still be waiting; the pause gives a tool that obeys at
    // once the time to exit.
    QVERIFY(cli.Running());
    cli.Signal(SIGINT);
    const Run run = cli.Finish(30000);
    // The status is that of a stopped run, 130, and not the 4 of a label whose retries ran out.
    // The missing label still goes into the history as a failed print.
    QVERIFY2(run.Exit == 130, qPrintable(Describe(run)));
    QVERIFY2(run.Err.contains(QStringLiteral("(unit U-7): the label could not be printed (the run "
                                             "was stopped before it was printed).")),
             qPrintable(run.Err));
    const QList<QJsonObject> prints = PrintRecords(RecordsOfUnit(store, QStringLiteral("U-7")));
    QCOMPARE(prints.size(), 1);
    QCOMPARE(prints.constFirst().value("outcome").toString(), QStringLiteral("failed"));
}

void TestProduction::noLabelWithoutAPass_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("exit");
    // Status 0 is not enough for a label: a dry run writes nothing, and a write without read-back
    // is not known to have worked. The two faults end with 3 and must not give a label either.
    QTest::newRow("dry run") << QStringList{QStringLiteral("--dry-run")} << QString() << 0;
    QTest::newRow("written, not read back")
        << QStringList{QStringLiteral("--no-verify")} << QString() << 0;
    QTest::newRow("device fault") << QStringList{} << QStringLiteral("bad-check") << 3;
    QTest::newRow("silent device") << QStringList{} << QStringLiteral("silent") << 3;
}

void TestProduction::noLabelWithoutAPass() {
    QFETCH(QStringList, options);
    QFETCH(QString, fault);
    QFETCH(int, exit);
    QVERIFY(StartDevices(1, {QStringLiteral("--no-pace")}));
    if (!fault.isEmpty()) {
        QVERIFY(m_devices.front()->SetFault(fault));
    }
    const QString labels = m_dir->filePath(QStringLiteral("labels"));
    // The folder exists beforehand, so an empty listing afterwards means that no label was made,
    // and not that there was nowhere to put one.
    QVERIFY(QDir().mkpath(labels));
    const Run run = RunCli(
        QStringList{
            QStringLiteral("write"), WriteFile(QStringLiteral("shared.json"), kSharedProfile),
            QStringLiteral("--unit"), QStringLiteral("U-1"), QStringLiteral("--label"),
            WriteFile(QStringLiteral("unit.zpl"), kZplTemplate), QStringLiteral("--printer"),
            QStringLiteral("file:") + labels, QStringLiteral("--port"), Ports().constFirst()} +
        options);
    QVERIFY2(run.Exit == exit, qPrintable(Describe(run)));
    QCOMPARE(QDir(labels).entryList(QDir::Files), QStringList{});
    // The tool must not mention a label at all, be it printed, waiting or failed, since none was
    // due.
    QVERIFY2(!run.Err.contains(QStringLiteral("label")), qPrintable(run.Err));
}

// A layout is painted to PDF, which needs Qt GUI: the program starts it for such a template
// alone, with no display.
void TestProduction::pdfLabelFromALayout() {
    QVERIFY(StartDevices(1, {QStringLiteral("--no-pace")}));
    const QString labels = m_dir->filePath(QStringLiteral("labels"));
    QVERIFY(QDir().mkpath(labels));
    // The page is 50 by 30 mm. The QR code starts at 26 and 4 mm and is 22 mm wide, so it ends at
    // 48 and 26 mm and stays on the page.
    const QByteArray layout = R"({
        "page": {"width_mm": 50, "height_mm": 30},
        "items": [
            {"type": "text", "x_mm": 2, "y_mm": 2, "size_pt": 8, "text": "{unit} {phone}"},
            {"type": "qr", "x_mm": 26, "y_mm": 4, "size_mm": 22, "text": "{unit}"}
        ]
    })";
    // The variables that would lead Qt to a display or a chosen platform are removed, so the tool
    // has to get by on its own, as on a machine without a desktop.
    QProcessEnvironment env = CliEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const Run run =
        RunCli({QStringLiteral("write"), WriteFile(QStringLiteral("shared.json"), kSharedProfile),
                QStringLiteral("--unit"), QStringLiteral("U-PDF"), QStringLiteral("--label"),
                WriteFile(QStringLiteral("unit.json"), layout), QStringLiteral("--printer"),
                QStringLiteral("file:") + labels, QStringLiteral("--port"), Ports().constFirst()},
               env);
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    const QStringList files = QDir(labels).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // The unit's name begins the file name, so a label can be found by its unit. The first bytes,
    // %PDF-, then show that the content is a PDF and not the filled-in template.
    QVERIFY2(files.constFirst().startsWith(QLatin1String("U-PDF")), qPrintable(files.join(' ')));
    QFile pdf(QDir(labels).filePath(files.constFirst()));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF-"));
}

// A stop ends the unit's job before it is verified: the unit did not pass, and gets no label.
void TestProduction::stoppedUnitGetsNoLabel() {
    // Paced at 9600 baud, so the stop comes while the device is being written.
    QVERIFY(StartDevices(1, {}));
    const QString labels = m_dir->filePath(QStringLiteral("labels"));
    QVERIFY(QDir().mkpath(labels));
    BackgroundCli cli(
        {QStringLiteral("write"), WriteFile(QStringLiteral("shared.json"), kSharedProfile),
         QStringLiteral("--unit"), QStringLiteral("U-STOP"), QStringLiteral("--label"),
         WriteFile(QStringLiteral("unit.zpl"), kZplTemplate), QStringLiteral("--printer"),
         QStringLiteral("file:") + labels, QStringLiteral("--port"), Ports().constFirst()});
    QVERIFY(cli.Started());
    DevSim &device = *m_devices.front();
    // The first master frame marks the start of writing. At line speed the rest of the job takes
    // far longer than the signal, so the stop comes before the slave block can be verified.
    QVERIFY(WaitFor([&] { return CountOf(device.Received(), "master-write") > 0; }, 60000));
    cli.Signal(SIGINT);
    const Run run = cli.Finish(60000);
    QVERIFY2(run.Exit == 130, qPrintable(Describe(run)));
    QCOMPARE(QDir(labels).entryList(QDir::Files), QStringList{});
    QVERIFY2(!run.Err.contains(QStringLiteral("label")), qPrintable(run.Err));
}

void TestProduction::unitPicksItsRowAndFindsItsRecords() {
    // The vars file has no port column: the row is picked by --unit alone. The device has index 0
    // but must end up with Phone(2), 48600100002, from the row of U-B.
    QVERIFY(StartDevices(1, {QStringLiteral("--no-pace")}));
    const QString store = m_dir->filePath(QStringLiteral("history.sqlite"));
    const QByteArray vars =
        QStringLiteral("unit,slave.PhoneNumber\nU-A,%1\nU-B,%2\n").arg(Phone(1), Phone(2)).toUtf8();
    const Run run =
        RunCli({QStringLiteral("write"), WriteFile(QStringLiteral("shared.json"), kSharedProfile),
                QStringLiteral("--vars"), WriteFile(QStringLiteral("units.csv"), vars),
                QStringLiteral("--unit"), QStringLiteral("U-B"), QStringLiteral("--port"),
                Ports().constFirst(), QStringLiteral("--json")},
               WithHistory(store));
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    QCOMPARE(ReadBack(Ports().constFirst(), BlockId::Slave).value("PhoneNumber").toString(),
             Phone(2));

    const QJsonObject result = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    const QString attempt = result.value("attempt").toString();
    QVERIFY(!attempt.isEmpty());
    const QList<QJsonObject> records = RecordsOfUnit(store, QStringLiteral("U-B"));
    // One record per block the profile and the row hold, all of this one attempt.
    QCOMPARE(records.size(), 2);
    for (const QJsonObject &record : records) {
        QCOMPARE(record.value("unit").toString(), QStringLiteral("U-B"));
        QCOMPARE(record.value("attempt").toString(), attempt);
        QCOMPARE(record.value("outcome").toString(), QStringLiteral("verified"));
    }
    // The row that was not picked must leave no trace in the history.
    QCOMPARE(RecordsOfUnit(store, QStringLiteral("U-A")), QList<QJsonObject>{});
}

void TestProduction::unitAndLabelMistakesSendNothing_data() {
    QTest::addColumn<QString>("vars");
    // %1, %2: the devices' ports; %P: the profile; %V: the vars file; %L: a ZPL template.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Rows keyed by unit say nothing about ports, so they fit only a run that names one unit. The
    // cases using them leave the unit out, give two devices, or name a unit that has no row.
    const QString unitRows = QStringLiteral("unit,slave.PhoneNumber\nU-A,1\nU-B,2\n");
    QTest::newRow("one unit, two devices")
        << QString() << QStringList{"--unit", "U-1", "--port", "%1", "--port", "%2"}
        << QStringLiteral("--unit names one unit");
    QTest::newRow("rows by unit, no unit named")
        << unitRows << QStringList{"--vars", "%V", "--port", "%1"}
        << QStringLiteral("the rows are keyed by unit");
    QTest::newRow("rows by unit, two devices")
        << unitRows << QStringList{"--vars", "%V", "--port", "%1", "--port", "%2"}
        << QStringLiteral("the rows are keyed by unit");
    QTest::newRow("unit without a row")
        << unitRows << QStringList{"--vars", "%V", "--unit", "U-C", "--port", "%1"}
        << QStringLiteral("no row for the unit U-C");
    // Here the row is found by its port and names a unit of its own. It contradicts --unit, and
    // the tool must refuse instead of choosing one of the two.
    QTest::newRow("unit named twice over")
        << QStringLiteral("port,unit\n%1,U-A\n")
        << QStringList{"--vars", "%V", "--unit", "U-B", "--port", "%1"}
        << QStringLiteral("row 2 gives the device the unit U-A, and --unit names U-B");
    QTest::newRow("label without a printer")
        << QString() << QStringList{"--label", "%L", "--port", "%1"}
        << QStringLiteral("--label and --printer go together");
    QTest::newRow("printer without a label")
        << QString() << QStringList{"--printer", "file:/tmp", "--port", "%1"}
        << QStringLiteral("--label and --printer go together");
    // The template is checked before the write. Otherwise the mistake would come to light only
    // once the unit had been written and its label was due.
    QTest::newRow("unknown placeholder")
        << QString() << QStringList{"--label", "%B", "--printer", "file:/tmp", "--port", "%1"}
        << QStringLiteral("unknown placeholder {pin}");
    QTest::newRow("no such printer kind")
        << QString() << QStringList{"--label", "%L", "--printer", "lpt:1", "--port", "%1"}
        << QStringLiteral("lpt:1");
}

void TestProduction::unitAndLabelMistakesSendNothing() {
    QFETCH(QString, vars);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QVERIFY(StartDevices(2, {QStringLiteral("--no-pace")}));
    const QString profile = WriteFile(QStringLiteral("shared.json"), kSharedProfile);
    // Only %1 is filled in here, as the vars in the table name no second port.
    const QString varsFile =
        WriteFile(QStringLiteral("vars.csv"), QString(vars).replace("%1", Ports().at(0)).toUtf8());
    // Both templates are written in every case; the arguments of the data row decide whether the
    // good one, the bad one or neither is used.
    const QString label = WriteFile(QStringLiteral("unit.zpl"), kZplTemplate);
    const QString badLabel = WriteFile(QStringLiteral("bad.zpl"), "^XA^FD{unit} {pin}^FS^XZ");
    QStringList line{QStringLiteral("write"), profile};
    // Taken by value because replace() changes the string in place. Arguments without a
    // placeholder pass through unchanged.
    for (QString argument : arguments) {
        line.append(argument.replace("%1", Ports().at(0))
                        .replace("%2", Ports().at(1))
                        .replace("%V", varsFile)
                        .replace("%L", label)
                        .replace("%B", badLabel));
    }
    const Run run = RunCli(line);
    QVERIFY2(run.Exit == 2, qPrintable(Describe(run)));
    QVERIFY2(run.Err.contains(message), qPrintable(run.Err));
    // Both simulators are checked, also in the cases that name only the first, so a message sent
    // to a wrong port would show.
    for (const auto &device : m_devices) {
        QCOMPARE(device->Received(), QStringList{});
    }
}

// Creates the application object that the timers, sockets and waits above rely on and runs the
// slots. The class is declared in a .cpp, so its moc output has to be included below.
QTEST_MAIN(TestProduction)
#include "tst_production.moc"
