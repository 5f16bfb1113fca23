// When the last byte of a write can have left the line: the moment before which the port must
// not close or change its settings, and after which the slave write's pauses begin.

#include "link/QtSerialLink.h"

#include <QTest>

namespace {

constexpr qint64 kMs = 1000 * 1000;

} // namespace

class DrainTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lastByteGoneAt_data();
    void lastByteGoneAt();
};

void DrainTest::lastByteGoneAt_data() {
    QTest::addColumn<qint64>("handOffNs");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("queueEmptyNs");
    QTest::addColumn<bool>("transmitterEmpty");
    QTest::addColumn<qint64>("goneNs");
    const qint64 byte = kLineByteNs;
    const qint64 usb = kUsbLatencyNs;
    // The queue reads empty at once (a pseudo-terminal, or an adapter that took the frame
    // whole): the frame's own line time and the USB's latency, the adapter's FIFO adding
    // nothing to bytes already counted.
    QTest::newRow("152-byte frame, queue empty at once")
        << qint64(0) << qint64(152) << qint64(1 * kMs) << false << 152 * byte + usb;
    QTest::newRow("18-byte request, queue empty at once")
        << qint64(0) << qint64(18) << qint64(0) << false << 18 * byte + usb;
    // The driver held bytes back: what the adapter may hold then is at most its FIFO.
    QTest::newRow("queue empties late, a full FIFO left")
        << qint64(0) << qint64(152) << 100 * kMs << false << 100 * kMs + 128 * byte + usb;
    // Never more than the frame, however late the queue empties.
    QTest::newRow("short frame, queue empties after its line time")
        << qint64(0) << qint64(18) << 300 * kMs << false << 300 * kMs + 18 * byte + usb;
    // The line time counts from the hand-off, whenever that was.
    QTest::newRow("hand-off later on the clock")
        << 5000 * kMs << qint64(152) << 5000 * kMs << false << 5000 * kMs + 152 * byte + usb;
    // The driver reported its transmitter empty: the last byte is gone then, no guess added.
    QTest::newRow("transmitter reported empty")
        << qint64(0) << qint64(152) << 170 * kMs << true << 170 * kMs;
    // ...but never before its time on the line.
    QTest::newRow("transmitter reported empty early")
        << qint64(0) << qint64(152) << 10 * kMs << true << 152 * byte;
}

void DrainTest::lastByteGoneAt() {
    QFETCH(qint64, handOffNs);
    QFETCH(qint64, bytes);
    QFETCH(qint64, queueEmptyNs);
    QFETCH(bool, transmitterEmpty);
    QFETCH(qint64, goneNs);
    DrainFacts facts;
    facts.LineFreeNs = handOffNs + bytes * kLineByteNs;
    facts.QueueEmptyNs = queueEmptyNs;
    facts.PendingBytes = bytes;
    facts.TransmitterEmpty = transmitterEmpty;
    QCOMPARE(EarliestLineFreeNs(facts), goneNs);
}

QTEST_APPLESS_MAIN(DrainTest)
#include "tst_drain.moc"
