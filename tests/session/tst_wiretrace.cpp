// The wire trace: each line on the line with its meaning, secrets masked by their place in the
// frame, unknown lines masked whole, port events marked, and the link forwarded untouched.

#include "FakeSerialLink.h"
#include "Replies.h"
#include "encoder/EncoderCodec.h"
#include "link/Frames.h"
#include "master/MasterCodec.h"
#include "session/WireTrace.h"
#include "slave/SlaveCodec.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kCurrentCode = QStringLiteral("7E3A9C51");
const QString kNewCode = QStringLiteral("6D4B2F80");
const QString kPin = QStringLiteral("4321");
// Sixteen characters: it fills its field in the basic layout, up to block byte 111.
const QString kPassword = QStringLiteral("Tajne#Haslo9+XYZ");
const QString kFactoryCode = QStringLiteral("52617384");
const QString kDevice = QStringLiteral("/dev/ttyTEST0");
const QDateTime kTime(QDate(2026, 12, 17), QTime(16, 40, 1, 123));

QString Hex(const QString &text) {
    return QString::fromLatin1(text.toLatin1().toHex().toUpper());
}

// A trace around a fake link, writing to memory, with a fixed clock.
struct Fixture {
    Fixture() {
        auto owned = std::make_unique<FakeSerialLink>();
        fake = owned.get();
        auto out = std::make_unique<QBuffer>(&bytes);
        out->open(QIODevice::WriteOnly);
        trace = std::make_unique<WireTrace>(std::move(owned), std::move(out));
        trace->SetClock([] { return kTime; });
    }
    QString Text() const { return QString::fromUtf8(bytes); }
    // The meaning lines, without their "   = ".
    QStringList Meanings() const {
        QStringList meanings;
        for (const QString &line : Text().split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("   = "))) {
                meanings.append(line.mid(5));
            }
        }
        return meanings;
    }
    QByteArray bytes;
    FakeSerialLink *fake = nullptr;
    std::unique_ptr<WireTrace> trace;
};

// The first piece of `wire` (hex digits of a secret, two per byte) of three bytes or more that
// `text` holds; empty when none. A secret cut in two by a wrong mask still shows this way.
QString LeakedPiece(const QString &text, const QString &wire) {
    const int piece = std::min<int>(6, static_cast<int>(wire.size()));
    for (int at = 0; at + piece <= wire.size(); at += 2) {
        if (text.contains(wire.mid(at, piece), Qt::CaseInsensitive)) {
            return wire.mid(at, piece);
        }
    }
    return QString();
}

EncoderSettings Encoder() {
    EncoderSettings settings;
    DecodeEncoderReply(QString::fromLatin1(replies::Encoder().mid(1)), settings);
    return settings;
}

MasterSettings Master() {
    MasterSettings settings;
    DecodeMasterReply(QString::fromLatin1(replies::Master().mid(1)), settings);
    return settings;
}

// The slave block holding the secrets, in either layout.
QString SlaveBlockWithSecrets(bool odometer) {
    SlaveSettings settings;
    QString caption;
    DecodeSlaveReply(QString::fromLatin1(replies::Slave().mid(1)), settings, caption);
    settings.SimPin = kPin;
    // The odometer layout keeps the password's first character alone.
    settings.GprsPassword = odometer ? kPassword.left(1) : kPassword;
    return BuildSlaveBlock(settings, odometer);
}

// The odometer layout keeps one byte of the password, too short to look for in the text: the
// stars that the visible part of those rows holds at block byte 96 stand for it.
QStringList SlaveSecrets(bool odometer, QStringList secrets) {
    if (!odometer) {
        secrets.append(Hex(kPassword));
    }
    return secrets;
}

// As the engine sends a write: the frame, then its CR in a second call.
QList<QByteArray> AsWrite(const QString &frame) {
    return {frame.toLatin1(), QByteArray("\r")};
}

QByteArray AsEcho(const QString &frame) {
    return frame.toLatin1() + '\r';
}

// A trace file that refuses every write (a full disk, a vanished network share).
class BrokenDevice : public QIODevice {
public:
    int writes = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override {
        ++writes;
        return -1;
    }
};

} // namespace

class WireTraceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachFrameIsNamedAndItsSecretsMasked_data();
    void eachFrameIsNamedAndItsSecretsMasked();
    void unrecognisedLinesShowNoHexDigitAfterTheHeader_data();
    void unrecognisedLinesShowNoHexDigitAfterTheHeader();
    void traceLinesHaveAStableFormat();
    void receivedBytesMakeTheSameLinesWhateverTheChunking();
    void portEventsAreMarkedAndUnfinishedLinesFlushed();
    void overlongLineIsWrittenInBoundedPieces();
    void linkIsForwardedUntouched();
    void failedTraceWriteIsReportedOnceAndTheLinkGoesOn();
    void traceFileIsAppendedOrReportedWhenItCannotBeOpened();
};

void WireTraceTest::eachFrameIsNamedAndItsSecretsMasked_data() {
    QTest::addColumn<QList<QByteArray>>("sends");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QStringList>("meanings");
    QTest::addColumn<QStringList>("secrets"); // as they travel: hex digits
    QTest::addColumn<QStringList>("visible");

    const QString readMasked = QStringLiteral("; check ok; masked: factory access code, check");
    const QString writeMasked =
        QStringLiteral("; check ok; masked: current and new access code, check");
    const QString pinMasked =
        QStringLiteral("; inner check ok; masked: access code, PIN, inner and closing check");
    const QString passwordMasked =
        QStringLiteral("; inner check ok; masked: access code, password, inner and closing check");

    const QByteArray encoderReply = replies::Encoder();
    QTest::newRow("encoder/GPS read")
        << QList<QByteArray>{ReadRequest(1)} << ReadRequest(1) + encoderReply
        << QStringList{"encoder/GPS read request" + readMasked,
                       "echo of encoder/GPS read request" + readMasked,
                       "encoder/GPS reply; check ok"}
        << QStringList{kFactoryCode}
        << QStringList{":09FF33**********\\r", QString::fromLatin1(encoderReply.chopped(1))};

    const QByteArray masterReply = replies::Master();
    QTest::newRow("master read") << QList<QByteArray>{ReadRequest(2)}
                                 << ReadRequest(2) + masterReply
                                 << QStringList{"master read request" + readMasked,
                                                "echo of master read request" + readMasked,
                                                "master reply; check ok"}
                                 << QStringList{kFactoryCode}
                                 << QStringList{":08FF33**********\\r",
                                                QString::fromLatin1(masterReply.chopped(1))};

    const QString pinField = replies::TextField(kPin.toLatin1(), 6);
    for (const bool odometer : {false, true}) {
        const QString block = SlaveBlockWithSecrets(odometer);
        const QByteArray reply = replies::Slave(block);
        // Block bytes 0-55 (APN, the fixed address, IP) and 64-95 (telephone, user) come
        // before and between the secrets and must stay readable.
        QTest::newRow(odometer ? "slave read, odometer layout" : "slave read, basic layout")
            << QList<QByteArray>{ReadRequest(3)} << ReadRequest(3) + reply
            << QStringList{"slave read request" + readMasked,
                           "echo of slave read request" + readMasked,
                           "slave reply; check ok; masked: PIN, password, check"}
            << SlaveSecrets(odometer, {kFactoryCode, Hex(kPin), pinField})
            << QStringList{":08FF35" + block.left(2 * 56) + "************01FF" +
                           block.mid(2 * 64, 2 * 32) + QString(32, QLatin1Char('*'))};
    }

    const QString encoderFrame = BuildEncoderFrame(Encoder(), kCurrentCode, kNewCode);
    QTest::newRow("encoder/GPS write")
        << AsWrite(encoderFrame) << AsEcho(encoderFrame)
        << QStringList{"encoder/GPS write" + writeMasked, "echo of encoder/GPS write" + writeMasked}
        << QStringList{kCurrentCode, kNewCode}
        << QStringList{":09FF34********" + replies::EncoderBlock() + "**********\\r"};

    const QString masterFrame = BuildMasterFrame(Master(), kCurrentCode, kNewCode);
    QTest::newRow("master write") << AsWrite(masterFrame) << AsEcho(masterFrame)
                                  << QStringList{"master write" + writeMasked,
                                                 "echo of master write" + writeMasked}
                                  << QStringList{kCurrentCode, kNewCode}
                                  << QStringList{":08FF34********00" +
                                                 replies::MasterBlock().mid(2, 106) +
                                                 "01**********\\r"};

    for (const bool odometer : {false, true}) {
        const QString block = SlaveBlockWithSecrets(odometer);
        const QString frame1 = BuildSlaveFrame(block, kCurrentCode, 1);
        const QString frame2 = BuildSlaveFrame(block, kCurrentCode, 2);
        const char *layout = odometer ? ", odometer layout" : ", basic layout";
        QTest::newRow(qPrintable(QStringLiteral("slave write frame 1") + layout))
            << AsWrite(frame1) << AsEcho(frame1)
            << QStringList{"slave write frame 1/2" + pinMasked,
                           "echo of slave write frame 1/2" + pinMasked}
            << QStringList{kCurrentCode, Hex(kPin), pinField}
            << QStringList{":08FF36********4000" + block.left(2 * 56) + "************01FF****\\r"};
        QTest::newRow(qPrintable(QStringLiteral("slave write frame 2") + layout))
            << AsWrite(frame2) << AsEcho(frame2)
            << QStringList{"slave write frame 2/2" + passwordMasked,
                           "echo of slave write frame 2/2" + passwordMasked}
            << SlaveSecrets(odometer, {kCurrentCode})
            << QStringList{":08FF36********4040" + block.mid(128, 64) +
                           QString(32, QLatin1Char('*')) + block.mid(224, 32) + "****\\r"};
    }
}

// Catches a mask one byte off (a secret's end or start shows), a layout taken for another
// (the wrong bytes masked), a check left showing, and a meaning that names the wrong block,
// frame or direction; the visible parts catch masks that hide too much.
void WireTraceTest::eachFrameIsNamedAndItsSecretsMasked() {
    QFETCH(QList<QByteArray>, sends);
    QFETCH(QByteArray, received);
    QFETCH(QStringList, meanings);
    QFETCH(QStringList, secrets);
    QFETCH(QStringList, visible);

    Fixture f;
    QVERIFY(f.trace->Open(kDevice, nullptr));
    for (const QByteArray &bytes : sends) {
        QVERIFY(f.trace->Send(bytes));
    }
    f.fake->Feed(received);
    f.trace->Close();

    QCOMPARE(f.Meanings(), meanings);
    const QString text = f.Text();
    for (const QString &secret : secrets) {
        const QString piece = LeakedPiece(text, secret);
        QVERIFY2(piece.isEmpty(), qPrintable(QStringLiteral("%1 of %2 shows").arg(piece, secret)));
    }
    for (const QString &part : visible) {
        QVERIFY2(text.contains(part), qPrintable(part));
    }
}

void WireTraceTest::unrecognisedLinesShowNoHexDigitAfterTheHeader_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("meaning");
    QTest::addColumn<QString>("shownStart");
    QTest::addColumn<QString>("keptHeader");

    const QString masked = QStringLiteral("; masked: every hex digit after the header");
    const QString allMasked = QStringLiteral("; masked: every hex digit");
    const QString block = SlaveBlockWithSecrets(false);
    const QByteArray reply = replies::Slave(block);
    const QString frame1 = BuildSlaveFrame(block, kCurrentCode, 1);
    QString otherPlace = BuildSlaveFrame(block, kCurrentCode, 2);
    otherPlace.replace(17, 2, QStringLiteral("20"));

    // A code one digit short moves every later field by one place.
    QTest::newRow("master write with a short code")
        << (BuildMasterFrame(Master(), kCurrentCode, kNewCode).remove(7, 1) + '\r').toLatin1()
        << true << "master write of unexpected length (134 characters)" + masked
        << QStringLiteral(":08FF34***") << QStringLiteral(":08FF34");
    QTest::newRow("slave reply cut in half")
        << reply.left(reply.size() / 2) + '\r' << false
        << "slave read request or reply of unexpected length (133 characters)" + masked
        << QStringLiteral(":08FF35***") << QStringLiteral(":08FF35");
    QTest::newRow("read request echo cut short")
        << QByteArray(":08FF335261\r") << false
        << "master read request or reply of unexpected length (11 characters)" + masked
        << QStringLiteral(":08FF33****\\r") << QStringLiteral(":08FF33");
    QTest::newRow("slave write frame with an unknown block offset")
        << AsEcho(otherPlace) << true
        << "slave write of unexpected length (151 characters)" + masked
        << QStringLiteral(":08FF36***") << QStringLiteral(":08FF36");
    QTest::newRow("line noise before an echo") << "\x01\xFEq" + AsEcho(frame1) << false
                                               << "unrecognised line of 154 characters" + allMasked
                                               << QStringLiteral("\\x01\\xFEq:****") << QString();
    // A header the program does not know may be damage, not a header: its digits are masked
    // too. The second row is a write whose header was lost on the line.
    QTest::newRow("frame with another header") << AsEcho(":07FF34" + kCurrentCode) << true
                                               << "unrecognised line of 15 characters" + allMasked
                                               << QStringLiteral(":**************\\r") << QString();
    QTest::newRow("write that lost its header")
        << AsEcho(QLatin1Char(':') + BuildEncoderFrame(Encoder(), kCurrentCode, kNewCode).mid(7))
        << false << "unrecognised line of 47 characters" + allMasked << QStringLiteral(":**")
        << QString();
    QTest::newRow("empty line") << QByteArray("\r") << false << QStringLiteral("empty line")
                                << QStringLiteral("\\r") << QString();
}

// The fallback for what cannot be recognised: a secret must not show wherever it stands.
void WireTraceTest::unrecognisedLinesShowNoHexDigitAfterTheHeader() {
    QFETCH(QByteArray, line);
    QFETCH(bool, sent);
    QFETCH(QString, meaning);
    QFETCH(QString, shownStart);
    QFETCH(QString, keptHeader);

    const TracedLine traced =
        DescribeWireLine(line, sent ? WireDirection::Sent : WireDirection::Received);
    QCOMPARE(traced.meaning, meaning);
    QVERIFY2(traced.shown.startsWith(shownStart), qPrintable(traced.shown));
    QVERIFY(traced.shown.startsWith(keptHeader));
    // \xNN escapes hold hex digits of their own: take them out before looking.
    QString digits = traced.shown.mid(keptHeader.size());
    digits.remove(QRegularExpression(QStringLiteral("\\\\x[0-9A-F]{2}")));
    QVERIFY2(!digits.contains(QRegularExpression(QStringLiteral("[0-9A-Fa-f]"))),
             qPrintable(traced.shown));
}

// The trace is read by people and by grep: time, direction, the line, its meaning, and the
// port's events, in this exact form.
void WireTraceTest::traceLinesHaveAStableFormat() {
    Fixture f;
    f.fake->failOpen = true;
    QVERIFY(!f.trace->Open(kDevice, nullptr));
    f.fake->failOpen = false;
    QVERIFY(f.trace->Open(kDevice, nullptr));
    QVERIFY(f.trace->Send(ReadRequest(1)));
    f.fake->Feed(ReadRequest(1) + "\r");
    f.trace->Close();
    f.trace->Close();
    const QString t = QStringLiteral("2026-12-17T16:40:01.123");
    QCOMPARE(f.Text(),
             t + " -- trace started\n" + t + " -- open " + kDevice +
                 " failed: Urządzenie nie istnieje.\n" + t + " -- open " + kDevice + "\n" + t +
                 " -> :09FF33**********\\r\n"
                 "   = encoder/GPS read request; check ok; masked: factory access code, check\n" +
                 t +
                 " <- :09FF33**********\\r\n"
                 "   = echo of encoder/GPS read request; check ok; masked: factory access code, "
                 "check\n" +
                 t + " <- \\r\n   = empty line\n" + t + " -- close " + kDevice + "\n");
}

// Catches lines cut at receive events instead of at CR, and a line's time taken at its end.
void WireTraceTest::receivedBytesMakeTheSameLinesWhateverTheChunking() {
    const QByteArray bytes = ReadRequest(2) + replies::Master();
    Fixture whole;
    QVERIFY(whole.trace->Open(kDevice, nullptr));
    whole.fake->Feed(bytes);

    Fixture single;
    int tick = 0;
    single.trace->SetClock([&tick] { return kTime.addMSecs(tick++); });
    QVERIFY(single.trace->Open(kDevice, nullptr));
    for (char byte : bytes) {
        single.fake->Feed(QByteArray(1, byte));
    }
    QCOMPARE(single.Meanings(), whole.Meanings());
    QCOMPARE(single.Meanings().size(), 2);
    // The clock is asked at the open, then once per line, at its first byte.
    const QStringList lines = single.Text().split(QLatin1Char('\n'));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("2026-12-17T16:40:01.124 <- :08FF33")));
    QVERIFY(lines.at(4).startsWith(QStringLiteral("2026-12-17T16:40:01.125 <- :08FF33000F")));
}

void WireTraceTest::portEventsAreMarkedAndUnfinishedLinesFlushed() {
    Fixture f;
    f.trace->Close(); // never opened: nothing to mark
    QVERIFY(f.trace->Open(kDevice, nullptr));
    f.fake->Feed(ReadRequest(3).left(9)); // ":08FF3552": the code starts, the line is cut
    f.trace->Close();
    QVERIFY(f.trace->Open(kDevice, nullptr));
    QVERIFY(f.trace->Send(ReadRequest(1).left(5)));
    f.fake->HangUp();

    QCOMPARE(f.Meanings(),
             (QStringList{"slave read request or reply of unexpected length (9 characters); "
                          "masked: every hex digit after the header; no CR: port closed",
                          "unrecognised line of 5 characters; masked: every hex digit; no CR: port "
                          "lost"}));
    const QStringList events = f.Text().split(QLatin1Char('\n')).filter(QStringLiteral(" -- "));
    QCOMPARE(events.size(), 5);
    QVERIFY(events.at(1).endsWith(QStringLiteral(" -- open ") + kDevice));
    QVERIFY(events.at(2).endsWith(QStringLiteral(" -- close ") + kDevice));
    QVERIFY(events.at(4).endsWith(QStringLiteral(" -- lost ") + kDevice));
    QVERIFY(!f.Text().contains(QStringLiteral("5261")));
}

// Line noise without a CR must neither grow the trace's memory without bound nor wait for a
// CR that never comes.
void WireTraceTest::overlongLineIsWrittenInBoundedPieces() {
    Fixture f;
    QVERIFY(f.trace->Open(kDevice, nullptr));
    f.fake->Feed(QByteArray(WireTrace::kMaxLineLength + 10, 'z'));
    const QStringList meanings = f.Meanings();
    QCOMPARE(meanings.size(), 1);
    QCOMPARE(meanings.first(), QStringLiteral("unrecognised line of 4096 characters; masked: "
                                              "every hex digit; no CR: continues on the next "
                                              "line"));
    f.trace->Close();
    QCOMPARE(f.Meanings().size(), 2);
    QVERIFY(f.Meanings().last().startsWith(QStringLiteral("unrecognised line of 10 characters")));
}

void WireTraceTest::linkIsForwardedUntouched() {
    Fixture f;
    QSignalSpy received(f.trace.get(), &SerialLink::Received);
    QSignalSpy lost(f.trace.get(), &SerialLink::Lost);

    f.fake->failOpen = true;
    QString reason;
    QVERIFY(!f.trace->Open(kDevice, &reason));
    QCOMPARE(reason, f.fake->failReason);
    f.fake->failOpen = false;
    QVERIFY(f.trace->Open(kDevice, &reason));
    QCOMPARE(f.fake->lastDevice, kDevice);
    QVERIFY(f.trace->IsOpen());
    f.trace->SetRts(true);
    f.trace->SetRts(false);
    QCOMPARE(f.fake->rts, (QList<bool>{true, false}));
    QVERIFY(f.trace->Send(ReadRequest(1)));
    f.fake->failSend = true;
    QVERIFY(!f.trace->Send(QByteArray("\r")));
    QCOMPARE(f.fake->sent, ReadRequest(1) + '\r');
    QVERIFY(f.Text().contains(QStringLiteral(" -- send of 1 bytes failed on ") + kDevice));

    f.fake->Feed(QByteArray("ab"));
    f.fake->Feed(QByteArray("c\r"));
    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(0).at(0).toByteArray(), QByteArray("ab"));
    QCOMPARE(received.at(1).at(0).toByteArray(), QByteArray("c\r"));
    f.fake->HangUp();
    QCOMPARE(lost.size(), 1);
    QVERIFY(!f.trace->IsOpen());
    f.trace->Close();
    QVERIFY(!f.fake->IsOpen());
}

void WireTraceTest::failedTraceWriteIsReportedOnceAndTheLinkGoesOn() {
    auto owned = std::make_unique<FakeSerialLink>();
    FakeSerialLink *fake = owned.get();
    auto out = std::make_unique<BrokenDevice>();
    BrokenDevice *broken = out.get();
    QVERIFY(out->open(QIODevice::WriteOnly));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Wire trace stopped: writing it")));
    WireTrace trace(std::move(owned), std::move(out));
    QVERIFY(trace.Open(kDevice, nullptr));
    QVERIFY(trace.Send(ReadRequest(1)));
    QCOMPARE(fake->sent, ReadRequest(1));
    trace.Close();
    QVERIFY(!fake->IsOpen());
    // After the first failure the trace stops trying, so the warning came once.
    QCOMPARE(broken->writes, 1);
}

void WireTraceTest::traceFileIsAppendedOrReportedWhenItCannotBeOpened() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("trace.txt"));
    {
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier run\n");
    }

    QString error = QStringLiteral("stale");
    auto fake = std::make_unique<FakeSerialLink>();
    SerialLink *raw = fake.get();
    std::unique_ptr<SerialLink> same = TraceIfRequested(std::move(fake), QString(), &error);
    QCOMPARE(same.get(), raw);
    QVERIFY(error.isEmpty());

    std::unique_ptr<SerialLink> traced = TraceIfRequested(std::move(same), path, &error);
    QVERIFY(error.isEmpty());
    auto *wire = qobject_cast<WireTrace *>(traced.get());
    QVERIFY(wire != nullptr);
    QCOMPARE(&wire->Inner(), raw);
    QVERIFY(traced->Open(kDevice, nullptr));
    QVERIFY(traced->Send(ReadRequest(2)));
    traced->Close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.startsWith(QStringLiteral("an earlier run\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral(" -> :08FF33**********\\r\n")));

    auto other = std::make_unique<FakeSerialLink>();
    raw = other.get();
    const QString unreachable = dir.filePath(QStringLiteral("missing/trace.txt"));
    std::unique_ptr<SerialLink> untraced = TraceIfRequested(std::move(other), unreachable, &error);
    QCOMPARE(untraced.get(), raw);
    QVERIFY2(error.contains(unreachable), qPrintable(error));
}

QTEST_GUILESS_MAIN(WireTraceTest)
#include "tst_wiretrace.moc"
