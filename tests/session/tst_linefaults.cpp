// Faults of the line, end to end: the real program with its real serial layer against the
// simulated device on a pseudo-terminal. For every read command and for the verification read
// that starts the slave write, each fault must end in the right log line, without a hang or a
// crash, with the block's settings and buttons as they were, and the next command must work.

#include "DevSim.h"
#include "MessageBoxCatcher.h"
#include "ProgramWindow.h"
#include "app/Application.h"
#include "app/Unit1.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

const QString kReadFailed = QStringLiteral("Błąd w odczycie danych. Spróbuj ponownie!");

struct Command {
    const char *button;
    const char *startLine;
    const char *successLine;
};

const Command kCommands[] = {
    {"Button1", "Programowanie - Odczyt GPS", "Poprawnie odczytane dane GPS"},
    {"Button8", "Programowanie - Odczyt Master", "Poprawnie odczytane dane Master"},
    {"Button14", "Programowanie - Odczyt Slave", "Poprawnie odczytane dane Slave"},
    {"Button15", "Weryfkacja - Odczyt Slave ", "Weryfikacja odczytane dane Slave"},
};

} // namespace

class LineFaultsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void faultEndsTheCommandCleanly_data();
    void faultEndsTheCommandCleanly();
    void readRightAfterAWriteSucceeds();

private:
    QStringList Log() const { return LogLines(m_app->Form1()); }
    QStringList EnabledButtons() const { return EnabledRuledButtons(m_app->Form1()); }
    void Click(const char *button) {
        m_app->Form1().findChild<QPushButton *>(QLatin1String(button))->click();
    }

    std::unique_ptr<DevSim> m_sim;
    std::unique_ptr<Programator> m_app;
};

void LineFaultsTest::initTestCase() {
    m_sim = std::make_unique<DevSim>();
    QVERIFY(m_sim->Start());
    m_app = std::make_unique<Programator>();
    // Shorter waits keep the run short; the device still paces its replies at 9600 baud.
    m_app->Form1().Link().SetTiming({1500});
    m_app->Form1().SetSlavePauses(50, 50);
    for (const char *button : {"Button1", "Button8", "Button14"}) {
        Click(button);
        QCOMPARE(Log().size(), 2);
    }
    QCOMPARE(EnabledButtons().size(), 14);
}

void LineFaultsTest::cleanupTestCase() {
    m_app.reset();
    m_sim.reset();
}

void LineFaultsTest::faultEndsTheCommandCleanly_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("settleMs");
    const struct {
        const char *fault;
        bool succeeds;
        int settleMs; // how long the device keeps talking after the command ended
    } faults[] = {
        {"none", true, 0},    {"silent", false, 0},       {"echo-only", false, 0},
        {"split", true, 0},   {"together", true, 0},      {"extra-lines", true, 1000},
        {"empty", false, 0},  {"short", false, 0},        {"bad-check", false, 0},
        {"garbage", true, 0}, {"long-line", false, 9500}, {"hangup", false, 300},
    };
    for (const auto &fault : faults) {
        for (int c = 0; c < 4; ++c) {
            QTest::addRow("%s %s", fault.fault, kCommands[c].button)
                << QString::fromLatin1(fault.fault) << c << fault.succeeds << fault.settleMs;
        }
    }
}

void LineFaultsTest::faultEndsTheCommandCleanly() {
    QFETCH(QString, fault);
    QFETCH(int, command);
    QFETCH(bool, succeeds);
    QFETCH(int, settleMs);
    const Command &cmd = kCommands[command];
    MessageBoxCatcher boxes;
    const ProgramState before = m_app->State();
    const QStringList buttonsBefore = EnabledButtons();
    QVERIFY(m_sim->SetFault(fault));
    QVERIFY(m_sim->ClearReceived());
    // Whatever happens below, the next row starts on a healthy, quiet line.
    auto restore = qScopeGuard([&] {
        m_sim->SetFault(QStringLiteral("none"));
        QTest::qWait(settleMs);
    });

    QElapsedTimer clock;
    clock.start();
    Click(cmd.button);
    QVERIFY2(clock.elapsed() < 5000, "a fault must not hold the command beyond its time-out");

    const QStringList log = Log();
    if (command == 3 && succeeds) {
        // The verification passed and the write went on: its log replaced the check's.
        QCOMPARE(log, (QStringList{QStringLiteral("Programowanie - Zapis SLAVE 1"),
                                   QStringLiteral("Poprawnie zapisane dane SLAVE 1"),
                                   QStringLiteral("Programowanie - Zapis SLAVE 2"),
                                   QStringLiteral("Poprawnie zapisane dane Slave 2")}));
    } else {
        QCOMPARE(log.at(0), QString::fromUtf8(cmd.startLine));
        QCOMPARE(log.at(1), succeeds ? QString::fromUtf8(cmd.successLine) : kReadFailed);
    }
    if (!succeeds) {
        QCOMPARE(m_app->State().Encoder, before.Encoder);
        QCOMPARE(m_app->State().Master, before.Master);
        QCOMPARE(m_app->State().Slave, before.Slave);
        if (command == 3) {
            QCOMPARE(log, (QStringList{QString::fromUtf8(cmd.startLine), kReadFailed,
                                       QStringLiteral("Programowanie przerwane")}));
            for (const QString &entry : m_sim->Received()) {
                QVERIFY2(!entry.contains(QStringLiteral("write")), qPrintable(entry));
            }
        }
    }
    QCOMPARE(EnabledButtons(), buttonsBefore);
    QVERIFY(boxes.boxes.isEmpty());

    // Back to a healthy line: the same command works at once (after the device has finished
    // whatever it was still sending).
    restore.dismiss();
    QVERIFY(m_sim->SetFault(QStringLiteral("none")));
    QTest::qWait(settleMs);
    Click(cmd.button);
    QCOMPARE(Log().last(), command == 3 ? QStringLiteral("Poprawnie zapisane dane Slave 2")
                                        : QString::fromUtf8(cmd.successLine));
}

void LineFaultsTest::readRightAfterAWriteSucceeds() {
    QVERIFY(m_sim->SetFault(QStringLiteral("none")));
    Click("Button9");
    QCOMPARE(Log().last(), QStringLiteral("Poprawnie zapisane dane Master"));
    Click("Button8");
    QCOMPARE(Log().last(), QStringLiteral("Poprawnie odczytane dane Master"));
}

QTEST_MAIN(LineFaultsTest)
#include "tst_linefaults.moc"
