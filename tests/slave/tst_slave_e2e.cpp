// The slave block end to end: the real program with its real serial layer against the
// simulated device on a pseudo-terminal, in both layouts. Read, edit in the dialogs, write,
// and read back; the device's own memory and its record of the line are the judges.

#include "DevSim.h"
#include "MessageBoxCatcher.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "slave/SlaveCodec.h"
#include "ui/slave/Unit10.h"
#include "ui/slave/Unit7.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// A text field as the device keeps it: the bytes, one 00, blanks up to the width.
QString FieldHex(const QByteArray &bytes, int width) {
    QByteArray field = bytes + '\0' + QByteArray(width, ' ');
    return QString::fromLatin1(field.left(width).toHex().toUpper());
}

struct LineRecord {
    qint64 ms = 0;
    QString kind;
    int length = 0;
    QString outcome;
};

QList<LineRecord> Records(const QStringList &received) {
    QList<LineRecord> records;
    for (const QString &entry : received) {
        const QStringList parts = entry.split(QLatin1Char(' '));
        if (parts.size() == 4) {
            records.append(
                {parts.at(0).toLongLong(), parts.at(1), parts.at(2).toInt(), parts.at(3)});
        }
    }
    return records;
}

QStringList LogLines(TForm1 &form1) {
    return form1.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))
        ->toPlainText()
        .split(QLatin1Char('\n'));
}

QString Caption(TForm1 &form1) {
    return form1.findChild<QLabel *>(QStringLiteral("Label3"))->text();
}

// Runs a modal dialog opened by `button`, sets its fields and presses "Akceptuj".
void EditInDialog(QObject *context, QDialog &dialog, QPushButton *button,
                  const QList<std::pair<const char *, QString>> &texts) {
    QTimer::singleShot(0, context, [&dialog, texts] {
        for (const auto &[name, text] : texts) {
            dialog.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
        }
        dialog.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    button->click();
}

} // namespace

class SlaveEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void readEditWriteReadBack_data();
    void readEditWriteReadBack();
    void swappedDeviceIsNotWritten();
};

void SlaveEndToEndTest::initTestCase() {
    qunsetenv("PROGRAMATOR_FACTORY_CODE");
    ApplyLookAndFeel(*qApp);
}

void SlaveEndToEndTest::readEditWriteReadBack_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("odometer");
    QTest::newRow("odometer layout") << QStringList() << true;
    QTest::newRow("basic layout") << QStringList{"--version", "20"} << false;
}

void SlaveEndToEndTest::readEditWriteReadBack() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, odometer);
    DevSim sim(arguments);
    QVERIFY(sim.Start());
    MessageBoxCatcher catcher;
    Programator app;
    TForm1 &form1 = app.Form1();
    auto button = [&form1](const char *name) {
        return form1.findChild<QPushButton *>(QString::fromLatin1(name));
    };

    form1.Button14Click();
    QCOMPARE(LogLines(form1).constLast(), QStringLiteral("Poprawnie odczytane dane Slave"));
    QCOMPARE(Caption(form1),
             odometer ? QStringLiteral("Wersja: FF") : QStringLiteral("Wersja: 20"));
    QCOMPARE(button("Button16")->isEnabled(), odometer);
    const SlaveSettings read = app.State().Slave;
    QCOMPARE(read.GprsApn, QStringLiteral("internet"));
    QCOMPARE(read.GprsUser, QStringLiteral("gprs"));
    if (odometer) {
        QCOMPARE(read.Odometer, QStringLiteral("8000000"));
        QCOMPARE(read.DeviceCode, QStringLiteral("1234"));
    }

    // The odometer layout keeps byte 96 alone for the password.
    const QString password = odometer ? QStringLiteral("H") : QStringLiteral("Hasło1");
    EditInDialog(this, app.Form7(), button("Button12"),
                 {{"Edit2", QStringLiteral("żółw.apn.pl")},
                  {"Edit4", password},
                  {"Edit6", QStringLiteral("+48500600700")}});
    if (odometer) {
        EditInDialog(this, app.Form10(), button("Button16"),
                     {{"Edit1", QStringLiteral("10000")}, {"Edit3", QStringLiteral("123456")}});
    }
    QCOMPARE(app.State().Slave.GprsApn, QStringLiteral("żółw.apn.pl"));

    QVERIFY(sim.ClearReceived());
    form1.Button15Click();
    QCOMPARE(catcher.boxes, QStringList());
    QCOMPARE(LogLines(form1),
             QStringList({"Programowanie - Zapis SLAVE 1", "Poprawnie zapisane dane SLAVE 1",
                          "Programowanie - Zapis SLAVE 2", "Poprawnie zapisane dane Slave 2"}));

    // The device's memory holds the edits, byte for byte, and kept what was not edited.
    const QString block = sim.Block(QStringLiteral("slave"));
    QCOMPARE(block.size(), 256);
    QCOMPARE(block.mid(0, 64), FieldHex(QByteArray("\xBF\xF3\xB3w.apn.pl"), 32));
    QCOMPARE(block.mid(2 * 64, 32), FieldHex("+48500600700", 16));
    QCOMPARE(block.mid(2 * 80, 32), FieldHex("gprs", 16));
    if (odometer) {
        QCOMPARE(block.mid(2 * 96, 2), QStringLiteral("48"));
        QCOMPARE(block.mid(2 * 97, 6), QStringLiteral("102700"));
        QCOMPARE(block.mid(2 * 105, 8), QStringLiteral("40E20100"));
        QCOMPARE(block.mid(2 * 111, 6), QStringLiteral("FF1234"));
    } else {
        QCOMPARE(block.mid(2 * 96, 32), FieldHex("Has\xB3o1", 16));
        QCOMPARE(block.mid(2 * 112), QString(32, QLatin1Char('0')));
    }

    // On the line: the verification read, then the two frames, the second one after the
    // 1000 ms pause of the first exchange, the 500 ms gap and the 1000 ms pause of the second.
    const QList<LineRecord> lines = Records(sim.Received());
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0).kind, QStringLiteral("slave-read"));
    QCOMPARE(lines.at(0).outcome, QStringLiteral("answered"));
    QCOMPARE(lines.at(1).kind, QStringLiteral("slave-write-1"));
    QCOMPARE(lines.at(2).kind, QStringLiteral("slave-write-2"));
    for (int i : {1, 2}) {
        QCOMPARE(lines.at(i).length, 151);
        QCOMPARE(lines.at(i).outcome, QStringLiteral("applied"));
    }
    const qint64 readToFirst = lines.at(1).ms - lines.at(0).ms;
    const qint64 firstToSecond = lines.at(2).ms - lines.at(1).ms;
    qInfo("read -> frame 1: %lld ms, frame 1 -> frame 2: %lld ms", readToFirst, firstToSecond);
    // Frame 1 goes out as soon as the verification has its reply: no pause before it.
    QVERIFY2(readToFirst < 1000, qPrintable(QString::number(readToFirst)));
    QVERIFY2(firstToSecond >= 2450 && firstToSecond < 3500,
             qPrintable(QString::number(firstToSecond)));

    // Reading back gives the edits.
    form1.Button14Click();
    const SlaveSettings back = app.State().Slave;
    QCOMPARE(back.GprsApn, QStringLiteral("żółw.apn.pl"));
    QCOMPARE(back.PhoneNumber, QStringLiteral("+48500600700"));
    QCOMPARE(back.GprsUser, QStringLiteral("gprs"));
    if (odometer) {
        QCOMPARE(back.DriftLength, QStringLiteral("10000"));
        QCOMPARE(back.Odometer, QStringLiteral("123456"));
        QCOMPARE(back.DriftWidth, read.DriftWidth);
        QCOMPARE(back.DeviceCode, read.DeviceCode);
        QCOMPARE(Caption(form1), QStringLiteral("Wersja: FF"));
        // The password ends at byte 96; it does not run on into the numbers.
        QCOMPARE(back.GprsPassword, QStringLiteral("H"));
    } else {
        QCOMPARE(back.GprsPassword, QStringLiteral("Hasło1"));
        QCOMPARE(Caption(form1), QStringLiteral("Wersja: 20"));
    }
}

void SlaveEndToEndTest::swappedDeviceIsNotWritten() {
    DevSim sim;
    QVERIFY(sim.Start());
    MessageBoxCatcher catcher;
    Programator app;
    TForm1 &form1 = app.Form1();
    form1.Button14Click();
    QCOMPARE(Caption(form1), QStringLiteral("Wersja: FF"));

    // Another device of another version is connected before the write.
    QString other = sim.Block(QStringLiteral("slave"));
    other.replace(2 * 111, 2, QStringLiteral("FE"));
    QVERIFY(sim.SetBlock(QStringLiteral("slave"), other));
    app.State().Slave.GprsApn = QStringLiteral("nie.dla.tego.urzadzenia");
    QVERIFY(sim.ClearReceived());

    form1.Button15Click();
    QCOMPARE(catcher.Texts(), QStringList{"Błąd wersji kodera!. Odczytaj ponownie"});
    QCOMPARE(LogLines(form1).constLast(), QStringLiteral("Programowanie przerwane"));
    QCOMPARE(sim.Block(QStringLiteral("slave")), other);
    const QList<LineRecord> lines = Records(sim.Received());
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.at(0).kind, QStringLiteral("slave-read"));
}

QTEST_MAIN(SlaveEndToEndTest)
#include "tst_slave_e2e.moc"
