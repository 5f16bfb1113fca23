#pragma once

// One device on one serial port: every read and write sequence of the three blocks, from the
// first log line to exactly one outcome. The window and the command line drive the same
// session, so a behaviour fixed here is fixed for both; they only turn the outcome into log
// lines, boxes, exit codes or JSON.
//
// A command blocks its caller and runs the calling thread's event loop while it waits for the
// device (the reply, the time-out, the slave write's pauses). Two sessions on one thread would
// therefore nest their waits: the inner one must end before the outer one can. So a front end
// that talks to several devices at once gives each session a thread of its own; the window has
// one session on its own thread, where the nesting is what keeps it responsive.

#include "ProgramState.h"
#include "link/Exchange.h"
#include "link/FieldError.h"

#include <QString>

#include <functional>
#include <optional>

class SerialLink;

// What a session tells its front end beyond the log lines and the port-busy box of the engine.
class SessionReporter : public ExchangeReporter {
public:
    // A text refused before anything was sent, or a reply that could not be decoded.
    virtual void ConversionFailed(const ConversionError &error) = 0;
    // The verification read of a slave write found (or did not find) the version of the last
    // slave read. Called only when that read itself succeeded.
    virtual void SlaveVersionChecked(bool matches) = 0;
    // Steps of a long command, for a progress display: `done` of `total`.
    virtual void Progress(int done, int total);
};

// The access codes a write carries: the device's current one, and the one it is to take
// (encoder and master writes only).
struct AccessCodes {
    QString Current;
    QString New;
};

// Whether a write of the block gives the device a new access code: the encoder and master
// writes carry the code the unit is to take, and it is new when it differs from the one the
// unit has (access codes are hex, in either case). Every front end records `code sent` by
// this, though the code goes out on every such write.
bool SendsNewCode(BlockId block, const AccessCodes &codes);

struct CommandResult {
    enum class Status {
        Success,
        // The port could not be opened, the device did not answer or answered corrupt, the
        // line went away, or the slave's version no longer matched. Reason says which.
        Failure,
        // Something the technician entered cannot go to the device; nothing was sent.
        Refusal,
    };
    Status Outcome = Status::Failure;
    QString Reason;
    // The refused field, or the reply field that could not be decoded.
    std::optional<ConversionError> Error;
    // The port could not be opened at all.
    bool PortUnavailable = false;
    // A failure's kind, as data: what the exchange found wrong with the port or the line;
    // None when the line was fine and the session failed the command itself (a reply that
    // could not be decoded, which Error holds, or a slave of another version).
    ExchangeFailure LineFailure = ExchangeFailure::None;
    // The slave write's verification read found another version of the device.
    bool OtherVersion = false;

    bool Ok() const { return Outcome == Status::Success; }
};

class DeviceSession {
public:
    DeviceSession(SerialLink &link, SessionReporter &reporter, ProgramState &state);

    // The session's exchange engine: its port, its exchange state, its reply buffers.
    class Exchange &Exchange() {
        return m_exchange;
    }
    const class Exchange &Exchange() const { return m_exchange; }
    ProgramState &State() { return m_state; }

    // The pauses of the slave write keep the line quiet for their length, while the thread's
    // events run and received bytes are dropped (see Exchange::Pause). Tests may record or
    // shorten the waiting itself; an empty function puts the real wait back.
    void SetPause(std::function<void(int)> pause) { m_pause = std::move(pause); }
    void SetSlavePauses(int framePauseMs, int gapMs);
    // A front end that runs a whole sequence of commands on one device holds its port for the
    // sequence: opened by the first exchange, closed when the hold ends (see
    // Exchange::HoldPort). The window does not: each of its commands opens and closes the port.
    void HoldPort(bool hold) { m_exchange.HoldPort(hold); }

    // Reads the block and decodes it into the state. On failure the state is unchanged.
    CommandResult Read(BlockId block);
    // Writes the state's record of the block. A slave write first reads the block again to
    // check that the same device (same version) is still there, and sends both frames or none.
    CommandResult Write(BlockId block, const AccessCodes &codes);

    // True when the last slave read selected the odometer layout.
    bool IsOdometerLayout() const;

private:
    CommandResult WriteFrame(BlockId block, const AccessCodes &codes);
    CommandResult WriteSlave(const AccessCodes &codes);
    bool VerifySlaveVersion();
    void SendSlaveFrame(const QString &frame1, const QString &frame2);
    CommandResult Refused(const ConversionError &error);
    CommandResult Failed(const QString &reason) const;
    void Pause(int ms);

    ProgramState &m_state;
    SessionReporter &m_reporter;
    ::Exchange m_exchange;
    std::function<void(int)> m_pause;
    int m_slaveFramePauseMs = 1000;
    int m_slaveGapMs = 500;
};
