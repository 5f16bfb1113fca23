/*
 * Qt Test cases that drive the program's windows over a fake serial link: they click buttons by
 * object name, feed scripted replies and compare the log, the enabled buttons, the stored replies
 * and the bytes sent. A command runs inside the click that starts it, and the click returns once
 * the command has succeeded, failed or timed out. Whatever has to happen during a command is
 * therefore scheduled beforehand, with a timer, a hook on the link or a second thread. The
 * framework calls init() and cleanup() around every test function and every data row, so tests
 * share no program state.
 */
#include "FakeSerialLink.h"
#include "MessageBoxCatcher.h"
#include "ProgramWindow.h"
#include "Replies.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "app/Unit9.h"
#include "link/PortNaming.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Posts events from a thread of its own after a delay, the way the window system queues what
// the technician does while the window's thread is busy.
class LatePoster {
public:
    LatePoster() = default;
    LatePoster(const LatePoster &) = delete;
    LatePoster &operator=(const LatePoster &) = delete;
    ~LatePoster() {
        // Destroying a std::thread that is still joinable ends the process. The join also
        // guarantees that `post` has finished before anything declared ahead of the poster is
        // destroyed.
        for (std::thread &thread : m_threads) {
            thread.join();
        }
    }
    // `post` runs on the other thread; it may only post.
    void After(int delayMs, std::function<void()> post) {
        // Each call gets its own thread, so the caller goes on at once and delays of several calls
        // run side by side.
        m_threads.emplace_back([delayMs, post = std::move(post)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            post();
        });
    }

private:
    std::vector<std::thread> m_threads;
};

// A left click on the middle of `widget`, as its two events; made on the widget's thread.
QList<QEvent *> ClickEvents(QWidget *widget) {
    // The local position goes through QRectF, so a 75 by 23 widget gives (37.5, 11.5); the same
    // point is mapped to the screen because a mouse event carries both.
    const QPointF middle = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(middle);
    // The events are created with new because postEvent() takes ownership of what it is given. The
    // release lists no held button, since that argument describes the state after the event, while
    // the press already includes the left one.
    return {new QMouseEvent(QEvent::MouseButtonPress, middle, global, Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier),
            new QMouseEvent(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier)};
}

// Calls back for each paint event of the object it is installed on. The event is passed on to the
// base class, which does not consume it, so the window still paints itself. Paints of child
// widgets do not arrive here, as a filter sees just the object it was installed on.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(std::function<void()> painted) : m_painted(std::move(painted)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            m_painted();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_painted;
};

} // namespace

// Each test reaches the program through m_app and plays the device through m_link. The three small
// helpers look things up in the main window again at every call, so they stay right when a test
// swaps the program under them.
class ShellTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void startsWithOnlyTheReadsEnabled();
    void portWindowDefaultsToCom1AndNamesEachDevice();
    void portTooltipsSayWhatIsBehindEachChoice();
    void acceptingHandsOverToTheProgrammingWindow();
    void acceptedChoiceKeepsTheDeviceItsTooltipNamed();
    void successfulReadEnablesItsBlock_data();
    void successfulReadEnablesItsBlock();
    void failedReadChangesNoButton();
    void timedOutReadKeepsWhatAnEarlierReadEnabled();
    void versionRuleFollowsEachSlaveRead();
    void busyPortShowsTheReason();
    void secondCommandIsIgnoredWhileOneWaits();
    void dialogsStayClosedWhileACommandWaits();
    void slaveWritePausesPaintAndDropClicks();
    void escapeDoesNotCloseTheProgrammingWindow();
    void closingWhileACommandWaitsTakesEffectWhenItEnds();
    void portWindowEndsTheProgramOnlyByAnulujOrItsCloseBox();

private:
    QPushButton *Button(const QString &name) const { return FormButton(m_app->Form1(), name); }
    // QCOMPARE on string lists is sensitive to order, so expected lists must follow the helper's
    // order, which is not numeric: Button15 comes before Button12 in the slave rows.
    QStringList Enabled() const { return EnabledRuledButtons(m_app->Form1()); }
    QStringList Log() const { return LogLines(m_app->Form1()); }

    FakeLinkProgram m_program;
    // Both pointers are fetched from m_program in init(); slaveWritePausesPaintAndDropClicks()
    // points them at a program it builds itself.
    Programator *m_app = nullptr;
    FakeSerialLink *m_link = nullptr;
};

void ShellTest::init() {
    m_program.Start();
    m_app = m_program.App();
    m_link = m_program.Link();
}

// May run twice in one test: slaveWritePausesPaintAndDropClicks() calls it at its start and the
// framework again at the end, so Stop() has to accept a program that is already stopped.
void ShellTest::cleanup() {
    m_program.Stop();
    m_app = nullptr;
    m_link = nullptr;
}

// Pins the state before any command: just the three read buttons are enabled, the reply buffers
// are empty and hidden, and no window checked here is on screen.
void ShellTest::startsWithOnlyTheReadsEnabled() {
    TForm1 &form = m_app->Form1();
    QCOMPARE(form.windowTitle(), QStringLiteral("Programator ORVAN GPS GPRS ver. 3.4"));
    QCOMPARE(Enabled(), (QStringList{QStringLiteral("Button1"), QStringLiteral("Button8"),
                                     QStringLiteral("Button14")}));
    for (const char *name : {"Edit1", "Edit2", "Edit4", "Edit5"}) {
        QCOMPARE(form.findChild<QLineEdit *>(QLatin1String(name))->text(),
                 QStringLiteral("52617384"));
    }
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label3"))->text(), QStringLiteral("Wersja:"));
    for (const char *name : {"Edit7", "Edit8", "Edit9"}) {
        auto *buffer = form.findChild<QLineEdit *>(QLatin1String(name));
        QVERIFY(buffer->text().isEmpty());
        QVERIFY(buffer->isHidden());
    }
    QVERIFY(!form.isVisible());
    // Form1 is checked above and Form9 has tests of its own, so neither is in this list.
    const QList<QPair<QWidget *, QString>> dialogs = {
        {reinterpret_cast<QWidget *>(&m_app->Form2()), QStringLiteral("Baza")},
        {reinterpret_cast<QWidget *>(&m_app->Form3()), QStringLiteral("GPS")},
        {reinterpret_cast<QWidget *>(&m_app->Form4()), QStringLiteral("Wejścia i wyjścia")},
        {reinterpret_cast<QWidget *>(&m_app->Form5()), QStringLiteral("Pakiet informacyjny")},
        {reinterpret_cast<QWidget *>(&m_app->Form6()), QStringLiteral("RS485->GPRS")},
        {reinterpret_cast<QWidget *>(&m_app->Form7()), QStringLiteral("Sieć GPRS")},
        {reinterpret_cast<QWidget *>(&m_app->Form8()), QStringLiteral("Test")},
        {reinterpret_cast<QWidget *>(&m_app->Form10()), QStringLiteral("Licznik km")}};
    for (const auto &dialog : dialogs) {
        QCOMPARE(dialog.first->windowTitle(), dialog.second);
        QVERIFY(!dialog.first->isVisible());
    }
}

void ShellTest::portWindowDefaultsToCom1AndNamesEachDevice() {
    TForm9 &form = m_app->Form9();
    QCOMPARE(form.windowTitle(), QStringLiteral("Port komunikacyjny"));
    QCOMPARE(form.SelectedIndex(), 0);
    // Object names and captions count from 1, indexes from 0: i = 2 is RadioButton3 with the
    // caption "COM 3".
    for (int i = 0; i < 8; ++i) {
        auto *item = form.findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(i + 1));
        QCOMPARE(item->text(), QStringLiteral("COM %1").arg(i + 1));
        // The tooltip names the device a command on this choice opens.
        const QString device = PortDeviceName(i);
        // Including the separator pins where the device name ends; without it a tooltip for
        // /dev/ttyS10 would pass for /dev/ttyS1.
        QVERIFY2(item->toolTip().startsWith(device + QStringLiteral(" — ")),
                 qPrintable(item->toolTip() + QStringLiteral(" / ") + device));
    }
    form.findChild<QRadioButton *>(QStringLiteral("RadioButton3"))->setChecked(true);
    QCOMPARE(form.SelectedIndex(), 2);
}

// Feeds a made-up set of ports through MapPortChoices(), so the result does not depend on the
// hardware of the machine that runs the test.
void ShellTest::portTooltipsSayWhatIsBehindEachChoice() {
    DetectedPort ftdi;
    ftdi.path = QStringLiteral("/dev/ttyUSB0");
    ftdi.description = QStringLiteral("FT232R USB UART");
    ftdi.manufacturer = QStringLiteral("FTDI");
    ftdi.serialNumber = QStringLiteral("A50285BI");
    ftdi.usbAdapter = true;
    // Has ids but no description, so its tooltip falls back to the ids as four hex digits each:
    // 0x2341 and 0x0043 become 2341:0043, leading zeros kept.
    DetectedPort cdc;
    cdc.path = QStringLiteral("/dev/ttyACM0");
    cdc.usbAdapter = true;
    cdc.hasVendorId = true;
    cdc.vendorId = 0x2341;
    cdc.hasProductId = true;
    cdc.productId = 0x0043;
    // Neither a description nor ids, which leaves the generic text for a serial port.
    DetectedPort uart;
    uart.path = QStringLiteral("/dev/ttyS0");
    // Keys are port numbers counted from 1, so 4 means COM 4, the fourth entry of `expected`. The
    // second override names a device that is also detected.
    const QHash<int, QString> overrides = {{4, QStringLiteral("/dev/pts/4")},
                                           {6, QStringLiteral("/dev/ttyUSB0")}};
    TForm9 &form = m_app->Form9();
    // The ports are handed over in an order different from the expected one, so the test also
    // covers the ordering: USB adapters come before the plain port, and ttyACM0 before ttyUSB0.
    form.ShowPortChoices(
        MapPortChoices({uart, ftdi, cdc}, [&](int n) { return overrides.value(n); }));
    // The three detected ports fill COM 1 to 3. COM 4 and COM 6 come from the overrides; COM 6
    // repeats the device of COM 2 and, because that device was detected, shows its description
    // rather than the override text. COM 5, 7 and 8 have nothing behind them and fall back to ttyS
    // with the number less one, so COM 5 shows /dev/ttyS4.
    const QStringList expected = {
        QStringLiteral("/dev/ttyACM0 — adapter USB 2341:0043"),
        QStringLiteral("/dev/ttyUSB0 — FT232R USB UART (FTDI, nr seryjny A50285BI)"),
        QStringLiteral("/dev/ttyS0 — port szeregowy"),
        QStringLiteral("/dev/pts/4 — ustawiony w PROGRAMATOR_COM4"),
        QStringLiteral("/dev/ttyS4 — nic nie wykryto"),
        QStringLiteral("/dev/ttyUSB0 — FT232R USB UART (FTDI, nr seryjny A50285BI)"),
        QStringLiteral("/dev/ttyS6 — nic nie wykryto"),
        QStringLiteral("/dev/ttyS7 — nic nie wykryto")};
    for (int i = 0; i < 8; ++i) {
        auto *item = form.findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(i + 1));
        QCOMPARE(item->toolTip(), expected.at(i));
        // The caption stays the window's own, whatever is behind it.
        QCOMPARE(item->text(), QStringLiteral("COM %1").arg(i + 1));
    }
}

void ShellTest::acceptingHandsOverToTheProgrammingWindow() {
    TForm9 &form9 = m_app->Form9();
    bool quit = false;
    // Replaces the real end of the program with a flag, so the test process keeps running and can
    // check that it was asked for.
    form9.Quit = [&] { quit = true; };
    form9.findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->setChecked(true);
    form9.show();
    bool programmingWindowShown = false;
    // Has to be scheduled first: Button1Click() returns once the programming window is closed, so
    // this is the place to look at both windows, and without the close() here the test would wait
    // forever.
    QTimer::singleShot(50, &m_app->Form1(), [&] {
        programmingWindowShown = m_app->Form1().isVisible() && !form9.isVisible();
        m_app->Form1().close();
    });
    form9.Button1Click();
    QVERIFY(programmingWindowShown);
    // RadioButton2 is the second choice, index 1.
    QCOMPARE(m_app->Form1().Link().SelectedPort, 1);
    QVERIFY2(quit, "closing the programming window ends the program");
}

void ShellTest::acceptedChoiceKeepsTheDeviceItsTooltipNamed() {
    // The detection behind the tooltips decides the device for the whole session; a port
    // that appears later cannot move the commands to another device.
    TForm9 &form9 = m_app->Form9();
    form9.Quit = [] {};
    // Index 1 is COM 2, the choice RadioButton2 selects below. The device name is made up, so
    // finding it at the link shows that it came from this choice.
    PortChoice choice;
    choice.index = 1;
    choice.device = QStringLiteral("/dev/ttyUSB7");
    choice.source = PortChoiceSource::Detected;
    choice.detected = true;
    form9.ShowPortChoices({choice});
    form9.findChild<QRadioButton *>(QStringLiteral("RadioButton2"))->setChecked(true);
    // Runs as soon as the programming window's event loop starts. The click returns after the read
    // is over, so the close() that follows meets no running command and lets Button1Click()
    // return.
    QTimer::singleShot(0, &m_app->Form1(), [&] {
        m_link->AnswerEachSendWith({ReadRequest(2), replies::Master()});
        Button(QStringLiteral("Button8"))->click();
        m_app->Form1().close();
    });
    form9.Button1Click();
    QCOMPARE(m_link->lastDevice, QStringLiteral("/dev/ttyUSB7"));
}

// Each row names the button to click, the device's reply, the hidden field that receives it, and
// the enabled buttons and log expected afterwards. The two slave rows differ in the version inside
// the block: FF enables Button16 as well, 20 does not.
void ShellTest::successfulReadEnablesItsBlock_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("bufferField");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("log");
    const QStringList reads = {QStringLiteral("Button1"), QStringLiteral("Button8"),
                               QStringLiteral("Button14")};
    QTest::newRow("Odczyt") << "Button1" << replies::Encoder() << "Edit7"
                            << QStringList{"Button1", "Button2", "Button4", "Button5",
                                           "Button6", "Button7", "Button8", "Button14"}
                            << QStringList{"Programowanie - Odczyt GPS",
                                           "Poprawnie odczytane dane GPS"};
    QTest::newRow("Odczyt master")
        << "Button8" << replies::Master() << "Edit8"
        << QStringList{"Button1", "Button8", "Button9", "Button11", "Button13", "Button14"}
        << QStringList{"Programowanie - Odczyt Master", "Poprawnie odczytane dane Master"};
    QTest::newRow("Odczyt slave FF")
        << "Button14" << replies::Slave() << "Edit9"
        << QStringList{"Button1", "Button8", "Button14", "Button15", "Button12", "Button16"}
        << QStringList{"Programowanie - Odczyt Slave", "Poprawnie odczytane dane Slave"};
    QTest::newRow("Odczyt slave 20")
        << "Button14" << replies::Slave(replies::SlaveBlock(QStringLiteral("20"))) << "Edit9"
        << QStringList{"Button1", "Button8", "Button14", "Button15", "Button12"}
        << QStringList{"Programowanie - Odczyt Slave", "Poprawnie odczytane dane Slave"};
}

void ShellTest::successfulReadEnablesItsBlock() {
    QFETCH(QString, command);
    QFETCH(QByteArray, reply);
    QFETCH(QString, bufferField);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, log);
    // Read kinds follow the blocks: 1 is GPS, 2 is master and 3 is slave. The same number indexes
    // ReplyBuffer in the link's state.
    const int kind = command == QLatin1String("Button1")   ? 1
                     : command == QLatin1String("Button8") ? 2
                                                           : 3;
    // The first chunk repeats the request and the second is the actual reply; a read has to get
    // past the first to find the second.
    m_link->AnswerEachSendWith({ReadRequest(kind), reply});
    Button(command)->click();
    QCOMPARE(Log(), log);
    QCOMPARE(Enabled(), enabled);
    // The stored text leaves out the reply's first character, so a reply of n bytes leaves n - 1
    // characters in the field.
    QCOMPARE(m_app->Form1().findChild<QLineEdit *>(bufferField)->text(),
             QString::fromLatin1(reply.mid(1)));
    // Comparing everything sent with one request also proves that the command did not repeat it.
    QCOMPARE(m_link->sent, ReadRequest(kind));
}

void ShellTest::failedReadChangesNoButton() {
    MessageBoxCatcher boxes;
    // The request comes back, but the reply is a bare carriage return without data, so the read
    // fails on its content and not on a timeout.
    m_link->AnswerEachSendWith({ReadRequest(1), QByteArray("\r")});
    Button(QStringLiteral("Button1"))->click();
    QCOMPARE(Log(), (QStringList{QStringLiteral("Programowanie - Odczyt GPS"),
                                 QStringLiteral("Błąd w odczycie danych. Spróbuj ponownie!")}));
    QCOMPARE(Enabled(), (QStringList{QStringLiteral("Button1"), QStringLiteral("Button8"),
                                     QStringLiteral("Button14")}));
    // A failed read is reported in the log alone; a message box belongs to a port that cannot be
    // opened, as busyPortShowsTheReason() checks.
    QVERIFY(boxes.boxes.isEmpty());
}

void ShellTest::timedOutReadKeepsWhatAnEarlierReadEnabled() {
    m_link->AnswerEachSendWith({ReadRequest(2), replies::Master()});
    Button(QStringLiteral("Button8"))->click();
    const QStringList afterRead = Enabled();
    // Now just the request comes back and no reply follows, so this read runs into its timeout.
    m_link->AnswerEachSendWith({ReadRequest(2)});
    Button(QStringLiteral("Button8"))->click();
    QCOMPARE(Log().last(), QStringLiteral("Błąd w odczycie danych. Spróbuj ponownie!"));
    QCOMPARE(Enabled(), afterRead);
    // Index 2 is the master block. It still holds the first reply, so a failed read leaves the
    // earlier data as well as the buttons it enabled.
    QCOMPARE(m_app->Form1().Link().State().ReplyBuffer[2],
             QString::fromLatin1(replies::Master().mid(1)));
}

// The sequence FF, 20, FF checks both directions: Button16 goes off with version 20 and comes back
// with the next FF, so the rule depends on the latest read and not on an earlier one. Button12 and
// Button15 stay enabled throughout.
void ShellTest::versionRuleFollowsEachSlaveRead() {
    auto *label = m_app->Form1().findChild<QLabel *>(QStringLiteral("Label3"));
    const struct {
        QString version;
        bool odometer;
    } reads[] = {
        {QStringLiteral("FF"), true}, {QStringLiteral("20"), false}, {QStringLiteral("FF"), true}};
    for (const auto &read : reads) {
        m_link->AnswerEachSendWith(
            {ReadRequest(3), replies::Slave(replies::SlaveBlock(read.version))});
        Button(QStringLiteral("Button14"))->click();
        QCOMPARE(label->text(), QStringLiteral("Wersja: ") + read.version);
        QCOMPARE(Button(QStringLiteral("Button16"))->isEnabled(), read.odometer);
        QVERIFY(Button(QStringLiteral("Button12"))->isEnabled());
        QVERIFY(Button(QStringLiteral("Button15"))->isEnabled());
    }
}

void ShellTest::busyPortShowsTheReason() {
    MessageBoxCatcher boxes;
    m_link->failOpen = true;
    m_link->failReason = QStringLiteral("Port /dev/ttyS0 jest używany przez inny program.");
    Button(QStringLiteral("Button14"))->click();
    QCOMPARE(boxes.boxes.size(), 1);
    // The catcher joins the parts of the box with bars, and the link's own reason comes last,
    // passed on unchanged.
    QCOMPARE(boxes.boxes.first(),
             QStringLiteral("PortBusyBox|Błąd|Wybrany port jest zajęty|") + m_link->failReason);
    // The start line is logged before the port is opened, and no failure line follows; the box
    // takes its place.
    QCOMPARE(Log(), QStringList{QStringLiteral("Programowanie - Odczyt Slave")});
    QVERIFY(m_link->sent.isEmpty());
}

void ShellTest::secondCommandIsIgnoredWhileOneWaits() {
    // The device stays silent; while the first read waits, a second read is clicked.
    bool clickedDuringWait = false;
    QTimer::singleShot(30, m_link, [&] {
        // Recorded so that the test fails, rather than passing for nothing, if the timer ever
        // fires when no read is waiting.
        clickedDuringWait = m_app->Form1().Link().IsBusy();
        Button(QStringLiteral("Button8"))->click();
    });
    Button(QStringLiteral("Button1"))->click();
    QVERIFY(clickedDuringWait);
    // Had the second click been kept for later, there would be another send, or a master line in
    // the log below.
    QCOMPARE(m_link->sends.size(), 1);
    QCOMPARE(m_link->sent, ReadRequest(1));
    QCOMPARE(Log(), (QStringList{QStringLiteral("Programowanie - Odczyt GPS"),
                                 QStringLiteral("Błąd w odczycie danych. Spróbuj ponownie!")}));
}

void ShellTest::dialogsStayClosedWhileACommandWaits() {
    // Every block read once, so that every dialog button is enabled.
    for (int kind = 1; kind <= 3; ++kind) {
        const QByteArray reply = kind == 1   ? replies::Encoder()
                                 : kind == 2 ? replies::Master()
                                             : replies::Slave();
        m_link->AnswerEachSendWith({ReadRequest(kind), reply});
        Button(kind == 1   ? QStringLiteral("Button1")
               : kind == 2 ? QStringLiteral("Button8")
                           : QStringLiteral("Button14"))
            ->click();
    }
    const QStringList dialogButtons = {QStringLiteral("Button4"),  QStringLiteral("Button5"),
                                       QStringLiteral("Button6"),  QStringLiteral("Button7"),
                                       QStringLiteral("Button11"), QStringLiteral("Button13"),
                                       QStringLiteral("Button12"), QStringLiteral("Button16")};
    for (const QString &name : dialogButtons) {
        QVERIFY2(Button(name)->isEnabled(), qPrintable(name));
    }

    // A second encoder read whose reply (base 1 at 0x21) comes 100 ms after the request; each
    // dialog button is clicked while it waits. A dialog that opened anyway is noted and
    // closed at once, so the test itself cannot hang on it.
    QString block = replies::EncoderBlock();
    // Characters 6 and 7 of the block hold the first base's address; with 21 there, the dialog
    // opened at the end must show 0x21.
    block.replace(6, 2, QStringLiteral("21"));
    // The scripted answer is emptied so that the delayed one from the hook is the sole reply. The
    // hook reads `block` by reference and is removed right after the click.
    m_link->AnswerEachSendWith({});
    m_link->onSend = [&](const QByteArray &) {
        m_link->FeedLater({ReadRequest(1), replies::Encoder(block)}, 100);
    };
    // The wait has to outlast both the 30 ms timer and the 100 ms reply, otherwise the read would
    // fail before the dialogs were tried.
    m_app->Form1().Link().SetTiming({1000});
    QStringList opened;
    bool busyCursor = false;
    QTimer::singleShot(30, m_link, [&] {
        busyCursor = m_app->Form1().cursor().shape() == Qt::WaitCursor;
        for (const QString &name : dialogButtons) {
            // Queued ahead of the click because a modal dialog would keep click() from returning;
            // this then runs inside the dialog's own event loop. If nothing opened, it finds no
            // modal widget and does nothing. The name is copied, as the loop has moved on by the
            // time this runs.
            QTimer::singleShot(0, m_link, [&opened, name] {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    opened.append(name);
                    dialog->reject();
                }
            });
            Button(name)->click();
        }
    });
    Button(QStringLiteral("Button1"))->click();
    m_link->onSend = nullptr;
    QCOMPARE(opened, QStringList());
    QVERIFY2(busyCursor, "the window shows a busy cursor while the read waits");
    QCOMPARE(m_app->Form1().cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(Log(), (QStringList{QStringLiteral("Programowanie - Odczyt GPS"),
                                 QStringLiteral("Poprawnie odczytane dane GPS")}));

    // Opened after the read, the dialog shows what the read decoded.
    QString shownAddress;
    // Scheduled before the click for the same reason: the dialog is modal, so it has to be read
    // and closed from within.
    QTimer::singleShot(0, m_link, [&] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shownAddress =
                dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText();
            dialog->reject();
        }
    });
    Button(QStringLiteral("Button4"))->click();
    QCOMPARE(shownAddress, QStringLiteral("0x21"));
}

// Follows one slave write through its pauses and checks that the window stays alive in them while
// clicks made there are thrown away, not carried out later. Hooks on the link and on the log tell
// which pause is running; a second thread posts events into it.
void ShellTest::slaveWritePausesPaintAndDropClicks() {
    // The window with the slave write's real waits, only shorter: a new one, since the others
    // here do not wait at all.
    cleanup();
    auto link = std::make_unique<FakeSerialLink>();
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
    m_link = link.get();
    m_app = new Programator(std::move(link));
    TForm1 &form = m_app->Form1();
    form.Link().SetTiming({1000});
    // Each pause must be clearly longer than the 150 ms after which the events are posted, so that
    // they land inside it.
    form.SetSlavePauses(600, 600);
    // The window has to be on screen, as a hidden widget gets no paint events.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int kind = 1; kind <= 3; ++kind) {
        const QByteArray reply = kind == 1   ? replies::Encoder()
                                 : kind == 2 ? replies::Master()
                                             : replies::Slave();
        m_link->AnswerEachSendWith({ReadRequest(kind), reply});
        Button(kind == 1   ? QStringLiteral("Button1")
               : kind == 2 ? QStringLiteral("Button8")
                           : QStringLiteral("Button14"))
            ->click();
    }
    m_link->AnswerEachSendWith({});
    const QList<QPushButton *> clicked = {Button(QStringLiteral("Button12")),
                                          Button(QStringLiteral("ButtonSaveProfile")),
                                          Button(QStringLiteral("ButtonLoadProfile"))};
    for (QPushButton *button : clicked) {
        QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    }

    // Whatever a click opens is noted and closed at once, so the test cannot hang on it.
    QStringList opened;
    form.SetFileChooser([&opened](TForm1::FileAction action, const QString &) {
        opened.append(action == TForm1::FileAction::Save ? QStringLiteral("file to save")
                                                         : QStringLiteral("file to load"));
        return QString();
    });
    // Repeats instead of firing once, because a dialog could open at any moment of the write or in
    // the wait after it.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, &closer, [&opened] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened.append(dialog->windowTitle());
            dialog->reject();
        }
    });
    closer.start();

    // 1: the pause after frame 1; 2: the gap between the exchanges; 3: the pause before
    // frame 2; 4: after it. In each pause, 150 ms in, the window is looked at and asked to
    // repaint, and every button above is clicked.
    int phase = 0;
    int opens = 0;
    // Indexed by pause number, so slot 0 stays unused. `paints` has a fifth slot because it is
    // indexed by phase, which runs from 0, before the first pause, to 4.
    int seenIn[4] = {0, 0, 0, 0};
    bool busy[4] = {false, false, false, false};
    int paints[5] = {0, 0, 0, 0, 0};
    PaintCounter painted([&] { ++paints[phase]; });
    form.installEventFilter(&painted);
    // What the hooks below capture outlives them, however the test ends.
    const auto unhook = qScopeGuard([&] {
        m_link->onSend = nullptr;
        m_link->onOpen = nullptr;
        form.removeEventFilter(&painted);
    });
    // Declared after the counters and the guard, so it is destroyed before them and its threads
    // are joined while everything they refer to still exists.
    LatePoster poster;
    // Runs on the window's thread, which is why the click events are built here: mapping widget
    // positions is not allowed from another thread. Just the posting is left to the poster.
    const auto pauseBegins = [&](int pause) {
        phase = pause;
        QList<QPair<QObject *, QEvent *>> clicks;
        for (QPushButton *button : clicked) {
            for (QEvent *event : ClickEvents(button)) {
                clicks.append({button, event});
            }
        }
        // `pause` and `clicks` are copied because both are gone when the thread wakes up.
        poster.After(150, [&, pause, clicks] {
            // Queued, so it runs when the window's thread next handles events. If a pause blocked
            // that thread, this would run after the pause and record a later phase, which the
            // check at the end reports. It is posted ahead of the clicks.
            QMetaObject::invokeMethod(
                &form,
                [&, pause] {
                    seenIn[pause] = phase;
                    busy[pause] = form.cursor().shape() == Qt::WaitCursor;
                    form.update();
                },
                Qt::QueuedConnection);
            // postEvent() may be called from any thread and takes over the events.
            for (const auto &click : clicks) {
                QCoreApplication::postEvent(click.first, click.second);
            }
        });
    };
    // The device answers each frame at once, within the pause: those bytes are nobody's reply.
    QString otherBlock = replies::SlaveBlock();
    // Makes the replies to the write frames differ from the verification reply at their first two
    // characters, so storing one by mistake would show in ReplyBuffer.
    otherBlock.replace(0, 2, QStringLiteral("41"));
    m_link->onSend = [&](const QByteArray &bytes) {
        if (bytes == ReadRequest(3)) {
            m_link->FeedLater({ReadRequest(3), replies::Slave()});
        } else if (bytes.startsWith(":08FF36")) {
            m_link->FeedLater({bytes + '\r', replies::Slave(otherBlock)});
            // The four characters from index 15 on tell frame 1 from frame 2; pause 1 starts as
            // soon as frame 1 has been sent.
            if (bytes.mid(15, 4) == "4000") {
                pauseBegins(1);
            }
        }
    };
    m_link->onOpen = [&] {
        // Counting starts after the three preparatory reads. The third open of the write is the
        // one for frame 2, and pause 3 lies between that open and the sending.
        if (++opens == 3) {
            pauseBegins(3);
        }
    };
    // Context object of the connection below: its destruction disconnects the lambda, and being
    // declared last it goes before the variables the lambda uses.
    QObject logWatch;
    auto *log = form.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    connect(log, &QPlainTextEdit::textChanged, &logWatch, [&] {
        // Two log lines serve as markers: the success of the first part opens the gap between the
        // exchanges, and the start line of the second ends pause 3. Phase 4 posts nothing; it
        // exists so that events of pause 3 handled too late are counted as late.
        if (Log().constLast() == QLatin1String("Poprawnie zapisane dane SLAVE 1")) {
            pauseBegins(2);
        } else if (Log().constLast() == QLatin1String("Programowanie - Zapis SLAVE 2")) {
            phase = 4;
        }
    });
    // Created after the preparatory reads, so it counts just the replies stored during the write.
    QSignalSpy stored(&form.Link(), &Exchange::ReplyStored);

    Button(QStringLiteral("Button15"))->click();
    // A click kept for later would come now.
    QTest::qWait(500);

    QCOMPARE(Log(), (QStringList{QStringLiteral("Programowanie - Zapis SLAVE 1"),
                                 QStringLiteral("Poprawnie zapisane dane SLAVE 1"),
                                 QStringLiteral("Programowanie - Zapis SLAVE 2"),
                                 QStringLiteral("Poprawnie zapisane dane Slave 2")}));
    QCOMPARE(opened, QStringList());
    for (int pause = 1; pause <= 3; ++pause) {
        QVERIFY2(seenIn[pause] == pause,
                 qPrintable(QStringLiteral("what was posted in pause %1 ran in phase %2")
                                .arg(pause)
                                .arg(seenIn[pause])));
        QVERIFY2(busy[pause], qPrintable(QStringLiteral("busy cursor in pause %1").arg(pause)));
        QVERIFY2(paints[pause] > 0, qPrintable(QStringLiteral("painted in pause %1").arg(pause)));
    }
    // Only the verification read stored a reply; what came during the pauses changed nothing.
    QCOMPARE(stored.count(), 1);
    QCOMPARE(form.Link().State().ReplyBuffer[3], QString::fromLatin1(replies::Slave().mid(1)));
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
    form.hide();
}

void ShellTest::escapeDoesNotCloseTheProgrammingWindow() {
    TForm1 &form = m_app->Form1();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // QDialog rejects itself on Escape by default, so this window has to override that.
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    form.hide();
}

void ShellTest::closingWhileACommandWaitsTakesEffectWhenItEnds() {
    TForm1 &form = m_app->Form1();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QSignalSpy finished(&form, &QDialog::finished);
    // The device stays silent; the close box is used while the read waits for it.
    bool closedAtOnce = true;
    bool shownDuringWait = false;
    QTimer::singleShot(30, m_link, [&] {
        // close() returns false when the window refuses the close event, which is what it must do
        // while a command is running; the request is remembered instead.
        closedAtOnce = form.close();
        shownDuringWait = form.isVisible() && form.Link().IsBusy();
    });
    Button(QStringLiteral("Button1"))->click();
    QVERIFY(!closedAtOnce);
    QVERIFY2(shownDuringWait, "the window stays on screen while its command runs");
    QCOMPARE(Log(), (QStringList{QStringLiteral("Programowanie - Odczyt GPS"),
                                 QStringLiteral("Błąd w odczycie danych. Spróbuj ponownie!")}));
    QVERIFY2(!form.isVisible(), "the close takes effect once the command has ended");
    // The postponed close ends the dialog exactly once. The second session below must leave this
    // count at 1, or the old request would have closed the window again after a command.
    QCOMPARE(finished.size(), 1);

    // Closed once already: the next session of the window starts without a pending close.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    m_link->AnswerEachSendWith({ReadRequest(2), replies::Master()});
    Button(QStringLiteral("Button8"))->click();
    QVERIFY(form.isVisible());
    QCOMPARE(finished.size(), 1);
    form.hide();
}

void ShellTest::portWindowEndsTheProgramOnlyByAnulujOrItsCloseBox() {
    TForm9 &form = m_app->Form9();
    int quits = 0;
    // Counts the requests to end the program instead of carrying them out, so the same window can
    // be shown again for the second way out.
    form.Quit = [&] { ++quits; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_Escape);
    // Return must not accept the choice either; the check on Form1 below would show a hand-over to
    // the programming window.
    QTest::keyClick(&form, Qt::Key_Return);
    QVERIFY(form.isVisible());
    QCOMPARE(quits, 0);
    QVERIFY(!m_app->Form1().isVisible());

    // The close box and Button2Click() must each ask for the end once, so a count above 1 here
    // would mean the request was sent twice.
    form.close();
    QCOMPARE(quits, 1);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Button2Click();
    QCOMPARE(quits, 2);
    QVERIFY(!m_app->Form1().isVisible());
}

// Supplies main() with a QApplication, which the windows need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(ShellTest)
#include "tst_shell.moc"
