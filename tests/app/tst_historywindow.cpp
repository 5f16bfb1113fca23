// The programming window's history, against the simulated device and a history in a temporary
// folder: the window records its own reads and writes, "Historia…" lists this device's records
// newest first, "Wczytaj" lays one of them over the blocks read as a profile file is laid, and a
// store that does not take the records has each command say, in Polish, how many wait in the
// spool, while the window works on.

#include "DevSim.h"
#include "FakeSerialLink.h"
#include "MessageBoxCatcher.h"
#include "ProgramWindow.h"
#include "Replies.h"
#include "app/Application.h"
#include "app/HistoryDialog.h"
#include "app/Unit1.h"
#include "app/WindowHistory.h"
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"
#include "link/Frames.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>

namespace {

const QString kProblem = QStringLiteral("Historia programowania nie jest zapisywana: ");
const QString kWaiting = QStringLiteral("Historia programowania: ");
// The device's telephone number as the simulator starts.
const QString kPhone = QStringLiteral("+48600100200");

// The dialog's rows as "operation|block|outcome|changed fields", top row first.
QStringList Rows(HistoryDialog *dialog) {
    QStringList rows;
    const QAbstractItemModel *model =
        dialog->findChild<QTableView *>(QStringLiteral("HistoryTable"))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column < model->columnCount(); ++column) {
            cells.append(model->index(row, column).data().toString());
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

QStringList Times(HistoryDialog *dialog) {
    QStringList times;
    const QAbstractItemModel *model =
        dialog->findChild<QTableView *>(QStringLiteral("HistoryTable"))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        times.append(model->index(row, 0).data().toString());
    }
    return times;
}

void SelectRow(HistoryDialog *dialog, int row) {
    auto *table = dialog->findChild<QTableView *>(QStringLiteral("HistoryTable"));
    table->selectRow(row);
}

QPushButton *LoadButton(HistoryDialog *dialog) {
    return dialog->findChild<QPushButton *>(QStringLiteral("HistoryLoadButton"));
}

QByteArray FileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void windowRecordsItsReadsAndWrites_data();
    void windowRecordsItsReadsAndWrites();
    void dialogListsThisDevicesRecordsNewestFirst_data();
    void dialogListsThisDevicesRecordsNewestFirst();
    void loadLaysTheChosenRecordOverTheBlocksRead_data();
    void loadLaysTheChosenRecordOverTheBlocksRead();
    void loadWaitsForARecordThatKnowsTheConfiguration();
    void dialogLimitCountsOnlyThisStationsRecords();
    void unusableStoreIsOneLineAfterEachCommand_data();
    void unusableStoreIsOneLineAfterEachCommand();
    void polishCountsOfRecords_data();
    void polishCountsOfRecords();
    void buttonIsThereFromTheStartUnlessTheHistoryIsOff_data();
    void buttonIsThereFromTheStartUnlessTheHistoryIsOff();
    void buttonAndLoadAreIgnoredWhileACommandWaits();
    void reasonIsShownInPolishFromItsCode_data();
    void reasonIsShownInPolishFromItsCode();
    void labelRecordIsShownInPolish_data();
    void labelRecordIsShownInPolish();

private:
    // A new window session, as the program starts one, on the history `setting`.
    void StartSession(const QString &setting);
    void EndSession();
    TForm1 &Form() const { return m_app->Form1(); }
    QPushButton *Button(const QString &name) const { return FormButton(Form(), name); }
    QStringList Log() const { return LogLines(Form()); }
    // Every push button of the programming window that can be clicked.
    QStringList Enabled() const;
    // Clicks, edits and faults, in a few words each: "Button1", "edit:GpsMode",
    // "fault:bad-check".
    void Run(const QStringList &steps);
    // The records in the store, oldest first, once the window's writer has them all.
    QList<HistoryRecord> Stored();
    void Store(const QList<HistoryRecord> &records);
    // Opens "Historia…", runs `act` on the dialog; false when no dialog came.
    bool WithDialog(const std::function<void(HistoryDialog *)> &act);
    QString HistoryPath() const { return m_dir->filePath(QStringLiteral("history.sqlite")); }

    std::unique_ptr<DevSim> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Programator> m_app;
    // The change lines the edits of Run should leave in the next write's record.
    QStringList m_editedChanges;
    // The PIN the last edit typed, other than the device's.
    QString m_typedPin;
};

void HistoryWindowTest::initTestCase() {
    m_sim = std::make_unique<DevSim>();
    QVERIFY(m_sim->Start());
}

void HistoryWindowTest::cleanupTestCase() {
    m_sim.reset();
}

void HistoryWindowTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The spool beside the default store lands in the temporary folder too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
    QVERIFY(m_sim->SetFault(QStringLiteral("none")));
    // A test that gave the device a new access code leaves it to none after it.
    QVERIFY(m_sim->SetCode(QStringLiteral("encoder"), FactoryAccessCode()));
    QVERIFY(m_sim->SetCode(QStringLiteral("gprs"), FactoryAccessCode()));
    m_editedChanges.clear();
    m_typedPin.clear();
}

void HistoryWindowTest::cleanup() {
    EndSession();
    qputenv("PROGRAMATOR_HISTORY", "off");
    m_dir.reset();
}

void HistoryWindowTest::StartSession(const QString &setting) {
    EndSession();
    qputenv("PROGRAMATOR_HISTORY", setting.toUtf8());
    m_app = std::make_unique<Programator>();
    Form().SetSlavePauses(50, 50);
}

void HistoryWindowTest::EndSession() {
    m_app.reset();
}

QStringList HistoryWindowTest::Enabled() const {
    QStringList names;
    for (QPushButton *button : Form().findChildren<QPushButton *>()) {
        if (button->window() == &Form() && button->isEnabled()) {
            names.append(button->objectName());
        }
    }
    names.sort();
    return names;
}

void HistoryWindowTest::Run(const QStringList &steps) {
    ProgramState &state = m_app->State();
    for (const QString &step : steps) {
        const QString what = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QStringLiteral("fault:"))) {
            QVERIFY(m_sim->SetFault(what));
        } else if (step.startsWith(QStringLiteral("newcode:"))) {
            // The encoder's new access code, typed where the window takes it.
            Form().findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(what);
        } else if (step == QStringLiteral("edit:GpsMode")) {
            const int other = state.Encoder.GpsMode == 0 ? 1 : 0;
            m_editedChanges.append(
                QStringLiteral("encoder.GpsMode: %1 → %2").arg(state.Encoder.GpsMode).arg(other));
            state.Encoder.GpsMode = other;
        } else if (step == QStringLiteral("edit:RoutePort")) {
            // A text no write can carry: the write is refused before anything is sent.
            state.Master.RoutePort[3] = QStringLiteral("abc");
        } else if (step == QStringLiteral("edit:GprsApn")) {
            // The simulated device keeps what an earlier test wrote to it.
            const QString other = state.Slave.GprsApn == QStringLiteral("inny.apn")
                                      ? QStringLiteral("drugi.apn")
                                      : QStringLiteral("inny.apn");
            m_editedChanges.append(
                QStringLiteral("slave.GprsApn: %1 → %2").arg(state.Slave.GprsApn, other));
            state.Slave.GprsApn = other;
        } else if (step == QStringLiteral("edit:SimPin")) {
            m_editedChanges.append(QStringLiteral("slave.SimPin: *** → ***"));
            m_typedPin = state.Slave.SimPin == QStringLiteral("8642") ? QStringLiteral("7531")
                                                                      : QStringLiteral("8642");
            state.Slave.SimPin = m_typedPin;
        } else {
            QPushButton *button = Button(step);
            QVERIFY2(button != nullptr && button->isEnabled(), qPrintable(step));
            button->click();
        }
    }
}

QList<HistoryRecord> HistoryWindowTest::Stored() {
    if (m_app) {
        m_app->History().WaitForWriter();
    }
    HistoryStore store;
    HistoryLocation location;
    location.Path = HistoryPath();
    if (store.Open(location, false) != HistoryStore::OpenResult::Opened) {
        return {};
    }
    return store.Find({});
}

void HistoryWindowTest::Store(const QList<HistoryRecord> &records) {
    HistoryStore store;
    HistoryLocation location;
    location.Path = HistoryPath();
    QCOMPARE(store.Open(location), HistoryStore::OpenResult::Opened);
    QVERIFY2(store.Insert(records), qPrintable(store.Error()));
}

bool HistoryWindowTest::WithDialog(const std::function<void(HistoryDialog *)> &act) {
    bool shown = false;
    // The watch ends with this call, whether a dialog came or not.
    QObject scope;
    OnModal<HistoryDialog>(&scope, [&](HistoryDialog *dialog) {
        shown = true;
        act(dialog);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    Button(QStringLiteral("HistoryButton"))->click();
    return shown;
}

void HistoryWindowTest::windowRecordsItsReadsAndWrites_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("outcome");
    // The record's "before" is the "after" of the record before it (else empty).
    QTest::addColumn<bool>("beforeFromPrevious");
    QTest::addColumn<QString>("after"); // "none", "before" or "new"
    QTest::addColumn<bool>("codeSent");
    QTest::addColumn<QString>("phone");

    QTest::newRow("first read") << QStringList{"Button1"} << 1 << "read"
                                << "read" << false << "new" << false << "";
    // The code goes out with every encoder write; the device's own is no code sent.
    QTest::newRow("write after a read")
        << QStringList{"Button1", "edit:GpsMode", "Button2"} << 1 << "write"
        << "written" << true << "new" << false << "";
    QTest::newRow("write of a new access code")
        << QStringList{"Button1", "newcode:1A2B3C4D", "Button2"} << 1 << "write"
        << "written" << true << "new" << true << "";
    // What the device holds after the window's own write is what the next read compares with.
    QTest::newRow("read after a write")
        << QStringList{"Button1", "edit:GpsMode", "Button2", "Button1"} << 1 << "read"
        << "read" << true << "new" << false << "";
    QTest::newRow("read that fails") << QStringList{"fault:bad-check", "Button8"} << 2 << "read"
                                     << "failed" << false << "none" << false << "";
    // Nothing was sent: the device still holds what was read.
    QTest::newRow("write refused")
        << QStringList{"Button8", "edit:RoutePort", "Button9"} << 2 << "write"
        << "refused" << true << "before" << false << "";
    QTest::newRow("slave read") << QStringList{"Button14"} << 3 << "read"
                                << "read" << false << "new" << false << kPhone;
    QTest::newRow("blocks after a slave read carry its telephone")
        << QStringList{"Button14", "Button8"} << 2 << "read"
        << "read" << false << "new" << false << kPhone;
    QTest::newRow("slave write of a new PIN")
        << QStringList{"Button14", "edit:GprsApn", "edit:SimPin", "Button15"} << 3 << "write"
        << "written" << true << "new" << false << kPhone;
}

void HistoryWindowTest::windowRecordsItsReadsAndWrites() {
    QFETCH(QStringList, steps);
    QFETCH(int, block);
    QFETCH(QString, action);
    QFETCH(QString, outcome);
    QFETCH(bool, beforeFromPrevious);
    QFETCH(QString, after);
    QFETCH(bool, codeSent);
    QFETCH(QString, phone);
    MessageBoxCatcher boxes;
    StartSession(HistoryPath());
    Run(steps);

    const QList<HistoryRecord> records = Stored();
    // One record per command.
    qsizetype commands = 0;
    for (const QString &step : steps) {
        commands += step.startsWith(QStringLiteral("Button")) ? 1 : 0;
    }
    QCOMPARE(records.size(), commands);
    const HistoryRecord &last = records.last();
    QCOMPARE(static_cast<int>(last.Block), block);
    QCOMPARE(HistoryActionName(last.Action), action);
    QCOMPARE(HistoryOutcomeName(last.Outcome), outcome);
    QCOMPARE(last.Reason.isEmpty(),
             outcome == QStringLiteral("read") || outcome == QStringLiteral("written"));
    QCOMPARE(last.Before, beforeFromPrevious ? records.at(records.size() - 2).After : QByteArray());
    if (after == QStringLiteral("none")) {
        QVERIFY(last.After.isEmpty());
    } else if (after == QStringLiteral("before")) {
        QCOMPARE(last.After, last.Before);
    } else {
        // A profile of this block alone, as "Wczytaj" and `history show` use it.
        const Profile profile = ProfileFromJson(last.After);
        QCOMPARE(profile.Encoder.has_value(), block == 1);
        QCOMPARE(profile.Master.has_value(), block == 2);
        QCOMPARE(profile.Slave.has_value(), block == 3);
        QCOMPARE(last.AfterSha256, HistorySha256(last.After));
    }
    QStringList changes;
    for (const HistoryChange &change : last.Changed) {
        changes.append(QStringLiteral("%1: %2 → %3").arg(change.Key, change.Old, change.New));
    }
    QCOMPARE(changes, outcome == QStringLiteral("written") ? m_editedChanges : QStringList());
    QCOMPARE(last.CodeSent, codeSent);
    QCOMPARE(last.Phone, phone);

    // Every record of the session: the window's, one run, the port it talked through.
    for (const HistoryRecord &record : records) {
        QCOMPARE(record.Frontend, QStringLiteral("window"));
        QCOMPARE(record.Run, records.first().Run);
        QVERIFY(!record.Run.isEmpty());
        QCOMPARE(record.Port, m_sim->PortPath());
        QCOMPARE(record.Station, QSysInfo::machineHostName());
        QVERIFY(!record.ToolVersion.isEmpty());
    }
    // A PIN the technician typed reaches neither the store nor its journal.
    m_app.reset();
    const QByteArray bytes =
        FileBytes(HistoryPath()) + FileBytes(HistoryPath() + QStringLiteral("-wal"));
    QVERIFY(!bytes.isEmpty());
    if (!m_typedPin.isEmpty()) {
        QVERIFY(!bytes.contains(m_typedPin.toUtf8()));
    }
}

void HistoryWindowTest::dialogListsThisDevicesRecordsNewestFirst_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("rows");
    // Before a slave read the window knows only the port: the records made through it here.
    QTest::newRow("by port before a slave read")
        << QStringList{"Button1", "edit:GpsMode", "Button2"} << "port %port"
        << QStringList{"zapis|GPS|zapisano|%changes", "odczyt|GPS|odczytano|",
                       "odczyt|Master|odczytano|"};
    // Once the slave was read, the device's telephone number: its records from anywhere.
    QTest::newRow("by telephone after a slave read")
        << QStringList{"Button14", "Button8", "fault:bad-check", "Button1"} << "telefon " + kPhone
        << QStringList{"odczyt|GPS|błąd|", "odczyt|Master|odczytano|", "odczyt|Slave|odczytano|",
                       "zapis|Slave|zapisano|slave.GprsApn: stary.apn → internet"};
    // The blocks read in the buttons' order: those before the slave read were recorded before
    // the window knew the telephone number; they are this device's all the same.
    QTest::newRow("by telephone, blocks read before the slave")
        << QStringList{"Button1", "Button8", "Button14"} << "telefon " + kPhone
        << QStringList{"odczyt|Slave|odczytano|", "odczyt|Master|odczytano|",
                       "odczyt|GPS|odczytano|",
                       "zapis|Slave|zapisano|slave.GprsApn: stary.apn → internet"};
}

void HistoryWindowTest::dialogListsThisDevicesRecordsNewestFirst() {
    QFETCH(QStringList, steps);
    QFETCH(QString, device);
    QFETCH(QStringList, rows);
    MessageBoxCatcher boxes;
    // What the store holds already: this device at another station a day ago, another device
    // through the same port path at another station, and this port here an hour ago.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    HistoryRecord otherStation;
    otherStation.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    otherStation.Time = now.addDays(-1);
    otherStation.Station = QStringLiteral("stanowisko-2");
    otherStation.Frontend = QStringLiteral("cli");
    otherStation.Run = QStringLiteral("run-a");
    otherStation.Port = QStringLiteral("/dev/ttyUSB3");
    otherStation.Phone = kPhone;
    otherStation.Block = BlockId::Slave;
    otherStation.Action = HistoryAction::Write;
    otherStation.Outcome = HistoryOutcome::Written;
    otherStation.Changed = {
        {QStringLiteral("slave.GprsApn"), QStringLiteral("stary.apn"), QStringLiteral("internet")}};
    HistoryRecord samePathElsewhere = otherStation;
    samePathElsewhere.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    samePathElsewhere.Port = m_sim->PortPath();
    samePathElsewhere.Phone = QStringLiteral("+48700000000");
    HistoryRecord earlierHere = samePathElsewhere;
    earlierHere.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    earlierHere.Time = now.addSecs(-3600);
    earlierHere.Station = QSysInfo::machineHostName();
    earlierHere.Phone.clear();
    earlierHere.Block = BlockId::Master;
    earlierHere.Action = HistoryAction::Read;
    earlierHere.Outcome = HistoryOutcome::Read;
    earlierHere.Changed.clear();
    Store({otherStation, samePathElsewhere, earlierHere});

    StartSession(HistoryPath());
    Run(steps);
    QStringList expected;
    for (QString row : rows) {
        expected.append(row.replace(QStringLiteral("%changes"), m_editedChanges.join(QString())));
    }
    QString shownDevice;
    QStringList shownRows;
    QStringList times;
    QVERIFY(WithDialog([&](HistoryDialog *dialog) {
        shownDevice = dialog->findChild<QLabel *>(QStringLiteral("HistoryDeviceLabel"))->text();
        shownRows = Rows(dialog);
        times = Times(dialog);
    }));
    QCOMPARE(shownDevice, QStringLiteral("Urządzenie: ") +
                              QString(device).replace(QStringLiteral("%port"), m_sim->PortPath()));
    QCOMPARE(shownRows, expected);
    // On this computer's clock, to the second, newest first.
    static const QRegularExpression format(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    for (const QString &time : times) {
        QVERIFY2(format.match(time).hasMatch(), qPrintable(time));
    }
    QStringList sorted = times;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    QCOMPARE(times, sorted);
}

void HistoryWindowTest::loadLaysTheChosenRecordOverTheBlocksRead_data() {
    QTest::addColumn<QStringList>("earlierSession");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("chosen"); // the row "operation|block|outcome" to load
    QTest::addColumn<QStringList>("lines");

    // The device has taken another value since; the record read before puts the old one back.
    QTest::newRow("a read before a write")
        << QStringList{} << QStringList{"Button1", "edit:GpsMode", "Button2"}
        << "odczyt|GPS|odczytano" << QStringList{"%undo"};
    // The record holds no secret: the PIN typed in the window stays, the rest goes back.
    QTest::newRow("a slave read keeps the secrets typed")
        << QStringList{} << QStringList{"Button14", "edit:SimPin", "edit:GprsApn"}
        << "odczyt|Slave|odczytano" << QStringList{"%undo"};
    QTest::newRow("what the device already holds")
        << QStringList{} << QStringList{"Button8"} << "odczyt|Master|odczytano"
        << QStringList{"Bez zmian: wpis historii zgadza się z odczytanymi danymi"};
    // A record of a block this session has not read has no device values to complete.
    QTest::newRow("a block not read in this session")
        << QStringList{"Button8"} << QStringList{"Button1"} << "odczyt|Master|odczytano"
        << QStringList{"Pominięto dane Master z wpisu historii: najpierw odczytaj je przyciskiem "
                       "„Odczyt master”"};
}

void HistoryWindowTest::loadLaysTheChosenRecordOverTheBlocksRead() {
    QFETCH(QStringList, earlierSession);
    QFETCH(QStringList, steps);
    QFETCH(QString, chosen);
    QFETCH(QStringList, lines);
    MessageBoxCatcher boxes;
    if (!earlierSession.isEmpty()) {
        StartSession(HistoryPath());
        Run(earlierSession);
    }
    StartSession(HistoryPath());
    Run(steps);
    // The values each edit replaced: "encoder.GpsMode: 0 → 1" undone, for each edit the record
    // can undo (it holds no secret).
    QHash<QString, QString> read;
    if (lines == QStringList{QStringLiteral("%undo")}) {
        lines.clear();
        for (const QString &edit : std::as_const(m_editedChanges)) {
            const QString key = edit.section(QStringLiteral(": "), 0, 0);
            const QString values = edit.section(QStringLiteral(": "), 1);
            const QString old = values.section(QStringLiteral(" → "), 0, 0);
            if (old != QStringLiteral("***")) {
                read.insert(key, old);
                lines.append(QStringLiteral("%1: %2 → %3")
                                 .arg(key, values.section(QStringLiteral(" → "), 1), old));
            }
        }
    }
    const ProgramState before = m_app->State();
    const QStringList enabled = Enabled();
    QString time;
    QVERIFY(WithDialog([&](HistoryDialog *dialog) {
        const QStringList rows = Rows(dialog);
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const QString &shown) {
            return shown.startsWith(chosen + QLatin1Char('|'));
        });
        QVERIFY2(row != rows.cend(), qPrintable(rows.join(QLatin1Char('/'))));
        const int index = static_cast<int>(row - rows.cbegin());
        time = Times(dialog).at(index);
        QVERIFY(!LoadButton(dialog)->isEnabled());
        SelectRow(dialog, index);
        QVERIFY(LoadButton(dialog)->isEnabled());
        LoadButton(dialog)->click();
    }));
    const QString operation =
        chosen.section(QLatin1Char('|'), 0, 1).replace(QLatin1Char('|'), QLatin1Char(' '));
    QCOMPARE(
        Log(),
        QStringList{QStringLiteral("Wczytano z historii wpis z %1 (%2)").arg(time, operation)} +
            lines);
    QCOMPARE(Enabled(), enabled);
    QCOMPARE(boxes.boxes, QStringList());
    const ProgramState &after = m_app->State();
    // The secrets were never in the record; whatever is typed stays.
    QCOMPARE(after.Slave.SimPin, before.Slave.SimPin);
    if (!m_typedPin.isEmpty()) {
        QCOMPARE(after.Slave.SimPin, m_typedPin);
    }
    QCOMPARE(after.Slave.GprsPassword, before.Slave.GprsPassword);
    if (chosen.contains(QStringLiteral("|Master|")) && !steps.contains(QStringLiteral("Button8"))) {
        QVERIFY(after.Master == before.Master);
    }
    // The values the read found are back.
    if (read.contains(QStringLiteral("encoder.GpsMode"))) {
        QCOMPARE(QString::number(after.Encoder.GpsMode),
                 read.value(QStringLiteral("encoder.GpsMode")));
    }
    if (read.contains(QStringLiteral("slave.GprsApn"))) {
        QCOMPARE(after.Slave.GprsApn, read.value(QStringLiteral("slave.GprsApn")));
    }
}

void HistoryWindowTest::loadWaitsForARecordThatKnowsTheConfiguration() {
    MessageBoxCatcher boxes;
    StartSession(HistoryPath());
    Run({QStringLiteral("Button8"), QStringLiteral("fault:bad-check"), QStringLiteral("Button8")});
    const QStringList log = Log();
    QStringList rows;
    bool enabledOnFailed = true;
    bool enabledOnRead = false;
    QVERIFY(WithDialog([&](HistoryDialog *dialog) {
        rows = Rows(dialog);
        SelectRow(dialog, 0);
        enabledOnFailed = LoadButton(dialog)->isEnabled();
        SelectRow(dialog, 1);
        enabledOnRead = LoadButton(dialog)->isEnabled();
        dialog->reject();
    }));
    QCOMPARE(rows, (QStringList{"odczyt|Master|błąd|", "odczyt|Master|odczytano|"}));
    QVERIFY(!enabledOnFailed);
    QVERIFY(enabledOnRead);
    QCOMPARE(Log(), log);
}

// On a store shared by many stations, the newest records through a port path are often another
// station's: the limit of the list must count only this station's.
void HistoryWindowTest::dialogLimitCountsOnlyThisStationsRecords() {
    MessageBoxCatcher boxes;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<HistoryRecord> records;
    for (int i = 0; i < 2; ++i) {
        HistoryRecord here;
        here.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        here.Time = now.addSecs(-7200 + i);
        here.Station = QSysInfo::machineHostName();
        here.Run = QStringLiteral("earlier");
        here.Port = m_sim->PortPath();
        here.Block = BlockId::Master;
        here.Outcome = HistoryOutcome::Read;
        records.append(here);
    }
    for (int i = 0; i < WindowHistory::kListedRecords; ++i) {
        HistoryRecord elsewhere = records.constFirst();
        elsewhere.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        elsewhere.Time = now.addSecs(-3600 + i);
        elsewhere.Station = QStringLiteral("stanowisko-2");
        elsewhere.Block = BlockId::Encoder;
        records.append(elsewhere);
    }
    Store(records);
    StartSession(HistoryPath());
    QStringList rows;
    QString note;
    QVERIFY(WithDialog([&](HistoryDialog *dialog) {
        rows = Rows(dialog);
        note = dialog->findChild<QLabel *>(QStringLiteral("HistoryNoteLabel"))->text();
    }));
    QCOMPARE(rows, (QStringList{"odczyt|Master|odczytano|", "odczyt|Master|odczytano|"}));
    QCOMPARE(note, QString());
}

void HistoryWindowTest::unusableStoreIsOneLineAfterEachCommand_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QByteArray>("contents"); // of the file the setting names, when not null
    QTest::addColumn<QString>("named");       // what the line names
    QTest::addColumn<bool>("listable");
    // The records wait in the spool (else the setting cannot be used and nothing is kept).
    QTest::addColumn<bool>("spooled");
    QTest::addColumn<QString>("why"); // the Polish words of the reason
    QTest::newRow("not a history store")
        << "%dir/history.sqlite" << QByteArray("notes of the workshop, not a database\n")
        << "%dir/history.sqlite" << true << true << "to nie jest baza historii tego programu";
    QTest::newRow("folder that cannot be made")
        << "%dir/plik/history.sqlite" << QByteArray() << "%dir/plik/history.sqlite" << true << true
        << "nie można jej otworzyć";
    // A folder where the file should be named.
    QTest::newRow("a folder") << "%dir/data" << QByteArray() << "%dir/data" << true << true
                              << "nie można jej otworzyć";
    // The line names the server but never repeats the password.
    QTest::newRow("server named with a password")
        << "postgresql://jan:tajne55@127.0.0.1/warsztat" << QByteArray()
        << "adres serwera nie może zawierać hasła" << false << false << "";
}

void HistoryWindowTest::unusableStoreIsOneLineAfterEachCommand() {
    QFETCH(QString, setting);
    QFETCH(QByteArray, contents);
    QFETCH(QString, named);
    QFETCH(bool, listable);
    QFETCH(bool, spooled);
    QFETCH(QString, why);
    MessageBoxCatcher boxes;
    setting.replace(QStringLiteral("%dir"), m_dir->path());
    named.replace(QStringLiteral("%dir"), m_dir->path());
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("data"))));
    if (!contents.isNull()) {
        QFile file(setting);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // A plain file where the store's folder would be made.
    QFile blocker(m_dir->filePath(QStringLiteral("plik")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    StartSession(setting);
    const auto historyLines = [this] {
        QStringList lines;
        for (const QString &line : Log()) {
            if (line.startsWith(kWaiting) || line.startsWith(kProblem)) {
                lines.append(line);
            }
        }
        return lines;
    };
    // A read at once: the line comes after the read's own lines.
    Run({QStringLiteral("Button1")});
    QTRY_COMPARE(historyLines().size(), 1);
    QStringList log = Log();
    QCOMPARE(log.size(), 3);
    QCOMPARE(log.at(0), QStringLiteral("Programowanie - Odczyt GPS"));
    QVERIFY2(log.at(1).startsWith(QStringLiteral("Poprawnie odczytane")), qPrintable(log.at(1)));
    const QString first =
        spooled ? kWaiting + QStringLiteral("1 wpis czeka w lokalnej kolejce na zapis w bazie ")
                : kProblem;
    QVERIFY2(log.at(2).startsWith(first) && log.at(2).contains(named) && log.at(2).contains(why),
             qPrintable(log.at(2)));
    QVERIFY(!log.at(2).contains(QStringLiteral("tajne55")));
    QCOMPARE(Button(QStringLiteral("HistoryButton"))->isEnabled(), listable);

    // The window works on; each command that recorded something says again how many wait.
    Run({QStringLiteral("edit:GpsMode"), QStringLiteral("Button2")});
    if (spooled) {
        QTRY_COMPARE(historyLines().size(), 1);
        log = Log();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.at(1), QStringLiteral("Poprawnie zapisane dane GPS"));
        QVERIFY2(log.at(2).startsWith(kWaiting + QStringLiteral("2 wpisy czekają")),
                 qPrintable(log.at(2)));
        m_app->History().WaitForWriter();
        HistoryStore spool;
        QCOMPARE(OpenSpool(spool, DefaultSpoolFolder(),
                           HistoryStoreIdentity(ParseHistoryLocation(setting)), false),
                 HistoryStore::OpenResult::Opened);
        QCOMPARE(spool.Count(), qint64(2));
    } else {
        QTest::qWait(50);
        QCOMPARE(historyLines(), QStringList());
        QCOMPARE(Log().last(), QStringLiteral("Poprawnie zapisane dane GPS"));
    }
    QCOMPARE(boxes.boxes, QStringList());
    if (!contents.isNull()) {
        QCOMPARE(FileBytes(setting), contents);
    }
}

void HistoryWindowTest::polishCountsOfRecords_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("words");
    QTest::newRow("1") << 1 << "1 wpis czeka";
    QTest::newRow("2") << 2 << "2 wpisy czekają";
    QTest::newRow("4") << 4 << "4 wpisy czekają";
    QTest::newRow("5") << 5 << "5 wpisów czeka";
    QTest::newRow("11") << 11 << "11 wpisów czeka";
    QTest::newRow("12") << 12 << "12 wpisów czeka";
    QTest::newRow("14") << 14 << "14 wpisów czeka";
    QTest::newRow("21") << 21 << "21 wpisów czeka";
    QTest::newRow("22") << 22 << "22 wpisy czekają";
    QTest::newRow("112") << 112 << "112 wpisów czeka";
    QTest::newRow("1004") << 1004 << "1004 wpisy czekają";
}

void HistoryWindowTest::polishCountsOfRecords() {
    QFETCH(int, count);
    QFETCH(QString, words);
    QCOMPARE(PolishRecordsWait(count), words);
}

void HistoryWindowTest::buttonIsThereFromTheStartUnlessTheHistoryIsOff_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("default store") << "" << true;
    QTest::newRow("a file") << "%dir/history.sqlite" << true;
    QTest::newRow("off") << "off" << false;
    QTest::newRow("server named with a password")
        << "postgresql://jan:tajne55@127.0.0.1/warsztat" << false;
}

void HistoryWindowTest::buttonIsThereFromTheStartUnlessTheHistoryIsOff() {
    QFETCH(QString, setting);
    QFETCH(bool, enabled);
    setting.replace(QStringLiteral("%dir"), m_dir->path());
    // The default store follows the user's data folder, a temporary one here.
    qputenv("PROGRAMATOR_HISTORY", setting.toUtf8());
    Programator app(std::make_unique<FakeSerialLink>());
    auto *button = app.Form1().findChild<QPushButton *>(QStringLiteral("HistoryButton"));
    QVERIFY(button != nullptr);
    QCOMPARE(button->text(), QStringLiteral("Historia…"));
    QCOMPARE(button->isEnabled(), enabled);
    // In the encoder group's free space, above the file buttons, covering nothing.
    QWidget *group = app.Form1().findChild<QWidget *>(QStringLiteral("GroupBox1"));
    QCOMPARE(button->parentWidget(), group);
    QVERIFY(group->rect().contains(button->geometry()));
    for (QWidget *other : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (other != button) {
            QVERIFY2(!other->geometry().intersects(button->geometry()),
                     qPrintable(other->objectName()));
        }
    }
}

void HistoryWindowTest::buttonAndLoadAreIgnoredWhileACommandWaits() {
    MessageBoxCatcher boxes;
    qputenv("PROGRAMATOR_HISTORY", QFile::encodeName(HistoryPath()));
    auto link = std::make_unique<FakeSerialLink>();
    FakeSerialLink *fake = link.get();
    Programator app(std::move(link));
    TForm1 &form = app.Form1();
    form.Link().SetTiming({150});
    fake->AnswerEachSendWith({ReadRequest(2), replies::Master()});
    form.Button8Click();
    const ProgramState read = app.State();
    const QByteArray recordAfter = BlockProfileText(BlockId::Master, read, false);
    app.State().Master.NetTestInterval = QStringLiteral("45");

    HistoryRecord record;
    record.Time = QDateTime::currentDateTimeUtc();
    record.Block = BlockId::Master;
    record.After = recordAfter;
    bool dialogShown = false;
    QObject scope;
    OnModal<HistoryDialog>(&scope, [&](HistoryDialog *dialog) {
        dialogShown = true;
        dialog->reject();
    });
    // The device stays silent; the button is clicked and a record loaded while the read waits.
    bool duringWait = false;
    QTimer::singleShot(30, this, [&] {
        duringWait = form.Link().IsBusy();
        form.findChild<QPushButton *>(QStringLiteral("HistoryButton"))->click();
        form.LoadHistoryRecord(record);
    });
    fake->AnswerEachSendWith({});
    form.Button8Click();
    QVERIFY(duringWait);
    QTest::qWait(50);
    QVERIFY(!dialogShown);
    QCOMPARE(app.State().Master.NetTestInterval, QStringLiteral("45"));
    QCOMPARE(form.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText(),
             QStringLiteral("Programowanie - Odczyt Master\nBłąd w odczycie danych. Spróbuj "
                            "ponownie!"));
    // Once the command has ended, the same record is laid over the block.
    form.LoadHistoryRecord(record);
    QCOMPARE(app.State().Master.NetTestInterval, read.Master.NetTestInterval);
}

void HistoryWindowTest::reasonIsShownInPolishFromItsCode_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // The command line's records keep their run's words, in English under an English locale.
    QTest::newRow("english run") << "no-reply"
                                 << "The device did not answer within 5000 ms."
                                 << "urządzenie nie odpowiedziało";
    QTest::newRow("another tracker") << "other-device"
                                     << "d1 is the tracker +48111222333, and record ..."
                                     << "w urządzeniu jest inny nadajnik niż w rekordzie; nic "
                                        "nie wysłano";
    // A record made before codes were kept shows its own words.
    QTest::newRow("no code") << ""
                             << "The device did not answer within 5000 ms."
                             << "The device did not answer within 5000 ms.";
}

void HistoryWindowTest::reasonIsShownInPolishFromItsCode() {
    QFETCH(QString, code);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    HistoryRecord record;
    record.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.Time = QDateTime::currentDateTimeUtc();
    record.Outcome = HistoryOutcome::Failed;
    record.Reason = stored;
    record.ReasonCode = code;
    HistoryTableModel model;
    model.SetRecords({record});
    QCOMPARE(model.index(0, HistoryTableModel::Outcome).data(Qt::ToolTipRole).toString(), shown);
}

void HistoryWindowTest::labelRecordIsShownInPolish_data() {
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("reason");
    QTest::newRow("printed") << true << "wydrukowano"
                             << "";
    QTest::newRow("not printed in the end") << false << "błąd"
                                            << "nie udało się wydrukować etykiety";
}

// A label printed for a unit is a record of no block: its operation and outcome in the window's
// words, its block column empty.
void HistoryWindowTest::labelRecordIsShownInPolish() {
    QFETCH(bool, printed);
    QFETCH(QString, outcome);
    QFETCH(QString, reason);
    HistoryRecord written;
    written.Block = BlockId::Slave;
    written.Unit = QStringLiteral("SN-1");
    HistoryRecord label = HistoryPrintRecord(written, QDateTime::currentDateTimeUtc(), printed,
                                             QStringLiteral("connection refused"));
    label.Block = BlockId::Slave;
    HistoryTableModel model;
    model.SetRecords({label});
    QCOMPARE(model.index(0, HistoryTableModel::Operation).data().toString(),
             QStringLiteral("wydruk etykiety"));
    QCOMPARE(model.index(0, HistoryTableModel::Block).data().toString(), QString());
    QCOMPARE(model.index(0, HistoryTableModel::Outcome).data().toString(), outcome);
    QCOMPARE(model.index(0, HistoryTableModel::Outcome).data(Qt::ToolTipRole).toString(), reason);
}

QTEST_MAIN(HistoryWindowTest)
#include "tst_historywindow.moc"
