// The simulated device itself, seen from the line: every end-to-end test trusts what it says,
// so its echo, replies, check digits, write handling and fault modes are pinned down here with
// a plain QSerialPort on its pseudo-terminal.

#include "DevSim.h"
#include "link/Frames.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

namespace {

const QByteArray kFactoryCode = "52617384";

// The line's check value, computed here on its own rather than borrowed from either side.
quint8 SumCheck(const QByteArray &bytes) {
    quint8 sum = 0;
    for (char b : bytes) {
        sum = static_cast<quint8>(sum + static_cast<quint8>(b));
    }
    return static_cast<quint8>(0 - sum);
}

QByteArray HexByte(quint8 value) {
    return QByteArray(1, static_cast<char>(value)).toHex().toUpper();
}

// ':' + body + its Lrc, without CR.
QByteArray Frame(const QByteArray &hexBody) {
    return ':' + hexBody + HexByte(SumCheck(QByteArray::fromHex(hexBody)));
}

QByteArray ReadFrame(const QByteArray &header, const QByteArray &code = kFactoryCode) {
    return Frame(header + code);
}

// A text field of the slave block as hex: the text, 00, blanks up to the width.
QByteArray TextField(const QByteArray &text, int width) {
    QByteArray field = text + '\0';
    field += QByteArray(width, ' ');
    return field.left(width).toHex().toUpper();
}

QByteArray EncoderWrite(const QByteArray &code, const QByteArray &payload,
                        const QByteArray &newCode) {
    return Frame("09FF34" + code + payload + newCode);
}

QByteArray MasterWrite(const QByteArray &code, const QByteArray &settings,
                       const QByteArray &newCode) {
    return Frame("08FF34" + code + "00" + settings + "01" + newCode);
}

// A slave write frame: length and offset bytes, half a block, the inner check over them, and
// the closing check of the header with `closingCode`, which the device expects to be the
// factory code.
QByteArray SlaveFrame(const QByteArray &code, const QByteArray &lengthAndOffset,
                      const QByteArray &half, const QByteArray &closingCode) {
    const QByteArray inner = lengthAndOffset + half;
    return ":08FF36" + code + inner + HexByte(SumCheck(QByteArray::fromHex(inner))) +
           HexByte(SumCheck(QByteArray::fromHex("08FF36" + closingCode)));
}

// Frame `number` (1 or 2) of a slave write.
QByteArray SlaveWrite(const QByteArray &code, int number, const QByteArray &half,
                      const QByteArray &closingCode = kFactoryCode) {
    return SlaveFrame(code, number == 1 ? "4000" : "4040", half, closingCode);
}

const QByteArray kDefaultEncoder = "14030101280201020F3C3C2D7E02";

QByteArray DefaultMaster() {
    QByteArray block = "000FC0A80164";
    for (int route = 1; route <= 8; ++route) {
        block += "0A0000" + HexByte(static_cast<quint8>(route));
    }
    for (int route = 1; route <= 8; ++route) {
        block += HexByte(static_cast<quint8>(0xD0 + route)) + "07"; // 2001.. low byte first
    }
    return block + "0000";
}

QByteArray DefaultSlaveFirst96() {
    return TextField("internet", 32) + "C0A81542" + TextField("10.0.0.10", 20) +
           TextField("1234", 6) + "01FF" + TextField("+48600100200", 16) + TextField("gprs", 16);
}

QByteArray DefaultSlave() {
    // password cut to its 00, drift 100 and 50, autosave 240, odometer 8000000, preserved
    // bytes, version FF, device code, zero fill
    return DefaultSlaveFirst96() + "00" + "640000" + "320000" + "F000" + "00127A00" + "0000" +
           "FF" + "1234" + QByteArray(28, '0');
}

// The device's side of the line, as the program sees it: a real serial port on the pty.
class Line : public QObject {
public:
    bool Open(const QString &path) {
        m_port.setPortName(path);
        m_port.setBaudRate(QSerialPort::Baud9600);
        m_port.setDataBits(QSerialPort::Data8);
        m_port.setParity(QSerialPort::NoParity);
        m_port.setStopBits(QSerialPort::OneStop);
        m_port.setFlowControl(QSerialPort::NoFlowControl);
        connect(&m_port, &QSerialPort::readyRead, this, [this] {
            const QByteArray chunk = m_port.readAll();
            if (!chunk.isEmpty()) {
                m_chunks.append(chunk);
                m_received += chunk;
                m_lastAtMs = m_clock.elapsed();
            }
        });
        connect(&m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) &&
                m_port.isOpen()) {
                m_lost = true;
                m_port.close();
            }
        });
        if (!m_port.open(QIODevice::ReadWrite)) {
            qWarning("cannot open %s: %s", qPrintable(path), qPrintable(m_port.errorString()));
            return false;
        }
        m_port.clear(QSerialPort::AllDirections);
        return true;
    }

    void Send(const QByteArray &line) { SendRaw(line + '\r'); }
    // Forgets what arrived so far and sends `bytes` as they stand.
    void SendRaw(const QByteArray &bytes) {
        m_chunks.clear();
        m_received.clear();
        m_clock.start();
        m_lastAtMs = -1;
        m_port.write(bytes);
        m_port.waitForBytesWritten(1000);
    }

    // Waits until `lines` CRs have arrived, then `settleMs` more for anything that follows.
    // A shortfall shows in the caller's comparison, with the bytes that did come.
    QByteArray Lines(int lines, int timeoutMs = 3000, int settleMs = 100) {
        Wait([&] { return m_received.count('\r') >= lines; }, timeoutMs);
        Wait([] { return false; }, settleMs);
        return m_received;
    }
    // Everything that arrives within `ms`.
    QByteArray For(int ms) {
        Wait([] { return false; }, ms);
        return m_received;
    }

    QList<QByteArray> Chunks() const { return m_chunks; }
    qint64 LastAtMs() const { return m_lastAtMs; }
    bool Lost() const { return m_lost; }
    void Close() { m_port.close(); }

private:
    // Runs an event loop rather than QTest::qWait(), which sleeps 10 ms between rounds and
    // would lump bytes together that the device sent apart.
    void Wait(const std::function<bool()> &done, int timeoutMs) {
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&m_port, &QSerialPort::readyRead, &loop, [&] {
            if (done()) {
                loop.quit();
            }
        });
        if (done()) {
            return;
        }
        timeout.start(timeoutMs);
        loop.exec();
    }

    QSerialPort m_port;
    QByteArray m_received;
    QList<QByteArray> m_chunks;
    QElapsedTimer m_clock;
    qint64 m_lastAtMs = -1;
    bool m_lost = false;
};

// The block carried by a reply line (without CR) after `header`; empty when the line is not
// a well-formed reply to that header.
QByteArray ReplyBlock(const QByteArray &line, const QByteArray &header) {
    if (!line.startsWith(':' + header) || line.size() % 2 == 0 ||
        line.mid(1) != line.mid(1).toUpper()) {
        return {};
    }
    const QByteArray bytes = QByteArray::fromHex(line.mid(1));
    if (bytes.toHex().toUpper() != line.mid(1) || SumCheck(bytes) != 0) {
        return {};
    }
    return line.mid(7, line.size() - 7 - 2);
}

} // namespace

class DevSimTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readsAreEchoedAndAnswered_data();
    void readsAreEchoedAndAnswered();
    void programsOwnRequestsAreAnswered_data();
    void programsOwnRequestsAreAnswered();
    void basicLayoutFollowsVersion();
    void writesAreAppliedAndReadBack_data();
    void writesAreAppliedAndReadBack();
    void badWritesLeaveTheDeviceAlone_data();
    void badWritesLeaveTheDeviceAlone();
    void lineHandling_data();
    void lineHandling();
    void faultModes_data();
    void faultModes();
    void faultsLeaveWritesAlone();
    void lateEchoHoldsBackTheLine();
    void hangUpMovesToANewPort();
    void pacingFollowsTheBaudRate();
    void controlCommands();
    void optionsSetTheDevice();
    void factoryCodeSetting();
    void exitRemovesTheLink_data();
    void exitRemovesTheLink();

private:
    // A fresh simulator without pacing (unless asked) and a line open on it.
    bool StartDevice(const QStringList &arguments = {QStringLiteral("--no-pace")});

    std::unique_ptr<DevSim> m_sim;
    std::unique_ptr<Line> m_line;
};

bool DevSimTest::StartDevice(const QStringList &arguments) {
    m_line.reset();
    m_sim = std::make_unique<DevSim>(arguments);
    if (!m_sim->Start()) {
        return false;
    }
    m_line = std::make_unique<Line>();
    return m_line->Open(m_sim->PortPath());
}

void DevSimTest::init() {
    QVERIFY(StartDevice());
}

void DevSimTest::cleanup() {
    m_line.reset();
    m_sim.reset();
}

void DevSimTest::readsAreEchoedAndAnswered_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("kind");
    QTest::newRow("encoder") << QByteArray("09FF33") << kFactoryCode << "encoder" << kDefaultEncoder
                             << "encoder-read";
    QTest::newRow("master") << QByteArray("08FF33") << kFactoryCode << "master" << DefaultMaster()
                            << "master-read";
    QTest::newRow("slave") << QByteArray("08FF35") << kFactoryCode << "slave" << DefaultSlave()
                           << "slave-read";
    // Reads are not guarded: any code opens them.
    QTest::newRow("encoder, other code") << QByteArray("09FF33") << QByteArray("0000abcd")
                                         << "encoder" << kDefaultEncoder << "encoder-read";
    QTest::newRow("slave, other code") << QByteArray("08FF35") << QByteArray("FFFFFFFF") << "slave"
                                       << DefaultSlave() << "slave-read";
}

void DevSimTest::readsAreEchoedAndAnswered() {
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, code);
    QFETCH(QString, block);
    QFETCH(QByteArray, contents);
    QFETCH(QString, kind);

    const QByteArray request = ReadFrame(header, code);
    m_line->Send(request);
    const QList<QByteArray> lines = m_line->Lines(2).split('\r');
    QCOMPARE(lines.size(), 3); // echo, reply, nothing after the reply's CR
    QCOMPARE(lines.at(0), request);
    QCOMPARE(lines.at(1).size(), 1 + 6 + contents.size() + 2);
    QCOMPARE(ReplyBlock(lines.at(1), header), contents);
    QVERIFY(lines.at(2).isEmpty());
    QCOMPARE(m_sim->Block(block), QString::fromLatin1(contents));
    const QStringList received = m_sim->Received();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().section(u' ', 1), kind + QStringLiteral(" 17 answered"));
}

void DevSimTest::programsOwnRequestsAreAnswered_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("encoder") << 1;
    QTest::newRow("master") << 2;
    QTest::newRow("slave") << 3;
}

// The program's fixed requests and its integrity check agree with the device.
void DevSimTest::programsOwnRequestsAreAnswered() {
    QFETCH(int, kind);
    const QByteArray request = ReadRequest(kind);
    m_line->Send(request.chopped(1));
    const QList<QByteArray> lines = m_line->Lines(2).split('\r');
    QCOMPARE(lines.at(0) + '\r', request);
    QVERIFY(CheckReplyIntegrity(QString::fromLatin1(lines.at(1).mid(1) + '\r'), kind));
}

void DevSimTest::basicLayoutFollowsVersion() {
    QVERIFY(StartDevice(
        {QStringLiteral("--no-pace"), QStringLiteral("--version"), QStringLiteral("1a")}));
    // Empty password: 00 and blanks, its last byte replaced by the version; zero fill after.
    const QByteArray expected = DefaultSlaveFirst96() + "00" +
                                QByteArray(14, ' ').toHex().toUpper() + "1A" + QByteArray(32, '0');
    QCOMPARE(m_sim->Block(QStringLiteral("slave")), QString::fromLatin1(expected));
    m_line->Send(ReadFrame("08FF35"));
    QCOMPARE(ReplyBlock(m_line->Lines(2).split('\r').at(1), "08FF35"), expected);
}

void DevSimTest::writesAreAppliedAndReadBack_data() {
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QByteArray>("readHeader");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("codeAfter");
    QTest::addColumn<QStringList>("entries");

    const QByteArray payload = "0102030405060708090A0B0C0D0E";
    QTest::newRow("encoder, new code")
        << QByteArrayList{EncoderWrite(kFactoryCode, payload, "1A2B3C4D")} << "encoder"
        << QByteArray("09FF33") << payload << "encoder"
        << "1A2B3C4D" << QStringList{"encoder-write 53 applied"};
    // The device compares codes by value, and the program sends a typed code as it stands.
    QTest::newRow("encoder, lowercase code")
        << QByteArrayList{EncoderWrite("52617384", payload.toLower(), "abcdef01")} << "encoder"
        << QByteArray("09FF33") << payload << "encoder"
        << "ABCDEF01" << QStringList{"encoder-write 53 applied"};

    QByteArray settings;
    for (int i = 0; i < 53; ++i) {
        settings += HexByte(static_cast<quint8>(0x80 + i));
    }
    // Bytes 3 and 57-58 of the reply are not the write's to change.
    QTest::newRow("master, new code")
        << QByteArrayList{MasterWrite(kFactoryCode, settings, "00000001")} << "master"
        << QByteArray("08FF33") << "00" + settings + "0000"
        << "gprs"
        << "00000001" << QStringList{"master-write 135 applied"};

    QByteArray first;
    QByteArray second;
    for (int i = 0; i < 64; ++i) {
        first += HexByte(static_cast<quint8>(i));
        second += HexByte(static_cast<quint8>(0xFF - i));
    }
    QTest::newRow("slave, both frames")
        << QByteArrayList{SlaveWrite(kFactoryCode, 1, first), SlaveWrite(kFactoryCode, 2, second)}
        << "slave" << QByteArray("08FF35") << first + second << "gprs"
        << QString::fromLatin1(kFactoryCode)
        << QStringList{"slave-write-1 151 applied", "slave-write-2 151 applied"};
    QTest::newRow("slave, second frame alone")
        << QByteArrayList{SlaveWrite(kFactoryCode, 2, second)} << "slave" << QByteArray("08FF35")
        << DefaultSlave().left(128) + second << "gprs" << QString::fromLatin1(kFactoryCode)
        << QStringList{"slave-write-2 151 applied"};
}

void DevSimTest::writesAreAppliedAndReadBack() {
    QFETCH(QByteArrayList, frames);
    QFETCH(QString, block);
    QFETCH(QByteArray, readHeader);
    QFETCH(QByteArray, expected);
    QFETCH(QString, unit);
    QFETCH(QString, codeAfter);
    QFETCH(QStringList, entries);

    for (const QByteArray &frame : frames) {
        m_line->Send(frame);
        // A write is answered by its echo and nothing else.
        QCOMPARE(m_line->Lines(1, 3000, 200), frame + '\r');
    }
    QCOMPARE(m_sim->Block(block), QString::fromLatin1(expected));
    QCOMPARE(m_sim->Code(unit), codeAfter);
    QStringList kinds;
    for (const QString &entry : m_sim->Received()) {
        kinds.append(entry.section(u' ', 1));
    }
    QCOMPARE(kinds, entries);

    m_line->Send(ReadFrame(readHeader));
    QCOMPARE(ReplyBlock(m_line->Lines(2).split('\r').at(1), readHeader), expected);

    // With the code changed, the old one no longer opens the block.
    if (codeAfter != QString::fromLatin1(kFactoryCode)) {
        QVERIFY(m_sim->ClearReceived());
        m_line->Send(frames.first());
        m_line->Lines(1);
        QCOMPARE(m_sim->Received().value(0).section(u' ', 3), QStringLiteral("rejected"));
    }
}

void DevSimTest::badWritesLeaveTheDeviceAlone_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("deviceCode"); // set before the write
    QTest::addColumn<QString>("kind");

    const QByteArray payload = "0102030405060708090A0B0C0D0E";
    const QByteArray good = EncoderWrite(kFactoryCode, payload, "11111111");
    QTest::newRow("encoder, wrong code")
        << EncoderWrite("52617385", payload, "11111111") << "encoder"
        << "encoder" << QString::fromLatin1(kFactoryCode) << "encoder-write";
    QByteArray badCheck = good;
    badCheck[badCheck.size() - 1] = badCheck.endsWith('0') ? '1' : '0';
    QTest::newRow("encoder, bad check")
        << badCheck << "encoder"
        << "encoder" << QString::fromLatin1(kFactoryCode) << "encoder-write";
    QTest::newRow("encoder, one byte short")
        << EncoderWrite(kFactoryCode, payload.left(26), "11111111") << "encoder"
        << "encoder" << QString::fromLatin1(kFactoryCode) << "encoder-write";
    // A code typed with a non-hex character: the frame has the right length but no check can
    // be trusted.
    QByteArray nonHex = good;
    nonHex[20] = 'G';
    QTest::newRow("encoder, non-hex digit")
        << nonHex << "encoder"
        << "encoder" << QString::fromLatin1(kFactoryCode) << "encoder-write";

    const QByteArray settings(106, '1');
    QTest::newRow("master, wrong code")
        << MasterWrite("12345678", settings, "11111111") << "master"
        << "gprs" << QString::fromLatin1(kFactoryCode) << "master-write";
    QTest::newRow("master, encoder's code")
        << MasterWrite("AAAAAAAA", settings, "11111111") << "master"
        << "gprs"
        << "52617384"
        << "master-write";
    QTest::newRow("master, fixed byte 00 missing")
        << Frame("08FF34" + kFactoryCode + "01" + settings + "01" + "11111111") << "master"
        << "gprs" << QString::fromLatin1(kFactoryCode) << "master-write";

    const QByteArray half(128, 'A');
    QTest::newRow("slave, wrong code")
        << SlaveWrite("52617300", 1, half) << "slave"
        << "gprs" << QString::fromLatin1(kFactoryCode) << "slave-write-1";
    QByteArray innerWrong = SlaveWrite(kFactoryCode, 2, half);
    innerWrong.replace(147, 2, innerWrong.mid(147, 2) == "00" ? "01" : "00");
    QTest::newRow("slave, wrong inner check")
        << innerWrong << "slave"
        << "gprs" << QString::fromLatin1(kFactoryCode) << "slave-write-2";
    // The closing check is always the factory code's, even when the device has another code.
    QTest::newRow("slave, closing check of the device code")
        << SlaveWrite("0BADC0DE", 1, half, "0BADC0DE") << "slave"
        << "gprs"
        << "0BADC0DE"
        << "slave-write-1";
    QTest::newRow("slave, offset 20")
        << SlaveFrame(kFactoryCode, "4020", half, kFactoryCode) << "slave"
        << "gprs" << QString::fromLatin1(kFactoryCode) << "slave-write-1";
}

void DevSimTest::badWritesLeaveTheDeviceAlone() {
    QFETCH(QByteArray, frame);
    QFETCH(QString, block);
    QFETCH(QString, unit);
    QFETCH(QString, deviceCode);
    QFETCH(QString, kind);

    QVERIFY(m_sim->SetCode(QStringLiteral("encoder"), QStringLiteral("AAAAAAAA")));
    QVERIFY(m_sim->SetCode(unit, deviceCode));
    const QString before = m_sim->Block(block);
    m_line->Send(frame);
    QCOMPARE(m_line->Lines(1, 3000, 200), frame + '\r');
    QCOMPARE(m_sim->Block(block), before);
    QCOMPARE(m_sim->Code(unit), deviceCode);
    QCOMPARE(m_sim->Received().value(0).section(u' ', 1),
             QStringLiteral("%1 %2 rejected").arg(kind).arg(frame.size()));
}

void DevSimTest::lineHandling_data() {
    QTest::addColumn<QByteArray>("input");    // sent as it stands, CR included
    QTest::addColumn<int>("replies");         // reply lines expected after the echoes
    QTest::addColumn<QStringList>("entries"); // "<kind> <length> <outcome>"
    const QByteArray encoderRead = ReadFrame("09FF33");
    QTest::newRow("LF after CR dropped") << encoderRead + "\r\n"
                                         << 1 << QStringList{"encoder-read 17 answered"};
    QTest::newRow("two requests in one write")
        << encoderRead + '\r' + ReadFrame("08FF33") + '\r' << 2
        << QStringList{"encoder-read 17 answered", "master-read 17 answered"};
    QByteArray badCheck = encoderRead;
    badCheck.chop(2);
    QTest::newRow("read with a bad check")
        << badCheck + "00\r" << 0 << QStringList{"encoder-read 17 ignored"};
    QTest::newRow("read with a trailing byte")
        << encoderRead + "00\r" << 0 << QStringList{"encoder-read 19 ignored"};
    QTest::newRow("unknown command")
        << Frame("09FF37" + kFactoryCode) + '\r' << 0 << QStringList{"unknown 17 ignored"};
    QTest::newRow("empty line") << QByteArray("\r") << 0 << QStringList{"unknown 0 ignored"};
    // Longer than the input buffer: recorded, not echoed, and the next request still served.
    QTest::newRow("overlong line")
        << QByteArray(9000, 'A') + '\r' + encoderRead + '\r' << 1
        << QStringList{"unknown 9000 ignored", "encoder-read 17 answered"};
}

void DevSimTest::lineHandling() {
    QFETCH(QByteArray, input);
    QFETCH(int, replies);
    QFETCH(QStringList, entries);

    m_line->SendRaw(input);
    const QByteArray received = m_line->For(400);
    QStringList kinds;
    for (const QString &entry : m_sim->Received()) {
        kinds.append(entry.section(u' ', 1));
    }
    QCOMPARE(kinds, entries);
    int answers = 0;
    for (const QByteArray &line : received.split('\r')) {
        // An echoed read is well formed too; a reply is told by its block.
        if (ReplyBlock(line, line.mid(1, 6)).size() >= 2 * 14) {
            ++answers;
        }
    }
    QCOMPARE(answers, replies);
    // Everything recognised as a line is echoed first, LF dropped; nothing else is invented.
    if (!input.startsWith("AAAA")) {
        QVERIFY(received.startsWith(input.left(input.indexOf('\r') + 1)));
    }
    QVERIFY(!received.contains('\n'));
}

void DevSimTest::faultModes_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("paced");
    QTest::addColumn<QByteArray>("expected"); // everything the line carries, or its tail
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("outcome");

    const QByteArray header = "09FF33";
    const QByteArray echo = ReadFrame(header) + '\r';
    const QByteArray reply = Frame(header + kDefaultEncoder) + '\r';
    QTest::newRow("none") << "none" << false << echo + reply << true << "answered";
    QTest::newRow("silent") << "silent" << false << QByteArray() << true << "ignored";
    QTest::newRow("echo-only") << "echo-only" << false << echo << true << "ignored";
    QTest::newRow("split") << "split" << false << echo + reply << true << "answered";
    QTest::newRow("together") << "together" << true << echo + reply << true << "answered";
    QTest::newRow("extra-lines") << "extra-lines" << false
                                 << echo + reply + Frame(header + QByteArray(28, '0')) + '\r' +
                                        Frame(header + QByteArray(28, 'F')) + '\r'
                                 << true << "answered";
    QTest::newRow("empty") << "empty" << false << echo + '\r' << true << "answered";
    QTest::newRow("short") << "short" << false << echo + reply.left((reply.size() - 1) / 2) + '\r'
                           << true << "answered";
    QByteArray badCheck = reply.left(reply.size() - 3) +
                          HexByte(SumCheck(QByteArray::fromHex(header + kDefaultEncoder)) ^ 0x01) +
                          '\r';
    QTest::newRow("bad-check") << "bad-check" << false << echo + badCheck << true << "answered";
    QTest::newRow("garbage") << "garbage" << false << echo + reply << false << "answered";
    QTest::newRow("long-line") << "long-line" << false << QByteArray() << false << "ignored";
    // Late echoes are a write's: a read is answered as usual.
    QTest::newRow("late-echo") << "late-echo" << false << echo + reply << true << "answered";
}

void DevSimTest::faultModes() {
    QFETCH(QString, mode);
    QFETCH(bool, paced);
    QFETCH(QByteArray, expected);
    QFETCH(bool, exact);
    QFETCH(QString, outcome);

    if (paced) {
        QVERIFY(StartDevice({}));
    }
    QVERIFY(m_sim->SetFault(mode));
    m_line->Send(ReadFrame("09FF33"));
    const QByteArray received = m_line->For(600);

    if (exact) {
        QCOMPARE(received, expected);
    } else {
        QVERIFY(received.endsWith(expected));
    }
    QCOMPARE(m_sim->Received().value(0).section(u' ', 1),
             QStringLiteral("encoder-read 17 ") + outcome);

    if (mode == QLatin1String("split")) {
        // One byte per write, ~2 ms apart: the reader sees the reply trickle in.
        QVERIFY2(m_line->Chunks().size() >= 20,
                 qPrintable(QString::number(m_line->Chunks().size())));
        QVERIFY(m_line->LastAtMs() >= 60);
    } else if (mode == QLatin1String("together")) {
        // Paced, the echo would come alone first; in one write both arrive at once.
        QCOMPARE(m_line->Chunks().size(), 1);
    } else if (mode == QLatin1String("garbage")) {
        const QByteArray noise = received.chopped(expected.size());
        QVERIFY2(noise.size() >= 20 && noise.size() <= 60,
                 qPrintable(QString::number(noise.size())));
        QVERIFY(!noise.contains('\r'));
    } else if (mode == QLatin1String("long-line")) {
        QCOMPARE(received.size(), 10000);
        QVERIFY(!received.contains('\r'));
    }

    // Back to normal, the same line carries a proper answer again.
    QVERIFY(m_sim->SetFault(QStringLiteral("none")));
    m_line->Send(ReadFrame("09FF33"));
    QCOMPARE(ReplyBlock(m_line->Lines(2).split('\r').at(1), "09FF33"), kDefaultEncoder);
}

void DevSimTest::faultsLeaveWritesAlone() {
    QVERIFY(m_sim->SetFault(QStringLiteral("silent")));
    const QByteArray write = EncoderWrite(kFactoryCode, QByteArray(28, '0'), kFactoryCode);
    m_line->Send(write);
    QCOMPARE(m_line->Lines(1), write + '\r');
    QCOMPARE(m_sim->Block(QStringLiteral("encoder")), QString(28, u'0'));
}

// A write's echo that a loaded machine delivers late: it comes 30-200 ms after the write, and
// whatever the device says next waits behind it, as on a line.
void DevSimTest::lateEchoHoldsBackTheLine() {
    QVERIFY(m_sim->SetFault(QStringLiteral("late-echo")));
    const QByteArray write = EncoderWrite(kFactoryCode, QByteArray(28, '0'), kFactoryCode);
    m_line->Send(write);
    QCOMPARE(m_line->Lines(1, 3000, 0), write + '\r');
    // Unpaced, an echo on time is there at once.
    QVERIFY2(m_line->LastAtMs() >= 30, qPrintable(QString::number(m_line->LastAtMs())));
    QCOMPARE(m_sim->Block(QStringLiteral("encoder")), QString(28, u'0'));

    // A read right behind the write: its echo and reply come after the write's late echo.
    const QByteArray second = EncoderWrite(kFactoryCode, QByteArray(28, '1'), kFactoryCode);
    m_line->SendRaw(second + '\r' + ReadFrame("09FF33") + '\r');
    QCOMPARE(m_line->Lines(3), second + '\r' + ReadFrame("09FF33") + '\r' +
                                   Frame("09FF33" + QByteArray(28, '1')) + '\r');
}

void DevSimTest::hangUpMovesToANewPort() {
    const QString firstPort = m_sim->DevicePath();
    QCOMPARE(QFileInfo(m_sim->PortPath()).symLinkTarget(), firstPort);
    QVERIFY(m_sim->SetFault(QStringLiteral("hangup")));

    const QByteArray echo = ReadFrame("09FF33") + '\r';
    const QByteArray reply = Frame("09FF33" + kDefaultEncoder);
    m_line->Send(ReadFrame("09FF33"));
    QTRY_VERIFY_WITH_TIMEOUT(m_line->Lost(), 3000);
    QCOMPARE(m_line->Lines(0, 0, 0), echo + reply.left(reply.size() / 2));

    // The simulator announces the new port; the stable link follows it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->Command(QStringLiteral("clear")).isNull() &&
                                 m_sim->DevicePath() != firstPort,
                             3000);
    QCOMPARE(QFileInfo(m_sim->PortPath()).symLinkTarget(), m_sim->DevicePath());

    QVERIFY(m_sim->SetFault(QStringLiteral("none")));
    m_line = std::make_unique<Line>();
    QVERIFY(m_line->Open(m_sim->PortPath()));
    m_line->Send(ReadFrame("09FF33"));
    QCOMPARE(m_line->Lines(2), echo + reply + '\r');
}

void DevSimTest::pacingFollowsTheBaudRate() {
    QVERIFY(StartDevice({}));
    m_line->Send(ReadFrame("08FF35"));
    m_line->Lines(2, 3000, 0);
    // The echo is heard while the request is being sent, so it comes at once; the 266 bytes
    // of the reply follow at 10 bits per byte and 9600 baud.
    const qint64 lineMs = 266 * 10 * 1000 / 9600;
    QVERIFY2(m_line->LastAtMs() >= lineMs - 5, qPrintable(QString::number(m_line->LastAtMs())));
    QVERIFY2(m_line->LastAtMs() <= lineMs + 150, qPrintable(QString::number(m_line->LastAtMs())));
    // The bytes flow rather than arrive in two lumps.
    QVERIFY(m_line->Chunks().size() >= 10);
}

void DevSimTest::controlCommands() {
    const QString block(28, u'7');
    QVERIFY(m_sim->SetBlock(QStringLiteral("encoder"), block));
    m_line->Send(ReadFrame("09FF33"));
    QCOMPARE(ReplyBlock(m_line->Lines(2).split('\r').at(1), "09FF33"), block.toLatin1());

    QVERIFY(m_sim->SetCode(QStringLiteral("gprs"), QStringLiteral("0a0b0c0d")));
    QCOMPARE(m_sim->Code(QStringLiteral("gprs")), QStringLiteral("0A0B0C0D"));
    QCOMPARE(m_sim->Code(QStringLiteral("encoder")), QString::fromLatin1(kFactoryCode));

    QCOMPARE(m_sim->Received().size(), 1);
    QVERIFY(m_sim->ClearReceived());
    QVERIFY(m_sim->Received().isEmpty());
    // A bare OK is a success without text, not a failure.
    const QString cleared = m_sim->Command(QStringLiteral("clear"));
    QVERIFY(!cleared.isNull());
    QVERIFY(cleared.isEmpty());

    // Refusals come back as null, and change nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    QVERIFY(!m_sim->SetBlock(QStringLiteral("encoder"), QString(26, u'0')));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    QVERIFY(!m_sim->SetBlock(QStringLiteral("master"), QString(112, u'X')));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    QVERIFY(!m_sim->SetCode(QStringLiteral("gprs"), QStringLiteral("1234567")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    QVERIFY(!m_sim->SetFault(QStringLiteral("sometimes")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    QVERIFY(m_sim->Command(QStringLiteral("reboot")).isNull());
    QCOMPARE(m_sim->Block(QStringLiteral("encoder")), block);
    QCOMPARE(m_sim->Code(QStringLiteral("gprs")), QStringLiteral("0A0B0C0D"));
}

void DevSimTest::optionsSetTheDevice() {
    QTemporaryFile blocks;
    QVERIFY(blocks.open());
    const QByteArray master = QByteArray(112, 'C');
    blocks.write("# saved from a real device\n\nmaster=" + master +
                 "\nencoder = " + QByteArray(28, 'e') + "\n");
    blocks.close();
    QVERIFY(StartDevice({QStringLiteral("--no-pace"), QStringLiteral("--load"), blocks.fileName(),
                         QStringLiteral("--encoder-code"), QStringLiteral("11223344"),
                         QStringLiteral("--gprs-code"), QStringLiteral("55667788"),
                         QStringLiteral("--fault"), QStringLiteral("echo-only")}));
    QCOMPARE(m_sim->Block(QStringLiteral("master")), QString::fromLatin1(master));
    QCOMPARE(m_sim->Block(QStringLiteral("encoder")), QString(28, u'E'));
    QCOMPARE(m_sim->Block(QStringLiteral("slave")), QString::fromLatin1(DefaultSlave()));
    QCOMPARE(m_sim->Code(QStringLiteral("encoder")), QStringLiteral("11223344"));
    QCOMPARE(m_sim->Code(QStringLiteral("gprs")), QStringLiteral("55667788"));
    m_line->Send(ReadFrame("08FF33"));
    QCOMPARE(m_line->For(300), ReadFrame("08FF33") + '\r');

    // Bad options end the simulator with a message instead of serving something half-set.
    for (const QStringList &bad :
         {QStringList{QStringLiteral("--version"), QStringLiteral("FFF")},
          QStringList{QStringLiteral("--gprs-code"), QStringLiteral("5261738G")},
          QStringList{QStringLiteral("--fault"), QStringLiteral("sometimes")},
          QStringList{QStringLiteral("--load"), QStringLiteral("/nonexistent/blocks")}}) {
        QProcess process;
        process.start(QStringLiteral(PROGRAMATOR_DEVSIM_PATH), bad);
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(!process.readAllStandardError().isEmpty());
    }
}

void DevSimTest::factoryCodeSetting() {
    // The device's default codes and the slave frames' closing check both follow the setting.
    qputenv("PROGRAMATOR_FACTORY_CODE", "0A0B0C0D");
    const bool started = StartDevice();
    qunsetenv("PROGRAMATOR_FACTORY_CODE");
    QVERIFY(started);
    QCOMPARE(m_sim->Code(QStringLiteral("gprs")), QStringLiteral("0A0B0C0D"));
    QCOMPARE(m_sim->Code(QStringLiteral("encoder")), QStringLiteral("0A0B0C0D"));
    const QByteArray half(128, '5');
    // Closing check of the built-in code: no longer the factory's.
    m_line->Send(SlaveWrite("0A0B0C0D", 1, half, kFactoryCode));
    m_line->Lines(1);
    m_line->Send(SlaveWrite("0A0B0C0D", 2, half, "0A0B0C0D"));
    m_line->Lines(1);
    QCOMPARE(m_sim->Block(QStringLiteral("slave")),
             QString::fromLatin1(DefaultSlave().left(128) + half));
}

void DevSimTest::exitRemovesTheLink_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("quit") << "quit";
    QTest::newRow("end of input") << "eof";
    QTest::newRow("SIGTERM") << "term";
    QTest::newRow("SIGINT") << "int";
}

void DevSimTest::exitRemovesTheLink() {
    QFETCH(QString, how);
    cleanup();
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyX"));
    QProcess process;
    process.start(QStringLiteral(PROGRAMATOR_DEVSIM_PATH), {QStringLiteral("--link"), link});
    QVERIFY(process.waitForReadyRead(5000));
    const QByteArray port = process.readLine().trimmed();
    QVERIFY(port.startsWith("PORT /dev/"));
    QCOMPARE(QFileInfo(link).symLinkTarget(), QString::fromLatin1(port.mid(5)));

    if (how == QLatin1String("quit")) {
        process.write("quit\n");
    } else if (how == QLatin1String("eof")) {
        process.closeWriteChannel();
    } else if (how == QLatin1String("term")) {
        process.terminate();
    } else {
        QCOMPARE(::kill(static_cast<pid_t>(process.processId()), SIGINT), 0);
    }
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(link) && !QFileInfo(link).isSymLink());
    // Nothing but control answers on stdout: no frame contents.
    const QByteArray rest = process.readAllStandardOutput();
    QVERIFY2(rest.isEmpty() || rest == "OK\n", rest.constData());
}

QTEST_GUILESS_MAIN(DevSimTest)
#include "tst_devsim.moc"
