// Bad input in every field, end to end: the real program with its real serial layer against
// the simulated device on a pseudo-terminal. A technician types a value into a dialog (or an
// access code into the programming window) and presses the block's write button. Either the
// device gets exactly what was typed, or an error box names the field and nothing at all goes
// out: no write frame on the line, the device's memory as it was, no success line in the log.
// Values at the very edge of a field's range must still go through and land on the device.

#include "DevSim.h"
#include "MessageBoxCatcher.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "ui/encoder/Unit2.h"
#include "ui/encoder/Unit5.h"
#include "ui/master/Unit6.h"
#include "ui/master/Unit8.h"
#include "ui/slave/Unit10.h"
#include "ui/slave/Unit7.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <tuple>

namespace {

const QString kFactoryCode = QStringLiteral("52617384");

// One block of the device, with its commands on the programming window.
struct BlockCommands {
    const char *name;     // the simulator's name of the block
    const char *read;     // read button
    const char *readDone; // its success line
    const char *write;    // write button
    const char *written;  // the last success line of a write
    // What the device hears from one refused write: nothing, except the slave write's
    // verification read, which comes before anything is encoded.
    QStringList heardWhenRefused;
    // What the device hears from one accepted write.
    QStringList heardWhenWritten;
};

enum Block { Encoder, Master, Slave };

const BlockCommands kBlocks[] = {
    {"encoder",
     "Button1",
     "Poprawnie odczytane dane GPS",
     "Button2",
     "Poprawnie zapisane dane GPS",
     {},
     {"encoder-write applied"}},
    {"master",
     "Button8",
     "Poprawnie odczytane dane Master",
     "Button9",
     "Poprawnie zapisane dane Master",
     {},
     {"master-write applied"}},
    {"slave",
     "Button14",
     "Poprawnie odczytane dane Slave",
     "Button15",
     "Poprawnie zapisane dane Slave 2",
     {"slave-read answered"},
     {"slave-read answered", "slave-write-1 applied", "slave-write-2 applied"}},
};

// "<kind> <outcome>" of each line the device received, without the times and lengths.
QStringList Heard(const QStringList &received) {
    QStringList heard;
    for (const QString &entry : received) {
        const QStringList parts = entry.split(QLatin1Char(' '));
        heard.append(parts.size() == 4 ? parts.at(1) + QLatin1Char(' ') + parts.at(3) : entry);
    }
    return heard;
}

// The inputs that each kind of field must refuse: empty, not a number, negative, one past the
// range, far past it, and one past the range written as a '$' hex number, so the range is
// judged on the value. The odometer holds four unsigned bytes: one past them is 2^32.
const QStringList kNotCounts = {QString(), "abc", "12a", "-1", "256", "99999999999", "$100"};
const QStringList kNotQuarters = {QString(), "abc", "12a", "-1", "64", "99999999999", "$40"};
const QStringList kNotEncoderAddresses = {QString(), "0x1", "0x123", "1x12", "0xG1", "05"};
const QStringList kNotDottedAddresses = {QString(),   "abc",       "1.2.3",
                                         "1.2.3.4.5", "256.0.0.1", "1.2.3.256",
                                         "1.-1.3.4",  "1..3.4",    "99999999999.0.0.1"};
const QStringList kNotPorts = {QString(), "abc", "12a", "-1", "65536", "99999999999", "$10000"};
const QStringList kNotDrifts = {QString(),  "abc",         "12a",     "-1",
                                "16777216", "99999999999", "$1000000"};
const QStringList kNotAutosaveTimes = {QString(), "abc",         "12a",   "-1",
                                       "65536",   "99999999999", "$10000"};
const QStringList kNotOdometers = {QString(),    "abc",         "12a",       "-1",
                                   "4294967296", "99999999999", "$100000000"};
// Characters code page 1250 has no byte for: CJK, an emoji (two UTF-16 units), Cyrillic.
const QStringList kNot1250 = {QStringLiteral("漢字"), QStringLiteral("ok😀"), QStringLiteral("Жук")};
const QStringList kNotAccessCodes = {QString(), "5261738", "526173841", "5261738G", "0x526173"};

} // namespace

class BadInputTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void refusedBeforeAnythingIsSent_data();
    void refusedBeforeAnythingIsSent();
    void edgeOfRangeReachesTheDevice_data();
    void edgeOfRangeReachesTheDevice();

private:
    QPushButton *Button(const char *name) {
        return m_app->Form1().findChild<QPushButton *>(QLatin1String(name));
    }
    QLineEdit *CodeField(const QString &name) {
        return m_app->Form1().findChild<QLineEdit *>(name);
    }
    QStringList Log() {
        return m_app->Form1()
            .findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))
            ->toPlainText()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The settings dialog of that name, and the programming window's button that opens it.
    std::pair<QDialog *, const char *> Dialog(const QString &name);
    // The device back to its first contents and codes, the code fields to the factory code,
    // and the block read afresh, so each row starts where a technician would.
    bool Reset(const BlockCommands &block);
    // Types `text` into `control` the way a technician does: in the programming window's
    // code field, or in the dialog opened with its button and closed with "Akceptuj".
    bool Enter(const QString &dialog, const QString &control, const QString &text);
    // Reads the block again. The device answers lines in order, so once this read has its
    // reply every line sent before it is on the device's record.
    bool ReadAgain(const BlockCommands &block) {
        Button(block.read)->click();
        return Log().value(1) == QString::fromUtf8(block.readDone);
    }

    std::unique_ptr<DevSim> m_sim;
    std::unique_ptr<Programator> m_app;
    QString m_startBlocks[3];
};

std::pair<QDialog *, const char *> BadInputTest::Dialog(const QString &name) {
    const std::pair<const char *, std::pair<QDialog *, const char *>> dialogs[] = {
        {"Form2", {&m_app->Form2(), "Button4"}},  {"Form5", {&m_app->Form5(), "Button7"}},
        {"Form6", {&m_app->Form6(), "Button11"}}, {"Form8", {&m_app->Form8(), "Button13"}},
        {"Form7", {&m_app->Form7(), "Button12"}}, {"Form10", {&m_app->Form10(), "Button16"}},
    };
    for (const auto &entry : dialogs) {
        if (name == QLatin1String(entry.first)) {
            return entry.second;
        }
    }
    return {nullptr, nullptr};
}

void BadInputTest::initTestCase() {
    qunsetenv("PROGRAMATOR_FACTORY_CODE");
    m_sim = std::make_unique<DevSim>();
    QVERIFY(m_sim->Start());
    m_app = std::make_unique<Programator>();
    m_app->Form1().SetSlavePauses(50, 50);
    for (int b = 0; b < 3; ++b) {
        m_startBlocks[b] = m_sim->Block(QLatin1String(kBlocks[b].name));
        QVERIFY(!m_startBlocks[b].isEmpty());
        QVERIFY(ReadAgain(kBlocks[b]));
    }
    // Every dialog and every write is open to the technician now (version FF: odometer layout).
    for (const char *name : {"Button2", "Button4", "Button7", "Button9", "Button11", "Button13",
                             "Button12", "Button15", "Button16"}) {
        QVERIFY2(Button(name)->isEnabled(), name);
    }
}

void BadInputTest::cleanupTestCase() {
    m_app.reset();
    m_sim.reset();
}

bool BadInputTest::Reset(const BlockCommands &block) {
    for (int b = 0; b < 3; ++b) {
        if (!m_sim->SetBlock(QLatin1String(kBlocks[b].name), m_startBlocks[b])) {
            return false;
        }
    }
    if (!m_sim->SetCode(QStringLiteral("encoder"), kFactoryCode) ||
        !m_sim->SetCode(QStringLiteral("gprs"), kFactoryCode)) {
        return false;
    }
    for (const char *name : {"Edit1", "Edit2", "Edit4", "Edit5"}) {
        CodeField(QLatin1String(name))->setText(kFactoryCode);
    }
    return ReadAgain(block);
}

bool BadInputTest::Enter(const QString &dialogName, const QString &control, const QString &text) {
    if (dialogName == QLatin1String("Form1")) {
        QLineEdit *field = CodeField(control);
        if (field == nullptr) {
            return false;
        }
        field->setText(text);
        return true;
    }
    const std::pair<QDialog *, const char *> target = Dialog(dialogName);
    QDialog *dialog = target.first;
    if (dialog == nullptr) {
        return false;
    }
    // The dialog runs modally; fill it from inside its own loop once it is on screen.
    bool entered = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, dialog, [&] {
        if (entered || !dialog->isVisible()) {
            return;
        }
        entered = true;
        poll.stop();
        if (auto *combo = dialog->findChild<QComboBox *>(control)) {
            combo->setEditText(text);
        } else if (auto *edit = dialog->findChild<QLineEdit *>(control)) {
            edit->setText(text);
        } else {
            entered = false;
        }
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    poll.start(5);
    Button(target.second)->click();
    return entered && !dialog->isVisible();
}

void BadInputTest::refusedBeforeAnythingIsSent_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("block");
    QTest::addColumn<QStringList>("names"); // what the error box must mention
    QTest::addColumn<bool>("secret");       // the box must not repeat the input

    auto rows = [](const char *dialog, const char *control, Block block, const QStringList &names,
                   const QStringList &inputs, bool secret = false) {
        for (const QString &input : inputs) {
            // A code field serves more than one write: the row names the write button too.
            const bool codeField = qstrcmp(dialog, "Form1") == 0;
            QTest::addRow("%s %s '%s'%s%s", dialog, control, input.toUtf8().constData(),
                          codeField ? " " : "", codeField ? kBlocks[block].write : "")
                << QString::fromLatin1(dialog) << QString::fromLatin1(control) << input
                << int(block) << names << secret;
        }
    };
    const QString base1 = QStringLiteral("Baza nr 1");
    const QString base2 = QStringLiteral("Baza nr 2");
    for (const auto &[base, address, inputs, tests, interval] :
         {std::tuple{base1, "ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4"},
          std::tuple{base2, "ComboBox5", "ComboBox6", "ComboBox7", "ComboBox8"}}) {
        rows("Form2", address, Encoder, {base, "Adres (RS485)"}, kNotEncoderAddresses);
        rows("Form2", inputs, Encoder, {base, "Pobudzenie wejść"}, kNotCounts);
        rows("Form2", tests, Encoder, {base, "Komunikat testowy"}, kNotCounts);
        rows("Form2", interval, Encoder, {base, "Powtarzanie co"}, kNotQuarters);
    }
    rows("Form5", "Edit1", Encoder, {"Pakiet informacyjny", "gdy silnik właczony co"}, kNotCounts);
    rows("Form5", "Edit2", Encoder, {"Pakiet informacyjny", "gdy silnik wyłaczony co"}, kNotCounts);

    for (int i = 0; i < 8; ++i) {
        const QString row = QStringLiteral("0x0%1 <--->").arg(i);
        const QByteArray address = "Edit" + QByteArray::number(i + 1);
        const QByteArray port = "Edit" + QByteArray::number(i + 9);
        rows("Form6", address.constData(), Master, {row, "Adres IP"}, kNotDottedAddresses);
        rows("Form6", port.constData(), Master, {row, "Port"}, kNotPorts);
    }
    rows("Form8", "Edit1", Master, {"Test sieci GPRS", "Wykonaj co"}, kNotCounts);
    rows("Form8", "Edit2", Master, {"Test sieci GPRS", "Adres IP"}, kNotDottedAddresses);

    rows("Form7", "Edit1", Slave, {"Sieć GPRS", "IP"}, kNot1250);
    rows("Form7", "Edit2", Slave, {"Sieć GPRS", "APN"}, kNot1250);
    rows("Form7", "Edit3", Slave, {"Sieć GPRS", "Użytkownik"}, kNot1250);
    // In the odometer layout only the password's first character reaches the device.
    rows("Form7", "Edit4", Slave, {"Sieć GPRS", "Hasło"},
         {QStringLiteral("漢字"), QStringLiteral("😀ok"), QStringLiteral("Жук")}, true);
    rows("Form7", "Edit5", Slave, {"Sieć GPRS", "PIN"}, kNot1250 + QStringList{"1234Ж"}, true);
    rows("Form7", "Edit6", Slave, {"Sieć GPRS", "Telefon"}, kNot1250);
    // The device ends a text at a 00 byte, so a NUL and all after it would be lost.
    rows("Form7", "Edit3", Slave, {"Sieć GPRS", "Użytkownik", "pozycja 3"},
         {QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")});
    rows("Form7", "Edit5", Slave, {"Sieć GPRS", "PIN"}, {QStringLiteral("12") + QChar(0)}, true);
    // Longer than the device holds and gives back whole: refused, the limit named, never cut.
    rows("Form7", "Edit2", Slave, {"Sieć GPRS", "APN", "40", "32"},
         {QStringLiteral("apn.").repeated(10)});
    rows("Form7", "Edit2", Slave, {"Sieć GPRS", "APN", "33", "32"}, {QString(33, u'a')});
    rows("Form7", "Edit1", Slave, {"Sieć GPRS", "IP", "17", "16"},
         {QStringLiteral("192.168.100.200/2")});
    rows("Form7", "Edit3", Slave, {"Sieć GPRS", "Użytkownik", "17", "16"}, {QString(17, u'u')});
    rows("Form7", "Edit6", Slave, {"Sieć GPRS", "Telefon", "17", "16"},
         {QStringLiteral("+4860010020030040")});
    rows("Form7", "Edit5", Slave, {"Sieć GPRS", "PIN", "6"}, {QStringLiteral("1234567")}, true);
    // The odometer layout keeps byte 96 alone for the password.
    rows("Form7", "Edit4", Slave, {"Sieć GPRS", "Hasło", "1 znak"},
         {QStringLiteral("Tajne9"), QStringLiteral("ab")}, true);
    rows("Form10", "Edit1", Slave, {"Dryft - długość"}, kNotDrifts);
    rows("Form10", "Edit4", Slave, {"Dryft - szerokość"}, kNotDrifts);
    rows("Form10", "Edit2", Slave, {"Czas automatycznego zapisu"}, kNotAutosaveTimes);
    rows("Form10", "Edit3", Slave, {"Licznik kilometrów"}, kNotOdometers);

    rows("Form1", "Edit1", Encoder, {"Aktualny kod dostępu", "Koder / GPS"}, kNotAccessCodes, true);
    rows("Form1", "Edit2", Encoder, {"Nowy kod dostępu", "Koder / GPS"}, kNotAccessCodes, true);
    rows("Form1", "Edit4", Master, {"Aktualny kod dostępu", "Master / Slave"}, kNotAccessCodes,
         true);
    rows("Form1", "Edit4", Slave, {"Aktualny kod dostępu", "Master / Slave"}, kNotAccessCodes,
         true);
    rows("Form1", "Edit5", Master, {"Nowy kod dostępu", "Master"}, kNotAccessCodes, true);
}

void BadInputTest::refusedBeforeAnythingIsSent() {
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(int, block);
    QFETCH(QStringList, names);
    QFETCH(bool, secret);
    const BlockCommands &commands = kBlocks[block];
    const QString blockName = QLatin1String(commands.name);

    QVERIFY(Reset(commands));
    const QString deviceBefore = m_sim->Block(blockName);
    const QString encoderCodeBefore = m_sim->Code(QStringLiteral("encoder"));
    const QString gprsCodeBefore = m_sim->Code(QStringLiteral("gprs"));
    MessageBoxCatcher catcher;
    QVERIFY(Enter(dialog, control, input));
    // The odometer dialog complains about a non-number while it is typed; only the write's
    // own box is judged here.
    catcher.boxes.clear();
    QVERIFY(m_sim->ClearReceived());

    Button(commands.write)->click();
    const QStringList log = Log();

    // One error box, naming the field, without the secret that was typed.
    QCOMPARE(catcher.boxes.size(), 1);
    QVERIFY2(catcher.boxes.first().startsWith(QLatin1String("ErrorBox|")),
             qPrintable(catcher.boxes.first()));
    const QString box = catcher.Texts().first();
    for (const QString &name : names) {
        QVERIFY2(box.contains(name), qPrintable(name + QLatin1String(" not in: ") + box));
    }
    if (secret && !input.isEmpty()) {
        QVERIFY2(!box.contains(input), qPrintable(box));
        // Not even the one character that could not be stored: it is part of the secret.
        for (QChar c : input) {
            QVERIFY2(c.unicode() < 0x80 || !box.contains(c), qPrintable(box));
        }
    }
    for (const QString &line : log) {
        QVERIFY2(!line.startsWith(QLatin1String("Programowanie - Zapis")), qPrintable(line));
        QVERIFY2(!line.startsWith(QLatin1String("Poprawnie zapisane")), qPrintable(line));
    }

    // Nothing of the write reached the device, and its memory and codes are as they were.
    QVERIFY(ReadAgain(commands));
    QCOMPARE(Heard(m_sim->Received()),
             commands.heardWhenRefused + QStringList{blockName + QLatin1String("-read answered")});
    QCOMPARE(m_sim->Block(blockName), deviceBefore);
    QCOMPARE(m_sim->Code(QStringLiteral("encoder")), encoderCodeBefore);
    QCOMPARE(m_sim->Code(QStringLiteral("gprs")), gprsCodeBefore);
}

void BadInputTest::edgeOfRangeReachesTheDevice_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("block");
    // Where the device keeps it: a block ("encoder", "master", "slave") at a byte offset, or
    // a unit's access code ("encoder code", "gprs code").
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("hex");

    auto row = [](const char *dialog, const char *control, const QString &input, Block block,
                  const char *where, int offset, const QString &hex) {
        QTest::addRow("%s %s '%s'", dialog, control, input.toUtf8().constData())
            << QString::fromLatin1(dialog) << QString::fromLatin1(control) << input << int(block)
            << QString::fromLatin1(where) << offset << hex;
    };
    // Encoder block: payload bytes 1-14 at offsets 0-13.
    row("Form2", "ComboBox1", "0x07", Encoder, "encoder", 3, "07");
    row("Form2", "ComboBox5", "0xff", Encoder, "encoder", 7, "FF");
    row("Form2", "ComboBox2", "255", Encoder, "encoder", 1, "FF");
    row("Form2", "ComboBox7", "0", Encoder, "encoder", 6, "00");
    row("Form2", "ComboBox4", "63", Encoder, "encoder", 0, "FC");
    row("Form2", "ComboBox8", "0", Encoder, "encoder", 4, "00");
    row("Form5", "Edit1", "255", Encoder, "encoder", 8, "FF");
    row("Form5", "Edit2", " 007", Encoder, "encoder", 9, "07");
    // Master block: reply bytes 3-58; the test period at 1, its address at 2, routes from 6,
    // ports from 38, low byte first.
    row("Form8", "Edit1", "255", Master, "master", 1, "FF");
    row("Form8", "Edit2", "255.255.255.255", Master, "master", 2, "FFFFFFFF");
    row("Form6", "Edit4", "0.0.0.0", Master, "master", 6 + 4 * 3, "00000000");
    row("Form6", "Edit8", "255.255.255.255", Master, "master", 6 + 4 * 7, "FFFFFFFF");
    row("Form6", "Edit9", "0", Master, "master", 38, "0000");
    row("Form6", "Edit12", "65535", Master, "master", 38 + 2 * 3, "FFFF");
    // Slave block, odometer layout. Texts as long as the device takes them reach it whole.
    row("Form7", "Edit2", QStringLiteral("apn.").repeated(8), Slave, "slave", 0,
        QStringLiteral("61706E2E").repeated(8) + QStringLiteral("C0A81542"));
    row("Form7", "Edit1", QStringLiteral("gprs.example.org"), Slave, "slave", 36,
        QStringLiteral("677072732E6578616D706C652E6F726700"));
    row("Form7", "Edit5", QStringLiteral("123456"), Slave, "slave", 56, "31323334353601FF");
    row("Form7", "Edit4", QStringLiteral("T"), Slave, "slave", 96, "54");
    row("Form7", "Edit5", QStringLiteral("ä€"), Slave, "slave", 56, "E48000202020");
    row("Form7", "Edit6", QStringLiteral("Żółć"), Slave, "slave", 64, "AFF3B3E600");
    row("Form10", "Edit1", "16777215", Slave, "slave", 97, "FFFFFF");
    row("Form10", "Edit4", "16777215", Slave, "slave", 100, "FFFFFF");
    row("Form10", "Edit2", "65535", Slave, "slave", 103, "FFFF");
    row("Form10", "Edit3", "2147483647", Slave, "slave", 105, "FFFFFF7F");
    row("Form10", "Edit3", "2147483648", Slave, "slave", 105, "00000080");
    row("Form10", "Edit3", "4294967295", Slave, "slave", 105, "FFFFFFFF");
    row("Form10", "Edit3", "$FFFFFFFF", Slave, "slave", 105, "FFFFFFFF");
    row("Form10", "Edit3", "0", Slave, "slave", 105, "00000000");
    // New access codes: taken by the device as its code from then on.
    row("Form1", "Edit2", "0a1b2c3d", Encoder, "encoder code", 0, "0A1B2C3D");
    row("Form1", "Edit5", "FFFFFFFF", Master, "gprs code", 0, "FFFFFFFF");
}

void BadInputTest::edgeOfRangeReachesTheDevice() {
    QFETCH(QString, dialog);
    QFETCH(QString, control);
    QFETCH(QString, input);
    QFETCH(int, block);
    QFETCH(QString, where);
    QFETCH(int, offset);
    QFETCH(QString, hex);
    const BlockCommands &commands = kBlocks[block];

    QVERIFY(Reset(commands));
    MessageBoxCatcher catcher;
    QVERIFY(Enter(dialog, control, input));
    QVERIFY(m_sim->ClearReceived());
    Button(commands.write)->click();

    QCOMPARE(catcher.boxes, QStringList());
    QCOMPARE(Log().value(Log().size() - 1), QString::fromUtf8(commands.written));
    // The write is not answered, so the program cannot wait for the device: the device may
    // still be taking it in. On a real line its echo has come back while it was being sent;
    // let the simulated device catch up before the next command opens the port again.
    QTRY_COMPARE_WITH_TIMEOUT(Heard(m_sim->Received()), commands.heardWhenWritten, 5000);
    QVERIFY(ReadAgain(commands));
    if (where.endsWith(QLatin1String(" code"))) {
        QCOMPARE(m_sim->Code(where.section(QLatin1Char(' '), 0, 0)), hex);
    } else {
        QCOMPARE(m_sim->Block(where).mid(2 * offset, hex.size()), hex);
    }
}

QTEST_MAIN(BadInputTest)
#include "tst_badinput.moc"
