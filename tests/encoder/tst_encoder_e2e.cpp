// The encoder/GPS block end to end: the whole program with its real serial layer against the
// simulated device on a pseudo-terminal. Read, edit in the dialogs, write, read back.

#include "DevSim.h"
#include "ProgramWindow.h"

#include "app/Application.h"
#include "app/Unit1.h"
#include "ui/encoder/Unit2.h"
#include "ui/encoder/Unit5.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Round-trips unchanged: no low bits in the quarter bytes, canonical codes in byte 12.
const QString kBlock = QStringLiteral("14030101280201020F3C3C2D7E02");

bool Open(QDialog &dialog) {
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

} // namespace

class EncoderEndToEndTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writtenEditReadsBack();
};

void EncoderEndToEndTest::writtenEditReadsBack() {
    DevSim sim;
    QVERIFY(sim.Start());
    QVERIFY(sim.SetBlock(QStringLiteral("encoder"), kBlock));
    QVERIFY(sim.SetCode(QStringLiteral("encoder"), QStringLiteral("A1B2C3D4")));

    Programator app;
    TForm1 &form1 = app.Form1();
    form1.Link().SelectedPort = 0; // COM1, mapped to the simulator
    QPlainTextEdit *log = Child<QPlainTextEdit>(form1, "Memo1");

    Child<QPushButton>(form1, "Button1")->click();
    QCOMPARE(log->toPlainText(),
             QStringLiteral("Programowanie - Odczyt GPS\nPoprawnie odczytane dane GPS"));
    QCOMPARE(app.State().Encoder.Base1RepeatInterval, QStringLiteral("5"));

    TForm2 &base = app.Form2();
    QVERIFY(Open(base));
    Child<QComboBox>(base, "ComboBox4")->setCurrentIndex(18); // "55" s
    Child<QComboBox>(base, "ComboBox5")->setEditText(QStringLiteral("0x1f"));
    base.Button1Click();
    TForm5 &info = app.Form5();
    QVERIFY(Open(info));
    Child<QLineEdit>(info, "Edit2")->setText(QStringLiteral("45"));
    info.Button1Click();

    // The current code typed in lowercase: sent as typed, equal in value to the device's.
    Child<QLineEdit>(form1, "Edit1")->setText(QStringLiteral("a1b2c3d4"));
    Child<QLineEdit>(form1, "Edit2")->setText(QStringLiteral("0A1B2C3D"));
    QVERIFY(sim.ClearReceived());
    Child<QPushButton>(form1, "Button2")->click();
    QCOMPARE(log->toPlainText(),
             QStringLiteral("Programowanie - Zapis GPS\nPoprawnie zapisane dane GPS"));
    QTRY_VERIFY_WITH_TIMEOUT(!sim.Received().isEmpty(), 5000);
    const QStringList received = sim.Received();
    QCOMPARE(received.size(), 1);
    QVERIFY2(received.first().endsWith(QLatin1String(" encoder-write 53 applied")),
             qPrintable(received.first()));

    // Exactly the three edits, nothing else; the address digits as typed (same value).
    const QString expected =
        QStringLiteral("DC030101280201") + QStringLiteral("1F") + QStringLiteral("0F2D3C2D7E02");
    QCOMPARE(sim.Block(QStringLiteral("encoder")), expected);
    QCOMPARE(sim.Code(QStringLiteral("encoder")), QStringLiteral("0A1B2C3D"));

    // The device echoes the write line at 9600 baud (about 60 ms) after it has taken it in, and
    // the write does not wait for that echo. A read started meanwhile would take the echo's
    // tail for its own first line, as a technician clicking within those milliseconds would;
    // give the line time to fall quiet first.
    QTest::qWait(500);
    app.State().Encoder = EncoderSettings();
    Child<QPushButton>(form1, "Button1")->click();
    QCOMPARE(log->toPlainText(),
             QStringLiteral("Programowanie - Odczyt GPS\nPoprawnie odczytane dane GPS"));
    const EncoderSettings &record = app.State().Encoder;
    QCOMPARE(record.Base1RepeatInterval, QStringLiteral("55"));
    QCOMPARE(record.Base2Address, QStringLiteral("0x1F"));
    QCOMPARE(record.InfoIntervalEngineOff, QStringLiteral("45"));
    QCOMPARE(record.InfoIntervalEngineOn, QStringLiteral("15"));
}

QTEST_MAIN(EncoderEndToEndTest)
#include "tst_encoder_e2e.moc"
