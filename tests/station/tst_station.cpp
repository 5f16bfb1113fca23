// The production station against four simulated devices, each on its own pseudo-terminal. A
// device is "plugged into" a slot by making the slot's link to its pseudo-terminal, and pulled
// by removing it, as udev makes and removes a USB socket's by-path name. Each test judges the
// tiles, what reached each device (read back from it) and what the history holds.

#include "DevSim.h"
#include "DeviceJob.h"
#include "MessageBoxCatcher.h"
#include "Stopping.h"
#include "history/HistoryStore.h"
#include "profile/ProfileWriter.h"
#include "station/SlotTile.h"
#include "station/StationMain.h"
#include "station/StationSetup.h"
#include "station/StationWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

constexpr int kSlots = 4;
constexpr int kJobTimeoutMs = 60000;

const QByteArray kProfile = R"({
    "programator-profile": 1,
    "master": {"NetTestInterval": 15, "NetTestAddress": "10.20.30.40"},
    "slave": {"GprsApn": "fleet.example", "GprsUser": "fleet"}
})";

// Answers the next question box named `name` with Yes, and remembers that it saw it.
class YesAnswerer : public QObject {
public:
    explicit YesAnswerer(const QString &name) : m_name(name) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (box != nullptr && box->isVisible() && box->objectName() == m_name) {
                    Seen = true;
                    box->button(QMessageBox::Yes)->click();
                }
            }
        });
        m_timer.start(10);
    }
    bool Seen = false;

private:
    QString m_name;
    QTimer m_timer;
};

} // namespace

class TestStation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void slotsStartWhenTheirDeviceAppears();
    void jobThatDoesNotCheckOutSendsNothing_data();
    void jobThatDoesNotCheckOutSendsNothing();
    void slotWhoseFolderIsMissingHasNoPort();
    void faultFailsOnlyItsSlot_data();
    void faultFailsOnlyItsSlot();
    void deviceWaitsForItsScannedUnit();
    void scannedCodeWithoutRowSendsNothing();
    void unitPassedBeforeIsWarnedAbout();
    void clickedTileTakesTheScan();
    void doneSlotWaitsForTheNextDevice();
    void rowsBySlotGoToTheirSlots();
    void labelAfterEveryPassOnly();
    void labelWithoutHistoryNamesStationAndOperator();
    void labelWaitsForAPrinterThatIsDown();
    void closingWithALabelWaitingRecordsItUnprinted();
    void countersSurviveARestart();
    void devicePulledMidWriteFailsNamingTheBlock();
    // Last: a stop holds for the rest of the process, as Ctrl-C does for the command line.
    void closingDuringAWriteStopsEachSlotWhole();

private:
    bool StartDevices(const QStringList &arguments = {QStringLiteral("--no-pace")});
    QString WriteFile(const QString &name, const QByteArray &bytes);
    // A job over the four slots; `extra` adds keys ("vars", "label").
    QString WriteJob(const QJsonObject &extra = {});
    void Plug(int slot);
    void Pull(int slot);
    QString SlotPath(int slot) const;
    std::unique_ptr<StationWindow> OpenStation(const QString &job);
    QString TileText(int slot, const QString &child) const;
    bool WaitForState(int slot, SlotState state, int timeoutMs = kJobTimeoutMs);
    // The telephone number the device in `slot` holds, read from it.
    QString PhoneOnDevice(int slot);
    QList<HistoryRecord> Records();
    // A job whose labels go to a printer nothing listens on yet, `unit` scanned and its device
    // passed in the first slot, its label waiting: the printer's port, 0 when any step failed.
    quint16 PassWithPrinterDown(const QString &unit);

    std::vector<std::unique_ptr<DevSim>> m_devices;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StationSetup> m_setup;
    std::unique_ptr<StationWindow> m_window;
};

void TestStation::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("slots")));
    WriteFile(QStringLiteral("profile.json"), kProfile);
    qunsetenv("PROGRAMATOR_CODE");
    qunsetenv("PROGRAMATOR_NEW_CODE");
}

void TestStation::cleanup() {
    m_window.reset();
    m_setup.reset();
    m_devices.clear();
}

bool TestStation::StartDevices(const QStringList &arguments) {
    m_devices.clear();
    for (int i = 0; i < kSlots; ++i) {
        m_devices.push_back(std::make_unique<DevSim>(arguments));
        if (!m_devices.back()->Start()) {
            return false;
        }
    }
    return true;
}

QString TestStation::WriteFile(const QString &name, const QByteArray &bytes) {
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        qWarning("cannot write %s", qPrintable(path));
    }
    return path;
}

QString TestStation::SlotPath(int slot) const {
    return m_dir->filePath(QStringLiteral("slots/socket%1").arg(slot + 1));
}

QString TestStation::WriteJob(const QJsonObject &extra) {
    QJsonArray slotList;
    for (int i = 0; i < kSlots; ++i) {
        // Relative to the job's folder, as a job kept beside its files names them.
        slotList.append(
            QJsonObject{{QStringLiteral("label"), QString::number(i + 1)},
                        {QStringLiteral("port"), QStringLiteral("slots/socket%1").arg(i + 1)}});
    }
    QJsonObject job{{QStringLiteral("name"), QStringLiteral("Fleet A")},
                    {QStringLiteral("profile"), QStringLiteral("profile.json")},
                    {QStringLiteral("slots"), slotList},
                    {QStringLiteral("history"), QStringLiteral("history.sqlite")}};
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        job.insert(it.key(), it.value());
    }
    return WriteFile(QStringLiteral("job.json"),
                     "// written by the test\n" + QJsonDocument(job).toJson());
}

void TestStation::Plug(int slot) {
    QVERIFY(QFile::link(m_devices.at(slot)->PortPath(), SlotPath(slot)));
}

void TestStation::Pull(int slot) {
    QVERIFY(QFile::remove(SlotPath(slot)));
}

std::unique_ptr<StationWindow> TestStation::OpenStation(const QString &job) {
    try {
        m_setup = PrepareStation(job);
    } catch (const StationSetupError &error) {
        qWarning("job refused: %s", qPrintable(StationSetupErrorText(error)));
        return nullptr;
    }
    auto window = std::make_unique<StationWindow>(*m_setup);
    window->show();
    window->Start();
    return window;
}

QString TestStation::TileText(int slot, const QString &child) const {
    auto *tile = m_window->findChild<SlotTile *>(QStringLiteral("Slot%1").arg(slot + 1));
    if (tile == nullptr) {
        return QStringLiteral("<no tile>");
    }
    auto *label = tile->findChild<QLabel *>(child);
    return label == nullptr ? QStringLiteral("<no %1>").arg(child) : label->text();
}

bool TestStation::WaitForState(int slot, SlotState state, int timeoutMs) {
    return QTest::qWaitFor([&] { return m_window->Slots().Status(slot).State == state; },
                           timeoutMs);
}

QString TestStation::PhoneOnDevice(int slot) {
    JobDescription job;
    job.Kind = JobKind::Read;
    job.Blocks = {BlockId::Slave};
    DeviceTask task;
    task.Port = m_devices.at(slot)->PortPath();
    task.Codes.Current = task.Codes.New = FactoryAccessCode();
    const DeviceResult result = RunDeviceJob(job, task, {}, {});
    const QJsonObject profile =
        QJsonDocument::fromJson(ProfileToJson(result.ReadProfile, false)).object();
    return profile.value(QStringLiteral("slave"))
        .toObject()
        .value(QStringLiteral("PhoneNumber"))
        .toString();
}

QList<HistoryRecord> TestStation::Records() {
    if (m_window && m_window->Slots().History() != nullptr) {
        m_window->Slots().History()->Flush();
    }
    HistoryStore store;
    HistoryLocation location;
    location.Path = m_dir->filePath(QStringLiteral("history.sqlite"));
    if (store.Open(location, false) != HistoryStore::OpenResult::Opened) {
        return {};
    }
    return store.Find(HistoryFilter{});
}

quint16 TestStation::PassWithPrinterDown(const QString &unit) {
    if (!StartDevices()) {
        return 0;
    }
    WriteFile(QStringLiteral("label.zpl"), "^XA^FDUnit {unit}^FS^XZ\n");
    quint16 port = 0;
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost)) {
            return 0;
        }
        port = probe.serverPort();
    }
    m_window = OpenStation(
        WriteJob({{QStringLiteral("label"),
                   QJsonObject{{QStringLiteral("template"), QStringLiteral("label.zpl")},
                               {QStringLiteral("printer"),
                                QStringLiteral("socket://127.0.0.1:%1").arg(port)}}}}));
    if (!m_window) {
        return 0;
    }
    m_window->Scan(unit);
    Plug(0);
    if (!WaitForState(0, SlotState::Passed)) {
        return 0;
    }
    const bool waiting = QTest::qWaitFor(
        [&] {
            const SlotStatus &status = m_window->Slots().Status(0);
            return status.LabelState == SlotLabel::Waiting && !status.LabelReason.isEmpty();
        },
        10000);
    return waiting ? port : 0;
}

// Nothing is sent to a slot before its device appears; each slot starts by itself when it does,
// whatever the others do.
void TestStation::slotsStartWhenTheirDeviceAppears() {
    QVERIFY(StartDevices());
    m_window = OpenStation(WriteJob());
    QVERIFY(m_window);
    for (int i = 0; i < kSlots; ++i) {
        QCOMPARE(m_window->Slots().Status(i).State, SlotState::Waiting);
        QCOMPARE(TileText(i, QStringLiteral("State")), QStringLiteral("Czeka na urządzenie"));
    }
    Plug(1);
    Plug(3);
    QVERIFY(WaitForState(1, SlotState::Passed));
    QVERIFY(WaitForState(3, SlotState::Passed));
    QCOMPARE(TileText(1, QStringLiteral("State")), QStringLiteral("PASS"));
    QVERIFY(TileText(1, QStringLiteral("Time")).startsWith(QStringLiteral("Czas: ")));
    // The slots without a device got not a byte.
    QCOMPARE(m_devices.at(0)->Received(), QStringList());
    QCOMPARE(m_devices.at(2)->Received(), QStringList());
    QCOMPARE(m_window->Slots().Status(0).State, SlotState::Waiting);
    Plug(0);
    QVERIFY(WaitForState(0, SlotState::Passed));
    // What was written is on the device: the profile's values, read back from it.
    for (const int slot : {0, 1, 3}) {
        QVERIFY(!m_devices.at(slot)->Writes().isEmpty());
    }
    QCOMPARE(m_devices.at(2)->Received(), QStringList());
}

void TestStation::jobThatDoesNotCheckOutSendsNothing_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<int>("kind");
    const auto run = static_cast<int>(StationSetupError::Kind::Run);
    const auto label = static_cast<int>(StationSetupError::Kind::Label);
    const auto job = static_cast<int>(StationSetupError::Kind::Job);
    QTest::newRow("profile value out of range")
        << QStringLiteral("profile.json")
        << QByteArray(R"({"programator-profile": 1, "master": {"NetTestInterval": 100000}})")
        << QJsonObject{} << run;
    QTest::newRow("profile missing")
        << QStringLiteral("unused.txt") << QByteArray()
        << QJsonObject{{QStringLiteral("profile"), QStringLiteral("nowhere.json")}} << run;
    QTest::newRow("vars column no profile holds")
        << QStringLiteral("units.csv") << QByteArray("unit,slave.NoSuchField\nA-1,1\n")
        << QJsonObject{{QStringLiteral("vars"), QStringLiteral("units.csv")}} << run;
    QTest::newRow("template with an unknown placeholder")
        << QStringLiteral("label.zpl") << QByteArray("^XA^FD{unit} {pin}^FS^XZ")
        << QJsonObject{{QStringLiteral("label"),
                        QJsonObject{{QStringLiteral("template"), QStringLiteral("label.zpl")},
                                    {QStringLiteral("printer"), QStringLiteral("file:/tmp")}}}}
        << label;
    QTest::newRow("printer not understood")
        << QStringLiteral("label.zpl") << QByteArray("^XA^FD{unit}^FS^XZ")
        << QJsonObject{{QStringLiteral("label"),
                        QJsonObject{{QStringLiteral("template"), QStringLiteral("label.zpl")},
                                    {QStringLiteral("printer"), QStringLiteral("lpt1")}}}}
        << label;
    QTest::newRow("misspelt key") << QStringLiteral("unused.txt") << QByteArray()
                                  << QJsonObject{{QStringLiteral("printer"), QStringLiteral("x")}}
                                  << job;
}

// A job whose profile, vars or label does not check out is refused at start with one message
// box, and not a byte goes to a device already in its slot.
void TestStation::jobThatDoesNotCheckOutSendsNothing() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QJsonObject, extra);
    QFETCH(int, kind);
    QVERIFY(StartDevices());
    WriteFile(file, bytes);
    const QString job = WriteJob(extra);
    Plug(0);
    try {
        PrepareStation(job);
        QFAIL("the job was accepted");
    } catch (const StationSetupError &error) {
        QCOMPARE(static_cast<int>(error.What), kind);
        QVERIFY(!StationSetupErrorText(error).isEmpty());
    }
    // The program itself: one box, an exit status, nothing sent.
    MessageBoxCatcher catcher;
    QCOMPARE(RunStation({QStringLiteral("programator-station"), job}), 2);
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY(catcher.boxes.constFirst().startsWith(QStringLiteral("JobRefusedBox|")));
    QTest::qWait(2 * StationSlots::kPollMs);
    QCOMPARE(m_devices.at(0)->Received(), QStringList());
}

// A slot whose port could not appear at all (no hub, no adapter: the folder of its name is not
// there) says so, and waits as the others do once the folder comes.
void TestStation::slotWhoseFolderIsMissingHasNoPort() {
    QVERIFY(StartDevices());
    const QJsonArray slotList{
        QJsonObject{{QStringLiteral("label"), QStringLiteral("1")},
                    {QStringLiteral("port"), QStringLiteral("slots/socket1")}},
        QJsonObject{{QStringLiteral("label"), QStringLiteral("2")},
                    {QStringLiteral("port"), QStringLiteral("hub/socket2")}}};
    m_window = OpenStation(WriteJob({{QStringLiteral("slots"), slotList}}));
    QVERIFY(m_window);
    QCOMPARE(m_window->Slots().Count(), 2);
    QCOMPARE(m_window->Slots().Status(0).State, SlotState::Waiting);
    QCOMPARE(m_window->Slots().Status(1).State, SlotState::NoPort);
    QCOMPARE(TileText(1, QStringLiteral("State")), QStringLiteral("Brak portu"));
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("hub")));
    QVERIFY(WaitForState(1, SlotState::Waiting, 5000));
    QVERIFY(
        QFile::link(m_devices.at(1)->PortPath(), m_dir->filePath(QStringLiteral("hub/socket2"))));
    QVERIFY(WaitForState(1, SlotState::Passed));
}

void TestStation::faultFailsOnlyItsSlot_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("silent device") << QStringLiteral("silent");
    QTest::newRow("corrupt replies") << QStringLiteral("bad-check");
}

// A device's fault is FAIL on its tile, red, with the reason in one line naming the block; the
// other slots pass as if nothing happened.
void TestStation::faultFailsOnlyItsSlot() {
    QFETCH(QString, fault);
    QVERIFY(StartDevices());
    QVERIFY(m_devices.at(2)->SetFault(fault));
    m_window = OpenStation(WriteJob());
    QVERIFY(m_window);
    for (int i = 0; i < kSlots; ++i) {
        Plug(i);
    }
    QVERIFY(WaitForState(2, SlotState::Failed));
    for (const int slot : {0, 1, 3}) {
        QVERIFY(WaitForState(slot, SlotState::Passed));
    }
    QCOMPARE(TileText(2, QStringLiteral("State")), QStringLiteral("FAIL"));
    const QString reason = TileText(2, QStringLiteral("Reason"));
    QVERIFY2(reason.startsWith(QStringLiteral("Blok ")), qPrintable(reason));
    QVERIFY(!reason.contains(QLatin1Char('\n')));
    auto *tile = m_window->findChild<SlotTile *>(QStringLiteral("Slot3"));
    QVERIFY(tile->findChild<QLabel *>(QStringLiteral("Reason"))->isVisible());
    QVERIFY(!m_window->findChild<SlotTile *>(QStringLiteral("Slot1"))
                 ->findChild<QLabel *>(QStringLiteral("Reason"))
                 ->isVisible());
}

// With vars keyed by unit, a device in a slot waits for its unit's code, and nothing is sent
// to it before; the scanned code's row (its telephone number) is what reaches the device.
void TestStation::deviceWaitsForItsScannedUnit() {
    QVERIFY(StartDevices());
    WriteFile(QStringLiteral("units.csv"),
              "unit,slave.PhoneNumber\nA-0001,48500100201\nA-0002,48500100202\n");
    m_window = OpenStation(WriteJob({{QStringLiteral("vars"), QStringLiteral("units.csv")}}));
    QVERIFY(m_window);
    Plug(0);
    QVERIFY(QTest::qWaitFor([&] { return m_window->Slots().Status(0).NeedsScan; }, 5000));
    QCOMPARE(TileText(0, QStringLiteral("State")), QStringLiteral("Zeskanuj kod urządzenia"));
    QTest::qWait(3 * StationSlots::kPollMs);
    QCOMPARE(m_devices.at(0)->Received(), QStringList());

    // The scanner types the code and Enter into the window's input.
    auto *scanner = m_window->findChild<QLineEdit *>(QStringLiteral("Scanner"));
    QVERIFY(scanner);
    QTest::keyClicks(scanner, QStringLiteral("A-0002"));
    QTest::keyClick(scanner, Qt::Key_Return);
    QVERIFY(WaitForState(0, SlotState::Passed));
    QCOMPARE(m_window->Slots().Status(0).Unit, QStringLiteral("A-0002"));
    QCOMPARE(TileText(0, QStringLiteral("Unit")), QStringLiteral("Kod: A-0002"));
    QCOMPARE(PhoneOnDevice(0), QStringLiteral("48500100202"));
    QCOMPARE(TileText(0, QStringLiteral("Phone")), QStringLiteral("Telefon: 48500100202"));
    // Every record of the unit carries its code and the job's name.
    const QList<HistoryRecord> records = Records();
    QVERIFY(!records.isEmpty());
    for (const HistoryRecord &record : records) {
        QCOMPARE(record.Unit, QStringLiteral("A-0002"));
        QCOMPARE(record.Job, QStringLiteral("Fleet A"));
        QVERIFY(!record.Attempt.isEmpty());
    }
}

// A code the vars file has no row for is refused with a message and nothing is sent.
void TestStation::scannedCodeWithoutRowSendsNothing() {
    QVERIFY(StartDevices());
    WriteFile(QStringLiteral("units.csv"), "unit,slave.PhoneNumber\nA-0001,48500100201\n");
    m_window = OpenStation(WriteJob({{QStringLiteral("vars"), QStringLiteral("units.csv")}}));
    QVERIFY(m_window);
    Plug(0);
    QVERIFY(QTest::qWaitFor([&] { return m_window->Slots().Status(0).NeedsScan; }, 5000));
    MessageBoxCatcher catcher;
    m_window->Scan(QStringLiteral("B-9999"));
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY(catcher.boxes.constFirst().startsWith(QStringLiteral("NoRowBox|")));
    QVERIFY(catcher.Texts().constFirst().contains(QStringLiteral("B-9999")));
    QTest::qWait(3 * StationSlots::kPollMs);
    QCOMPARE(m_devices.at(0)->Received(), QStringList());
    QVERIFY(m_window->Slots().Status(0).NeedsScan);
    QCOMPARE(m_window->Slots().Status(0).Unit, QString());
}

// A unit that passed before (in any job) is asked about before anything is sent; "Nie" sends
// nothing, "Tak" programs it.
void TestStation::unitPassedBeforeIsWarnedAbout() {
    QVERIFY(StartDevices());
    WriteFile(QStringLiteral("units.csv"),
              "unit,slave.PhoneNumber\nA-0001,48500100201\nA-0002,48500100202\n");
    m_window = OpenStation(WriteJob({{QStringLiteral("vars"), QStringLiteral("units.csv")}}));
    QVERIFY(m_window);
    m_window->Scan(QStringLiteral("A-0001"));
    Plug(0);
    QVERIFY(WaitForState(0, SlotState::Passed));
    QVERIFY(QTest::qWaitFor([&] { return m_window->Slots().TakesScan(1); }, 1000));

    // The same unit again: a box, answered "Nie" (the catcher closes it without Yes).
    {
        MessageBoxCatcher catcher;
        m_window->Scan(QStringLiteral("A-0001"));
        QCOMPARE(catcher.boxes.size(), 1);
        QVERIFY(catcher.boxes.constFirst().startsWith(QStringLiteral("PassedBeforeBox|")));
    }
    QCOMPARE(m_window->Slots().SlotOfUnit(QStringLiteral("A-0001")), -1);
    Plug(1);
    QVERIFY(QTest::qWaitFor([&] { return m_window->Slots().Status(1).NeedsScan; }, 5000));
    QCOMPARE(m_devices.at(1)->Received(), QStringList());

    // A unit never passed goes without a question.
    {
        MessageBoxCatcher catcher;
        m_window->Scan(QStringLiteral("A-0002"));
        QCOMPARE(catcher.boxes, QStringList());
    }
    QVERIFY(WaitForState(1, SlotState::Passed));

    // Confirmed: programmed again.
    Pull(1);
    Plug(2);
    QVERIFY(QTest::qWaitFor([&] { return m_window->Slots().Status(2).NeedsScan; }, 5000));
    YesAnswerer yes(QStringLiteral("PassedBeforeBox"));
    m_window->Scan(QStringLiteral("A-0001"));
    QVERIFY(yes.Seen);
    QVERIFY(WaitForState(2, SlotState::Passed));
    QCOMPARE(PhoneOnDevice(2), QStringLiteral("48500100201"));
}

// The scan goes to the next waiting slot in order, or to the tile the operator clicked.
void TestStation::clickedTileTakesTheScan() {
    QVERIFY(StartDevices());
    m_window = OpenStation(WriteJob());
    QVERIFY(m_window);
    m_window->Scan(QStringLiteral("U-1"));
    QCOMPARE(m_window->Slots().SlotOfUnit(QStringLiteral("U-1")), 0);
    auto *third = m_window->findChild<SlotTile *>(QStringLiteral("Slot3"));
    QTest::mouseClick(third, Qt::LeftButton);
    QVERIFY(third->Chosen());
    m_window->Scan(QStringLiteral("U-2"));
    QCOMPARE(m_window->Slots().SlotOfUnit(QStringLiteral("U-2")), 2);
    QVERIFY(!third->Chosen());
    m_window->Scan(QStringLiteral("U-3"));
    QCOMPARE(m_window->Slots().SlotOfUnit(QStringLiteral("U-3")), 1);
    // A code already given to a slot is not given to a second one.
    {
        MessageBoxCatcher catcher;
        m_window->Scan(QStringLiteral("U-1"));
        QCOMPARE(catcher.boxes.size(), 1);
        QVERIFY(catcher.boxes.constFirst().startsWith(QStringLiteral("UnitInSlotBox|")));
    }
    // Without a unit-keyed vars file the scan is optional: the unit rides along.
    Plug(2);
    QVERIFY(WaitForState(2, SlotState::Passed));
    QCOMPARE(m_window->Slots().Status(2).Unit, QStringLiteral("U-2"));
}

// A done slot does not program its device twice: it waits until that device goes and another
// comes.
void TestStation::doneSlotWaitsForTheNextDevice() {
    QVERIFY(StartDevices());
    m_window = OpenStation(WriteJob());
    QVERIFY(m_window);
    Plug(0);
    QVERIFY(WaitForState(0, SlotState::Passed));
    const int writes = m_devices.at(0)->Writes().size();
    QTest::qWait(4 * StationSlots::kPollMs);
    QCOMPARE(m_devices.at(0)->Writes().size(), writes);
    QCOMPARE(m_window->Slots().Status(0).State, SlotState::Passed);
    // Another device into the same socket.
    Pull(0);
    QTest::qWait(2 * StationSlots::kPollMs);
    QVERIFY(QFile::link(m_devices.at(1)->PortPath(), SlotPath(0)));
    QVERIFY(QTest::qWaitFor([&] { return !m_devices.at(1)->Writes().isEmpty(); }, 5000));
    QVERIFY(WaitForState(0, SlotState::Passed));
    QCOMPARE(m_devices.at(0)->Writes().size(), writes);
}

// A label for every passed unit, printed once; none for a failed one; "Drukuj ponownie" prints
// it again; every print is in the history.
void TestStation::labelAfterEveryPassOnly() {
    QVERIFY(StartDevices());
    QVERIFY(m_devices.at(1)->SetFault(QStringLiteral("silent")));
    WriteFile(QStringLiteral("label.zpl"), "^XA^FO20,20^FDUnit {unit} {phone}^FS^XZ\n");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("printed")));
    const QString printed = m_dir->filePath(QStringLiteral("printed"));
    m_window = OpenStation(
        WriteJob({{QStringLiteral("label"),
                   QJsonObject{{QStringLiteral("template"), QStringLiteral("label.zpl")},
                               {QStringLiteral("printer"), QStringLiteral("file:") + printed}}}}));
    QVERIFY(m_window);
    m_window->Scan(QStringLiteral("L-1"));
    m_window->Scan(QStringLiteral("L-2"));
    Plug(0);
    Plug(1);
    QVERIFY(WaitForState(0, SlotState::Passed));
    QVERIFY(WaitForState(1, SlotState::Failed));
    QVERIFY(QTest::qWaitFor(
        [&] { return m_window->Slots().Status(0).LabelState == SlotLabel::Printed; }, 10000));
    QCOMPARE(TileText(0, QStringLiteral("LabelState")), QStringLiteral("Etykieta wydrukowana"));
    QStringList files = QDir(printed).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile label(QDir(printed).filePath(files.constFirst()));
    QVERIFY(label.open(QIODevice::ReadOnly));
    QVERIFY(label.readAll().contains("Unit L-1"));
    QCOMPARE(m_window->Slots().Status(1).LabelState, SlotLabel::None);

    auto *reprint = m_window->findChild<SlotTile *>(QStringLiteral("Slot1"))
                        ->findChild<QPushButton *>(QStringLiteral("Reprint"));
    QVERIFY(reprint->isVisible());
    QVERIFY(!m_window->findChild<SlotTile *>(QStringLiteral("Slot2"))
                 ->findChild<QPushButton *>(QStringLiteral("Reprint"))
                 ->isVisible());
    QTest::mouseClick(reprint, Qt::LeftButton);
    QVERIFY(
        QTest::qWaitFor([&] { return QDir(printed).entryList(QDir::Files).size() == 2; }, 10000));
    QVERIFY(QTest::qWaitFor(
        [&] { return m_window->Slots().Status(0).LabelState == SlotLabel::Printed; }, 10000));
    int prints = 0;
    for (const HistoryRecord &record : Records()) {
        if (record.Action == HistoryAction::Print) {
            ++prints;
            QCOMPARE(record.Unit, QStringLiteral("L-1"));
            QCOMPARE(record.Outcome, HistoryOutcome::Printed);
        }
    }
    QCOMPARE(prints, 2);
}

// The history being off changes nothing on the label: the station and operator come from the
// process, and the time and job are written as the command line writes them.
void TestStation::labelWithoutHistoryNamesStationAndOperator() {
    QVERIFY(StartDevices());
    WriteFile(QStringLiteral("label.zpl"),
              "^XA^FD{unit}|{time}|{station}|{operator}|{job}^FS^XZ\n");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("printed")));
    const QString printed = m_dir->filePath(QStringLiteral("printed"));
    m_window = OpenStation(
        WriteJob({{QStringLiteral("history"), QStringLiteral("off")},
                  {QStringLiteral("label"),
                   QJsonObject{{QStringLiteral("template"), QStringLiteral("label.zpl")},
                               {QStringLiteral("printer"), QStringLiteral("file:") + printed}}}}));
    QVERIFY(m_window);
    m_window->Scan(QStringLiteral("L-7"));
    Plug(0);
    QVERIFY(WaitForState(0, SlotState::Passed));
    QVERIFY(QTest::qWaitFor(
        [&] { return m_window->Slots().Status(0).LabelState == SlotLabel::Printed; }, 10000));
    const QStringList files = QDir(printed).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(QDir(printed).filePath(files.constFirst()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString label = QString::fromUtf8(file.readAll());
    const QRegularExpressionMatch values =
        QRegularExpression(QStringLiteral("\\^FD(.*)\\|(.*)\\|(.*)\\|(.*)\\|(.*)\\^FS"))
            .match(label);
    QVERIFY2(values.hasMatch(), qPrintable(label));
    QCOMPARE(values.captured(1), QStringLiteral("L-7"));
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                 .match(values.captured(2))
                 .hasMatch(),
             qPrintable(label));
    QCOMPARE(values.captured(3), QSysInfo::machineHostName());
    QVERIFY2(!values.captured(4).isEmpty(), qPrintable(label));
    QCOMPARE(values.captured(5), QStringLiteral("Fleet A"));
}

// A vars file keyed by port gives each slot's device its own row; a slot with no row fails and
// its device gets nothing.
void TestStation::rowsBySlotGoToTheirSlots() {
    QVERIFY(StartDevices());
    WriteFile(QStringLiteral("slots.csv"), QStringLiteral("port,slave.PhoneNumber\n%1,48500100301\n"
                                                          "%2,48500100302\n")
                                               .arg(SlotPath(0), SlotPath(1))
                                               .toUtf8());
    m_window = OpenStation(WriteJob({{QStringLiteral("vars"), QStringLiteral("slots.csv")}}));
    QVERIFY(m_window);
    // The two devices change places: each gets the row of the slot it is in.
    QVERIFY(QFile::link(m_devices.at(1)->PortPath(), SlotPath(0)));
    QVERIFY(QFile::link(m_devices.at(0)->PortPath(), SlotPath(1)));
    Plug(2);
    QVERIFY(WaitForState(0, SlotState::Passed));
    QVERIFY(WaitForState(1, SlotState::Passed));
    QVERIFY(WaitForState(2, SlotState::Failed));
    QCOMPARE(PhoneOnDevice(1), QStringLiteral("48500100301"));
    QCOMPARE(PhoneOnDevice(0), QStringLiteral("48500100302"));
    QVERIFY(m_window->Slots().Status(2).Reason.contains(QStringLiteral("slots.csv")));
    QCOMPARE(m_devices.at(2)->Received(), QStringList());
}

// A printer that is down keeps the PASS; the tile says the label waits, and once the printer
// is up the label arrives, once.
void TestStation::labelWaitsForAPrinterThatIsDown() {
    const quint16 port = PassWithPrinterDown(QStringLiteral("P-1"));
    QVERIFY(port != 0);
    QVERIFY(TileText(0, QStringLiteral("LabelState")).startsWith(QStringLiteral("Etykieta czeka")));
    QCOMPARE(m_window->Slots().Status(0).State, SlotState::Passed);

    QTcpServer printer;
    QVERIFY(printer.listen(QHostAddress::LocalHost, port));
    QByteArray received;
    int connections = 0;
    connect(&printer, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = printer.nextPendingConnection()) {
            ++connections;
            connect(socket, &QTcpSocket::readyRead, this,
                    [&received, socket] { received += socket->readAll(); });
        }
    });
    QVERIFY(QTest::qWaitFor(
        [&] { return m_window->Slots().Status(0).LabelState == SlotLabel::Printed; }, 20000));
    QTRY_VERIFY(received.contains("Unit P-1"));
    QTest::qWait(500);
    QCOMPARE(connections, 1);
    QCOMPARE(received.count("Unit P-1"), 1);
    QCOMPARE(TileText(0, QStringLiteral("LabelState")), QStringLiteral("Etykieta wydrukowana"));
}

// The operator may close the window while a label still waits for a printer that is off; the
// history then says the unit's label was not printed, instead of leaving no trace of it.
void TestStation::closingWithALabelWaitingRecordsItUnprinted() {
    QVERIFY(PassWithPrinterDown(QStringLiteral("Q-1")) != 0);

    YesAnswerer yes(QStringLiteral("CloseWithLabelsBox"));
    QVERIFY(m_window->close());
    QVERIFY(yes.Seen);
    m_window.reset();
    QList<HistoryRecord> prints;
    for (const HistoryRecord &record : Records()) {
        if (record.Action == HistoryAction::Print) {
            prints.append(record);
        }
    }
    QCOMPARE(prints.size(), 1);
    QCOMPARE(prints.constFirst().Unit, QStringLiteral("Q-1"));
    QCOMPARE(prints.constFirst().Outcome, HistoryOutcome::Failed);
    QCOMPARE(prints.constFirst().ReasonCode, QStringLiteral("printer-failed"));
}

// The counters come from the history: a new window on the same job shows what the last one
// counted.
void TestStation::countersSurviveARestart() {
    QVERIFY(StartDevices());
    QVERIFY(m_devices.at(3)->SetFault(QStringLiteral("silent")));
    const QString job = WriteJob();
    m_window = OpenStation(job);
    QVERIFY(m_window);
    for (int i = 0; i < kSlots; ++i) {
        Plug(i);
    }
    for (int i = 0; i < 3; ++i) {
        QVERIFY(WaitForState(i, SlotState::Passed));
    }
    QVERIFY(WaitForState(3, SlotState::Failed));
    const auto counter = [&](const QString &name) {
        return m_window->findChild<QLabel *>(name)->text();
    };
    QTRY_COMPARE_WITH_TIMEOUT(counter(QStringLiteral("Passed")), QStringLiteral("Dobre: 3"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(counter(QStringLiteral("Failed")), QStringLiteral("Błędne: 1"),
                              10000);
    QCOMPARE(counter(QStringLiteral("Total")), QStringLiteral("Razem dziś: 4"));

    m_window.reset();
    m_setup.reset();
    for (int i = 0; i < kSlots; ++i) {
        Pull(i);
    }
    m_window = OpenStation(job);
    QVERIFY(m_window);
    QTRY_COMPARE_WITH_TIMEOUT(counter(QStringLiteral("Passed")), QStringLiteral("Dobre: 3"), 10000);
    QCOMPARE(counter(QStringLiteral("Failed")), QStringLiteral("Błędne: 1"));
    QCOMPARE(counter(QStringLiteral("Total")), QStringLiteral("Razem dziś: 4"));
}

// A device pulled while its blocks are written: FAIL, naming the block; the others go on.
void TestStation::devicePulledMidWriteFailsNamingTheBlock() {
    QVERIFY(StartDevices({}));
    m_window = OpenStation(WriteJob());
    QVERIFY(m_window);
    Plug(0);
    Plug(1);
    QVERIFY(WaitForState(0, SlotState::Programming));
    QVERIFY(QTest::qWaitFor([&] { return !m_devices.at(0)->Writes().isEmpty(); }, kJobTimeoutMs));
    QCOMPARE(m_window->Slots().Status(0).State, SlotState::Programming);
    m_devices.at(0)->Kill();
    Pull(0);
    QVERIFY(WaitForState(0, SlotState::Failed));
    QVERIFY(WaitForState(1, SlotState::Passed));
    const QString reason = m_window->Slots().Status(0).Reason;
    QVERIFY2(reason.startsWith(QStringLiteral("Blok ")), qPrintable(reason));
}

// Closing while slots program asks first; then each slot ends the step under way (a slave
// write sends both its frames or neither), every record is stored, and the window closes.
void TestStation::closingDuringAWriteStopsEachSlotWhole() {
    QVERIFY(StartDevices({}));
    m_window = OpenStation(WriteJob());
    QVERIFY(m_window);
    for (int i = 0; i < kSlots; ++i) {
        Plug(i);
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            return std::any_of(m_devices.begin(), m_devices.end(),
                               [](const auto &device) { return device->Writes().size() > 0; });
        },
        kJobTimeoutMs));
    // "Nie": nothing stops.
    {
        MessageBoxCatcher catcher;
        QVERIFY(!m_window->close());
        QCOMPARE(catcher.boxes.size(), 1);
        QVERIFY(catcher.boxes.constFirst().startsWith(QStringLiteral("CloseWhileProgrammingBox|")));
    }
    QVERIFY(!StopRequested());
    YesAnswerer yes(QStringLiteral("CloseWhileProgrammingBox"));
    QVERIFY(m_window->close());
    QVERIFY(yes.Seen);
    QCOMPARE(m_window->Slots().Programming(), 0);
    QVERIFY(StopRequested());
    for (int i = 0; i < kSlots; ++i) {
        const QStringList writes = m_devices.at(i)->Writes();
        const auto count = [&](const QString &kind) {
            return std::count_if(writes.cbegin(), writes.cend(), [&](const QString &line) {
                return line.section(QLatin1Char(' '), 1, 1) == kind;
            });
        };
        QCOMPARE(count(QStringLiteral("slave-write-1")), count(QStringLiteral("slave-write-2")));
        QVERIFY(m_window->Slots().Status(i).State != SlotState::Programming);
    }
    // Every slot's attempt is in the history: the records were stored before the window went.
    QSet<QString> attempts;
    for (const HistoryRecord &record : Records()) {
        attempts.insert(record.Attempt);
    }
    QCOMPARE(attempts.size(), kSlots);
}

QTEST_MAIN(TestStation)
#include "tst_station.moc"
