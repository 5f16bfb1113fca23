#include "QtSerialLink.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr int kOutputTimeoutMs = 4000;

// Qt reports a lock held by another program as a permission error; when the device itself is
// open to us, the lock is what stood in the way.
bool DeviceIsAccessible(const QString &device) {
#ifdef Q_OS_UNIX
    return ::access(device.toLocal8Bit().constData(), R_OK | W_OK) == 0;
#else
    Q_UNUSED(device)
    return false;
#endif
}

QString OpenFailureReason(QSerialPort::SerialPortError error, const QString &device,
                          const QString &systemText) {
    if (error == QSerialPort::PermissionError && DeviceIsAccessible(device)) {
        error = QSerialPort::OpenError;
    }
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("Urządzenie %1 nie istnieje (%2).").arg(device, systemText);
    case QSerialPort::PermissionError:
        return QStringLiteral("Brak uprawnień do %1 (%2). Użytkownik musi mieć prawo do portów "
                              "szeregowych, np. należeć do grupy dialout w Debianie.")
            .arg(device, systemText);
    case QSerialPort::OpenError:
        return QStringLiteral("Port %1 jest używany przez inny program (%2).")
            .arg(device, systemText);
    default:
        return QStringLiteral("Nie można otworzyć %1 (%2).").arg(device, systemText);
    }
}

} // namespace

QtSerialLink::QtSerialLink(QObject *parent) : SerialLink(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, &QtSerialLink::OnReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &QtSerialLink::OnError);
}

QtSerialLink::~QtSerialLink() {
    m_port.close();
}

bool QtSerialLink::Open(const QString &device, QString *reason) {
    if (m_port.isOpen()) {
        m_port.close();
    }
    m_port.setPortName(device);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    m_port.clearError();
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (reason != nullptr) {
            *reason = OpenFailureReason(m_port.error(), device, m_port.errorString());
        }
        m_port.clearError();
        return false;
    }
    // Qt does not drop what the driver still holds from an earlier exchange; do it here so a
    // late reply of the previous command cannot be taken for this one's.
    m_port.clear(QSerialPort::AllDirections);
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(false);
    m_port.clearError();
    return true;
}

void QtSerialLink::Close() {
    if (m_port.isOpen()) {
        m_port.close();
    }
    m_port.clearError();
}

bool QtSerialLink::IsOpen() const {
    return m_port.isOpen();
}

bool QtSerialLink::Send(const QByteArray &bytes) {
    if (!m_port.isOpen()) {
        return false;
    }
    if (m_port.write(bytes) != bytes.size()) {
        return false;
    }
    // Give up only when no byte has left for the whole output time-out.
    while (m_port.isOpen() && m_port.bytesToWrite() > 0) {
        const qint64 before = m_port.bytesToWrite();
        if (!m_port.waitForBytesWritten(kOutputTimeoutMs) && m_port.bytesToWrite() >= before) {
            return false;
        }
    }
    return m_port.isOpen();
}

void QtSerialLink::SetRts(bool on) {
    if (!m_port.isOpen()) {
        return;
    }
    // A pseudo-terminal has no modem lines: the failure is harmless and leaves the port usable.
    m_port.setRequestToSend(on);
    if (m_port.error() == QSerialPort::UnsupportedOperationError) {
        m_port.clearError();
    }
}

void QtSerialLink::OnReadyRead() {
    const QByteArray bytes = m_port.readAll();
    if (!bytes.isEmpty()) {
        Q_EMIT Received(bytes);
    }
}

void QtSerialLink::OnError(QSerialPort::SerialPortError error) {
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
    case QSerialPort::WriteError:
        // A hang-up makes Qt report the same error again and again while the port stays
        // "open"; close on the first one so the storm stops here.
        if (m_port.isOpen()) {
            m_port.close();
            m_port.clearError();
            Q_EMIT Lost();
        }
        break;
    default:
        break;
    }
}
