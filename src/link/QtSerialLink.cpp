#include "QtSerialLink.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

constexpr int kOutputTimeoutMs = 4000;

// Sleeps until `untilNs` on `clock`, or not at all when that has passed.
void SleepUntil(const QElapsedTimer &clock, qint64 untilNs) {
    const qint64 left = untilNs - clock.nsecsElapsed();
    if (left > 0) {
        QThread::usleep(static_cast<unsigned long>((left + 999) / 1000));
    }
}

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

// Qt's error as the link tells it; a lock held by another program counts as busy.
OpenFailure OpenFailureKind(QSerialPort::SerialPortError error, const QString &device) {
    if (error == QSerialPort::PermissionError && DeviceIsAccessible(device)) {
        error = QSerialPort::OpenError;
    }
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return OpenFailure::Missing;
    case QSerialPort::PermissionError:
        return OpenFailure::Denied;
    case QSerialPort::OpenError:
        return OpenFailure::Busy;
    default:
        return OpenFailure::Other;
    }
}

QString OpenFailureReason(OpenFailure failure, const QString &device, const QString &systemText) {
    switch (failure) {
    case OpenFailure::Missing:
        return QCoreApplication::translate("QtSerialLink", "Urządzenie %1 nie istnieje (%2).")
            .arg(device, systemText);
    case OpenFailure::Denied:
        return QCoreApplication::translate(
                   "QtSerialLink",
                   "Brak uprawnień do %1 (%2). Użytkownik musi mieć prawo do portów "
                   "szeregowych, np. należeć do grupy dialout w Debianie.")
            .arg(device, systemText);
    case OpenFailure::Busy:
        return QCoreApplication::translate("QtSerialLink",
                                           "Port %1 jest używany przez inny program (%2).")
            .arg(device, systemText);
    case OpenFailure::Other:
        break;
    }
    return QCoreApplication::translate("QtSerialLink", "Nie można otworzyć %1 (%2).")
        .arg(device, systemText);
}

} // namespace

qint64 EarliestLineFreeNs(const DrainFacts &facts) {
    if (facts.TransmitterEmpty) {
        return std::max(facts.LineFreeNs, facts.QueueEmptyNs);
    }
    const qint64 held = std::min(facts.PendingBytes, kAdapterFifoBytes);
    return std::max(facts.LineFreeNs, facts.QueueEmptyNs + held * kLineByteNs) + kUsbLatencyNs;
}

QtSerialLink::QtSerialLink(QObject *parent) : SerialLink(parent) {
    m_clock.start();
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
    m_openFailure = OpenFailure::Other;
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_openFailure = OpenFailureKind(m_port.error(), device);
        if (reason != nullptr) {
            *reason = OpenFailureReason(m_openFailure, device, m_port.errorString());
        }
        m_port.clearError();
        return false;
    }
    // Qt does not drop what the driver still holds from an earlier exchange; do it here so a
    // late reply of the previous command cannot be taken for this one's.
    m_port.clear(QSerialPort::AllDirections);
    m_undrained = 0;
    m_lineFreeNs = m_clock.nsecsElapsed();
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
    // From the moment the bytes are handed over they need their time on the line, after
    // whatever was sent before them.
    m_lineFreeNs = std::max(m_lineFreeNs, m_clock.nsecsElapsed()) + bytes.size() * kLineByteNs;
    m_undrained += bytes.size();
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

bool QtSerialLink::Drain(QDeadlineTimer deadline) {
    if (m_undrained == 0) {
        return true;
    }
    if (!m_port.isOpen()) {
        return false;
    }
    DrainFacts facts;
    if (!WaitForDriverQueue(deadline, &facts.TransmitterEmpty)) {
        return false;
    }
    facts.QueueEmptyNs = m_clock.nsecsElapsed();
    facts.LineFreeNs = m_lineFreeNs;
    facts.PendingBytes = m_undrained;
    const qint64 untilNs = EarliestLineFreeNs(facts);
    if (!deadline.isForever() && untilNs - facts.QueueEmptyNs > deadline.remainingTimeNSecs()) {
        return false;
    }
    SleepUntil(m_clock, untilNs);
    if (!m_port.isOpen()) {
        return false;
    }
    m_undrained = 0;
    return true;
}

bool QtSerialLink::WaitForDriverQueue(const QDeadlineTimer &deadline, bool *transmitterEmpty) {
    *transmitterEmpty = false;
#if defined(Q_OS_UNIX)
    // tcdrain() returns once the driver's queue is empty, and on a UART, or on an adapter
    // whose driver asks it, once its transmitter is empty too. It has no time limit (a stalled
    // line blocks it for good), so it runs on a thread of its own, with a descriptor of its
    // own that stays valid should the port close meanwhile, and the wait for it has the
    // deadline. A pseudo-terminal returns at once and says nothing either way.
    const int own = ::fcntl(static_cast<int>(m_port.handle()), F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        // The driver cannot be asked; the line time and the adapter's share still hold.
        return true;
    }
    struct Done {
        std::mutex mutex;
        std::condition_variable signal;
        bool done = false;
    };
    const auto done = std::make_shared<Done>();
    try {
        std::thread([own, done] {
            while (::tcdrain(own) != 0 && errno == EINTR) {
            }
            ::close(own);
            {
                const std::lock_guard<std::mutex> lock(done->mutex);
                done->done = true;
            }
            done->signal.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        ::close(own);
        return true;
    }
    {
        std::unique_lock<std::mutex> lock(done->mutex);
        const auto finished = [&] { return done->done; };
        if (deadline.isForever()) {
            done->signal.wait(lock, finished);
        } else if (!done->signal.wait_for(
                       lock, std::chrono::nanoseconds(deadline.remainingTimeNSecs()), finished)) {
            return false;
        }
    }
    if (!m_port.isOpen()) {
        return false;
    }
#if defined(TIOCSERGETLSR) && defined(TIOCSER_TEMT)
    // Only a driver that can tell its transmitter empty answers this; then tcdrain() waited
    // for exactly that.
    int status = 0;
    *transmitterEmpty = ::ioctl(static_cast<int>(m_port.handle()), TIOCSERGETLSR, &status) == 0 &&
                        (status & TIOCSER_TEMT) != 0;
#endif
    return true;
#elif defined(Q_OS_WIN)
    // Returns once the driver has sent everything; the port's write time-outs bound it.
    Q_UNUSED(deadline)
    return ::FlushFileBuffers(reinterpret_cast<HANDLE>(m_port.handle())) != 0;
#else
    // No way to ask the driver: the line time and the adapter's share are all we have.
    Q_UNUSED(deadline)
    return true;
#endif
}

void QtSerialLink::DiscardInput() {
    if (m_port.isOpen()) {
        // The driver's queue and whatever Qt holds of it; the output is left alone.
        m_port.clear(QSerialPort::Input);
        m_port.clearError();
    }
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

// Its meta-object here rather than with the rest of the core's: a program that does not use
// this class then links no part of the serial port's library.
#include "moc_QtSerialLink.cpp"
