// A write's bytes reach the device at 9600 8N1 whatever speed the port was left at before:
// the program must not close the port, which puts the old settings back at once, while the
// tail of a frame is still on its way. The simulated device takes its input at 9600 baud, so
// the pseudo-terminal holds unsent bytes as a real port would, and it notes the port's
// settings as each line's last byte arrives.

#include "DevSim.h"
#include "MessageBoxCatcher.h"
#include "ProgramWindow.h"
#include "app/Application.h"
#include "app/Unit1.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

namespace {

const QString kAtLineSpeed = QStringLiteral("9600 8N1 none");

// What a terminal or another tool may leave behind: the port at another speed, with settings
// that survive the closing because nothing restores them.
bool LeavePortAt38400(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    termios settings{};
    bool ok = tcgetattr(fd, &settings) == 0;
    if (ok) {
        cfsetispeed(&settings, B38400);
        cfsetospeed(&settings, B38400);
        ok = tcsetattr(fd, TCSANOW, &settings) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace

class WriteLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everyRequestArrivesAtLineSpeed_data();
    void everyRequestArrivesAtLineSpeed();

private:
    QStringList Log() const { return LogLines(m_app->Form1()); }
    void Click(const QString &button) { m_app->Form1().findChild<QPushButton *>(button)->click(); }

    std::unique_ptr<DevSim> m_sim;
    std::unique_ptr<Programator> m_app;
};

void WriteLineTest::initTestCase() {
    m_sim = std::make_unique<DevSim>();
    QVERIFY(m_sim->Start());
    m_app = std::make_unique<Programator>();
    // The pause after the first slave frame shorter than the frame's time on the line, so
    // that frame too is still going out when its exchange ends; the gap after it longer, so
    // the next opening does not set the speed right again by chance before the frame is in.
    m_app->Form1().SetSlavePauses(50, 300);
}

void WriteLineTest::cleanupTestCase() {
    m_app.reset();
    m_sim.reset();
}

void WriteLineTest::everyRequestArrivesAtLineSpeed_data() {
    QTest::addColumn<QString>("readButton");
    QTest::addColumn<QString>("writeButton");
    QTest::addColumn<QString>("writeKind");
    QTest::addColumn<QString>("successLine");
    // Every line the device hears: the read, then the write (the slave write adds its
    // verification read and a second frame).
    QTest::addColumn<int>("lines");
    QTest::newRow("Zapis") << QStringLiteral("Button1") << QStringLiteral("Button2")
                           << QStringLiteral("encoder-write")
                           << QStringLiteral("Poprawnie zapisane dane GPS") << 2;
    QTest::newRow("Zapis master") << QStringLiteral("Button8") << QStringLiteral("Button9")
                                  << QStringLiteral("master-write")
                                  << QStringLiteral("Poprawnie zapisane dane Master") << 2;
    QTest::newRow("Zapis slave, frame 1")
        << QStringLiteral("Button14") << QStringLiteral("Button15")
        << QStringLiteral("slave-write-1") << QStringLiteral("Poprawnie zapisane dane SLAVE 1")
        << 4;
    QTest::newRow("Zapis slave, frame 2")
        << QStringLiteral("Button14") << QStringLiteral("Button15")
        << QStringLiteral("slave-write-2") << QStringLiteral("Poprawnie zapisane dane Slave 2")
        << 4;
}

void WriteLineTest::everyRequestArrivesAtLineSpeed() {
    QFETCH(QString, readButton);
    QFETCH(QString, writeButton);
    QFETCH(QString, writeKind);
    QFETCH(QString, successLine);
    QFETCH(int, lines);
    MessageBoxCatcher boxes;
    QVERIFY(LeavePortAt38400(m_sim->DevicePath()));
    QVERIFY(m_sim->ClearReceived());

    Click(readButton);
    QVERIFY2(Log().last().startsWith(QStringLiteral("Poprawnie odczytane")),
             qPrintable(Log().join(QLatin1Char('|'))));
    Click(writeButton);
    QVERIFY2(Log().contains(successLine), qPrintable(Log().join(QLatin1Char('|'))));
    QVERIFY(boxes.boxes.isEmpty());

    // The device may still be taking in a frame's tail after the command has ended; waiting
    // for every line also keeps one row's tail out of the next row.
    QStringList received;
    const QDeadlineTimer deadline(3000);
    do {
        QTest::qWait(20);
        received = m_sim->Received();
    } while (received.size() < lines && !deadline.hasExpired());
    QVERIFY2(received.size() == lines, qPrintable(received.join(QLatin1Char(';'))));
    const QStringList settings = m_sim->LineSettings();
    QCOMPARE(settings.size(), received.size());

    qsizetype write = -1;
    for (qsizetype i = 0; i < received.size(); ++i) {
        if (received.at(i).section(QLatin1Char(' '), 1, 1) == writeKind) {
            write = i;
        }
    }
    QVERIFY2(write >= 0, qPrintable(received.join(QLatin1Char(';'))));
    QCOMPARE(received.at(write).section(QLatin1Char(' '), 3, 3), QStringLiteral("applied"));
    QCOMPARE(settings.at(write), kAtLineSpeed);
    // The reads too, and the other slave frame.
    for (qsizetype i = 0; i < received.size(); ++i) {
        QVERIFY2(settings.at(i) == kAtLineSpeed,
                 qPrintable(received.at(i) + QStringLiteral(" arrived at ") + settings.at(i)));
    }
}

QTEST_MAIN(WriteLineTest)
#include "tst_writeline.moc"
