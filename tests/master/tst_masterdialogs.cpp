/*
 * Drives the two settings dialogs behind Form6() and Form8() as a user would: typing, tabbing,
 * clicking and closing, with a fake serial link in place of the device. ReadMaster() plays a
 * scripted reply through the main window, the decoded values land in State().Master, and opening a
 * dialog shows them in its fields. Button1 (Akceptuj) copies the fields back to the state, while
 * Button2 (Anuluj) or the close box drops them. The main window's Button9 then turns the state
 * into the frame that the last test compares byte for byte. Each test and data row runs on an
 * application freshly built by init().
 */
#include "FakeSerialLink.h"
#include "MessageBoxCatcher.h"
#include "ProgramWindow.h"
#include "Replies.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "ui/master/Unit6.h"
#include "ui/master/Unit8.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A second device: test every 5 min to 8.8.4.4, routes 172.16.0.1..8, ports 9000..9007.
QString OtherMasterBlock() {
    // The block is 56 bytes written as hex: a leading 00, the period, 4 bytes of test address, 8 x
    // 4 of route addresses, 8 x 2 of ports and two closing zero bytes.
    QString block = QStringLiteral("00") + QStringLiteral("05") + QStringLiteral("08080404");
    for (int i = 1; i <= 8; ++i) {
        // With i = 3 this gives AC100003, which is 172.16.0.3.
        block += QStringLiteral("AC1000%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
    }
    for (int i = 0; i < 8; ++i) {
        const int port = 9000 + i;
        // Ports travel low byte first: 9000 is 0x2328 and becomes 2823, 9007 becomes 2F23. arg()
        // writes hex letters in lower case, hence toUpper().
        block += QStringLiteral("%1%2")
                     .arg(port & 0xFF, 2, 16, QLatin1Char('0'))
                     .arg(port >> 8, 2, 16, QLatin1Char('0'))
                     .toUpper();
    }
    return block + QStringLiteral("0000");
}

// The parent matters as much as the name, because the main window and the routing dialog both have
// an Edit4 and an Edit5.
QLineEdit *Edit(QWidget &parent, const QString &name) {
    return Child<QLineEdit>(parent, name);
}

QString EditName(int number) {
    return QStringLiteral("Edit%1").arg(number);
}

} // namespace

// Data rows name a dialog by its object name, which Dialog() turns into the object. Tests that
// need loaded values call ReadMaster() before Open(), since the fields are filled at opening.
class MasterDialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first init(), so the look is in place when the first window is built.
    void initTestCase() { ApplyLookAndFeel(*qApp); }
    void init();
    void cleanup();

    void windowsAsLaidOut_data();
    void windowsAsLaidOut();
    void routingRowsNameTheirFields();
    void firstOpeningFocusesAnuluj_data();
    void firstOpeningFocusesAnuluj();
    void tabFollowsTheFieldOrder_data();
    void tabFollowsTheFieldOrder();
    void enterAndEscapeDoNothing_data();
    void enterAndEscapeDoNothing();
    void closingWithoutAcceptKeepsTheStoredText_data();
    void closingWithoutAcceptKeepsTheStoredText();
    void acceptStoresEveryRoutingFieldAsTyped();
    void acceptStoresTheTestFieldsAsTyped();
    void emptiedIntervalIsStoredThenRefusedAtWrite();
    void newReadRefreshesBothDialogs();
    void editedSettingsReachTheDeviceByteForByte();

private:
    QDialog &Dialog(const QString &name);
    bool ReadMaster(const QString &block);
    bool Open(QDialog &dialog);
    // Skipping empty parts makes an empty memo an empty list instead of a list with one empty
    // string, so whole-log comparisons stay exact.
    QStringList Log() {
        return Child<QPlainTextEdit>(m_app->Form1(), QStringLiteral("Memo1"))
            ->toPlainText()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Created in init() and deleted in cleanup(); dialogs and settings reached through it must not
    // be kept beyond one test.
    Programator *m_app = nullptr;
    FakeSerialLink *m_link = nullptr;
};

void MasterDialogsTest::init() {
    auto link = std::make_unique<FakeSerialLink>();
    // The raw pointer has to be taken before the move, which leaves the local unique_ptr empty. It
    // does not own the link and is replaced by the next init().
    m_link = link.get();
    m_app = new Programator(std::move(link));
    m_app->Form1().Link().SetTiming({150});
}

// Qt Test calls this after each data row too, so a row that leaves a dialog open or a setting
// changed does not affect the next one.
void MasterDialogsTest::cleanup() {
    delete m_app;
    m_app = nullptr;
}

// Any name other than TForm6 yields Form8(), so a mistyped row would test the wrong dialog;
// windowsAsLaidOut() compares the object name for that reason.
QDialog &MasterDialogsTest::Dialog(const QString &name) {
    if (name == QLatin1String("TForm6")) {
        return m_app->Form6();
    }
    return m_app->Form8();
}

// Performs a read of the master settings through the main window's Button8 and reports whether the
// success line reached the log. The log is looked at straight after click(), so the read has to
// finish within that call.
bool MasterDialogsTest::ReadMaster(const QString &block) {
    m_link->AnswerEachSendWith({ReadRequest(2), replies::Master(block)});
    Child<QPushButton>(m_app->Form1(), QStringLiteral("Button8"))->click();
    // Emptying the script and both send records lets later checks on sent and sends see the
    // traffic of the write alone, without the read request.
    m_link->AnswerEachSendWith({});
    m_link->sent.clear();
    m_link->sends.clear();
    return Log().contains(QStringLiteral("Poprawnie odczytane dane Master"));
}

// Uses show() because exec() would block the test in its own event loop. The result is false if
// the window is not exposed before Qt's timeout.
bool MasterDialogsTest::Open(QDialog &dialog) {
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

void MasterDialogsTest::windowsAsLaidOut_data() {
    // clang-format off
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("clientSize");
    // Field texts before the first opening fills them from the settings.
    QTest::addColumn<QStringList>("initialTexts");
    QStringList routing;
    // Addresses are Edit1 to Edit8 and ports Edit9 to Edit16, so row i pairs Edit(1 + i) with
    // Edit(9 + i). The last row is Edit8 and Edit16.
    for (int i = 0; i < 8; ++i) {
        routing.append(EditName(1 + i) + QStringLiteral("=0.0.0.0"));
        routing.append(EditName(9 + i) + QStringLiteral("=2001"));
    }
    QTest::newRow("routing")
        << "TForm6" << "RS485->GPRS" << QPoint(311, 146) << QSize(293, 303) << routing;
    QTest::newRow("network test")
        << "TForm8" << "Test" << QPoint(336, 228) << QSize(199, 135)
        << QStringList{"Edit1=", "Edit2=0.0.0.1"};
    // clang-format on
}

void MasterDialogsTest::windowsAsLaidOut() {
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    QFETCH(QPoint, position);
    QFETCH(QSize, clientSize);
    QFETCH(QStringList, initialTexts);
    QDialog &form = Dialog(dialog);
    QCOMPARE(form.objectName(), dialog);
    QCOMPARE(form.windowTitle(), title);
    // The position is compared before Open(), because a window manager may move the window once it
    // is shown.
    QCOMPARE(form.pos(), position);
    QCOMPARE(form.size(), clientSize);
    // Minimum and maximum equal to the size mean that the user cannot resize the window.
    QCOMPARE(form.minimumSize(), clientSize);
    QCOMPARE(form.maximumSize(), clientSize);
    for (const QString &entry : initialTexts) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        QCOMPARE(Edit(form, name)->text(), entry.section(QLatin1Char('='), 1));
    }
    QCOMPARE(Child<QPushButton>(form, QStringLiteral("Button1"))->text(),
             QStringLiteral("Akceptuj"));
    QCOMPARE(Child<QPushButton>(form, QStringLiteral("Button2"))->text(), QStringLiteral("Anuluj"));
    // Whatever font stands in for the one the captions were drawn for, none is cut off.
    QVERIFY(Open(form));
    for (QLabel *label : form.findChildren<QLabel *>()) {
        QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
    }
    form.reject();
}

void MasterDialogsTest::routingRowsNameTheirFields() {
    // Each field's caption is its row label plus its column heading; a row numbered wrongly
    // would send the technician's address to another bus address.
    QDialog &form = m_app->Form6();
    // For i = 2 the row is "0x02 <--->" on Label6, with its address in Edit3 and its port in
    // Edit11.
    for (int i = 0; i < 8; ++i) {
        const QString row = QStringLiteral("0x0%1 <--->").arg(i);
        QCOMPARE(Child<QLabel>(form, QStringLiteral("Label%1").arg(4 + i))->text(), row);
        QCOMPARE(Edit(form, EditName(1 + i))->accessibleName(), row + QStringLiteral(" Adres IP"));
        QCOMPARE(Edit(form, EditName(9 + i))->accessibleName(), row + QStringLiteral(" Port"));
        // The row's fields stand on the row label's line.
        const int y = Child<QLabel>(form, QStringLiteral("Label%1").arg(4 + i))->y();
        QCOMPARE(Edit(form, EditName(1 + i))->y(), y);
        QCOMPARE(Edit(form, EditName(9 + i))->y(), y);
    }
    QDialog &test = m_app->Form8();
    QCOMPARE(Edit(test, QStringLiteral("Edit1"))->accessibleName(), QStringLiteral("Wykonaj co"));
    QCOMPARE(Edit(test, QStringLiteral("Edit2"))->accessibleName(), QStringLiteral("Adres IP"));
    QCOMPARE(Child<QLabel>(test, QStringLiteral("Label1"))->buddy(),
             Edit(test, QStringLiteral("Edit1")));
    QCOMPARE(Child<QLabel>(test, QStringLiteral("Label2"))->buddy(),
             Edit(test, QStringLiteral("Edit2")));
}

void MasterDialogsTest::firstOpeningFocusesAnuluj_data() {
    // clang-format off
    QTest::addColumn<QString>("dialog");
    QTest::newRow("routing") << "TForm6";
    QTest::newRow("network test") << "TForm8";
    // clang-format on
}

void MasterDialogsTest::firstOpeningFocusesAnuluj() {
    QFETCH(QString, dialog);
    QVERIFY(ReadMaster(replies::MasterBlock()));
    QDialog &form = Dialog(dialog);
    QVERIFY(Open(form));
    // focusWidget() is null while no window of the application is active, so the test activates
    // the dialog and waits before it asks for the focus.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(QApplication::focusWidget(), Child<QPushButton>(form, QStringLiteral("Button2")));
}

void MasterDialogsTest::tabFollowsTheFieldOrder_data() {
    // clang-format off
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("order");
    QStringList routing;
    for (int number = 1; number <= 16; ++number) {
        routing.append(EditName(number));
    }
    routing << QStringLiteral("Button1") << QStringLiteral("Button2");
    QTest::newRow("routing: addresses, then ports, then buttons") << "TForm6" << routing;
    QTest::newRow("network test")
        << "TForm8" << QStringList{"Edit1", "Edit2", "Button1", "Button2"};
    // clang-format on
}

void MasterDialogsTest::tabFollowsTheFieldOrder() {
    QFETCH(QString, dialog);
    QFETCH(QStringList, order);
    QDialog &form = Dialog(dialog);
    QVERIFY(Open(form));
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // Opening puts the focus on Anuluj, so the round has to be started at the first field by hand.
    Child<QWidget>(form, order.first())->setFocus(Qt::OtherFocusReason);
    QStringList visited{QApplication::focusWidget()->objectName()};
    // One Tab per name gives one entry more than the order has: 18 controls in the routing dialog
    // make 19 visited names, the last equal to the first.
    for (int i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    // One full round, back to where it started.
    QCOMPARE(visited, order + QStringList{order.first()});
}

void MasterDialogsTest::enterAndEscapeDoNothing_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    // Neither button is a default or a cancel button, wherever the focus is.
    // clang-format off
    QTest::newRow("routing, Enter in a field") << "TForm6" << "Edit9" << int(Qt::Key_Return);
    QTest::newRow("routing, Enter on Akceptuj") << "TForm6" << "Button1" << int(Qt::Key_Return);
    QTest::newRow("routing, keypad Enter on Anuluj") << "TForm6" << "Button2" << int(Qt::Key_Enter);
    QTest::newRow("routing, Escape in a field") << "TForm6" << "Edit1" << int(Qt::Key_Escape);
    QTest::newRow("routing, Escape on Anuluj") << "TForm6" << "Button2" << int(Qt::Key_Escape);
    QTest::newRow("test, Enter in a field") << "TForm8" << "Edit1" << int(Qt::Key_Return);
    QTest::newRow("test, Enter on Akceptuj") << "TForm8" << "Button1" << int(Qt::Key_Return);
    QTest::newRow("test, Escape in a field") << "TForm8" << "Edit2" << int(Qt::Key_Escape);
    // clang-format on
}

// A plain QDialog rejects on Escape and may click a button on Enter. The unsaved 99 in Edit1
// exposes each of these: accepting would store it, rejecting would hide the window, and reloading
// the fields would overwrite it.
void MasterDialogsTest::enterAndEscapeDoNothing() {
    QFETCH(QString, dialog);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QVERIFY(ReadMaster(replies::MasterBlock()));
    const MasterSettings stored = m_app->State().Master;
    QDialog &form = Dialog(dialog);
    QVERIFY(Open(form));
    Edit(form, QStringLiteral("Edit1"))->setText(QStringLiteral("99"));
    QWidget *target = Child<QWidget>(form, focus);
    target->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(target, Qt::Key(key));
    QVERIFY(form.isVisible());
    QCOMPARE(Edit(form, QStringLiteral("Edit1"))->text(), QStringLiteral("99"));
    QCOMPARE(m_app->State().Master, stored);
    form.reject();
}

void MasterDialogsTest::closingWithoutAcceptKeepsTheStoredText_data() {
    // clang-format off
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("how");
    QTest::newRow("routing port, Anuluj") << "TForm6" << "Edit9" << "Anuluj";
    QTest::newRow("routing address, close box") << "TForm6" << "Edit5" << "close box";
    QTest::newRow("last routing port, close box") << "TForm6" << "Edit16" << "close box";
    QTest::newRow("test period, Anuluj") << "TForm8" << "Edit1" << "Anuluj";
    QTest::newRow("test address, close box") << "TForm8" << "Edit2" << "close box";
    // clang-format on
}

// Types over a field, leaves without Akceptuj, and checks both the stored record and what a second
// opening shows. The text shown at first must not be empty, or the last comparison would prove
// little.
void MasterDialogsTest::closingWithoutAcceptKeepsTheStoredText() {
    QFETCH(QString, dialog);
    QFETCH(QString, field);
    QFETCH(QString, how);
    QVERIFY(ReadMaster(replies::MasterBlock()));
    const MasterSettings stored = m_app->State().Master;
    QDialog &form = Dialog(dialog);
    QVERIFY(Open(form));
    QLineEdit *edit = Edit(form, field);
    const QString shown = edit->text();
    QVERIFY(!shown.isEmpty());
    // Selecting the old text makes the typed digits replace it instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("4321"));
    QCOMPARE(edit->text(), QStringLiteral("4321"));

    if (how == QLatin1String("Anuluj")) {
        QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("Button2")), Qt::LeftButton);
    } else {
        // QDialog turns close() into a reject, so this path ends with the same result code as
        // Anuluj.
        form.close();
    }
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(m_app->State().Master, stored);

    // The dialog object is reused and still held 4321 when it was closed, so this opening has to
    // load the fields from the settings again.
    QVERIFY(Open(form));
    QCOMPARE(Edit(form, field)->text(), shown);
    form.reject();
}

void MasterDialogsTest::acceptStoresEveryRoutingFieldAsTyped() {
    QVERIFY(ReadMaster(replies::MasterBlock()));
    QDialog &form = m_app->Form6();
    QVERIFY(Open(form));
    // Distinct texts per field, blanks and malformed texts included: the dialog copies, it
    // does not judge.
    for (int i = 0; i < 8; ++i) {
        // The blanks around the address and the x after the port must come back unchanged from the
        // stored record.
        Edit(form, EditName(1 + i))->setText(QStringLiteral(" 10.20.30.%1 ").arg(40 + i));
        Edit(form, EditName(9 + i))->setText(QStringLiteral("%1x").arg(5000 + i));
    }
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const MasterSettings &stored = m_app->State().Master;
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(stored.RouteAddress[i], QStringLiteral(" 10.20.30.%1 ").arg(40 + i));
        QCOMPARE(stored.RoutePort[i], QStringLiteral("%1x").arg(5000 + i));
    }
    // The test fields belong to the other dialog and stay as read.
    QCOMPARE(stored.NetTestInterval, QStringLiteral("15"));
    QCOMPARE(stored.NetTestAddress, QStringLiteral("192.168.1.100"));
}

void MasterDialogsTest::acceptStoresTheTestFieldsAsTyped() {
    QVERIFY(ReadMaster(replies::MasterBlock()));
    const MasterSettings before = m_app->State().Master;
    QDialog &form = m_app->Form8();
    QVERIFY(Open(form));
    QCOMPARE(Edit(form, QStringLiteral("Edit1"))->text(), QStringLiteral("15"));
    QCOMPARE(Edit(form, QStringLiteral("Edit2"))->text(), QStringLiteral("192.168.1.100"));
    Edit(form, QStringLiteral("Edit1"))->setText(QStringLiteral(" 30 "));
    Edit(form, QStringLiteral("Edit2"))->setText(QStringLiteral("8.8.4.4"));
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY(!form.isVisible());
    // Changing two members of a copy and comparing whole records also proves that the routing
    // table was left alone.
    MasterSettings expected = before;
    expected.NetTestInterval = QStringLiteral(" 30 ");
    expected.NetTestAddress = QStringLiteral("8.8.4.4");
    QCOMPARE(m_app->State().Master, expected);
}

void MasterDialogsTest::emptiedIntervalIsStoredThenRefusedAtWrite() {
    QVERIFY(ReadMaster(replies::MasterBlock()));
    QDialog &form = m_app->Form8();
    QVERIFY(Open(form));
    Edit(form, QStringLiteral("Edit1"))->clear();
    QTest::mouseClick(Child<QPushButton>(form, QStringLiteral("Button1")), Qt::LeftButton);
    QCOMPARE(m_app->State().Master.NetTestInterval, QString());
    const MasterSettings stored = m_app->State().Master;

    // The catcher has to exist before the click, since the refusal's message box may come up while
    // click() is still running.
    MessageBoxCatcher boxes;
    Child<QPushButton>(m_app->Form1(), QStringLiteral("Button9"))->click();
    QTRY_COMPARE(boxes.Texts(),
                 QStringList{QStringLiteral(
                     "Test sieci GPRS: Wykonaj co: '' is not a valid integer value")});
    // ReadMaster() cleared the record, so an empty one here means that the write sent nothing. The
    // interval is refused before the first byte goes out and before the log announces a write.
    QVERIFY(m_link->sent.isEmpty());
    QVERIFY(!m_link->IsOpen());
    QVERIFY(!Log().contains(QStringLiteral("Programowanie - Zapis MASTER")));
    QVERIFY(!Log().contains(QStringLiteral("Poprawnie zapisane dane Master")));
    QCOMPARE(m_app->State().Master, stored);

    QVERIFY(Open(form));
    QCOMPARE(Edit(form, QStringLiteral("Edit1"))->text(), QString());
    form.reject();
}

void MasterDialogsTest::newReadRefreshesBothDialogs() {
    QVERIFY(ReadMaster(replies::MasterBlock()));
    QDialog &routing = m_app->Form6();
    QDialog &test = m_app->Form8();
    QVERIFY(Open(routing));
    Edit(routing, QStringLiteral("Edit1"))->setText(QStringLiteral("1.1.1.1"));
    QTest::mouseClick(Child<QPushButton>(routing, QStringLiteral("Button1")), Qt::LeftButton);
    QVERIFY(Open(test));
    Edit(test, QStringLiteral("Edit1"))->setText(QStringLiteral("77"));
    QTest::mouseClick(Child<QPushButton>(test, QStringLiteral("Button1")), Qt::LeftButton);

    // A second device is read: its values replace both the stored and the edited texts.
    QVERIFY(ReadMaster(OtherMasterBlock()));
    QVERIFY(Open(routing));
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(Edit(routing, EditName(1 + i))->text(), QStringLiteral("172.16.0.%1").arg(i + 1));
        QCOMPARE(Edit(routing, EditName(9 + i))->text(), QString::number(9000 + i));
    }
    routing.reject();
    QVERIFY(Open(test));
    QCOMPARE(Edit(test, QStringLiteral("Edit1"))->text(), QStringLiteral("5"));
    QCOMPARE(Edit(test, QStringLiteral("Edit2"))->text(), QStringLiteral("8.8.4.4"));
    test.reject();
}

void MasterDialogsTest::editedSettingsReachTheDeviceByteForByte() {
    QVERIFY(ReadMaster(replies::MasterBlock()));
    QDialog &routing = m_app->Form6();
    QVERIFY(Open(routing));
    // Edit3 and Edit11 are the address and the port of the same row, 2.
    Edit(routing, QStringLiteral("Edit3"))->setText(QStringLiteral("192.168.10.20"));
    Edit(routing, QStringLiteral("Edit11"))->setText(QStringLiteral("8080"));
    QTest::mouseClick(Child<QPushButton>(routing, QStringLiteral("Button1")), Qt::LeftButton);
    QDialog &test = m_app->Form8();
    QVERIFY(Open(test));
    Edit(test, QStringLiteral("Edit1"))->setText(QStringLiteral("30"));
    QTest::mouseClick(Child<QPushButton>(test, QStringLiteral("Button1")), Qt::LeftButton);
    // These two fields are on the main window. The first code follows the 34 at the start of the
    // frame and the second follows the last port.
    Edit(m_app->Form1(), QStringLiteral("Edit4"))->setText(QStringLiteral("52617384"));
    Edit(m_app->Form1(), QStringLiteral("Edit5"))->setText(QStringLiteral("0BADCAFE"));
    const MasterSettings stored = m_app->State().Master;

    MessageBoxCatcher boxes;
    Child<QPushButton>(m_app->Form1(), QStringLiteral("Button9"))->click();
    // Period 30, route 0x02 to 192.168.10.20:8080, everything else as read.
    const QByteArray frame = ":08FF3452617384001EC0A801640A0000010A000002C0A80A140A0000040A00000"
                             "50A0000060A0000070A000008D107D207901FD407D507D607D707D807010BADCA"
                             "FE11";
    QCOMPARE(m_link->sends, (QList<QByteArray>{frame, QByteArray("\r")}));
    // The whole log is compared, so the line written by the earlier read must be gone by now.
    QCOMPARE(Log(), (QStringList{QStringLiteral("Programowanie - Zapis MASTER"),
                                 QStringLiteral("Poprawnie zapisane dane Master")}));
    QVERIFY(boxes.boxes.isEmpty());
    QCOMPARE(m_app->State().Master, stored);
}

// The widgets need a QApplication, which this macro creates. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(MasterDialogsTest)
#include "tst_masterdialogs.moc"
