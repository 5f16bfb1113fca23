// "Odczyt slave" and "Zapis slave" through the whole program in-process, against a fake serial
// link that plays the device: the version rule, the verification that guards the write, the
// two frames with their pauses, and every way the write is stopped before anything is sent.

#include "FakeSerialLink.h"
#include "MessageBoxCatcher.h"
#include "SlaveFixtures.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"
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

// Eight hex digits that the tests expect right after ":08FF36" in both frames as long as a test
// types nothing else into Edit4 of the main form. refusedTextSendsOnlyTheVerification does type
// other codes there and then expects those in the frame.
const QString kFactoryCode = QStringLiteral("52617384");

// The device's block with its version byte as given ("FF", "20", "ff", ...).
QString DeviceBlock(const QString &version) {
    // The comparison is case-sensitive, so "ff" gets the basic layout just as "20" and "FE" do.
    // The layout must be settled before the version byte goes in, because BuildSlaveBlock fills
    // the bytes from 96 on differently for the two kinds of device.
    const bool odometer = version == QLatin1String("FF");
    SlaveSettings s = InServiceSlaveSettings();
    if (!odometer) {
        // In the basic layout the password field runs from byte 96 to byte 111. With an odometer,
        // bytes 97 to 108 hold numbers instead, so a password is set just for the basic block.
        s.GprsPassword = QStringLiteral("haslo");
    }
    QString block = BuildSlaveBlock(s, odometer);
    // The block is hex text with two characters to a byte, so byte 111 starts at character 222. In
    // the basic layout that is the sixteenth and last byte of the password field; "haslo" ends at
    // byte 100, so the version overwrites none of its letters.
    block.replace(2 * 111, 2, version);
    return block;
}

} // namespace

// Runs the slave commands of the main form and checks them from three sides: m_events for the
// order of sends and pauses, m_log for the wording of the log, and the raw bytes kept by the fake
// link. init builds a fresh program for each test. A write test first reads a device to fill the
// settings record and the version, then changes the record, the device or the link, and calls
// Button15Click, which asks the device once more before it writes.
class SlaveCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void readShowsVersionAndAppliesRule_data();
    void readShowsVersionAndAppliesRule();
    void dialogsOpenWithTheTextsJustRead();
    void matchingWriteSendsBothFramesWithPauses();
    void mismatchStopsBeforeAnythingIsWritten();
    void timedOutVerificationStopsEvenAfterAGoodWrite();
    void lowercaseVersionPassesButWritesBasicLayout();
    void erasedDeviceIsWrittenBackAsItWasRead();
    void refusedTextSendsOnlyTheVerification_data();
    void refusedTextSendsOnlyTheVerification();
    void portBusyForTheVerification();
    void portBusyForTheFirstFrameSendsNoFrame();

private:
    QPushButton *Button(const char *name) const;
    QString Caption() const;
    void ReadSlave(const QString &version);
    QStringList Frames() const;
    QString WrittenBlock() const;

    std::unique_ptr<Programator> m_app;
    // Not owned: it points at the link that m_app owns, so it is usable only between init and
    // cleanup.
    FakeSerialLink *m_link = nullptr;
    // What the fake device holds, as hex text. A test may swap it between the read and the write
    // to put another device on the line. init does not reset it, so a test has to set it, directly
    // or through ReadSlave, before its first read.
    QString m_deviceBlock;
    // When false the device is silent: the request is still recorded but gets no reply, which
    // makes a read time out.
    bool m_answerReads = true;
    // "request", "frame 1", "frame 2", "CR" and "pause <ms>", in the order they happened.
    QStringList m_events;
    // Every log line in order; "<clear>" where the log was emptied.
    QStringList m_log;
    // Number of memo lines already copied to m_log. ReadSlave empties m_log but leaves this count
    // alone, since the memo still shows the lines of the read and they would otherwise be recorded
    // again.
    int m_logLines = 0;
};

void SlaveCommandsTest::initTestCase() {
    // The tests expect kFactoryCode in the frames, so the run must not depend on a value that
    // happens to be set in the shell it is started from.
    qunsetenv("PROGRAMATOR_FACTORY_CODE");
    ApplyLookAndFeel(*qApp);
}

void SlaveCommandsTest::init() {
    // The raw pointer is taken before the move: afterwards this unique_ptr is empty, while the
    // object itself lives on inside the program.
    auto link = std::make_unique<FakeSerialLink>();
    m_link = link.get();
    m_app = std::make_unique<Programator>(std::move(link));
    m_answerReads = true;
    m_events.clear();
    m_log.clear();
    m_logLines = 0;
    TForm1 &form1 = m_app->Form1();
    // Pauses are recorded instead of waited for. A full write pauses 1000 + 500 + 1000 ms, so this
    // saves 2.5 seconds per write and lets the tests compare the lengths and their place among the
    // sends.
    form1.SetPause([this](int ms) { m_events.append(QStringLiteral("pause %1").arg(ms)); });
    form1.Link().SetTiming({200});

    // Plays the device and sorts the outgoing bytes into event names. In a frame ":08FF36" takes 7
    // characters and the access code 8, so the four characters from index 15 tell the halves
    // apart: "4000" and "4040" differ by hex 40, which is 64, the number of data bytes in one
    // frame. Anything unexpected becomes "other" and so breaks the exact comparisons of m_events.
    m_link->onSend = [this](const QByteArray &bytes) {
        if (bytes == ReadRequest(3)) {
            m_events.append(QStringLiteral("request"));
            if (m_answerReads) {
                // The bus echoes the request first; the device's reply is the second line.
                const QByteArray reply = ':' + StoredSlaveReply(m_deviceBlock).toLatin1();
                m_link->FeedLater({bytes, reply});
            }
        } else if (bytes == "\r") {
            m_events.append(QStringLiteral("CR"));
        } else if (bytes.mid(15, 4) == "4000") {
            m_events.append(QStringLiteral("frame 1"));
        } else if (bytes.mid(15, 4) == "4040") {
            m_events.append(QStringLiteral("frame 2"));
        } else {
            m_events.append(QStringLiteral("other"));
        }
    };

    auto *memo = form1.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    QVERIFY(memo != nullptr);
    // Builds a history from the memo's text, because a clear in the middle of a write would
    // otherwise take the earlier lines with it. With m_logLines at 1 and the text now "a\nb", only
    // "b" is appended and the count becomes 2.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        const QString text = memo->toPlainText();
        if (text.isEmpty()) {
            // Several clears in a row are recorded as one, so the expected lists do not depend on
            // how often an already empty log is emptied.
            if (m_log.isEmpty() || m_log.constLast() != QLatin1String("<clear>")) {
                m_log.append(QStringLiteral("<clear>"));
            }
            m_logLines = 0;
            return;
        }
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = m_logLines; i < lines.size(); ++i) {
            m_log.append(lines.at(i));
        }
        m_logLines = int(lines.size());
    });
}

void SlaveCommandsTest::cleanup() {
    m_app.reset();
    m_link = nullptr;
}

QPushButton *SlaveCommandsTest::Button(const char *name) const {
    return m_app->Form1().findChild<QPushButton *>(QString::fromLatin1(name));
}

QString SlaveCommandsTest::Caption() const {
    return m_app->Form1().findChild<QLabel *>(QStringLiteral("Label3"))->text();
}

// Brings the program to the state after a successful read, then wipes what the read left in the
// three records, so that a test sees just the traffic and log of its own write. This relies on
// Button14Click returning only once the reply has been handled.
void SlaveCommandsTest::ReadSlave(const QString &version) {
    m_deviceBlock = DeviceBlock(version);
    m_app->Form1().Button14Click();
    m_events.clear();
    m_log.clear();
    m_link->sends.clear();
}

QStringList SlaveCommandsTest::Frames() const {
    QStringList frames;
    for (const QByteArray &bytes : m_link->sends) {
        // Keeps the data frames and drops the read request and the lone carriage returns, which go
        // through the same list.
        if (bytes.startsWith(":08FF36")) {
            frames.append(QString::fromLatin1(bytes));
        }
    }
    return frames;
}

QString SlaveCommandsTest::WrittenBlock() const {
    const QStringList frames = Frames();
    // Anything but two frames gives an empty string, so a comparison with a real block fails
    // instead of reading past the end of the list.
    if (frames.size() != 2) {
        return QString();
    }
    // The data starts after 7 + 8 + 4 = 19 characters and is 128 hex digits long, 64 bytes. Both
    // halves together give the 128 bytes in the form that StoredSlaveReply takes.
    return frames.at(0).mid(19, 128) + frames.at(1).mid(19, 128);
}

void SlaveCommandsTest::readShowsVersionAndAppliesRule_data() {
    QTest::addColumn<QStringList>("versions"); // read one after the other
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("odometerButton");
    QTest::newRow("FF") << QStringList{"FF"} << "Wersja: FF" << true;
    QTest::newRow("20") << QStringList{"20"} << "Wersja: 20" << false;
    QTest::newRow("lowercase ff") << QStringList{"ff"} << "Wersja: ff" << false;
    // The two rows with two reads prove that the odometer button follows the latest device in both
    // directions and does not stay as an earlier read left it.
    QTest::newRow("FF then 20") << QStringList{"FF", "20"} << "Wersja: 20" << false;
    QTest::newRow("20 then FF") << QStringList{"20", "FF"} << "Wersja: FF" << true;
}

void SlaveCommandsTest::readShowsVersionAndAppliesRule() {
    QFETCH(QStringList, versions);
    QFETCH(QString, caption);
    QFETCH(bool, odometerButton);
    // Before the first read there is no version to show and nothing to write, so the write button
    // is off.
    QCOMPARE(Caption(), QStringLiteral("Wersja:"));
    QVERIFY(!Button("Button15")->isEnabled());
    for (const QString &version : versions) {
        ReadSlave(version);
    }
    QCOMPARE(Caption(), caption);
    QVERIFY(Button("Button12")->isEnabled());
    QVERIFY(Button("Button15")->isEnabled());
    QCOMPARE(Button("Button16")->isEnabled(), odometerButton);

    SlaveSettings expected;
    QString expectedCaption;
    // The same reply is decoded a second time on its own, which compares the whole record without
    // listing its fields. Two empty records would be equal too, hence the literal APN below.
    DecodeSlaveReply(StoredSlaveReply(DeviceBlock(versions.constLast())), expected,
                     expectedCaption);
    QVERIFY(m_app->State().Slave == expected);
    QCOMPARE(m_app->State().Slave.GprsApn, QStringLiteral("internet"));
}

void SlaveCommandsTest::dialogsOpenWithTheTextsJustRead() {
    ReadSlave(QStringLiteral("FF"));
    QString apn;
    QString odometer;
    QString kilometres;
    // The dialogs run modally: look at them from inside, then cancel.
    QTimer::singleShot(0, this, [&] {
        TForm7 &form7 = m_app->Form7();
        apn = form7.findChild<QLineEdit *>(QStringLiteral("Edit2"))->text();
        // This edit is cancelled right after; the last comparison of the test proves that it did
        // not reach the record.
        form7.findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(QStringLiteral("x"));
        form7.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    Button("Button12")->click();
    QTimer::singleShot(0, this, [&] {
        TForm10 &form10 = m_app->Form10();
        odometer = form10.findChild<QLineEdit *>(QStringLiteral("Edit3"))->text();
        kilometres = form10.findChild<QLabel *>(QStringLiteral("Label8"))->text();
        form10.findChild<QPushButton *>(QStringLiteral("Button2"))->click();
    });
    Button("Button16")->click();
    QCOMPARE(apn, QStringLiteral("internet"));
    QCOMPARE(odometer, QStringLiteral("8000"));
    // The odometer counts eighths of a metre: 8000 / 8 = 1000 m, which is 1 km.
    QCOMPARE(kilometres, QStringLiteral("[1 km]"));
    QCOMPARE(m_app->State().Slave.GprsApn, QStringLiteral("internet"));
}

void SlaveCommandsTest::matchingWriteSendsBothFramesWithPauses() {
    MessageBoxCatcher catcher;
    ReadSlave(QStringLiteral("FF"));
    // The record is changed directly, without the dialogs, because the write takes its values from
    // here. The APN has Polish letters to exercise the code page.
    SlaveSettings &settings = m_app->State().Slave;
    settings.GprsApn = QStringLiteral("żółw.pl");
    settings.SimPin = QStringLiteral("9876");
    settings.DriftLength = QStringLiteral("10000");
    settings.Odometer = QStringLiteral("0010");
    const SlaveSettings edited = settings;

    m_app->Form1().Button15Click();

    QCOMPARE(catcher.boxes, QStringList());
    // The first event is the verification read. Each frame is followed by its own CR, and the
    // three pauses lie between the two halves, with none after the last CR.
    QCOMPARE(m_events, QStringList({"request", "frame 1", "CR", "pause 1000", "pause 500",
                                    "pause 1000", "frame 2", "CR"}));
    QCOMPARE(m_log,
             QStringList({"<clear>", "Weryfkacja - Odczyt Slave ",
                          "Weryfikacja odczytane dane Slave", "Poprawna wersja kodera", "<clear>",
                          "Programowanie - Zapis SLAVE 1", "Poprawnie zapisane dane SLAVE 1",
                          "Programowanie - Zapis SLAVE 2", "Poprawnie zapisane dane Slave 2"}));
    const QStringList frames = Frames();
    QCOMPARE(frames.size(), 2);
    for (const QString &frame : frames) {
        // 7 characters of start, 8 of access code, 4 of address and 128 of data make 147; four
        // more close the frame.
        QCOMPARE(frame.size(), 151);
        QVERIFY(frame.startsWith(QStringLiteral(":08FF36") + kFactoryCode));
    }

    // What the technician typed is what the device got.
    SlaveSettings written;
    QString caption;
    DecodeSlaveReply(StoredSlaveReply(WrittenBlock()), written, caption);
    QCOMPARE(written.GprsApn, edited.GprsApn);
    QCOMPARE(written.SimPin, edited.SimPin);
    QCOMPARE(written.DriftLength, QStringLiteral("10000"));
    // "0010" comes back as "10" because the device stores a number, not the typed text.
    QCOMPARE(written.Odometer, QStringLiteral("10"));
    QCOMPARE(written.DriftWidth, edited.DriftWidth);
    QCOMPARE(written.AutosaveTime, edited.AutosaveTime);
    QCOMPARE(written.PreservedBytes, edited.PreservedBytes);
    QCOMPARE(written.DeviceCode, edited.DeviceCode);
    QCOMPARE(caption, QStringLiteral("Wersja: FF"));
    // Writing changes neither the record nor the version shown.
    QVERIFY(settings == edited);
    QCOMPARE(Caption(), QStringLiteral("Wersja: FF"));
}

void SlaveCommandsTest::mismatchStopsBeforeAnythingIsWritten() {
    MessageBoxCatcher catcher;
    ReadSlave(QStringLiteral("FF"));
    const SlaveSettings before = m_app->State().Slave;
    // Another device, another version, is on the line now.
    m_deviceBlock = DeviceBlock(QStringLiteral("FE"));

    m_app->Form1().Button15Click();

    QCOMPARE(catcher.Texts(), QStringList{"Błąd wersji kodera!. Odczytaj ponownie"});
    QCOMPARE(m_events, QStringList{"request"});
    QCOMPARE(m_log, QStringList({"<clear>", "Weryfkacja - Odczyt Slave ",
                                 "Weryfikacja odczytane dane Slave", "Błędna wersja kodera",
                                 "Programowanie przerwane"}));
    QVERIFY(!m_app->State().SlaveVersionVerified);
    QVERIFY(m_app->State().Slave == before);
    QCOMPARE(Caption(), QStringLiteral("Wersja: FF"));
    // The user can read again at once and write again.
    QVERIFY(Button("Button14")->isEnabled());
    QVERIFY(Button("Button15")->isEnabled());
    QVERIFY(Button("Button16")->isEnabled());
}

void SlaveCommandsTest::timedOutVerificationStopsEvenAfterAGoodWrite() {
    MessageBoxCatcher catcher;
    ReadSlave(QStringLiteral("FF"));
    m_app->Form1().Button15Click();
    QCOMPARE(Frames().size(), 2);
    // The flag is true at this point, which is what gives the second write its meaning: a result
    // left over from the earlier write must not let a silent device through.
    QVERIFY(m_app->State().SlaveVersionVerified);

    m_events.clear();
    m_log.clear();
    m_link->sends.clear();
    m_answerReads = false;
    m_app->Form1().Button15Click();

    QCOMPARE(catcher.boxes, QStringList());
    QCOMPARE(m_events, QStringList{"request"});
    QCOMPARE(m_log,
             QStringList({"<clear>", "Weryfkacja - Odczyt Slave ",
                          "Błąd w odczycie danych. Spróbuj ponownie!", "Programowanie przerwane"}));
    QVERIFY(!m_app->State().SlaveVersionVerified);
}

void SlaveCommandsTest::lowercaseVersionPassesButWritesBasicLayout() {
    MessageBoxCatcher catcher;
    ReadSlave(QStringLiteral("ff"));
    QVERIFY(!Button("Button16")->isEnabled());
    SlaveSettings &settings = m_app->State().Slave;
    QCOMPARE(settings.EncoderVersion, QStringLiteral("ff"));
    settings.GprsPassword = QStringLiteral("0123456789abcdef");

    m_app->Form1().Button15Click();

    QCOMPARE(catcher.boxes, QStringList());
    // The verification passes because the device answers the same "ff" as before, while the layout
    // depends on an exact "FF". Both rules have to hold side by side.
    QVERIFY(m_log.contains(QStringLiteral("Poprawna wersja kodera")));
    QCOMPARE(m_log.constLast(), QStringLiteral("Poprawnie zapisane dane Slave 2"));
    const QString block = WrittenBlock();
    QCOMPARE(block, BuildSlaveBlock(settings, false));
    // The whole password, then zeros: no odometer fields.
    QCOMPARE(block.mid(2 * 96, 32),
             QString::fromLatin1(QByteArray("0123456789abcdef").toHex()).toUpper());
    // Bytes 112 to 127, that is 16 bytes or 32 hex digits, follow the password field and stay
    // zero.
    QCOMPARE(block.mid(2 * 112), QString(32, QLatin1Char('0')));
}

void SlaveCommandsTest::erasedDeviceIsWrittenBackAsItWasRead() {
    // An erased device reads FF in every byte of its numbers; the odometer is then 2^32-1.
    // Writing back what was read, untouched, must neither be refused nor change a byte.
    MessageBoxCatcher catcher;
    QString block = DeviceBlock(QStringLiteral("FF"));
    // Overwrites the 12 bytes from 97 to 108. ReadSlave cannot be used here, since it would
    // replace this block with a fresh one.
    block.replace(2 * 97, 2 * 12, QStringLiteral("FF").repeated(12));
    m_deviceBlock = block;
    m_app->Form1().Button14Click();
    QCOMPARE(m_app->State().Slave.Odometer, QStringLiteral("4294967295"));
    m_link->sends.clear();

    m_app->Form1().Button15Click();

    QCOMPARE(catcher.boxes, QStringList());
    QCOMPARE(WrittenBlock(), block);
}

// `field` names the record member that gets `text`; an empty `field` leaves the record as it was
// read, so that row tests just the access code. `named` is the caption that the error box must
// mention.
void SlaveCommandsTest::refusedTextSendsOnlyTheVerification_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("named"); // empty: the write goes ahead

    // Three bytes hold at most 2^24 - 1 = 16777215, so this is the first value that does not fit.
    QTest::newRow("drift length beyond 3 bytes")
        << "FF"
        << "DriftLength"
        << "16777216" << kFactoryCode << "Licznik km: Dryft - długość (* 1,2m)";
    QTest::newRow("odometer not a number")
        << "FF"
        << "Odometer"
        << "12 km" << kFactoryCode << "Licznik km: Licznik kilometrów [*1/8m]";
    QTest::newRow("autosave negative")
        << "FF"
        << "AutosaveTime"
        << "-4" << kFactoryCode << "Licznik km: Czas automatycznego zapisu [*1/4s]";
    QTest::newRow("APN outside the code page")
        << "FF"
        << "GprsApn" << QStringLiteral("apn✓") << kFactoryCode << "Sieć GPRS: APN";
    QTest::newRow("password outside the code page, basic device")
        << "20"
        << "GprsPassword" << QStringLiteral("😀") << kFactoryCode << "Sieć GPRS: Hasło";
    // The device ends a text at a 00 byte: the rest would be lost, so the write is refused.
    QTest::newRow("user with a NUL")
        << "FF"
        << "GprsUser" << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << kFactoryCode
        << "Sieć GPRS: Użytkownik";
    QTest::newRow("odometer at the top of its 4 bytes") << "FF"
                                                        << "Odometer"
                                                        << "4294967295" << kFactoryCode << "";
    QTest::newRow("access code of 7 digits") << "FF"
                                             << ""
                                             << ""
                                             << "5261738"
                                             << "Aktualny kod dostępu (Master / Slave)";
    QTest::newRow("access code not hex") << "20"
                                         << ""
                                         << ""
                                         << "5261738X"
                                         << "Aktualny kod dostępu (Master / Slave)";
    // The basic layout has no place for the drift, so a text that is no number must not stop the
    // write.
    QTest::newRow("basic device ignores odometer texts") << "20"
                                                         << "DriftLength"
                                                         << "abc" << kFactoryCode << "";
    // Hex digits of either case are accepted, and the frame carries them exactly as typed.
    QTest::newRow("other valid code") << "FF"
                                      << ""
                                      << ""
                                      << "0badC0de"
                                      << "";
}

void SlaveCommandsTest::refusedTextSendsOnlyTheVerification() {
    QFETCH(QString, version);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, code);
    QFETCH(QString, named);
    MessageBoxCatcher catcher;
    ReadSlave(version);
    SlaveSettings &settings = m_app->State().Slave;
    if (field == QLatin1String("DriftLength")) {
        settings.DriftLength = text;
    } else if (field == QLatin1String("Odometer")) {
        settings.Odometer = text;
    } else if (field == QLatin1String("AutosaveTime")) {
        settings.AutosaveTime = text;
    } else if (field == QLatin1String("GprsApn")) {
        settings.GprsApn = text;
    } else if (field == QLatin1String("GprsPassword")) {
        settings.GprsPassword = text;
    } else if (field == QLatin1String("GprsUser")) {
        settings.GprsUser = text;
    }
    m_app->Form1().findChild<QLineEdit *>(QStringLiteral("Edit4"))->setText(code);

    m_app->Form1().Button15Click();

    if (named.isEmpty()) {
        QCOMPARE(catcher.boxes, QStringList());
        QCOMPARE(Frames().size(), 2);
        QVERIFY(Frames().at(0).startsWith(QStringLiteral(":08FF36") + code));
        return;
    }
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY2(catcher.boxes.at(0).startsWith(QStringLiteral("ErrorBox|")),
             qPrintable(catcher.boxes.at(0)));
    QVERIFY2(catcher.Texts().at(0).contains(named), qPrintable(catcher.Texts().at(0)));
    // The request is there but no frame is: the texts are checked after the verification and
    // before the first frame, so a bad text in the second half cannot leave the first half
    // written.
    QCOMPARE(m_events, QStringList{"request"});
    QCOMPARE(m_log.constLast(), QStringLiteral("Programowanie przerwane"));
    QVERIFY(!m_log.contains(QStringLiteral("Programowanie - Zapis SLAVE 1")));
    // The refusal comes after the port was used for the verification, so this proves that the port
    // is given back.
    QVERIFY(!m_link->IsOpen());
}

void SlaveCommandsTest::portBusyForTheVerification() {
    MessageBoxCatcher catcher;
    ReadSlave(QStringLiteral("FF"));
    // Set after ReadSlave, which needs the port itself.
    m_link->failOpen = true;

    m_app->Form1().Button15Click();

    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY2(catcher.boxes.at(0).startsWith(
                 QStringLiteral("PortBusyBox|Błąd|Wybrany port jest zajęty|")),
             qPrintable(catcher.boxes.at(0)));
    QCOMPARE(m_events, QStringList());
    QCOMPARE(m_log,
             QStringList({"<clear>", "Weryfkacja - Odczyt Slave ", "Programowanie przerwane"}));
    QVERIFY(!m_app->State().SlaveVersionVerified);
}

void SlaveCommandsTest::portBusyForTheFirstFrameSendsNoFrame() {
    MessageBoxCatcher catcher;
    ReadSlave(QStringLiteral("FF"));
    // The verification gets the port; then another program takes it.
    const auto previous = m_link->onSend;
    // The recorder from init is wrapped rather than replaced, so the request is still logged and
    // answered. failOpen affects the next opening, not the port already open, so the verification
    // completes and the opening for frame 1 fails.
    m_link->onSend = [this, previous](const QByteArray &bytes) {
        previous(bytes);
        m_link->failOpen = true;
    };

    m_app->Form1().Button15Click();

    QCOMPARE(catcher.Texts(), QStringList{"Wybrany port jest zajęty"});
    // No half block: without frame 1 the second frame is not sent on its own either.
    QCOMPARE(m_events, QStringList{"request"});
    QCOMPARE(m_log.constLast(), QStringLiteral("Programowanie przerwane"));
}

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(SlaveCommandsTest)
#include "tst_slavecommands.moc"
