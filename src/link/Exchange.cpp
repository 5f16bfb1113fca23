#include "Exchange.h"

#include "Blocks.h"
#include "Frames.h"
#include "PortNaming.h"
#include "SerialLink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace {

const char kReadFailedLine[] = "Błąd w odczycie danych. Spróbuj ponownie!";
const char kWriteFailedLine[] = "Błąd w zapisie danych. Spróbuj ponownie!";

// Marks a command as running for as long as it is in scope, even when it ends by an error.
class BusyScope {
public:
    explicit BusyScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_flag;
};

} // namespace

ExchangeReporter::~ExchangeReporter() = default;

Exchange::Exchange(SerialLink &link, ExchangeReporter &reporter, QObject *parent)
    : QObject(parent), m_link(link), m_reporter(reporter) {
    m_timer1.setSingleShot(true);
    // A coarse timer may fire a few percent early: a reply at 4.8 s must still count.
    m_timer1.setTimerType(Qt::PreciseTimer);
    connect(&m_timer1, &QTimer::timeout, this, &Exchange::Timer1Timer);
    connect(&m_link, &SerialLink::Received, this, &Exchange::OnLinkReceived);
    connect(&m_link, &SerialLink::Lost, this, &Exchange::OnLinkLost);
}

void Exchange::ConfigurePort() {
    // The line settings are fixed in the link; choosing the device is all that is left.
    ClosePort();
}

bool Exchange::DrainOutput() {
    if (!m_outputPending) {
        return true;
    }
    m_outputPending = false;
    return m_link.Drain(QDeadlineTimer(m_timing.drainTimeoutMs));
}

void Exchange::ClosePort() {
    // Closing puts the port's earlier settings back at once; a tail still on its way would go
    // out at whatever speed some other program left behind.
    if (m_link.IsOpen()) {
        DrainOutput();
    }
    m_outputPending = false;
    m_link.Close();
}

void Exchange::EndExchange(bool ok) {
    if (m_holdPort && ok && m_link.IsOpen()) {
        // Kept for the next exchange; what was sent has left all the same.
        DrainOutput();
        return;
    }
    ClosePort();
}

void Exchange::HoldPort(bool hold) {
    const bool release = m_holdPort && !hold;
    m_holdPort = hold;
    m_echoOwed.clear();
    m_heard.clear();
    if (release) {
        ClosePort();
    }
}

bool Exchange::OpenPort() {
    if (m_holdPort && m_link.IsOpen()) {
        m_lastFailure.clear();
        m_portUnavailable = false;
        return true;
    }
    ConfigurePort();
    QString reason;
    m_lastFailure.clear();
    m_lastFailureKind = ExchangeFailure::None;
    m_portUnavailable = false;
    if (!m_link.Open(DevicePath.isEmpty() ? PortDeviceName(SelectedPort) : DevicePath, &reason)) {
        m_portUnavailable = true;
        m_lastFailure = reason;
        switch (m_link.LastOpenFailure()) {
        case OpenFailure::Missing:
            m_lastFailureKind = ExchangeFailure::PortMissing;
            break;
        case OpenFailure::Denied:
            m_lastFailureKind = ExchangeFailure::PortDenied;
            break;
        case OpenFailure::Busy:
            m_lastFailureKind = ExchangeFailure::PortBusy;
            break;
        case OpenFailure::Other:
            m_lastFailureKind = ExchangeFailure::PortFailed;
            break;
        }
        m_reporter.PortBusy(reason);
        return false;
    }
    // The opening dropped whatever was pending, an echo still owed included.
    m_echoOwed.clear();
    m_heard.clear();
    return true;
}

void Exchange::StartOnQuietLine() {
    // What arrives meanwhile belongs to an earlier exchange: no reply state may change, and
    // only the echo watch sees it.
    const bool wasHeld = m_receiveHeld;
    m_receiveHeld = true;
    if (!m_echoOwed.isEmpty()) {
        const QDeadlineTimer deadline(m_timing.echoTimeoutMs, Qt::PreciseTimer);
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        while (!m_echoOwed.isEmpty() && m_link.IsOpen() && deadline.remainingTime() > 0) {
            wake.start(static_cast<int>(deadline.remainingTime()));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        // Seen, or given up on: either way nothing of it may reach this exchange.
        m_echoOwed.clear();
    }
    m_receiveHeld = wasHeld;
    m_link.DiscardInput();
    RxAccumulator.clear();
    m_heard.clear();
}

void Exchange::NoteEcho(const QByteArray &bytes) {
    for (char byte : bytes) {
        m_heard.append(byte);
        if (byte == '\r') {
            // Noise before the echo on its line does not hide it.
            if (m_heard.endsWith(m_echoOwed)) {
                m_echoOwed.clear();
                m_heard.clear();
                return;
            }
            m_heard.clear();
        } else if (m_heard.size() > kMaxLineLength) {
            m_heard.clear();
        }
    }
}

ExchangeFailure Exchange::ReadFailure() const {
    if (m_linkLost) {
        return ExchangeFailure::LineLost;
    }
    if (LinkState == kLinkComplete && !m_replyIntact) {
        return ExchangeFailure::CorruptReply;
    }
    return ExchangeFailure::NoReply;
}

void Exchange::SetFailure(ExchangeFailure kind) {
    m_lastFailureKind = kind;
    switch (kind) {
    case ExchangeFailure::LineLost:
        m_lastFailure = tr("Połączenie z urządzeniem zostało przerwane.");
        return;
    case ExchangeFailure::CorruptReply:
        m_lastFailure = tr("Odpowiedź urządzenia jest uszkodzona.");
        return;
    case ExchangeFailure::NoReply:
        m_lastFailure =
            tr("Urządzenie nie odpowiedziało w ciągu %1 ms.").arg(m_timing.replyTimeoutMs);
        return;
    case ExchangeFailure::SendFailed:
        m_lastFailure = tr("Nie udało się wysłać danych do urządzenia.");
        return;
    case ExchangeFailure::None:
    case ExchangeFailure::PortMissing:
    case ExchangeFailure::PortDenied:
    case ExchangeFailure::PortBusy:
    case ExchangeFailure::PortFailed:
        // The link words why a port did not open; OpenPort keeps its text.
        return;
    }
}

void Exchange::PulseRts() {
    m_link.SetRts(true);
    m_link.SetRts(false);
}

void Exchange::WaitForEnd() {
    // Blocks in the event loop until an event arrives; the receive handler, the time-out or a
    // lost port clear WaitFlag.
    while (WaitFlag) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

bool Exchange::ReadExchange(int kind, const QString &startLine, const QString &successLine) {
    BusyScope busy(m_busy);
    WaitFlag = false;
    ReplyKind = kind;
    const QByteArray request = ReadRequest(kind);
    LinkState = kLinkAwaitingFirstLine;
    m_linkLost = false;
    m_replyIntact = false;
    m_reporter.ClearLog();
    m_reporter.AddLogLine(startLine);
    if (!OpenPort()) {
        m_link.Close();
        return false;
    }
    if (m_holdPort) {
        StartOnQuietLine();
    }
    PulseRts();
    m_outputPending = true;
    m_link.Send(request);
    // A reply cannot complete before the request is out, but if the driver delivered one
    // during the send the wait is already over.
    WaitFlag = LinkState != kLinkComplete && !m_linkLost;
    m_timer1.start(m_timing.replyTimeoutMs);
    WaitForEnd();
    const bool ok = LinkState == kLinkComplete && m_replyIntact && !m_linkLost;
    if (!ok) {
        SetFailure(ReadFailure());
    }
    m_reporter.AddLogLine(ok ? successLine : QString::fromUtf8(kReadFailedLine));
    EndExchange(ok);
    return ok;
}

bool Exchange::WriteExchange(const std::function<void()> &sendOperation, const QString &successLine,
                             bool clearLog) {
    BusyScope busy(m_busy);
    WaitFlag = false;
    LinkState = kLinkAwaitingFirstLine;
    m_sendFailed = false;
    m_linkLost = false;
    if (clearLog) {
        m_reporter.ClearLog();
    }
    if (!OpenPort()) {
        m_link.Close();
        return false;
    }
    if (m_holdPort) {
        StartOnQuietLine();
    }
    PulseRts();
    WaitFlag = true;
    m_timer1.start(m_timing.replyTimeoutMs);
    try {
        sendOperation();
    } catch (...) {
        // Nothing more goes out: release the port and the wait before the error is shown.
        m_timer1.stop();
        WaitFlag = false;
        ClosePort();
        throw;
    }
    // SendFrame waits for its bytes to leave; this catches a send operation that sent
    // otherwise. The success line must not come before the frame is on the line.
    if (!DrainOutput()) {
        m_sendFailed = true;
    }
    PulseRts();
    WaitForEnd();
    const bool ok = LinkState == kLinkComplete && !m_sendFailed && !m_linkLost;
    if (!ok) {
        SetFailure(m_linkLost ? ExchangeFailure::LineLost : ExchangeFailure::SendFailed);
    }
    m_reporter.AddLogLine(ok ? successLine : QString::fromUtf8(kWriteFailedLine));
    PulseRts();
    EndExchange(ok);
    return ok;
}

bool Exchange::SendFrame(const QString &frame) {
    if (!m_link.IsOpen()) {
        m_sendFailed = true;
        return false;
    }
    m_outputPending = true;
    if (m_holdPort) {
        // Owed from now: the device may echo it while the send still blocks.
        m_echoOwed = frame.toLatin1() + '\r';
        m_heard.clear();
    }
    const bool body = m_link.Send(frame.toLatin1());
    const bool end = m_link.Send(QByteArray(1, '\r'));
    // "Sent" means on the line: a pause that follows a frame starts when the frame has
    // ended, and the port is never closed under it.
    const bool drained = DrainOutput();
    if (!body || !end || !drained) {
        m_sendFailed = true;
    }
    return body && end && drained;
}

void Exchange::MarkWriteSent() {
    WaitFlag = false;
    LinkState = kLinkComplete;
}

void Exchange::Pause(int ms, const std::function<void(int)> &wait) {
    const bool wasHeld = m_receiveHeld;
    m_receiveHeld = true;
    if (wait) {
        wait(ms);
    } else {
        WaitRunningEvents(ms);
    }
    m_receiveHeld = wasHeld;
}

void Exchange::OnLinkReceived(const QByteArray &bytes) {
    // Also in a pause: the slave write's echoes come while the line is kept quiet.
    if (!m_echoOwed.isEmpty()) {
        NoteEcho(bytes);
    }
    if (!m_receiveHeld) {
        CommPortDriverReceiveData(bytes);
    }
}

void Exchange::CommPortDriverReceiveData(const QByteArray &bytes) {
    for (char byte : bytes) {
        RxAccumulator.append(byte);
        if (byte == '\r' && BlockOfKind(ReplyKind)) {
            if (LinkState == kLinkCollectingReply) {
                const QString line = QString::fromLatin1(RxAccumulator.mid(1));
                m_replyIntact = CheckReplyIntegrity(line, ReplyKind);
                if (m_replyIntact) {
                    ReplyBuffer[ReplyKind] = line;
                    Q_EMIT ReplyStored(ReplyKind, line);
                }
                RxAccumulator.clear();
                m_link.SetRts(true);
                // The device answered, so it has heard the whole request.
                m_outputPending = false;
                LinkState = kLinkComplete;
                WaitFlag = false;
            } else if (LinkState == kLinkAwaitingFirstLine) {
                RxAccumulator.clear();
                m_link.SetRts(true);
                LinkState = kLinkCollectingReply;
            }
        }
        // Line noise, or line ends that no read is waiting for, must not grow the buffer
        // without bound: a line longer than this is dropped.
        if (RxAccumulator.size() > kMaxLineLength) {
            RxAccumulator.clear();
        }
    }
}

void Exchange::Timer1Timer() {
    WaitFlag = false;
    m_timer1.stop();
}

void Exchange::OnLinkLost() {
    m_linkLost = true;
    WaitFlag = false;
}

void WaitRunningEvents(int ms) {
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    // The timer only wakes the loop when nothing else does; the deadline decides the end.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (deadline.remainingTime() > 0) {
        wake.start(static_cast<int>(deadline.remainingTime()));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // The last fraction of a millisecond, which a timer cannot wait for.
    const qint64 restNs = deadline.remainingTimeNSecs();
    if (restNs > 0) {
        QThread::usleep(static_cast<unsigned long>((restNs + 999) / 1000));
    }
}
