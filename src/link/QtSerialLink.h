#pragma once

#include "SerialLink.h"

#include <QElapsedTimer>
#include <QSerialPort>

// What a drain knows once the driver's queue has emptied. Times in nanoseconds on one clock.
struct DrainFacts {
    // The hand-off of the bytes plus their time on the line, after whatever went before them.
    qint64 LineFreeNs = 0;
    // When the driver's queue read empty.
    qint64 QueueEmptyNs = 0;
    // The bytes sent since the last drain: a frame, or a frame and its CR.
    qint64 PendingBytes = 0;
    // The driver itself reported its transmitter empty at QueueEmptyNs (a UART, or a USB
    // adapter whose driver asks it): the last byte has left then.
    bool TransmitterEmpty = false;
};

// The earliest moment the last pending byte can have left the line. No byte leaves before its
// time on the line, whatever the driver says. Once the driver's queue is empty, an adapter
// holds at most what was not on the line yet, never more than its FIFO nor more than the
// frame, and it starts sending it only after the USB has carried it across. Each byte is
// counted once: the FIFO adds no time to bytes whose line time already passed.
qint64 EarliestLineFreeNs(const DrainFacts &facts);

// Start, eight data bits and stop: ten bits per byte at 9600 baud.
inline constexpr qint64 kLineByteNs = 10LL * 1000 * 1000 * 1000 / 9600;
// What a USB adapter may still hold once the driver's queue is empty.
inline constexpr qint64 kAdapterFifoBytes = 128;
// From the driver's hand-off to the adapter over the USB.
inline constexpr qint64 kUsbLatencyNs = 20LL * 1000 * 1000;

class QtSerialLink : public SerialLink {
    Q_OBJECT
public:
    explicit QtSerialLink(QObject *parent = nullptr);
    ~QtSerialLink() override;

    bool Open(const QString &device, QString *reason) override;
    OpenFailure LastOpenFailure() const override { return m_openFailure; }
    void Close() override;
    bool IsOpen() const override;
    bool Send(const QByteArray &bytes) override;
    bool Drain(QDeadlineTimer deadline) override;
    void DiscardInput() override;
    void SetRts(bool on) override;

private:
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);

    // False when the driver's queue did not empty before `deadline`. `transmitterEmpty` says
    // whether the driver reported the last byte gone, not just its queue empty.
    bool WaitForDriverQueue(const QDeadlineTimer &deadline, bool *transmitterEmpty);

    QSerialPort m_port;
    QElapsedTimer m_clock;
    // When the last byte sent can have left at the earliest: bytes leave no faster than the
    // line's speed, whatever the driver says about its queue.
    qint64 m_lineFreeNs = 0;
    // Bytes sent since the opening or the last drain.
    qint64 m_undrained = 0;
    OpenFailure m_openFailure = OpenFailure::Other;
};
