#include "FakeSerialLink.h"
#include "link/Exchange.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

class RecordingReporter : public ExchangeReporter {
public:
    void ClearLog() override { log.clear(); }
    void AddLogLine(const QString &line) override { log.append(line); }
    void PortBusy(const QString &reason) override { busy.append(reason); }
    QStringList log;
    QStringList busy;
};

const QString kStart = QStringLiteral("Programowanie - Odczyt GPS");
const QString kSuccess = QStringLiteral("Poprawnie odczytane dane GPS");
const QString kFailure = QStringLiteral("Błąd w odczycie danych. Spróbuj ponownie!");

// An intact encoder/GPS reply line: ':' + header + 14 bytes + check + CR.
QByteArray EncoderReply(const QString &payload = QStringLiteral("1403010128020102"
                                                                "0F3C3C2D7E02")) {
    const QString body = QStringLiteral("09FF33") + payload;
    return (QLatin1Char(':') + body + AppendLrc(body) + QLatin1Char('\r')).toLatin1();
}

QByteArray Echo(int kind = 1) {
    return ReadRequest(kind);
}

QList<QByteArray> SplitBytes(const QByteArray &bytes) {
    QList<QByteArray> chunks;
    for (char b : bytes) {
        chunks.append(QByteArray(1, b));
    }
    return chunks;
}

} // namespace

class ExchangeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readSucceedsWhateverTheChunking_data();
    void readSucceedsWhateverTheChunking();
    void failedReadsKeepTheEarlierReply_data();
    void failedReadsKeepTheEarlierReply();
    void bytesAfterTheReplyAreIgnoredUntilTheNextRead();
    void rtsIsPulsedAndRaisedAtEachLineEnd();
    void busyPortShowsBoxAndSendsNothing();
    void lostPortEndsTheReadAtOnce();
    void lineNoiseNeverGrowsTheAccumulatorPastItsBound();
    void lineEndsAfterTheReplyNeverGrowTheAccumulatorPastItsBound();
    void bytesBeforeAnyReadOnlyAccumulate();
    void writeLogsSuccessOnlyWhenTheFrameWentOut();
    void writeReportsAFailedSend();
    void writeLogsSuccessOnlyAfterTheBytesHaveLeft();
    void writeWhoseBytesDoNotLeaveFails();
    void readWaitsForItsRequestOnlyWhenNoReplyCame_data();
    void readWaitsForItsRequestOnlyWhenNoReplyCame();
    void writeErrorClosesThePortAndClearsTheWait();
    void sendFrameOnAClosedPortSendsNothing();
    void heldPortIsOpenedOnceForASequence();
    void heldReadWaitsForTheWrittenFramesEcho_data();
    void heldReadWaitsForTheWrittenFramesEcho();
    void heldPortClosesAfterAFailureAndOpensAgain();

private:
    FakeSerialLink *m_link = nullptr;
    RecordingReporter *m_reporter = nullptr;
    Exchange *m_exchange = nullptr;
};

void ExchangeTest::init() {
    m_link = new FakeSerialLink;
    m_reporter = new RecordingReporter;
    m_exchange = new Exchange(*m_link, *m_reporter);
    m_exchange->SetTiming({150});
}

void ExchangeTest::cleanup() {
    delete m_exchange;
    delete m_reporter;
    delete m_link;
}

void ExchangeTest::readSucceedsWhateverTheChunking_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    const QByteArray echo = Echo();
    const QByteArray reply = EncoderReply();
    QTest::newRow("echo then reply") << QList<QByteArray>{echo, reply};
    QTest::newRow("one byte per event") << SplitBytes(echo + reply);
    QTest::newRow("echo and reply together") << QList<QByteArray>{echo + reply};
    QTest::newRow("reply split across the echo's end")
        << QList<QByteArray>{echo.left(10), echo.mid(10) + reply.left(7), reply.mid(7)};
    // The first line is dropped whatever it holds, even a foreign or empty line.
    QTest::newRow("first line empty") << QList<QByteArray>{QByteArray("\r"), reply};
    QTest::newRow("first line garbage") << QList<QByteArray>{QByteArray("x#%&\r") + reply};
}

void ExchangeTest::readSucceedsWhateverTheChunking() {
    QFETCH(QList<QByteArray>, chunks);
    m_link->AnswerEachSendWith(chunks);
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    QCOMPARE(m_reporter->log, (QStringList{kStart, kSuccess}));
    QCOMPARE(m_exchange->State().ReplyBuffer[1], QString::fromLatin1(EncoderReply().mid(1)));
    QCOMPARE(m_exchange->State().LinkState, 2);
    QVERIFY(!m_exchange->State().WaitFlag);
    QVERIFY(!m_link->IsOpen());
    QCOMPARE(m_link->sent, ReadRequest(1));
}

void ExchangeTest::failedReadsKeepTheEarlierReply_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    const QByteArray echo = Echo();
    const QByteArray reply = EncoderReply();
    QTest::newRow("silent device") << QList<QByteArray>{};
    QTest::newRow("echo only") << QList<QByteArray>{echo};
    QTest::newRow("empty reply") << QList<QByteArray>{echo, QByteArray("\r")};
    QTest::newRow("short reply") << QList<QByteArray>{echo, reply.left(20) + '\r'};
    QByteArray badCheck = reply;
    badCheck[badCheck.size() - 2] = badCheck[badCheck.size() - 2] == '0' ? '1' : '0';
    QTest::newRow("wrong check digits") << QList<QByteArray>{echo, badCheck};
    QByteArray nonHex = reply;
    nonHex[12] = 'G';
    QTest::newRow("non-hex digit") << QList<QByteArray>{echo, nonHex};
    QTest::newRow("reply without CR") << QList<QByteArray>{echo, reply.chopped(1)};
}

void ExchangeTest::failedReadsKeepTheEarlierReply() {
    QFETCH(QList<QByteArray>, chunks);
    m_link->AnswerEachSendWith({Echo(), EncoderReply()});
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    const QString earlier = m_exchange->State().ReplyBuffer[1];

    m_link->AnswerEachSendWith(chunks);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_exchange->ReadExchange(1, kStart, kSuccess));
    QCOMPARE(m_reporter->log, (QStringList{kStart, kFailure}));
    QCOMPARE(m_exchange->State().ReplyBuffer[1], earlier);
    QVERIFY(!m_exchange->State().WaitFlag);
    QVERIFY(!m_link->IsOpen());
    // The engine keeps working: the next read succeeds.
    m_link->AnswerEachSendWith({Echo(), EncoderReply()});
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
}

void ExchangeTest::bytesAfterTheReplyAreIgnoredUntilTheNextRead() {
    const QByteArray extra = ":0102FD\r:garbage\r";
    m_link->AnswerEachSendWith({Echo() + EncoderReply() + extra});
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    QCOMPARE(m_exchange->State().ReplyBuffer[1], QString::fromLatin1(EncoderReply().mid(1)));
    // Leftovers sit in the accumulator; the next read's first CR drops them with its echo.
    m_link->AnswerEachSendWith({QByteArray("tail"), Echo() + EncoderReply()});
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    QCOMPARE(m_exchange->State().ReplyBuffer[1], QString::fromLatin1(EncoderReply().mid(1)));
}

void ExchangeTest::rtsIsPulsedAndRaisedAtEachLineEnd() {
    m_link->AnswerEachSendWith({Echo(), EncoderReply()});
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    // Off at open is the link's business; the engine pulses before the request and raises RTS
    // at the end of the echo and of the reply.
    QCOMPARE(m_link->rts, (QList<bool>{true, false, true, true}));
}

void ExchangeTest::busyPortShowsBoxAndSendsNothing() {
    m_link->failOpen = true;
    QVERIFY(!m_exchange->ReadExchange(1, kStart, kSuccess));
    QCOMPARE(m_reporter->log, QStringList{kStart});
    QCOMPARE(m_reporter->busy.size(), 1);
    QVERIFY(m_link->sent.isEmpty());

    bool ran = false;
    QVERIFY(!m_exchange->WriteExchange([&] { ran = true; }, kSuccess, true));
    QVERIFY(!ran);
    QVERIFY(m_reporter->log.isEmpty());
    QCOMPARE(m_reporter->busy.size(), 2);
}

void ExchangeTest::lostPortEndsTheReadAtOnce() {
    m_exchange->SetTiming({5000});
    m_link->onSend = [this](const QByteArray &) {
        m_link->FeedLater({Echo(), EncoderReply().left(12)});
        QTimer::singleShot(20, m_link, [this] { m_link->HangUp(); });
    };
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_exchange->ReadExchange(1, kStart, kSuccess));
    QVERIFY2(clock.elapsed() < 2000, "a lost port must not wait for the time-out");
    QCOMPARE(m_reporter->log, (QStringList{kStart, kFailure}));
    QVERIFY(m_exchange->State().ReplyBuffer[1].isEmpty());
    // Back again: the next command opens the port afresh.
    m_link->onSend = nullptr;
    m_link->AnswerEachSendWith({Echo(), EncoderReply()});
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
}

void ExchangeTest::lineNoiseNeverGrowsTheAccumulatorPastItsBound() {
    m_exchange->ReplyKind = 1;
    const QByteArray noise(10000, 'A');
    int largest = 0;
    for (int i = 0; i < noise.size(); i += 100) {
        m_exchange->CommPortDriverReceiveData(noise.mid(i, 100));
        largest = qMax(largest, int(m_exchange->State().RxAccumulator.size()));
    }
    QVERIFY(largest <= Exchange::kMaxLineLength);
    // After the noise, a read still works.
    m_link->AnswerEachSendWith({Echo(), EncoderReply()});
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
}

void ExchangeTest::lineEndsAfterTheReplyNeverGrowTheAccumulatorPastItsBound() {
    // After a complete reply a CR changes nothing, so a stream of bare CRs is noise too.
    m_link->AnswerEachSendWith({Echo(), EncoderReply()});
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    for (int i = 0; i < 100; ++i) {
        m_exchange->CommPortDriverReceiveData(QByteArray(100, '\r'));
        QVERIFY(m_exchange->State().RxAccumulator.size() <= Exchange::kMaxLineLength);
    }
    QCOMPARE(m_exchange->State().LinkState, 2);
}

void ExchangeTest::bytesBeforeAnyReadOnlyAccumulate() {
    m_exchange->CommPortDriverReceiveData("ab\rcd\r");
    QCOMPARE(m_exchange->State().ReplyKind, 0);
    QCOMPARE(m_exchange->State().LinkState, 0);
    QCOMPARE(m_exchange->State().RxAccumulator, QByteArray("ab\rcd\r"));
}

void ExchangeTest::writeLogsSuccessOnlyWhenTheFrameWentOut() {
    const QString frame = QStringLiteral(":09FF3452617384");
    QVERIFY(m_exchange->WriteExchange(
        [&] {
            m_reporter->AddLogLine(QStringLiteral("start"));
            m_exchange->SendFrame(frame);
            m_exchange->MarkWriteSent();
        },
        QStringLiteral("done"), true));
    QCOMPARE(m_reporter->log, (QStringList{QStringLiteral("start"), QStringLiteral("done")}));
    // The frame and its CR go out in two send calls.
    QCOMPARE(m_link->sends, (QList<QByteArray>{frame.toLatin1(), QByteArray("\r")}));
    QCOMPARE(m_link->rts, (QList<bool>{true, false, true, false, true, false}));
    QVERIFY(!m_link->IsOpen());
    QCOMPARE(m_exchange->State().LinkState, 2);
}

void ExchangeTest::writeReportsAFailedSend() {
    m_link->failSend = true;
    QVERIFY(!m_exchange->WriteExchange(
        [&] {
            m_exchange->SendFrame(QStringLiteral(":00"));
            m_exchange->MarkWriteSent();
        },
        QStringLiteral("done"), true));
    QCOMPARE(m_reporter->log,
             QStringList{QStringLiteral("Błąd w zapisie danych. Spróbuj ponownie!")});
}

void ExchangeTest::writeLogsSuccessOnlyAfterTheBytesHaveLeft() {
    QStringList logAtDrain;
    QList<bool> rtsAtDrain;
    int sendsAtDrain = -1;
    bool openAtDrain = false;
    m_link->onDrain = [&] {
        logAtDrain = m_reporter->log;
        rtsAtDrain = m_link->rts;
        sendsAtDrain = static_cast<int>(m_link->sends.size());
        openAtDrain = m_link->IsOpen();
    };
    int drainsRightAfterTheFrame = -1;
    QVERIFY(m_exchange->WriteExchange(
        [&] {
            m_reporter->AddLogLine(QStringLiteral("start"));
            m_exchange->SendFrame(QStringLiteral(":09FF3452617384"));
            // A pause the send operation keeps after its frame starts once the frame is out.
            drainsRightAfterTheFrame = m_link->drains;
            m_exchange->MarkWriteSent();
        },
        QStringLiteral("done"), true));
    QCOMPARE(drainsRightAfterTheFrame, 1);
    QCOMPARE(m_link->drains, 1);
    // After the frame and its CR, on the open port, before the success line, and between the
    // pulses the write always makes: no extra toggling.
    QCOMPARE(sendsAtDrain, 2);
    QVERIFY(openAtDrain);
    QCOMPARE(logAtDrain, QStringList{QStringLiteral("start")});
    QCOMPARE(rtsAtDrain, (QList<bool>{true, false}));
    QCOMPARE(m_link->rts, (QList<bool>{true, false, true, false, true, false}));
    // Bounded by the output time-out.
    QVERIFY2(m_link->lastDrainMs > 3000 && m_link->lastDrainMs <= 4000,
             qPrintable(QString::number(m_link->lastDrainMs)));
    QCOMPARE(m_reporter->log, (QStringList{QStringLiteral("start"), QStringLiteral("done")}));
}

void ExchangeTest::writeWhoseBytesDoNotLeaveFails() {
    m_link->failDrain = true;
    QVERIFY(!m_exchange->WriteExchange(
        [&] {
            m_reporter->AddLogLine(QStringLiteral("start"));
            m_exchange->SendFrame(QStringLiteral(":09FF3452617384"));
            m_exchange->MarkWriteSent();
        },
        QStringLiteral("done"), true));
    QCOMPARE(m_reporter->log,
             (QStringList{QStringLiteral("start"),
                          QStringLiteral("Błąd w zapisie danych. Spróbuj ponownie!")}));
    QVERIFY(!m_link->IsOpen());
    QVERIFY(!m_exchange->IsBusy());
}

void ExchangeTest::readWaitsForItsRequestOnlyWhenNoReplyCame_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<int>("drains");
    // A device that answered has heard the whole request: nothing to wait for.
    QTest::newRow("reply") << QList<QByteArray>{Echo(), EncoderReply()} << 0;
    QTest::newRow("reply with wrong check")
        << QList<QByteArray>{Echo(), EncoderReply().replace("09FF33", "09FF34")} << 0;
    // Silence proves nothing: the request may still be on its way when the port closes.
    QTest::newRow("silence") << QList<QByteArray>{} << 1;
    QTest::newRow("echo only") << QList<QByteArray>{Echo()} << 1;
}

void ExchangeTest::readWaitsForItsRequestOnlyWhenNoReplyCame() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, drains);
    bool openAtDrain = false;
    m_link->onDrain = [&] { openAtDrain = m_link->IsOpen(); };
    m_link->AnswerEachSendWith(chunks);
    m_exchange->ReadExchange(1, kStart, kSuccess);
    QCOMPARE(m_link->drains, drains);
    QCOMPARE(openAtDrain, drains > 0);
    QVERIFY(!m_link->IsOpen());
}

void ExchangeTest::writeErrorClosesThePortAndClearsTheWait() {
    QVERIFY_THROWS_EXCEPTION(ConversionError,
                             m_exchange->WriteExchange([] { throw NotAnIntegerError(QString()); },
                                                       QStringLiteral("done"), true));
    QVERIFY(!m_link->IsOpen());
    QVERIFY(!m_exchange->State().WaitFlag);
    QVERIFY(!m_exchange->Timer1().isActive());
    QVERIFY(!m_exchange->IsBusy());
    QVERIFY(m_reporter->log.isEmpty());
}

void ExchangeTest::sendFrameOnAClosedPortSendsNothing() {
    QVERIFY(!m_exchange->SendFrame(QStringLiteral(":00")));
    QVERIFY(m_link->sent.isEmpty());
}

namespace {

const QString kWrittenFrame = QStringLiteral(":09FF3452617384");

// A write of one frame, as the session makes it.
bool WriteOneFrame(Exchange &exchange) {
    return exchange.WriteExchange(
        [&] {
            exchange.SendFrame(kWrittenFrame);
            exchange.MarkWriteSent();
        },
        QStringLiteral("done"), true);
}

} // namespace

void ExchangeTest::heldPortIsOpenedOnceForASequence() {
    // Every read is answered; the write's echo comes at once.
    m_link->onSend = [&](const QByteArray &bytes) {
        if (bytes == ReadRequest(1)) {
            m_link->FeedLater({Echo(), EncoderReply()});
        } else if (bytes == "\r") {
            m_link->Feed(kWrittenFrame.toLatin1() + '\r');
        }
    };
    m_exchange->HoldPort(true);
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    QVERIFY(m_link->IsOpen());
    QVERIFY(WriteOneFrame(*m_exchange));
    QVERIFY(m_link->IsOpen());
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    QCOMPARE(m_link->openCount, 1);
    // Each exchange starts on a quiet line, as an opening would give it.
    QCOMPARE(m_link->discards, 3);
    // The bytes and their order are those of three exchanges each on a port of its own.
    QCOMPARE(m_link->sends, (QList<QByteArray>{ReadRequest(1), kWrittenFrame.toLatin1(),
                                               QByteArray("\r"), ReadRequest(1)}));
    QVERIFY(m_link->IsOpen());

    m_exchange->HoldPort(false);
    QVERIFY(!m_link->IsOpen());
    // Without the hold, an exchange has the port to itself again.
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    QCOMPARE(m_link->openCount, 2);
    QVERIFY(!m_link->IsOpen());
}

void ExchangeTest::heldReadWaitsForTheWrittenFramesEcho_data() {
    QTest::addColumn<QList<QByteArray>>("echo"); // the device's bytes after the write's CR
    QTest::addColumn<int>("delayMs");            // before the first of them, and between them
    QTest::addColumn<bool>("waitsItOut");        // the read goes ahead only at the echo's bound
    const QByteArray echo = kWrittenFrame.toLatin1() + '\r';
    QTest::newRow("echo during the write") << QList<QByteArray>{echo} << -1 << false;
    QTest::newRow("echo late") << QList<QByteArray>{echo} << 60 << false;
    QTest::newRow("echo late, in pieces")
        << QList<QByteArray>{echo.left(5), echo.mid(5, 4), echo.mid(9)} << 40 << false;
    QTest::newRow("echo late, behind noise on its line")
        << QList<QByteArray>{QByteArray("\x7f#") + echo} << 60 << false;
    // A stray line is not the echo: the wait goes on to its bound, and what came is dropped.
    QTest::newRow("another line, no echo") << QList<QByteArray>{QByteArray(":00\r")} << 20 << true;
    QTest::newRow("no echo at all") << QList<QByteArray>{} << 0 << true;
}

void ExchangeTest::heldReadWaitsForTheWrittenFramesEcho() {
    QFETCH(QList<QByteArray>, echo);
    QFETCH(int, delayMs);
    QFETCH(bool, waitsItOut);
    m_exchange->SetTiming({1000, 4000, 300});
    QElapsedTimer clock;
    clock.start();
    qint64 echoEndedMs = -1;
    qint64 echoDueMs = 0; // when the device is done with the echo
    qint64 requestMs = -1;
    m_link->onSend = [&](const QByteArray &bytes) {
        if (bytes == ReadRequest(1)) {
            requestMs = clock.elapsed();
            // As on a line, the device answers only after it has finished the echo.
            QTimer::singleShot(std::max<qint64>(0, echoDueMs - requestMs) + 5, m_link, [&] {
                m_link->FeedLater({Echo(), EncoderReply()});
            });
        } else if (bytes == "\r" && delayMs < 0) {
            m_link->Feed(echo.join());
            echoEndedMs = clock.elapsed();
        } else if (bytes == "\r") {
            int at = delayMs;
            for (const QByteArray &chunk : echo) {
                QTimer::singleShot(at, m_link, [&, chunk] {
                    m_link->Feed(chunk);
                    echoEndedMs = clock.elapsed();
                });
                at += delayMs;
            }
            echoDueMs = clock.elapsed() + at;
        }
    };
    m_exchange->HoldPort(true);
    QVERIFY(WriteOneFrame(*m_exchange));
    const qint64 writtenMs = clock.elapsed();
    // Had the read gone out at once, the echo would have been its first line and its own echo
    // the reply: a corrupt reply from a good device.
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    QCOMPARE(m_exchange->State().ReplyBuffer[1], QString::fromLatin1(EncoderReply().mid(1)));
    QVERIFY(requestMs >= 0);
    QCOMPARE(echoEndedMs >= 0, !echo.isEmpty());
    QVERIFY2(requestMs >= echoEndedMs,
             qPrintable(QStringLiteral("%1 < %2").arg(requestMs).arg(echoEndedMs)));
    if (waitsItOut) {
        QVERIFY2(requestMs - writtenMs >= 300, qPrintable(QString::number(requestMs - writtenMs)));
    }
    QCOMPARE(m_link->openCount, 1);
}

void ExchangeTest::heldPortClosesAfterAFailureAndOpensAgain() {
    m_exchange->HoldPort(true);
    // A silent device: the read fails, and the port is let go as after any failure.
    QVERIFY(!m_exchange->ReadExchange(1, kStart, kSuccess));
    QVERIFY(!m_link->IsOpen());
    m_link->AnswerEachSendWith({Echo(), EncoderReply()});
    QVERIFY(m_exchange->ReadExchange(1, kStart, kSuccess));
    QCOMPARE(m_link->openCount, 2);
    QVERIFY(m_link->IsOpen());
    m_exchange->HoldPort(false);
    QVERIFY(!m_link->IsOpen());
}

QTEST_GUILESS_MAIN(ExchangeTest)
#include "tst_exchange.moc"
