#pragma once

// The exchange engine: one read or one write over the serial line, from opening the port to
// its result line in the log. One per device session, shared by every command of that session:
// the window has one, the command line one per device it works on.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class SerialLink;

// How the engine tells its front end what happened; the front end (the window, a device job of
// the command line) decides how to show it.
class ExchangeReporter {
public:
    virtual ~ExchangeReporter();
    virtual void ClearLog() = 0;
    virtual void AddLogLine(const QString &line) = 0;
    // The port could not be opened: the window beeps and shows the box "Wybrany port jest
    // zajęty"; the command line says it from the command's failure instead.
    virtual void PortBusy(const QString &reason) = 0;
};

// Why the last read or write failed, as data: LastFailure() says it in words for the
// technician, and whatever decides or records something goes by this.
enum class ExchangeFailure {
    None,
    PortMissing,  // the port does not exist
    PortDenied,   // the user may not open it
    PortBusy,     // another program holds it
    PortFailed,   // it could not be opened for another reason
    NoReply,      // the device did not answer in time
    CorruptReply, // it answered, and the reply is not intact
    LineLost,     // the device went away during the exchange
    SendFailed,   // a write's bytes could not be sent
};

struct ExchangeTiming {
    int replyTimeoutMs = 5000;
    // How long the bytes of one send may take to leave the port: the output time-out.
    int drainTimeoutMs = 4000;
    // On a held port: how long an exchange waits for the echo of the frame written before it.
    int echoTimeoutMs = 2000;
};

// The values of LinkState: where the current exchange stands. A read first waits for the end
// of a first line, which it drops whatever it holds, then collects the reply line, and is
// complete at the reply's CR; a write is complete once its send operation has sent its frame.
inline constexpr int kLinkAwaitingFirstLine = 0;
inline constexpr int kLinkCollectingReply = 1;
inline constexpr int kLinkComplete = 2;

// ReplyKind until the first read: no block's reply is awaited, so every byte, CR included, only
// grows RxAccumulator. A read sets it to its block's kind (KindOfBlock in Blocks.h) for good.
inline constexpr int kNoReplyKind = 0;

// The exchange state at one moment, as a copy: what tests and diagnostics read, so none of them
// needs to reach into the engine's own fields.
struct ExchangeState {
    int ReplyKind = kNoReplyKind;
    int LinkState = kLinkAwaitingFirstLine;
    bool WaitFlag = false;
    QByteArray RxAccumulator;
    QString ReplyBuffer[4]; // [1] encoder/GPS, [2] master, [3] slave; [0] unused
};

class Exchange : public QObject {
    Q_OBJECT
public:
    Exchange(SerialLink &link, ExchangeReporter &reporter, QObject *parent = nullptr);

    // Exchange state, under the names the window's design gives it. Only the engine changes it
    // (a test or fuzzer may set a starting state); readers outside the engine use State().
    int ReplyKind = kNoReplyKind;
    int LinkState = kLinkAwaitingFirstLine;
    bool WaitFlag = false;
    QByteArray RxAccumulator;
    QString ReplyBuffer[4]; // [1] encoder/GPS, [2] master, [3] slave; [0] unused
    int SelectedPort = 0;
    // A device path to open instead of the one behind SelectedPort (the command line names
    // its ports directly).
    QString DevicePath;

    // The state above as it is now; reading it changes nothing.
    ExchangeState State() const {
        ExchangeState state;
        state.ReplyKind = ReplyKind;
        state.LinkState = LinkState;
        state.WaitFlag = WaitFlag;
        state.RxAccumulator = RxAccumulator;
        for (int kind = 0; kind < 4; ++kind) {
            state.ReplyBuffer[kind] = ReplyBuffer[kind];
        }
        return state;
    }

    // A line longer than this without a CR is line noise and is dropped.
    static constexpr int kMaxLineLength = 4096;

    void SetTiming(const ExchangeTiming &timing) { m_timing = timing; }
    const ExchangeTiming &Timing() const { return m_timing; }
    QTimer &Timer1() { return m_timer1; }

    // True while a read or write waits; the window then ignores a second command.
    bool IsBusy() const { return m_busy; }
    // Why the last read or write failed, in words for the technician; empty after a success.
    const QString &LastFailure() const { return m_lastFailure; }
    ExchangeFailure LastFailureKind() const { return m_lastFailureKind; }
    // The last command failed because the port could not be opened.
    bool PortUnavailable() const { return m_portUnavailable; }

    void ConfigurePort();
    // Holding the port, for a front end that owns its device for a whole sequence of exchanges
    // (the command line's device job): the port an exchange opened stays open, its output
    // drained, for the next exchange, so no other program can take it between two of them and
    // the line is opened once; ending the hold closes it. An exchange that fails still closes
    // the port, and the next one opens it again. Every exchange on a held port starts on a
    // quiet line: it first waits, at most echoTimeoutMs, for the device's echo of the frame
    // written before it (a loaded machine can hand it over late), then drops whatever is still
    // pending, so that a read never takes an earlier exchange's bytes for its reply.
    void HoldPort(bool hold);
    bool PortHeld() const { return m_holdPort; }
    // One read. True when an intact reply of the block is stored in ReplyBuffer[kind]: the
    // success line is then logged; otherwise the failure line (or the port-busy box).
    bool ReadExchange(int kind, const QString &startLine, const QString &successLine);
    // One write around `sendOperation` (which logs its start line, sends with SendFrame and
    // calls MarkWriteSent). True when the success line was logged. A ConversionError thrown
    // by the operation leaves the port closed and the wait reset, then passes on.
    bool WriteExchange(const std::function<void()> &sendOperation, const QString &successLine,
                       bool clearLog);
    // Sends the frame and then a CR in a second call, and returns once they have left the
    // port on the line. Nothing when the port is closed. A failure marks the write failed.
    bool SendFrame(const QString &frame);
    // Called by a send operation after its frame went out: ends the write's wait.
    void MarkWriteSent();
    // Keeps the line quiet for `ms`: nothing is sent, and bytes that arrive meanwhile are
    // dropped before the receive handler, so no reply buffer and no exchange state changes.
    // The calling thread's events run meanwhile: a window paints and shows its busy cursor,
    // and a click reaches its handler at once (which ignores it while a command runs) instead
    // of waiting to be carried out after the command. `wait` replaces the waiting itself.
    void Pause(int ms, const std::function<void(int)> &wait = {});

    void CommPortDriverReceiveData(const QByteArray &bytes);
    void Timer1Timer();

Q_SIGNALS:
    // A reply line of `kind` was stored in its ReplyBuffer.
    void ReplyStored(int kind, const QString &text);

private:
    bool OpenPort();
    // Waits until what was sent has left the port; true when nothing was pending.
    bool DrainOutput();
    // Every close of an open port goes through here, so no close catches a frame's tail.
    void ClosePort();
    // The end of an exchange: a held port stays open after a success; otherwise it is closed.
    void EndExchange(bool ok);
    // Before an exchange on a held port: the owed echo, then nothing pending.
    void StartOnQuietLine();
    // Watches the received bytes for the echo of the frame last written on a held port.
    void NoteEcho(const QByteArray &bytes);
    void PulseRts();
    void WaitForEnd();
    void OnLinkReceived(const QByteArray &bytes);
    void OnLinkLost();
    ExchangeFailure ReadFailure() const;
    void SetFailure(ExchangeFailure kind);

    SerialLink &m_link;
    ExchangeReporter &m_reporter;
    ExchangeTiming m_timing;
    QTimer m_timer1;
    bool m_busy = false;
    bool m_sendFailed = false;
    bool m_linkLost = false;
    bool m_replyIntact = false;
    bool m_portUnavailable = false;
    QString m_lastFailure;
    ExchangeFailure m_lastFailureKind = ExchangeFailure::None;
    bool m_outputPending = false; // bytes sent that may not have left the port yet
    bool m_receiveHeld = false;   // a pause: what arrives is nobody's reply
    bool m_holdPort = false;
    QByteArray m_echoOwed; // held port: the frame last written, with its CR, until it echoed
    QByteArray m_heard;    // held port: the line arriving while an echo is owed
};

// Runs the calling thread's events until `ms` have passed, and returns no earlier.
void WaitRunningEvents(int ms);
