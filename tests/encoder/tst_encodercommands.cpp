// The encoder/GPS block through the whole program in-process: "Odczyt", editing in the
// dialogs, "Zapis", against a scripted serial link.

#include "FakeSerialLink.h"
#include "MessageBoxCatcher.h"
#include "ProgramWindow.h"
#include "Replies.h"

#include "app/Application.h"
#include "app/Unit1.h"
#include "link/Frames.h"
#include "ui/encoder/Unit2.h"
#include "ui/encoder/Unit3.h"
#include "ui/encoder/Unit4.h"
#include "ui/encoder/Unit5.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// The program with a fake port that answers each request with its echo and the reply line.
struct Rig {
    // Ownership of the fake passes to the program through the unique_ptr, while the raw pointer
    // stays behind for scripting and inspection. Members are initialised in declaration order, so
    // fake must stay declared above app, or app would be built from an unset pointer.
    Rig() : fake(new FakeSerialLink), app(std::unique_ptr<SerialLink>(fake)) {
        Form1().Link().SetTiming({200});
        Field("Edit1")->setText(QStringLiteral("52617384"));
        Field("Edit2")->setText(QStringLiteral("52617384"));
    }

    TForm1 &Form1() { return app.Form1(); }
    // findChild() gives null for an unknown name, and callers use the result unchecked, so the
    // names must match the object names in the window.
    QPushButton *Button(const char *name) {
        return Form1().findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QLineEdit *Field(const char *name) {
        return Form1().findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    QString Log() {
        return Form1().findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
    }

    // "Odczyt" of the sample block; afterwards the fake records only what follows.
    void Read() {
        fake->AnswerEachSendWith({ReadRequest(1), replies::Encoder()});
        Button("Button1")->click();
        fake->AnswerEachSendWith({});
        fake->sent.clear();
        fake->sends.clear();
    }

    // The numbers are those of the window column in the refusal table. Anything other than 2, 3 or
    // 4 gives Form5.
    QDialog &Dialog(int number) {
        switch (number) {
        case 2:
            return app.Form2();
        case 3:
            return app.Form3();
        case 4:
            return app.Form4();
        default:
            return app.Form5();
        }
    }

    FakeSerialLink *fake;
    Programator app;
};

// The result is false if the window is not exposed in time. The test finds the record's values in
// the controls after this call, so edits belong after it.
bool Open(QDialog &dialog) {
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

} // namespace

class EncoderCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readEditWrite();
    void refusedWriteSendsNothing_data();
    void refusedWriteSendsNothing();
};

// Changes one or two values in each dialog after a read, then checks the single frame that the
// write puts on the link. Untouched fields must come back exactly as read, which shows that the
// dialogs edit one shared record and do not overwrite each other's part.
void EncoderCommandsTest::readEditWrite() {
    Rig rig;
    rig.Read();
    QCOMPARE(rig.Log(), QStringLiteral("Programowanie - Odczyt GPS\nPoprawnie odczytane dane GPS"));
    for (const char *name : {"Button2", "Button4", "Button5", "Button6", "Button7"}) {
        QVERIFY2(rig.Button(name)->isEnabled(), name);
    }
    const EncoderSettings &record = rig.app.State().Encoder;
    QCOMPARE(record.Base1RepeatInterval, QStringLiteral("5"));
    QCOMPARE(record.Base2Address, QStringLiteral("0x02"));
    QCOMPARE(record.GpsMode, 1);

    TForm2 &base = rig.app.Form2();
    QVERIFY(Open(base));
    QCOMPARE(Child<QComboBox>(base, "ComboBox4")->currentText(), QStringLiteral("5"));
    Child<QComboBox>(base, "ComboBox4")->setCurrentIndex(18); // "55"
    Child<QComboBox>(base, "ComboBox5")->setCurrentIndex(7);  // "0x07"
    base.Button1Click();

    TForm3 &gps = rig.app.Form3();
    QVERIFY(Open(gps));
    // Together with output 2 below this turns byte 12 from 2D into AC: 00 10 11 01 gets bit 7 set
    // and its GPS code 01 replaced by 00, giving 10 10 11 00.
    Child<QRadioButton>(gps, "RadioGroup1Item0")->setChecked(true); // "Wyłącz"
    gps.Button1Click();

    TForm4 &inputs = rig.app.Form4();
    QVERIFY(Open(inputs));
    Child<QCheckBox>(inputs, "CheckBox18")->setChecked(true); // output 2 on at power-on
    inputs.Button1Click();

    TForm5 &info = rig.app.Form5();
    QVERIFY(Open(info));
    Child<QLineEdit>(info, "Edit1")->setText(QStringLiteral("30"));
    info.Button1Click();

    // Differs from the current code, so swapping the two in the frame would show.
    rig.Field("Edit2")->setText(QStringLiteral("87654321"));
    rig.Button("Button2")->click();

    // Payload: DC (55 s) 03 01 01 | 28 02 01 07 (0x07) | 1E (30 min) 3C 3C | AC 7E 02.
    QCOMPARE(rig.fake->sent, QByteArray(":09FF3452617384DC030101280201071E3C3CAC7E0287654321F5\r"));
    // The lines of the earlier read are gone, so the log holds the last operation alone.
    QCOMPARE(rig.Log(), QStringLiteral("Programowanie - Zapis GPS\nPoprawnie zapisane dane GPS"));
}

// The messages carry the Polish labels from the screen instead of the codec's "encoder." names.
// The text that is not a number expects the plain conversion message.
void EncoderCommandsTest::refusedWriteSendsNothing_data() {
    QTest::addColumn<int>("window"); // 1 the programming window, 2-5 a dialog
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("current code short") << 1 << "Edit1"
                                        << "5261738"
                                        << "Aktualny kod dostępu (Koder / GPS)";
    QTest::newRow("new code not hex") << 1 << "Edit2"
                                      << "8765432X"
                                      << "Nowy kod dostępu (Koder / GPS)";
    QTest::newRow("interval 64 s") << 2 << "ComboBox4"
                                   << "64"
                                   << "Baza nr 1 – Powtarzanie co: wartość '64'";
    QTest::newRow("address one digit") << 2 << "ComboBox5"
                                       << "0x7"
                                       << "Baza nr 2 – Adres (RS485)";
    QTest::newRow("count 256") << 2 << "ComboBox7"
                               << "256"
                               << "Baza nr 2 – Komunikat testowy: wartość '256'";
    QTest::newRow("info not a number") << 5 << "Edit2"
                                       << "abc"
                                       << "'abc' is not a valid integer value";
    QTest::newRow("info 300 min") << 5 << "Edit1"
                                  << "300"
                                  << "Pakiet informacyjny – gdy silnik właczony co";
}

// The refusal comes before the port is opened: nothing reaches the device, the start line is
// not logged, and the error box names the field.
void EncoderCommandsTest::refusedWriteSendsNothing() {
    QFETCH(int, window);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);

    Rig rig;
    rig.Read();
    // click() does nothing on a disabled button, so without this check an empty link would prove
    // little.
    QVERIFY(rig.Button("Button2")->isEnabled());
    if (window == 1) {
        rig.Field(qPrintable(control))->setText(text);
    } else {
        QDialog &dialog = rig.Dialog(window);
        QVERIFY(Open(dialog));
        QWidget *widget = dialog.findChild<QWidget *>(control);
        // qobject_cast gives null for a null widget too, so a mistyped control name ends in the
        // QFAIL below.
        if (auto *box = qobject_cast<QComboBox *>(widget)) {
            box->setEditText(text);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            edit->setText(text);
        } else {
            QFAIL("no such control");
        }
        // The dialog accepts the bad text here; the refusal comes later, from the write.
        Child<QPushButton>(dialog, "Button1")->click();
    }
    // The read has already opened the port, so the count is compared with this value and not with
    // zero.
    const int opened = rig.fake->openCount;

    // Has to exist before the click, so that it is in place when the error box appears.
    MessageBoxCatcher catcher;
    rig.Button("Button2")->click();

    QCOMPARE(rig.fake->sent, QByteArray());
    QCOMPARE(rig.fake->openCount, opened);
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY2(catcher.boxes.first().startsWith(QLatin1String("ErrorBox|")),
             qPrintable(catcher.boxes.first()));
    QVERIFY2(catcher.Texts().first().contains(message), qPrintable(catcher.Texts().first()));
    QVERIFY(!rig.Log().contains(QLatin1String("Zapis GPS")));
    QVERIFY(!rig.Log().contains(QLatin1String("zapisane")));
}

// Windows and controls need a QApplication, which this macro creates, unlike the appless one used
// for the codec tests.
QTEST_MAIN(EncoderCommandsTest)
#include "tst_encodercommands.moc"
