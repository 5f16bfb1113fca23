#pragma once

#include "SerialLink.h"

#include <QElapsedTimer>
#include <QSerialPort>

class QtSerialLink : public SerialLink {
    Q_OBJECT
public:
    explicit QtSerialLink(QObject *parent = nullptr);
    ~QtSerialLink() override;

    bool Open(const QString &device, QString *reason) override;
    void Close() override;
    bool IsOpen() const override;
    bool Send(const QByteArray &bytes) override;
    bool Drain(QDeadlineTimer deadline) override;
    void SetRts(bool on) override;

private:
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);

    // False when the driver's queue did not empty before `deadline`.
    bool WaitForDriverQueue(const QDeadlineTimer &deadline);

    QSerialPort m_port;
    QElapsedTimer m_clock;
    // When the last byte sent can have left at the earliest: bytes leave no faster than the
    // line's speed, whatever the driver says about its queue.
    qint64 m_lineFreeNs = 0;
    // Bytes sent since the opening or the last drain.
    qint64 m_undrained = 0;
};
