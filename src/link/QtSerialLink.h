#pragma once

#include "SerialLink.h"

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
    void SetRts(bool on) override;

private:
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
};
