// Secrets never leave the program's memory except towards the device: the GPRS password, the
// SIM PIN and the four access codes must not show up in the log, in a message box, on the
// standard output or error of the process, or in Qt's debug messages, whatever a command does:
// succeed, refuse a field, meet a device with another code or another version, time out,
// get a damaged reply or find the port busy. The real program runs against the simulated
// device on a pseudo-terminal, in both layouts of the slave block (in the basic one the whole
// password travels in every slave read and write).

#include "DevSim.h"
#include "MessageBoxCatcher.h"
#include "ProgramWindow.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "ui/encoder/Unit5.h"
#include "ui/slave/Unit10.h"
#include "ui/slave/Unit7.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

const QString kPassword = QStringLiteral("Tajne#Haslo9");
const QString kPin = QStringLiteral("4321");
const QString kEncoderCode = QStringLiteral("7E3A9C51");    // "Aktualny kod dostępu", Koder / GPS
const QString kNewEncoderCode = QStringLiteral("6D4B2F80"); // "Nowy kod dostępu", Koder / GPS
const QString kGprsCode = QStringLiteral("3C5E7A91"); // "Aktualny kod dostępu", Master / Slave
const QString kNewMasterCode = QStringLiteral("9F1D3B57"); // "Nowy kod dostępu", Master
// Fills its 16 bytes on the device, so the password's bytes follow it without a 00 between.
const QString kUser = QStringLiteral("technik-serwis01");

// The password a device of that layout holds whole: in the odometer layout byte 96 alone, so
// there the whole password is only ever typed to be refused.
QString WritablePassword(bool odometer) {
    return odometer ? kPassword.left(1) : kPassword;
}

// Every form in which a secret could slip out: as typed, in either case, and as the hex of its
// bytes (the form it has in a frame or a reply), in either case.
QStringList SecretForms() {
    QStringList forms;
    for (const QString &secret :
         {kPassword, kPin, kEncoderCode, kNewEncoderCode, kGprsCode, kNewMasterCode}) {
        const QByteArray hex = secret.toLatin1().toHex();
        forms << secret << secret.toLower() << QString::fromLatin1(hex)
              << QString::fromLatin1(hex.toUpper());
    }
    forms.removeDuplicates();
    return forms;
}

// Qt's messages of every kind, kept for the check and passed on to the test's own handler.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

void KeepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    g_messages.append(message);
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, message);
    }
}

// Standard output and standard error of this process, sent to files while a command runs.
class OutputCapture {
public:
    bool Open() { return m_files[0].open() && m_files[1].open(); }
    void Begin() {
        if (m_active) {
            return;
        }
        m_active = true;
        std::fflush(nullptr);
        for (int fd : {1, 2}) {
            m_saved[fd - 1] = ::dup(fd);
            ::dup2(m_files[fd - 1].handle(), fd);
        }
    }
    void End() {
        if (!m_active) {
            return;
        }
        m_active = false;
        std::fflush(nullptr);
        for (int fd : {1, 2}) {
            ::dup2(m_saved[fd - 1], fd);
            ::close(m_saved[fd - 1]);
        }
    }
    // What both streams received since the last call.
    QString TakeNew() {
        QString text;
        for (int i = 0; i < 2; ++i) {
            QFile reader(m_files[i].fileName());
            if (reader.open(QIODevice::ReadOnly) && reader.seek(m_taken[i])) {
                const QByteArray bytes = reader.readAll();
                m_taken[i] += bytes.size();
                text += QString::fromUtf8(bytes);
            }
        }
        return text;
    }

private:
    QTemporaryFile m_files[2];
    int m_saved[2] = {-1, -1};
    qint64 m_taken[2] = {0, 0};
    bool m_active = false;
};

} // namespace

class SecretsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void secretsNeverShown_data();
    void secretsNeverShown();
    void userFieldShowsOnlyTheUserName_data();
    void userFieldShowsOnlyTheUserName();
    void passwordAndPinAreMasked();

private:
    void Setup(const QStringList &arguments);
    void Teardown();
    QStringList Log() {
        return Child<QPlainTextEdit>(m_app->Form1(), "Memo1")
            ->toPlainText()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void Click(const char *button) { Child<QPushButton>(m_app->Form1(), button)->click(); }
    void SetCodeField(const char *name, const QString &code) {
        Child<QLineEdit>(m_app->Form1(), name)->setText(code);
    }
    // Runs one command with the output streams captured, then looks for the secrets in
    // everything the technician or a log could see; a find is recorded with `what`.
    void Run(const QString &what, const std::function<void()> &command);
    // Opens the dialog with its button, sets fields, and presses "Akceptuj".
    void EditInDialog(QDialog &dialog, const char *opener,
                      const QList<std::pair<const char *, QString>> &texts);
    // The writes are not answered, so the program cannot wait for the device: the device may
    // still be taking a write in when the command ends. On a real line its echo has come back
    // while it was being sent; let the simulated device catch up before the next command
    // opens the port and would take that echo for the first line of its own exchange.
    void AwaitHeard(const QStringList &expected) {
        QTRY_COMPARE_WITH_TIMEOUT(Heard(), expected, 5000);
    }
    QStringList Heard() {
        QStringList heard;
        for (const QString &entry : m_sim->Received()) {
            heard.append(entry.section(QLatin1Char(' '), 1, 1) + QLatin1Char(' ') +
                         entry.section(QLatin1Char(' '), 3, 3));
        }
        return heard;
    }

    std::unique_ptr<DevSim> m_sim;
    std::unique_ptr<Programator> m_app;
    std::unique_ptr<MessageBoxCatcher> m_catcher;
    std::unique_ptr<OutputCapture> m_output;
    QStringList m_leaks;
    qsizetype m_boxesSeen = 0;
    qsizetype m_messagesSeen = 0;
};

void SecretsTest::initTestCase() {
    qunsetenv("PROGRAMATOR_FACTORY_CODE");
    g_previousHandler = qInstallMessageHandler(KeepMessage);
}

void SecretsTest::cleanupTestCase() {
    qInstallMessageHandler(g_previousHandler);
}

void SecretsTest::Setup(const QStringList &arguments) {
    m_sim = std::make_unique<DevSim>(arguments);
    QVERIFY(m_sim->Start());
    QVERIFY(m_sim->SetCode(QStringLiteral("encoder"), kEncoderCode));
    QVERIFY(m_sim->SetCode(QStringLiteral("gprs"), kGprsCode));
    m_app = std::make_unique<Programator>();
    // Short enough for the time-outs below, long enough for a slave reply on a busy machine.
    m_app->Form1().Link().SetTiming({2500});
    m_app->Form1().SetSlavePauses(50, 50);
    m_catcher = std::make_unique<MessageBoxCatcher>();
    m_output = std::make_unique<OutputCapture>();
    QVERIFY(m_output->Open());
    m_leaks.clear();
    g_messages.clear();
    m_boxesSeen = 0;
    m_messagesSeen = 0;
    SetCodeField("Edit1", kEncoderCode);
    SetCodeField("Edit2", kNewEncoderCode);
    SetCodeField("Edit4", kGprsCode);
    SetCodeField("Edit5", kNewMasterCode);
}

void SecretsTest::Teardown() {
    m_catcher.reset();
    m_app.reset();
    m_sim.reset();
    m_output.reset();
}

void SecretsTest::Run(const QString &what, const std::function<void()> &command) {
    {
        m_output->Begin();
        auto restore = qScopeGuard([this] { m_output->End(); });
        command();
    }
    const QString output = m_output->TakeNew();
    if (QTest::currentTestFailed()) {
        // A failure inside the command was reported into the capture: show it after all.
        std::fputs(output.toLocal8Bit().constData(), stderr);
    }
    // The log as the command left it; of the rest only what this command added, so each
    // find is put down to the command that caused it.
    const QList<std::pair<const char *, QString>> places = {
        {"log", Log().join(QLatin1Char('\n'))},
        {"message box", m_catcher->boxes.mid(m_boxesSeen).join(QLatin1Char('\n'))},
        {"stdout/stderr", output},
        {"Qt message", g_messages.mid(m_messagesSeen).join(QLatin1Char('\n'))},
    };
    m_boxesSeen = m_catcher->boxes.size();
    m_messagesSeen = g_messages.size();
    for (const auto &[place, text] : places) {
        for (const QString &secret : SecretForms()) {
            if (text.contains(secret)) {
                m_leaks.append(QStringLiteral("%1: %2 in %3").arg(what, secret, place));
            }
        }
    }
}

void SecretsTest::EditInDialog(QDialog &dialog, const char *opener,
                               const QList<std::pair<const char *, QString>> &texts) {
    bool entered = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (entered || !dialog.isVisible()) {
            return;
        }
        entered = true;
        poll.stop();
        for (const auto &[name, text] : texts) {
            dialog.findChild<QLineEdit *>(QLatin1String(name))->setText(text);
        }
        dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    poll.start(5);
    Click(opener);
    QVERIFY(entered);
}

void SecretsTest::secretsNeverShown_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("odometer");
    QTest::newRow("odometer layout") << QStringList() << true;
    QTest::newRow("basic layout") << QStringList{"--version", "20"} << false;
}

void SecretsTest::secretsNeverShown() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, odometer);
    Setup(arguments);
    auto teardown = qScopeGuard([this] { Teardown(); });
    const QString readFailed = QStringLiteral("Błąd w odczycie danych. Spróbuj ponownie!");
    const QString aborted = QStringLiteral("Programowanie przerwane");
    auto boxCount = [this] { return m_catcher->boxes.size(); };
    const QString password = WritablePassword(odometer);

    // Reads, then the secrets typed into "Sieć GPRS".
    Run("Odczyt", [&] { Click("Button1"); });
    QCOMPARE(Log().value(1), QStringLiteral("Poprawnie odczytane dane GPS"));
    Run("Odczyt master", [&] { Click("Button8"); });
    QCOMPARE(Log().value(1), QStringLiteral("Poprawnie odczytane dane Master"));
    Run("Odczyt slave", [&] { Click("Button14"); });
    QCOMPARE(Log().value(1), QStringLiteral("Poprawnie odczytane dane Slave"));
    Run("Sieć GPRS", [&] {
        EditInDialog(m_app->Form7(), "Button12",
                     {{"Edit3", kUser}, {"Edit4", password}, {"Edit5", kPin}});
    });
    QCOMPARE(m_app->State().Slave.GprsPassword, password);
    QCOMPARE(m_app->State().Slave.SimPin, kPin);

    // Successful writes, each taken by the device.
    QVERIFY(m_sim->ClearReceived());
    Run("Zapis", [&] { Click("Button2"); });
    QCOMPARE(Log().last(), QStringLiteral("Poprawnie zapisane dane GPS"));
    Run("Zapis master", [&] { Click("Button9"); });
    QCOMPARE(Log().last(), QStringLiteral("Poprawnie zapisane dane Master"));
    AwaitHeard({"encoder-write applied", "master-write applied"});
    // The master write gave the GPRS unit the new code; the slave write still carries the
    // current one.
    QVERIFY(m_sim->SetCode(QStringLiteral("gprs"), kGprsCode));
    Run("Zapis slave", [&] { Click("Button15"); });
    QCOMPARE(Log().last(), QStringLiteral("Poprawnie zapisane dane Slave 2"));
    AwaitHeard({"encoder-write applied", "master-write applied", "slave-read answered",
                "slave-write-1 applied", "slave-write-2 applied"});
    // The device holds the secrets now; in the basic layout every slave read carries the
    // whole password and the PIN back.
    Run("Odczyt slave with the secrets on the device", [&] { Click("Button14"); });
    QCOMPARE(Log().value(1), QStringLiteral("Poprawnie odczytane dane Slave"));
    QCOMPARE(m_app->State().Slave.SimPin, kPin);
    if (!odometer) {
        QCOMPARE(m_app->State().Slave.GprsPassword, kPassword);
    }
    Run("Sieć GPRS again", [&] {
        EditInDialog(m_app->Form7(), "Button12", {{"Edit4", password}, {"Edit5", kPin}});
    });

    // The device has other codes: it ignores the writes, which the program cannot tell.
    QVERIFY(m_sim->SetCode(QStringLiteral("encoder"), QStringLiteral("00000000")));
    QVERIFY(m_sim->SetCode(QStringLiteral("gprs"), QStringLiteral("00000000")));
    QVERIFY(m_sim->ClearReceived());
    Run("Zapis, wrong code at the device", [&] { Click("Button2"); });
    Run("Zapis master, wrong code at the device", [&] { Click("Button9"); });
    AwaitHeard({"encoder-write rejected", "master-write rejected"});
    Run("Zapis slave, wrong code at the device", [&] { Click("Button15"); });
    AwaitHeard({"encoder-write rejected", "master-write rejected", "slave-read answered",
                "slave-write-1 rejected", "slave-write-2 rejected"});
    QVERIFY(m_sim->SetCode(QStringLiteral("encoder"), kEncoderCode));
    QVERIFY(m_sim->SetCode(QStringLiteral("gprs"), kGprsCode));

    // Refusals: a code one digit short or long or with a letter that is not hex, a secret
    // with a character the device cannot store, an ordinary field the write refuses.
    struct CodeRefusal {
        const char *what;
        const char *field;
        QString code;
        QString good;
        const char *write;
    };
    const CodeRefusal codeRefusals[] = {
        {"Zapis, current code short", "Edit1", kEncoderCode.left(7), kEncoderCode, "Button2"},
        {"Zapis, new code long", "Edit2", kNewEncoderCode + QLatin1Char('0'), kNewEncoderCode,
         "Button2"},
        {"Zapis master, current code not hex", "Edit4", kGprsCode.left(7) + QLatin1Char('G'),
         kGprsCode, "Button9"},
        {"Zapis slave, current code not hex", "Edit4", kGprsCode.left(7) + QLatin1Char('G'),
         kGprsCode, "Button15"},
        {"Zapis master, new code short", "Edit5", kNewMasterCode.left(7), kNewMasterCode,
         "Button9"},
    };
    for (const CodeRefusal &refusal : codeRefusals) {
        SetCodeField(refusal.field, refusal.code);
        const qsizetype before = boxCount();
        Run(QString::fromLatin1(refusal.what), [&] { Click(refusal.write); });
        QVERIFY2(boxCount() == before + 1, refusal.what);
        SetCodeField(refusal.field, refusal.good);
    }
    QList<std::pair<const char *, QString>> secretRefusals = {
        {"Edit4", QStringLiteral("Ж") + kPassword},
        {"Edit5", kPin + QStringLiteral("Ж")},
        {"Edit5", kPin + kPin},
    };
    if (odometer) {
        secretRefusals.append({"Edit4", kPassword});
    }
    for (const auto &refusal : secretRefusals) {
        Run("Sieć GPRS, refused text",
            [&] { EditInDialog(m_app->Form7(), "Button12", {refusal}); });
        const qsizetype before = boxCount();
        Run(QStringLiteral("Zapis slave, %1 refused").arg(QLatin1String(refusal.first)),
            [&] { Click("Button15"); });
        QCOMPARE(boxCount(), before + 1);
        QCOMPARE(Log().last(), aborted);
        Run("Sieć GPRS, secrets back", [&] {
            EditInDialog(m_app->Form7(), "Button12", {{"Edit4", password}, {"Edit5", kPin}});
        });
    }
    Run("Pakiet informacyjny", [&] {
        EditInDialog(m_app->Form5(), "Button7", {{"Edit1", QStringLiteral("abc")}});
    });
    qsizetype before = boxCount();
    Run("Zapis, interval refused", [&] { Click("Button2"); });
    QCOMPARE(boxCount(), before + 1);
    Run("Pakiet informacyjny again", [&] {
        EditInDialog(m_app->Form5(), "Button7", {{"Edit1", QStringLiteral("15")}});
    });
    if (odometer) {
        Run("Licznik km", [&] {
            EditInDialog(m_app->Form10(), "Button16", {{"Edit3", QStringLiteral("-1")}});
        });
        before = boxCount();
        Run("Zapis slave, odometer refused", [&] { Click("Button15"); });
        QCOMPARE(boxCount(), before + 1);
        Run("Licznik km again", [&] {
            EditInDialog(m_app->Form10(), "Button16", {{"Edit3", QStringLiteral("0")}});
        });
    }

    // Another version on the device: the slave write stops after its check.
    const QString slaveBlock = m_sim->Block(QStringLiteral("slave"));
    QString otherVersion = slaveBlock;
    otherVersion.replace(2 * 111, 2, QStringLiteral("21"));
    QVERIFY(m_sim->SetBlock(QStringLiteral("slave"), otherVersion));
    before = boxCount();
    Run("Zapis slave, other version", [&] { Click("Button15"); });
    QCOMPARE(boxCount(), before + 1);
    QCOMPARE(Log().last(), aborted);
    QVERIFY(m_sim->SetBlock(QStringLiteral("slave"), slaveBlock));

    // A silent device and damaged replies.
    for (const char *fault : {"silent", "bad-check", "short"}) {
        QVERIFY(m_sim->SetFault(QLatin1String(fault)));
        for (const char *read : {"Button1", "Button8", "Button14"}) {
            Run(QStringLiteral("%1 read, %2").arg(QLatin1String(read), QLatin1String(fault)),
                [&] { Click(read); });
            QCOMPARE(Log().value(1), readFailed);
        }
        Run(QStringLiteral("Zapis slave, %1").arg(QLatin1String(fault)),
            [&] { Click("Button15"); });
        QCOMPARE(Log().last(), aborted);
    }
    QVERIFY(m_sim->SetFault(QStringLiteral("none")));

    // A port that cannot be opened.
    QTemporaryDir nowhere;
    qputenv("PROGRAMATOR_COM2", QFile::encodeName(nowhere.filePath(QStringLiteral("missing"))));
    auto unmap = qScopeGuard([] { qunsetenv("PROGRAMATOR_COM2"); });
    m_app->Form1().Link().SelectedPort = 1;
    for (const char *command : {"Button1", "Button2", "Button9", "Button14", "Button15"}) {
        before = boxCount();
        Run(QStringLiteral("%1, port busy").arg(QLatin1String(command)), [&] { Click(command); });
        QVERIFY2(boxCount() == before + 1, command);
        QVERIFY2(m_catcher->boxes.last().startsWith(QLatin1String("PortBusyBox|")),
                 qPrintable(m_catcher->boxes.last()));
    }
    m_app->Form1().Link().SelectedPort = 0;

    QCOMPARE(m_leaks, QStringList());
}

void SecretsTest::userFieldShowsOnlyTheUserName_data() {
    secretsNeverShown_data();
}

void SecretsTest::userFieldShowsOnlyTheUserName() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, odometer);
    Setup(arguments);
    auto teardown = qScopeGuard([this] { Teardown(); });
    Click("Button14");
    QCOMPARE(Log().value(1), QStringLiteral("Poprawnie odczytane dane Slave"));
    EditInDialog(m_app->Form7(), "Button12",
                 {{"Edit3", kUser}, {"Edit4", WritablePassword(odometer)}});
    QVERIFY(m_sim->ClearReceived());
    Click("Button15");
    QCOMPARE(Log().last(), QStringLiteral("Poprawnie zapisane dane Slave 2"));
    AwaitHeard({"slave-read answered", "slave-write-1 applied", "slave-write-2 applied"});
    // The user name fills its 16 bytes; the password's bytes come right after it.
    QCOMPARE(m_sim->Block(QStringLiteral("slave")).mid(2 * 80, 34),
             QString::fromLatin1((kUser.toLatin1() + 'T').toHex().toUpper()));

    Click("Button14");
    QCOMPARE(Log().value(1), QStringLiteral("Poprawnie odczytane dane Slave"));
    QCOMPARE(m_app->State().Slave.GprsUser, kUser);
    // And the dialog shows exactly that.
    TForm7 &network = m_app->Form7();
    QString shown;
    bool opened = false;
    QTimer::singleShot(0, &network, [&] {
        opened = network.isVisible();
        shown = Child<QLineEdit>(network, "Edit3")->text();
        network.Button2Click();
    });
    Click("Button12");
    QVERIFY(opened);
    QCOMPARE(shown, kUser);
}

void SecretsTest::passwordAndPinAreMasked() {
    Setup({});
    auto teardown = qScopeGuard([this] { Teardown(); });
    Click("Button14");
    TForm7 &network = m_app->Form7();
    auto *password = Child<QLineEdit>(network, "Edit4");
    auto *pin = Child<QLineEdit>(network, "Edit5");
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(pin->echoMode(), QLineEdit::Password);
    QString passwordShown;
    QString pinShown;
    QTimer::singleShot(0, &network, [&] {
        password->setText(kPassword);
        pin->setText(kPin);
        passwordShown = password->displayText();
        pinShown = pin->displayText();
        network.Button1Click();
    });
    Click("Button12");
    QVERIFY(!passwordShown.isEmpty());
    QVERIFY(!pinShown.isEmpty());
    // One mask character per character, none of the secret's own; the whole text is stored.
    QCOMPARE(passwordShown.size(), kPassword.size());
    QCOMPARE(pinShown.size(), kPin.size());
    QCOMPARE(QString(passwordShown.size(), passwordShown.at(0)), passwordShown);
    QVERIFY(!kPassword.contains(passwordShown.at(0)));
    QVERIFY(!kPin.contains(pinShown.at(0)));
    QCOMPARE(m_app->State().Slave.GprsPassword, kPassword);
    QCOMPARE(m_app->State().Slave.SimPin, kPin);
}

QTEST_MAIN(SecretsTest)
#include "tst_secrets.moc"
