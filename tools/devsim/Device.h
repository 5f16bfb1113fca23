#pragma once

// What the simulated device does with one received line: it echoes it (a half-duplex RS485
// line hears its own request), answers reads with its blocks, applies writes that are well
// formed and carry the right access code, and misbehaves on reads in the chosen fault mode
// (late-echo alone is about writes: their echo comes late, as a loaded machine can deliver it).
// No I/O here: the answer is a list of outputs that the port layer puts on the line.

#include <QByteArray>
#include <QList>
#include <QString>

namespace Sim {

enum class Fault {
    None,
    Silent,     // nothing at all, not even the echo
    EchoOnly,   // the echo, no reply
    Split,      // the reply one byte per write, ~2 ms apart
    Together,   // echo and reply in one write
    ExtraLines, // two more complete lines after the reply
    Empty,      // the reply is a bare CR
    Short,      // the reply cut to half its length, still ending in CR
    BadCheck,   // the reply's check digits wrong
    Garbage,    // noise without CR before the echo
    LongLine,   // 10000 characters without CR instead of echo and reply
    HangUp,     // echo, half the reply, then the line goes away
    LateEcho,   // a write's echo 30-200 ms late; reads answered as usual
};

bool ParseFault(const QByteArray &name, Fault *fault);
QByteArray FaultNames(); // for messages: "none, silent, ..."

struct Output {
    enum Kind {
        Paced,          // at the line's speed
        Echo,           // the line heard back while it was being sent: it has taken its time
                        // on the line already, so it goes out at once
        Whole,          // in one write call
        OneByteAtATime, // one byte per write with gaps, whatever the pacing
        HangUp,         // close the line once everything before it has gone out
        Late,           // like Echo, but only `delayMs` after it was due; what follows waits
    };
    Kind kind = Paced;
    QByteArray bytes;
    int delayMs = 0; // Late only
};

// How late a write's echo comes in the late-echo fault mode, in ms.
inline constexpr int kLateEchoMinMs = 30;
inline constexpr int kLateEchoMaxMs = 200;

class Device {
public:
    Device();

    // `line` is one received line without its CR; `ms` the time since start for the record.
    QList<Output> Receive(const QByteArray &line, qint64 ms);
    // A line that outgrew the input buffer: not answered, only recorded.
    void ReceiveOverlong(qsizetype length, qint64 ms);

    void SetFault(Fault fault) { m_fault = fault; }

    // Blocks by name: "encoder", "master", "slave". Null when the name is unknown.
    QByteArray *BlockByName(const QByteArray &name);
    static int BlockSize(const QByteArray &name);
    // Access codes by unit name: "encoder", "gprs". Null when the name is unknown.
    QByteArray *CodeByName(const QByteArray &name);

    // "<ms> <kind> <length> <outcome>" for every line since the last ClearReceived().
    QList<QByteArray> ReceivedEntries() const { return m_received; }
    void ClearReceived() { m_received.clear(); }

private:
    QList<Output> Read(const QByteArray &line, const QByteArray &bytes, const QByteArray &block,
                       bool *answered) const;
    bool ApplyEncoderWrite(const QByteArray &line, const QByteArray &bytes);
    bool ApplyMasterWrite(const QByteArray &line, const QByteArray &bytes);
    bool ApplySlaveWrite(const QByteArray &line, const QByteArray &bytes);
    void Record(qint64 ms, const char *kind, qsizetype length, const char *outcome);

    QByteArray m_encoder;
    QByteArray m_master;
    QByteArray m_slave;
    QByteArray m_encoderCode;
    QByteArray m_gprsCode;
    Fault m_fault = Fault::None;
    QList<QByteArray> m_received;
};

} // namespace Sim
