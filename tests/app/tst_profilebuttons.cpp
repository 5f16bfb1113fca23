// The programming window's "Zapisz do pliku…" and "Wczytaj z pliku…": what a saved file holds,
// what a loaded file changes (and what it must leave alone), and the boxes a bad file gives.

#include "FakeSerialLink.h"
#include "MessageBoxCatcher.h"
#include "ProgramWindow.h"
#include "Replies.h"
#include "app/Application.h"
#include "app/Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// How the secrets question is answered once it shows.
enum class Answer { Return, Escape, Tak };

} // namespace

// Qt Test carries each data column in a QVariant, so the enum has to be known as a metatype before
// addColumn<Answer> and QFETCH can use it. The macro specializes a Qt template, so it stands at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Answer)

class ProfileButtonsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init and cleanup around every test and every data row, so each row gets a fresh
    // program, an empty folder and cleared chooser records.
    void init();
    void cleanup();

    void buttonsSitInTheFreeSpaceOfTheEncoderGroup();
    void savedFileLoadsBackOverEditedRecords();
    void fileDialogOffersJsonAndReturnsToTheLastFolder();
    void savesOnlyTheBlocksRead();
    void buttonsWaitForAFirstSuccessfulRead();
    void secretsStayOutUnlessChosen_data();
    void secretsStayOutUnlessChosen();
    void saveThatFailsLeavesNoFile_data();
    void saveThatFailsLeavesNoFile();
    void loadTouchesOnlyBlocksAlreadyRead_data();
    void loadTouchesOnlyBlocksAlreadyRead();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void bothButtonsAreIgnoredWhileACommandWaits();

private:
    // Follows m_app, so it and the helpers built on it work only between init and cleanup.
    TForm1 &Form() const { return m_app->Form1(); }
    QPushButton *Button(const QString &name) const { return FormButton(Form(), name); }
    QStringList Enabled() const { return EnabledRuledButtons(Form()); }
    QStringList Log() const { return LogLines(Form()); }
    // A successful read of the block: 1 encoder, 2 master, 3 slave.
    void Read(int kind, const QString &slaveVersion = QStringLiteral("FF"));
    // Every file dialog answers with the next of `paths` (empty: cancelled).
    void ChooseFiles(const QStringList &paths);
    // Only joins the name to the temporary folder. Nothing is created, so a test that saves into a
    // subfolder makes it first, or leaves it out to provoke the failure.
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    void WriteFile(const QString &path, const QByteArray &bytes) const;
    // Gives an empty object when the file cannot be opened or holds no JSON object, so a missing
    // file shows up as missing keys in the caller's checks.
    QJsonObject SavedFile(const QString &path) const;

    // The running program under test. m_app and m_link are plain pointers taken from it after
    // Start and set back to null after Stop; this class deletes neither.
    FakeLinkProgram m_program;
    Programator *m_app = nullptr;
    FakeSerialLink *m_link = nullptr;
    // Replaced by each init, which deletes the folder of the test before it. Cleanup leaves it
    // alone, so the last folder goes with the test object.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Answers still to be given, in order. The chooser reads this list when it is called, not when
    // ChooseFiles installs it.
    QStringList m_pendingPaths;
    // Every file dialog that was asked for: its action and the folder it started in.
    QList<QPair<TForm1::FileAction, QString>> m_chooserCalls;
};

void ProfileButtonsTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Start comes before App and Link are asked for, since both pointers belong to this run of the
    // program.
    m_program.Start();
    m_app = m_program.App();
    m_link = m_program.Link();
    m_chooserCalls.clear();
    m_pendingPaths.clear();
}

void ProfileButtonsTest::cleanup() {
    m_program.Stop();
    m_app = nullptr;
    m_link = nullptr;
}

// Plays one whole read: scripts the link with the request and its reply, clicks the block's read
// button and checks the last log line. Kind 1 uses Button1, 2 uses Button8, and any other value is
// taken as the slave on Button14. slaveVersion matters only for the slave.
void ProfileButtonsTest::Read(int kind, const QString &slaveVersion) {
    const QByteArray reply = kind == 1   ? replies::Encoder()
                             : kind == 2 ? replies::Master()
                                         : replies::Slave(replies::SlaveBlock(slaveVersion));
    // The answer has to be in place before the click, because the click returns only when the
    // exchange is over; the log is checked right after it.
    m_link->AnswerEachSendWith({ReadRequest(kind), reply});
    Button(kind == 1   ? QStringLiteral("Button1")
           : kind == 2 ? QStringLiteral("Button8")
                       : QStringLiteral("Button14"))
        ->click();
    QVERIFY2(Log().last().startsWith(QStringLiteral("Poprawnie odczytane")),
             qPrintable(Log().join(QLatin1Char('/'))));
}

// Replaces both the chooser and the waiting answers, so paths left over from an earlier call are
// dropped. m_chooserCalls is not cleared here and keeps counting through the whole test.
void ProfileButtonsTest::ChooseFiles(const QStringList &paths) {
    m_pendingPaths = paths;
    Form().SetFileChooser([this](TForm1::FileAction action, const QString &folder) {
        m_chooserCalls.append({action, folder});
        // Once the list has run out, further dialogs count as cancelled. With two paths, the first
        // two calls get them and a third gets an empty string.
        return m_pendingPaths.isEmpty() ? QString() : m_pendingPaths.takeFirst();
    });
}

void ProfileButtonsTest::WriteFile(const QString &path, const QByteArray &bytes) const {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Compares the byte count, so a short write fails here rather than later as a puzzling load
    // error. The file is closed when the function returns, before any button reads it.
    QCOMPARE(file.write(bytes), bytes.size());
}

QJsonObject ProfileButtonsTest::SavedFile(const QString &path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Text that does not parse gives a null document, whose object() is empty, so no separate
    // error path is needed.
    return QJsonDocument::fromJson(file.readAll()).object();
}

void ProfileButtonsTest::buttonsSitInTheFreeSpaceOfTheEncoderGroup() {
    QWidget *group = Form().findChild<QWidget *>(QStringLiteral("GroupBox1"));
    auto *save = Button(QStringLiteral("ButtonSaveProfile"));
    auto *load = Button(QStringLiteral("ButtonLoadProfile"));
    QVERIFY(save != nullptr && load != nullptr);
    QCOMPARE(save->text(), QStringLiteral("Zapisz do pliku…"));
    QCOMPARE(load->text(), QStringLiteral("Wczytaj z pliku…"));
    QCOMPARE(save->parentWidget(), group);
    QCOMPARE(load->parentWidget(), group);
    // Neither covers another control of the group, and both lie inside it.
    for (QPushButton *added : {save, load}) {
        // A child's geometry is given in its parent's coordinates, so it can be compared directly
        // with the group's own rect.
        QVERIFY(group->rect().contains(added->geometry()));
        // Direct children only: deeper widgets have geometries relative to another parent, and
        // comparing those with the buttons would mean nothing.
        for (QWidget *other : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // The two new buttons touch like the dialog buttons above them do.
            if (other != save && other != load) {
                QVERIFY2(!other->geometry().intersects(added->geometry()),
                         qPrintable(added->objectName() + QStringLiteral(" covers ") +
                                    other->objectName()));
            }
        }
    }
}

// A full round trip: read all three blocks, save, edit one or more fields in each record, load,
// and expect the records as read. The save has to come before the edits, or the file would hold
// the edited values.
void ProfileButtonsTest::savedFileLoadsBackOverEditedRecords() {
    MessageBoxCatcher boxes;
    Read(1);
    Read(2);
    Read(3);
    // A copy, kept as the reference for the comparisons after loading. The later `state` is a
    // reference to the live records, so edits through it do not reach this copy.
    const ProgramState read = m_app->State();
    QDir().mkpath(Path(QStringLiteral("profiles")));
    const QString file = Path(QStringLiteral("profiles/device.json"));
    // One path for the save and the same one again for the load.
    ChooseFiles({file, file});
    Button(QStringLiteral("ButtonSaveProfile"))->click();
    QVERIFY(QFile::exists(file));
    QCOMPARE(Log(),
             (QStringList{QStringLiteral("Zapisano do pliku ") + QDir::toNativeSeparators(file),
                          QStringLiteral("Dane w pliku: GPS, Master, Slave (bez hasła i PIN-u)")}));

    // What a technician would change in the dialogs after saving.
    ProgramState &state = m_app->State();
    // Picks a mode sure to differ from the one read: 0 becomes 1, anything else becomes 0. Without
    // a difference the load would log no GpsMode line.
    const int otherMode = read.Encoder.GpsMode == 0 ? 1 : 0;
    state.Encoder.GpsMode = otherMode;
    state.Master.RoutePort[3] = QStringLiteral("4000");
    state.Master.NetTestInterval = QStringLiteral("30");
    state.Slave.GprsApn = QStringLiteral("inny.apn");
    // Taken after the save and the edits, so the later comparison shows what the load alone does
    // to the buttons.
    const QStringList before = Enabled();

    Button(QStringLiteral("ButtonLoadProfile"))->click();
    // Only the secrets question of the save, closed without "Tak".
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes.first().startsWith(QStringLiteral("IncludeSecretsBox|")),
             qPrintable(boxes.boxes.first()));
    QVERIFY(m_app->State().Encoder == read.Encoder);
    QVERIFY(m_app->State().Master == read.Master);
    QVERIFY(m_app->State().Slave == read.Slave);
    // The whole log is compared, so the load must have cleared the lines of the save. Changes come
    // by block, and within the master NetTestInterval precedes RoutePort, whatever order the edits
    // above were made in.
    QCOMPARE(
        Log(),
        (QStringList{
            QStringLiteral("Wczytano z pliku ") + QDir::toNativeSeparators(file),
            QStringLiteral("encoder.GpsMode: %1 → %2").arg(otherMode).arg(read.Encoder.GpsMode),
            QStringLiteral("master.NetTestInterval: 30 → 15"),
            QStringLiteral("master.RoutePort[3]: 4000 → 2004"),
            QStringLiteral("slave.GprsApn: inny.apn → internet")}));
    QCOMPARE(Enabled(), before);
    // Both dialogs started in the folder of the last file chosen (the first in the home folder).
    QCOMPARE(m_chooserCalls.size(), 2);
    QCOMPARE(m_chooserCalls.at(0).first, TForm1::FileAction::Save);
    QCOMPARE(m_chooserCalls.at(0).second, QDir::homePath());
    QCOMPARE(m_chooserCalls.at(1).first, TForm1::FileAction::Load);
    QCOMPARE(m_chooserCalls.at(1).second, QFileInfo(file).absolutePath());

    // A dialog opened afterwards shows the loaded value.
    state.Master.NetTestInterval = QStringLiteral("45");
    // The file gives the interval as a JSON number while the record holds text, so 30 has to
    // arrive in the dialog as "30".
    WriteFile(file, R"({"programator-profile": 1, "master": {"NetTestInterval": 30}})");
    ChooseFiles({file});
    Button(QStringLiteral("ButtonLoadProfile"))->click();
    QString shown;
    // The handler is set up before the click, because the click does not return until the modal
    // dialog closes. It fills `shown` and rejects the dialog, which lets the click finish.
    OnModal<QDialog>(m_link, [&](QDialog *dialog) {
        shown = dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->text();
        dialog->reject();
    });
    Button(QStringLiteral("Button13"))->click();
    QCOMPARE(shown, QStringLiteral("30"));
}

void ProfileButtonsTest::fileDialogOffersJsonAndReturnsToTheLastFolder() {
    // The real file dialog, driven as a technician would: type a name without ".json".
    Read(2);
    QDir().mkpath(Path(QStringLiteral("a")));
    // Made absolute so that it can be compared as text with the folder the dialog and the form
    // report later.
    const QString folder = QFileInfo(Path(QStringLiteral("a"))).absoluteFilePath();
    QStringList filters;
    QString startFolder;
    bool saveMode = false;
    // ChooseFiles is not called in this test, so the form opens its own QFileDialog and the
    // handler works that one.
    OnModal<QFileDialog>(m_link, [&](QFileDialog *dialog) {
        filters = dialog->nameFilters();
        saveMode = dialog->acceptMode() == QFileDialog::AcceptSave;
        dialog->setDirectory(folder);
        dialog->selectFile(QStringLiteral("zapis"));
        // QFileDialog declares accept() protected, while QDialog has it public. The call goes
        // through the base class, but being virtual it still runs the file dialog's own version.
        static_cast<QDialog *>(dialog)->accept();
    });
    Button(QStringLiteral("ButtonSaveProfile"))->click();
    QVERIFY(saveMode);
    QCOMPARE(filters.size(), 1);
    QVERIFY2(filters.first().contains(QStringLiteral("(*.json)")), qPrintable(filters.first()));
    const QString saved = folder + QStringLiteral("/zapis.json");
    QVERIFY2(QFile::exists(saved), "the dialog adds the .json the name left out");

    OnModal<QFileDialog>(m_link, [&](QFileDialog *dialog) {
        saveMode = dialog->acceptMode() == QFileDialog::AcceptSave;
        startFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    Button(QStringLiteral("ButtonLoadProfile"))->click();
    QVERIFY(!saveMode);
    QCOMPARE(startFolder, folder);
    // The second dialog was cancelled, so the remembered folder must still be the one the save
    // left.
    QCOMPARE(Form().LastProfileFolder(), folder);
}

void ProfileButtonsTest::savesOnlyTheBlocksRead() {
    MessageBoxCatcher boxes;
    Read(2);
    const QString file = Path(QStringLiteral("master.json"));
    ChooseFiles({file});
    Button(QStringLiteral("ButtonSaveProfile"))->click();
    // No slave block, so nothing secret to ask about.
    QCOMPARE(boxes.boxes, QStringList());
    const QJsonObject saved = SavedFile(file);
    // keys() returns the names sorted, so this list is both complete and in a fixed order: an
    // encoder or slave block in the file would fail it.
    QCOMPARE(saved.keys(),
             (QStringList{QStringLiteral("master"), QStringLiteral("programator-profile")}));
    // toInt() gives 0 for a JSON string, so this also proves that the interval is saved as a
    // number and not as the text "15".
    QCOMPARE(saved.value(QStringLiteral("master"))
                 .toObject()
                 .value(QStringLiteral("NetTestInterval"))
                 .toInt(),
             15);
    QCOMPARE(Log().last(), QStringLiteral("Dane w pliku: Master"));
}

void ProfileButtonsTest::buttonsWaitForAFirstSuccessfulRead() {
    MessageBoxCatcher boxes;
    auto *save = Button(QStringLiteral("ButtonSaveProfile"));
    auto *load = Button(QStringLiteral("ButtonLoadProfile"));
    QVERIFY(!save->isEnabled());
    QVERIFY(!load->isEnabled());
    ChooseFiles({Path(QStringLiteral("empty.json"))});
    // Called directly because click() does nothing on a disabled button. The handler itself must
    // refuse, and the chooser installed above would record any attempt to open a dialog.
    Form().ButtonSaveProfileClick();
    QVERIFY2(m_chooserCalls.isEmpty(), "nothing read, so nothing to save");
    // A reply of a lone carriage return makes the slave read fail, and a failed read must not
    // enable the buttons.
    m_link->AnswerEachSendWith({ReadRequest(3), QByteArray("\r")});
    Button(QStringLiteral("Button14"))->click();
    QVERIFY(!save->isEnabled());
    QVERIFY(!load->isEnabled());
    // One block is enough; the other two are still unread when both buttons become available.
    Read(2);
    QVERIFY(save->isEnabled());
    QVERIFY(load->isEnabled());
}

void ProfileButtonsTest::secretsStayOutUnlessChosen_data() {
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("included");
    QTest::newRow("Enter takes the default") << Answer::Return << false;
    QTest::newRow("Escape") << Answer::Escape << false;
    QTest::newRow("Tak") << Answer::Tak << true;
}

// Saves a slave block under each way of answering the question, then loads the file back. It
// checks the file's contents, the log wording and that no secret value is ever logged.
void ProfileButtonsTest::secretsStayOutUnlessChosen() {
    QFETCH(Answer, answer);
    QFETCH(bool, included);
    // The basic layout keeps the whole password.
    Read(3, QStringLiteral("20"));
    const QString pin = m_app->State().Slave.SimPin;
    QCOMPARE(pin, QStringLiteral("1234"));
    m_app->State().Slave.GprsPassword = QStringLiteral("tajne77");
    const QString file = Path(QStringLiteral("slave.json"));
    ChooseFiles({file});

    QString question;
    QString defaultButton;
    // The box is answered by hand here instead of through MessageBoxCatcher, since the answer is
    // what each row varies. Return presses the default button and Escape the box's escape button,
    // so neither may lead to saving the secrets.
    OnModal<QMessageBox>(m_link, [&](QMessageBox *box) {
        question = box->objectName();
        defaultButton = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
        switch (answer) {
        case Answer::Return:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case Answer::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Answer::Tak:
            box->button(QMessageBox::Yes)->click();
            break;
        }
    });
    Button(QStringLiteral("ButtonSaveProfile"))->click();
    QCOMPARE(question, QStringLiteral("IncludeSecretsBox"));
    QCOMPARE(defaultButton, QStringLiteral("Nie"));

    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    const QJsonObject slave =
        QJsonDocument::fromJson(bytes).object().value(QStringLiteral("slave")).toObject();
    QCOMPARE(slave.value(QStringLiteral("GprsApn")).toString(), QStringLiteral("internet"));
    QCOMPARE(slave.contains(QStringLiteral("GprsPassword")), included);
    QCOMPARE(slave.contains(QStringLiteral("SimPin")), included);
    // Searches the raw bytes as well, so the password cannot have slipped into the file under some
    // other key.
    QCOMPARE(bytes.contains("tajne77"), included);
    if (included) {
        QCOMPARE(slave.value(QStringLiteral("GprsPassword")).toString(), QStringLiteral("tajne77"));
        QCOMPARE(slave.value(QStringLiteral("SimPin")).toString(), pin);
    }
    QCOMPARE(Log().last(), included ? QStringLiteral("Dane w pliku: Slave (z hasłem i PIN-em)")
                                    : QStringLiteral("Dane w pliku: Slave (bez hasła i PIN-u)"));

    // Loading them back over other values names the fields and hides both values.
    m_app->State().Slave.GprsPassword = QStringLiteral("inne88");
    // Both secrets now differ from the file's, so a load that includes them has two changes to
    // report, and one that leaves them out must keep these values.
    m_app->State().Slave.SimPin = QStringLiteral("9876");
    ChooseFiles({file});
    Button(QStringLiteral("ButtonLoadProfile"))->click();
    const QString log = Log().join(QLatin1Char('\n'));
    // The old and new values of both secrets: neither side of a logged change may show through.
    for (const char *secret : {"tajne77", "inne88", "9876", "1234"}) {
        QVERIFY2(!log.contains(QLatin1String(secret)), qPrintable(log));
    }
    if (included) {
        // The first line names the file, so the comparison starts at the second. SimPin is listed
        // before GprsPassword.
        QCOMPARE(Log().mid(1), (QStringList{QStringLiteral("slave.SimPin: *** → ***"),
                                            QStringLiteral("slave.GprsPassword: *** → ***")}));
        QCOMPARE(m_app->State().Slave.GprsPassword, QStringLiteral("tajne77"));
    } else {
        QCOMPARE(m_app->State().Slave.GprsPassword, QStringLiteral("inne88"));
    }
}

void ProfileButtonsTest::saveThatFailsLeavesNoFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("routePort");
    QTest::addColumn<QString>("boxNames");
    // A dialog accepts any text; the file must not hold what a write would refuse.
    QTest::newRow("number field not a number") << "bad.json"
                                               << "abc"
                                               << "master.RoutePort[3]";
    // 2004 is the port already read from the device, so the record stays valid and only the
    // missing folder can make this save fail.
    QTest::newRow("folder gone") << "missing/x.json"
                                 << "2004"
                                 << "missing";
}

void ProfileButtonsTest::saveThatFailsLeavesNoFile() {
    QFETCH(QString, file);
    QFETCH(QString, routePort);
    QFETCH(QString, boxNames);
    MessageBoxCatcher boxes;
    // Only the master is read, so no secrets question appears and the single box counted below has
    // to be the error.
    Read(2);
    m_app->State().Master.RoutePort[3] = routePort;
    const QStringList log = Log();
    ChooseFiles({Path(file)});
    Button(QStringLiteral("ButtonSaveProfile"))->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes.first().startsWith(QStringLiteral("ErrorBox|")),
             qPrintable(boxes.boxes.first()));
    QVERIFY2(boxes.Texts().first().contains(boxNames), qPrintable(boxes.boxes.first()));
    QVERIFY(!QFile::exists(Path(file)));
    // Lists every file in the temporary folder, so a partly written file under another name would
    // be found too.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    QCOMPARE(Log(), log);
}

void ProfileButtonsTest::loadTouchesOnlyBlocksAlreadyRead_data() {
    QTest::addColumn<QList<int>>("reads");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("lines");
    // The file holds all three blocks but only the encoder was read, so one change is logged and
    // two blocks are reported as skipped. %1 stands for the mode the device gave, which the test
    // fills in after reading.
    QTest::newRow("only the encoder read")
        << QList<int>{1} << QByteArray(R"({"programator-profile": 1, "encoder": {"GpsMode": 2},
                          "master": {"NetTestInterval": 30}, "slave": {"GprsApn": "x"}})")
        << QStringList{"encoder.GpsMode: %1 → 2",
                       "Pominięto dane Master z pliku: najpierw odczytaj je przyciskiem „Odczyt "
                       "master”",
                       "Pominięto dane Slave z pliku: najpierw odczytaj je przyciskiem „Odczyt "
                       "slave”"};
    // The encoder was read but is not in the file, and no line is expected for it: only a block
    // that the file holds and the device has not given is reported.
    QTest::newRow("part of the master block, slave not read")
        << QList<int>{1, 2}
        << QByteArray(R"({"programator-profile": 1, "master": {"NetTestInterval": 30},
                          "slave": {"GprsApn": "x"}})")
        << QStringList{"master.NetTestInterval: 15 → 30",
                       "Pominięto dane Slave z pliku: najpierw odczytaj je przyciskiem „Odczyt "
                       "slave”"};
    QTest::newRow("values the device already holds")
        << QList<int>{2}
        << QByteArray(R"({"programator-profile": 1, "master": {"NetTestInterval": 15}})")
        << QStringList{"Bez zmian: plik zgadza się z odczytanymi danymi"};
    QTest::newRow("no block at all") << QList<int>{2} << QByteArray(R"({"programator-profile": 1})")
                                     << QStringList{"Plik nie zawiera danych żadnego bloku"};
    // All eight addresses are given, yet only index 3 differs, so one line is logged. An emptied
    // text is shown as "" so that the new value stays visible.
    QTest::newRow("table entries and an emptied text")
        << QList<int>{2, 3} << QByteArray(R"({"programator-profile": 1,
                          "master": {"RouteAddress": ["10.0.0.1", "10.0.0.2", "10.0.0.3",
                              "10.0.0.9", "10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.0.8"]},
                          "slave": {"PhoneNumber": ""}})")
        << QStringList{"master.RouteAddress[3]: 10.0.0.4 → 10.0.0.9",
                       "slave.PhoneNumber: +48600100200 → \"\""};
}

void ProfileButtonsTest::loadTouchesOnlyBlocksAlreadyRead() {
    QFETCH(QList<int>, reads);
    QFETCH(QByteArray, json);
    QFETCH(QStringList, lines);
    MessageBoxCatcher boxes;
    for (const int kind : reads) {
        Read(kind);
    }
    const ProgramState before = m_app->State();
    // Only the first expected line can hold the placeholder. It is replaced with the mode from
    // before the load, which is the old value the log shows.
    if (!lines.isEmpty() && lines.first().contains(QStringLiteral("%1"))) {
        lines.first() = lines.first().arg(before.Encoder.GpsMode);
    }
    const QStringList enabled = Enabled();
    const QString file = Path(QStringLiteral("partial.json"));
    WriteFile(file, json);
    ChooseFiles({file});
    Button(QStringLiteral("ButtonLoadProfile"))->click();
    QCOMPARE(boxes.boxes, QStringList());
    QCOMPARE(Log(),
             QStringList{QStringLiteral("Wczytano z pliku ") + QDir::toNativeSeparators(file)} +
                 lines);
    QCOMPARE(Enabled(), enabled);
    // A block not read keeps its empty record; a key the file leaves out keeps the device's.
    if (!reads.contains(2)) {
        QVERIFY(m_app->State().Master == before.Master);
    }
    if (!reads.contains(3)) {
        QVERIFY(m_app->State().Slave == before.Slave);
    }
    if (reads.contains(2)) {
        QCOMPARE(m_app->State().Master.NetTestAddress, before.Master.NetTestAddress);
        QVERIFY(m_app->State().Master.RoutePort == before.Master.RoutePort);
    }
}

void ProfileButtonsTest::badFileChangesNothing_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("named");
    QTest::newRow("not JSON") << QByteArray("{\"programator-profile\": 1,") << "";
    QTest::newRow("version") << QByteArray(R"({"programator-profile": 2})")
                             << "programator-profile";
    QTest::newRow("unknown key") << QByteArray(
                                        R"({"programator-profile": 1, "master": {"Nope": 1}})")
                                 << "master.Nope";
    // The device's table has eight entries, so seven are refused under the table's name, without
    // an index.
    QTest::newRow("table of seven")
        << QByteArray(R"({"programator-profile": 1, "master": {"RoutePort": [1,2,3,4,5,6,7]}})")
        << "master.RoutePort";
    // The good encoder block before the bad value must not be applied either.
    QTest::newRow("out of range after a good block")
        << QByteArray(R"({"programator-profile": 1, "encoder": {"GpsMode": 1},
                          "master": {"RoutePort": [1,2,3,70000,5,6,7,8]}})")
        << "master.RoutePort[3]";
    // Eleven digits. The test also checks that the box names the field without repeating this
    // value.
    QTest::newRow("PIN too long")
        << QByteArray(R"({"programator-profile": 1, "slave": {"SimPin": "12345678901"}})")
        << "slave.SimPin";
    // Empty bytes tell the test to write no file at all, so the path chosen does not exist.
    QTest::newRow("no such file") << QByteArray() << "";
}

void ProfileButtonsTest::badFileChangesNothing() {
    QFETCH(QByteArray, json);
    QFETCH(QString, named);
    // All three blocks are read first, so nothing in the file could be passed over as unread. If
    // the records stay the same, it is because the file was refused.
    Read(1);
    Read(2);
    Read(3);
    const ProgramState before = m_app->State();
    const QStringList log = Log();
    const QStringList enabled = Enabled();
    const QString file = Path(QStringLiteral("bad.json"));
    if (!json.isEmpty()) {
        WriteFile(file, json);
    }
    ChooseFiles({file});
    MessageBoxCatcher boxes;
    Button(QStringLiteral("ButtonLoadProfile"))->click();
    QCOMPARE(boxes.boxes.size(), 1);
    QVERIFY2(boxes.boxes.first().startsWith(QStringLiteral("ErrorBox|")),
             qPrintable(boxes.boxes.first()));
    const QString text = boxes.Texts().first();
    QVERIFY2(text.contains(QDir::toNativeSeparators(file)), qPrintable(text));
    if (!named.isEmpty()) {
        // The field has to open a line of its own, as in "\nmaster.Nope: ", so finding the name
        // elsewhere in the text is not enough.
        QVERIFY2(text.contains(QStringLiteral("\n") + named + QStringLiteral(": ")),
                 qPrintable(text));
    }
    QVERIFY2(!text.contains(QStringLiteral("12345678901")), "the box never repeats a PIN");
    QVERIFY(m_app->State().Encoder == before.Encoder);
    QVERIFY(m_app->State().Master == before.Master);
    QVERIFY(m_app->State().Slave == before.Slave);
    QCOMPARE(Log(), log);
    QCOMPARE(Enabled(), enabled);
}

void ProfileButtonsTest::bothButtonsAreIgnoredWhileACommandWaits() {
    MessageBoxCatcher boxes;
    Read(2);
    const QString file = Path(QStringLiteral("during.json"));
    WriteFile(file, R"({"programator-profile": 1, "master": {"NetTestInterval": 30}})");
    ChooseFiles({file, file});
    // The device stays silent; both buttons are clicked while the read waits for it.
    bool clickedDuringWait = false;
    // Set before the click, since Button8's click holds on until the read gives up. The timer
    // fires from inside that wait, and IsBusy() is noted to prove that both clicks really fell
    // within it.
    QTimer::singleShot(30, m_link, [&] {
        clickedDuringWait = Form().Link().IsBusy();
        Button(QStringLiteral("ButtonSaveProfile"))->click();
        Button(QStringLiteral("ButtonLoadProfile"))->click();
    });
    m_link->AnswerEachSendWith({});
    Button(QStringLiteral("Button8"))->click();
    QVERIFY(clickedDuringWait);
    // The chooser was ready with two paths, so a count of zero means that neither button got as
    // far as asking for a file.
    QCOMPARE(m_chooserCalls.size(), 0);
    QCOMPARE(boxes.boxes, QStringList());
    QCOMPARE(m_app->State().Master.NetTestInterval, QStringLiteral("15"));
    // Only the read's own two lines: the ignored clicks leave no message behind.
    QCOMPARE(Log(), (QStringList{QStringLiteral("Programowanie - Odczyt Master"),
                                 QStringLiteral("Błąd w odczycie danych. Spróbuj ponownie!")}));
}

// Makes a main() that creates the QApplication the widgets need and runs the slots. The .moc file
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(ProfileButtonsTest)
#include "tst_profilebuttons.moc"
