// The master block end to end: the program's own windows and serial layer against the
// simulated device on a pseudo-terminal.

#include "DevSim.h"
#include "ProgramWindow.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "ui/master/Unit6.h"
#include "ui/master/Unit8.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Reply bytes 3-58 as the device holds them: a spare byte, test every 20 min to 10.1.2.3,
// routes 192.168.5.1..8, ports 4000..4007 low byte first, two spare bytes.
QString DeviceBlock(const QString &route2 = QStringLiteral("C0A80503"),
                    const QString &port2 = QStringLiteral("A20F")) {
    QString block = QStringLiteral("3C") + QStringLiteral("14") + QStringLiteral("0A010203");
    for (int i = 0; i < 8; ++i) {
        block += i == 2 ? route2
                        : QStringLiteral("C0A805%1").arg(i + 1, 2, 16, QLatin1Char('0')).toUpper();
    }
    for (int i = 0; i < 8; ++i) {
        const int port = 4000 + i;
        block += i == 2 ? port2
                        : QStringLiteral("%1%2")
                              .arg(port & 0xFF, 2, 16, QLatin1Char('0'))
                              .arg(port >> 8, 2, 16, QLatin1Char('0'))
                              .toUpper();
    }
    return block + QStringLiteral("5AA5");
}

} // namespace

class MasterEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void editedRouteIsWrittenAndReadBack();
    void writeCarriesBothAccessCodes();

private:
    QStringList Log() {
        return Child<QPlainTextEdit>(m_app->Form1(), QStringLiteral("Memo1"))
            ->toPlainText()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void Click(const QString &button) { Child<QPushButton>(m_app->Form1(), button)->click(); }
    void SetCodes(const QString &current, const QString &next) {
        Child<QLineEdit>(m_app->Form1(), QStringLiteral("Edit4"))->setText(current);
        Child<QLineEdit>(m_app->Form1(), QStringLiteral("Edit5"))->setText(next);
    }
    // The write is not answered; wait until the device has taken the line in.
    bool DeviceGotWrite(const QString &outcome) {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            for (const QString &entry : m_sim->Received()) {
                if (entry.section(QLatin1Char(' '), 1, 1) == QLatin1String("master-write")) {
                    return entry.section(QLatin1Char(' '), 3, 3) == outcome;
                }
            }
            QTest::qWait(20);
        }
        return false;
    }

    DevSim *m_sim = nullptr;
    Programator *m_app = nullptr;
};

void MasterEndToEndTest::init() {
    m_sim = new DevSim;
    QVERIFY(m_sim->Start());
    QVERIFY(m_sim->SetBlock(QStringLiteral("master"), DeviceBlock()));
    // The real serial port; COM1 is mapped to the simulator's pseudo-terminal.
    m_app = new Programator;
}

void MasterEndToEndTest::cleanup() {
    delete m_app;
    m_app = nullptr;
    delete m_sim;
    m_sim = nullptr;
}

void MasterEndToEndTest::editedRouteIsWrittenAndReadBack() {
    Click(QStringLiteral("Button8"));
    QCOMPARE(Log(), (QStringList{QStringLiteral("Programowanie - Odczyt Master"),
                                 QStringLiteral("Poprawnie odczytane dane Master")}));
    QCOMPARE(m_app->State().Master.RouteAddress[2], QStringLiteral("192.168.5.3"));
    QCOMPARE(m_app->State().Master.RoutePort[2], QStringLiteral("4002"));
    QCOMPARE(m_app->State().Master.NetTestInterval, QStringLiteral("20"));

    TForm6 &routing = m_app->Form6();
    routing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&routing));
    Child<QLineEdit>(routing, QStringLiteral("Edit3"))->setText(QStringLiteral("172.20.0.9"));
    Child<QLineEdit>(routing, QStringLiteral("Edit11"))->setText(QStringLiteral("8080"));
    QTest::mouseClick(Child<QPushButton>(routing, QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY(!routing.isVisible());

    QVERIFY(m_sim->ClearReceived());
    SetCodes(QStringLiteral("52617384"), QStringLiteral("52617384"));
    Click(QStringLiteral("Button9"));
    QCOMPARE(Log(), (QStringList{QStringLiteral("Programowanie - Zapis MASTER"),
                                 QStringLiteral("Poprawnie zapisane dane Master")}));
    QVERIFY(DeviceGotWrite(QStringLiteral("applied")));
    // Only route 0x02 changed; the spare bytes around the settings are the device's own.
    QCOMPARE(m_sim->Block(QStringLiteral("master")),
             DeviceBlock(QStringLiteral("AC140009"), QStringLiteral("901F")));

    // The device echoes the write at 9600 baud (136 characters, about 142 ms) after the
    // program has already let go of the port; a read started meanwhile would take the echo's
    // tail for its first line. Let the echo end, as it always has before a person clicks again.
    QTest::qWait(600);

    // A fresh read brings the written values back into the settings and the dialog.
    m_app->State().Master = MasterSettings();
    Click(QStringLiteral("Button8"));
    QCOMPARE(Log().last(), QStringLiteral("Poprawnie odczytane dane Master"));
    QCOMPARE(m_app->State().Master.RouteAddress[2], QStringLiteral("172.20.0.9"));
    QCOMPARE(m_app->State().Master.RoutePort[2], QStringLiteral("8080"));
    routing.show();
    QVERIFY(QTest::qWaitForWindowExposed(&routing));
    QCOMPARE(Child<QLineEdit>(routing, QStringLiteral("Edit3"))->text(),
             QStringLiteral("172.20.0.9"));
    QCOMPARE(Child<QLineEdit>(routing, QStringLiteral("Edit11"))->text(), QStringLiteral("8080"));
    routing.reject();
}

void MasterEndToEndTest::writeCarriesBothAccessCodes() {
    QVERIFY(m_sim->SetCode(QStringLiteral("gprs"), QStringLiteral("1A2B3C4D")));
    // Reads always carry the factory code, so this one opens whatever the device's code is.
    Click(QStringLiteral("Button8"));
    QCOMPARE(Log().last(), QStringLiteral("Poprawnie odczytane dane Master"));
    TForm8 &test = m_app->Form8();
    test.show();
    QVERIFY(QTest::qWaitForWindowExposed(&test));
    Child<QLineEdit>(test, QStringLiteral("Edit1"))->setText(QStringLiteral("45"));
    QTest::mouseClick(Child<QPushButton>(test, QStringLiteral("Button1")), Qt::LeftButton);

    // With the factory code the device refuses the block and keeps its own.
    QVERIFY(m_sim->ClearReceived());
    SetCodes(QStringLiteral("52617384"), QStringLiteral("52617384"));
    Click(QStringLiteral("Button9"));
    QVERIFY(DeviceGotWrite(QStringLiteral("rejected")));
    QCOMPARE(m_sim->Block(QStringLiteral("master")), DeviceBlock());

    // With the device's code the block goes in and the new code replaces the old one.
    QVERIFY(m_sim->ClearReceived());
    SetCodes(QStringLiteral("1A2B3C4D"), QStringLiteral("0BADCAFE"));
    Click(QStringLiteral("Button9"));
    QVERIFY(DeviceGotWrite(QStringLiteral("applied")));
    QCOMPARE(m_sim->Block(QStringLiteral("master")).mid(2, 2), QStringLiteral("2D"));
    QCOMPARE(m_sim->Code(QStringLiteral("gprs")), QStringLiteral("0BADCAFE"));
}

QTEST_MAIN(MasterEndToEndTest)
#include "tst_master_e2e.moc"
