#pragma once

// The wire trace: every byte that crosses the serial line, one trace line per request or reply
// with its time and direction, each followed by what it is. Access codes, the SIM PIN and the
// GPRS password never appear in it: they are masked by their place in the frame, and a line
// whose layout is not recognised has every hex digit after a known header masked.
//
// Trace file format (UTF-8, one entry per line, appended to the file):
//   2026-12-17T16:40:01.100 -- trace started
//   2026-12-17T16:40:01.100 -- open /dev/ttyUSB0
//   2026-12-17T16:40:01.123 -> :08FF33**********\r
//      = master read request; check ok; masked: factory access code, check
//   2026-12-17T16:40:01.160 <- :08FF33**********\r
//      = echo of master read request; check ok; masked: factory access code, check
//   2026-12-17T16:40:01.480 <- :08FF33000FC0A80164...\r
//      = master reply; check ok
//   2026-12-17T16:40:01.490 -- close /dev/ttyUSB0
// "->" is sent, "<-" received, "--" an event of the port. A line's time is that of its first
// byte. CR shows as \r, LF as \n, a backslash as \\, other bytes outside printable ASCII as
// \xNN, a masked character as '*'.

#include "link/SerialLink.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

// The setting (an environment variable) through which the window asks for a trace file.
inline constexpr char kWireTraceSetting[] = "PROGRAMATOR_TRACE";

enum class WireDirection { Sent, Received };

// One line of the line as the trace shows it.
struct TracedLine {
    QString shown;   // the bytes, secrets masked (see the format above)
    QString meaning; // block, request or reply, frame, check, what was masked
};

// Classifies and masks one line: its bytes up to and including its CR, or without a CR when
// the line was cut (port closed, or longer than a line may be). Pure.
TracedLine DescribeWireLine(const QByteArray &line, WireDirection direction);

// A serial link that forwards everything to the link it wraps and writes the trace.
class WireTrace : public SerialLink {
    Q_OBJECT
public:
    // A line (either way) longer than this without a CR is written out in pieces of this size.
    static constexpr int kMaxLineLength = 4096;

    // `out` must be open for writing; the trace owns it. A write to it that fails is reported
    // once with qWarning and ends the trace; the link keeps working.
    WireTrace(std::unique_ptr<SerialLink> inner, std::unique_ptr<QIODevice> out,
              QObject *parent = nullptr);
    // Writes out any unfinished line.
    ~WireTrace() override;

    bool Open(const QString &device, QString *reason) override;
    OpenFailure LastOpenFailure() const override { return m_inner->LastOpenFailure(); }
    void Close() override;
    bool IsOpen() const override;
    bool Send(const QByteArray &bytes) override;
    bool Drain(QDeadlineTimer deadline) override;
    void DiscardInput() override;
    void SetRts(bool on) override;

    SerialLink &Inner() { return *m_inner; }
    // The clock of the time stamps; local time by default.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

private:
    struct PendingLine {
        QByteArray bytes;
        QDateTime started;
    };

    void Take(PendingLine &pending, const QByteArray &bytes, WireDirection direction);
    void FlushUnfinished(const char *why);
    void WriteLine(const PendingLine &pending, WireDirection direction, const char *note);
    void WriteEvent(const QString &what);
    void Write(const QString &stamp, const QString &text);
    void OnReceived(const QByteArray &bytes);
    void OnLost();

    std::unique_ptr<SerialLink> m_inner;
    std::unique_ptr<QIODevice> m_out;
    std::function<QDateTime()> m_clock;
    QString m_device;
    PendingLine m_sent;
    PendingLine m_received;
    bool m_begun = false;
    bool m_failed = false;
};

// Wraps `link` in a trace written to `file`, appended so that earlier traces in it are kept.
// An empty `file` returns `link` as it is. When the file cannot be opened, `link` comes back
// unwrapped and `error` (if given) says why; otherwise `error` is emptied.
std::unique_ptr<SerialLink> TraceIfRequested(std::unique_ptr<SerialLink> link, const QString &file,
                                             QString *error = nullptr);
