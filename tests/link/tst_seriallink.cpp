// The real serial layer on a pseudo-terminal: opening (and why it fails), sending and
// receiving with RTS pulses that a pseudo-terminal cannot carry, and a line that hangs up.

#include "DevSim.h"
#include "link/Frames.h"
#include "link/QtSerialLink.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class SerialLinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingDeviceSaysSo();
    void secondOpenerIsTurnedAway();
    void readRequestGetsEchoAndReplyDespiteRts();
    void hangUpIsReportedOnceAndClosesThePort();
    void drainWaitsForTheLineWithinItsDeadline_data();
    void drainWaitsForTheLineWithinItsDeadline();
};

void SerialLinkTest::missingDeviceSaysSo() {
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("ttyNONE"));
    QtSerialLink link;
    QString reason;
    QVERIFY(!link.Open(device, &reason));
    QVERIFY(!link.IsOpen());
    QVERIFY2(reason.contains(device) && reason.contains(QStringLiteral("nie istnieje")),
             qPrintable(reason));
    // Sending on a closed port sends nothing and says so.
    QVERIFY(!link.Send("x"));
}

void SerialLinkTest::secondOpenerIsTurnedAway() {
    DevSim sim;
    QVERIFY(sim.Start());
    QtSerialLink first;
    QString reason;
    QVERIFY2(first.Open(sim.PortPath(), &reason), qPrintable(reason));
    QtSerialLink second;
    QVERIFY(!second.Open(sim.PortPath(), &reason));
    QVERIFY2(reason.contains(QStringLiteral("używany przez inny program")), qPrintable(reason));
    first.Close();
    QVERIFY2(second.Open(sim.PortPath(), &reason), qPrintable(reason));
}

void SerialLinkTest::readRequestGetsEchoAndReplyDespiteRts() {
    DevSim sim;
    QVERIFY(sim.Start());
    QtSerialLink link;
    QString reason;
    QVERIFY2(link.Open(sim.PortPath(), &reason), qPrintable(reason));
    QByteArray received;
    connect(&link, &SerialLink::Received, this,
            [&](const QByteArray &bytes) { received += bytes; });
    link.SetRts(true);
    link.SetRts(false);
    QVERIFY(link.IsOpen());
    QVERIFY(link.Send(ReadRequest(1)));
    QTRY_VERIFY_WITH_TIMEOUT(received.count('\r') >= 2, 3000);
    QVERIFY(received.startsWith(ReadRequest(1)));
    const QString reply = QString::fromLatin1(received.mid(ReadRequest(1).size() + 1));
    QVERIFY2(CheckReplyIntegrity(reply, 1), qPrintable(reply));
    link.Close();
    QVERIFY(!link.IsOpen());
}

void SerialLinkTest::hangUpIsReportedOnceAndClosesThePort() {
    DevSim sim;
    QVERIFY(sim.Start());
    QVERIFY(sim.SetFault(QStringLiteral("hangup")));
    QtSerialLink link;
    QString reason;
    QVERIFY2(link.Open(sim.PortPath(), &reason), qPrintable(reason));
    QSignalSpy lost(&link, &SerialLink::Lost);
    QVERIFY(link.Send(ReadRequest(3)));
    QTRY_VERIFY_WITH_TIMEOUT(lost.count() > 0, 3000);
    QVERIFY(!link.IsOpen());
    // A hang-up makes the platform report the error again and again; it must reach us once.
    QTest::qWait(300);
    QCOMPARE(lost.count(), 1);
    // The line comes back behind the same path: a new open works.
    QVERIFY(sim.SetFault(QStringLiteral("none")));
    QTRY_VERIFY_WITH_TIMEOUT(link.Open(sim.PortPath(), &reason), 3000);
    QVERIFY(link.Send(ReadRequest(3)));
}

void SerialLinkTest::drainWaitsForTheLineWithinItsDeadline_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<bool>("drained");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");
    // 10 bits a byte at 9600 baud, then 20 ms of USB latency. A pseudo-terminal's queue
    // reads empty at once, so only this floor keeps the wait honest; and an adapter's FIFO
    // adds nothing to bytes whose line time has passed (no 128 byte-times more, 291 ms).
    QTest::newRow("nothing sent") << 0 << 4000 << true << 0 << 50;
    QTest::newRow("18-byte request") << 18 << 4000 << true << 38 << 1000;
    QTest::newRow("152-byte frame") << 152 << 4000 << true << 178 << 285;
    // Out of time: fails by its deadline instead of waiting out the frame.
    QTest::newRow("152-byte frame, 100 ms left") << 152 << 100 << false << 0 << 150;
}

void SerialLinkTest::drainWaitsForTheLineWithinItsDeadline() {
    QFETCH(int, bytes);
    QFETCH(int, deadlineMs);
    QFETCH(bool, drained);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);
    DevSim sim;
    QVERIFY(sim.Start());
    QtSerialLink link;
    QString reason;
    QVERIFY2(link.Open(sim.PortPath(), &reason), qPrintable(reason));
    // From before the send: the line time counts from the moment the bytes are handed over.
    QElapsedTimer clock;
    clock.start();
    if (bytes > 0) {
        // Not a frame the device knows: it only listens.
        QVERIFY(link.Send(QByteArray(bytes - 1, 'A') + '\r'));
    }
    QCOMPARE(link.Drain(QDeadlineTimer(deadlineMs)), drained);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= atLeastMs && elapsed <= atMostMs, qPrintable(QString::number(elapsed)));
    link.Close();
    // Closed with the bytes still unsent, a drain cannot succeed.
    QCOMPARE(link.Drain(QDeadlineTimer(deadlineMs)), bytes == 0 || drained);
}

QTEST_GUILESS_MAIN(SerialLinkTest)
#include "tst_seriallink.moc"
