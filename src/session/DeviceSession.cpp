/*
 * Runs the read and write commands of one device over an exchange engine and turns each into a
 * CommandResult. A read fetches the reply into the engine's buffer and decodes it into the shared
 * program state. Encoder and master writes build one frame from that state and send it. The slave
 * write depends on an earlier read: it compares the remembered version caption with a fresh reply,
 * then sends two frames, with the frame number in the state telling the send callback which one is
 * due.
 */
#include "DeviceSession.h"

#include "encoder/EncoderCodec.h"
#include "link/Frames.h"
#include "master/MasterCodec.h"
#include "slave/SlaveCodec.h"

#include <QCoreApplication>

namespace {

const char kAborted[] = "Programowanie przerwane";

// Each block once: its reply kind, the log lines of its read and write, how its reply becomes
// the record and how the record becomes the write frame. The slave block's write is a
// sequence of its own (verification read, two frames) and has no single frame here.
struct BlockCommands {
    BlockId Block;
    const char *ReadStart;
    const char *ReadSuccess;
    const char *WriteStart;
    const char *WriteSuccess;
    void (*Decode)(const QString &reply, ProgramState &state);
    // Null in kSlave, as are its two write lines; Write takes that block through WriteSlave
    // instead.
    QString (*BuildFrame)(const ProgramState &state, const AccessCodes &codes);
};

const BlockCommands kEncoder = {
    BlockId::Encoder,
    "Programowanie - Odczyt GPS",
    "Poprawnie odczytane dane GPS",
    "Programowanie - Zapis GPS",
    "Poprawnie zapisane dane GPS",
    [](const QString &reply, ProgramState &state) { DecodeEncoderReply(reply, state.Encoder); },
    [](const ProgramState &state, const AccessCodes &codes) {
        return BuildEncoderFrame(state.Encoder, codes.Current, codes.New);
    },
};

const BlockCommands kMaster = {
    BlockId::Master,
    "Programowanie - Odczyt Master",
    "Poprawnie odczytane dane Master",
    "Programowanie - Zapis MASTER",
    "Poprawnie zapisane dane Master",
    [](const QString &reply, ProgramState &state) { DecodeMasterReply(reply, state.Master); },
    [](const ProgramState &state, const AccessCodes &codes) {
        return BuildMasterFrame(state.Master, codes.Current, codes.New);
    },
};

const BlockCommands kSlave = {
    BlockId::Slave,
    "Programowanie - Odczyt Slave",
    "Poprawnie odczytane dane Slave",
    nullptr,
    nullptr,
    [](const QString &reply, ProgramState &state) {
        // The caption changes with the record, and only when the whole decode succeeded.
        QString caption = state.SlaveVersionCaption;
        DecodeSlaveReply(reply, state.Slave, caption);
        state.SlaveVersionCaption = caption;
    },
    nullptr,
};

const BlockCommands &Commands(BlockId block) {
    for (const BlockCommands *commands : {&kEncoder, &kMaster, &kSlave}) {
        if (commands->Block == block) {
            return *commands;
        }
    }
    // Only a number that names no block gets here; it reads as the last block.
    return kSlave;
}

QString Text(const char *utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// A new code of "00ab" against a current "00AB" counts as unchanged, and a slave write gives false
// whatever the codes are.
bool SendsNewCode(BlockId block, const AccessCodes &codes) {
    return (block == BlockId::Encoder || block == BlockId::Master) &&
           codes.New.compare(codes.Current, Qt::CaseInsensitive) != 0;
}

void SessionReporter::Progress(int done, int total) {
    Q_UNUSED(done)
    Q_UNUSED(total)
}

// The state and the reporter are kept as references, so both must outlive the session.
DeviceSession::DeviceSession(SerialLink &link, SessionReporter &reporter, ProgramState &state)
    : m_state(state), m_reporter(reporter), m_exchange(link, reporter) {}

// The frame pause is waited inside SendSlaveFrame, once per call, and the gap between the two
// exchanges. With the defaults and one send per frame, a slave write pauses for 1000 + 500 + 1000
// = 2500 ms.
void DeviceSession::SetSlavePauses(int framePauseMs, int gapMs) {
    m_slaveFramePauseMs = framePauseMs;
    m_slaveGapMs = gapMs;
}

void DeviceSession::Pause(int ms) {
    m_exchange.Pause(ms, m_pause);
}

bool DeviceSession::IsOdometerLayout() const {
    // The leading :: is needed: the member of the same name hides the free function, and the call
    // would not compile without it.
    return ::IsOdometerLayout(m_state.SlaveVersionCaption);
}

CommandResult DeviceSession::Refused(const ConversionError &error) {
    m_reporter.ConversionFailed(error);
    CommandResult result;
    result.Outcome = CommandResult::Status::Refusal;
    result.Reason = QString::fromUtf8(error.what());
    result.Error = error;
    return result;
}

// The port and line details come from the exchange's latest run, so this must be called before
// another exchange starts. Callers that fail a command although the line was fine set LineFailure
// back to None afterwards.
CommandResult DeviceSession::Failed(const QString &reason) const {
    CommandResult result;
    result.Outcome = CommandResult::Status::Failure;
    result.Reason = reason;
    result.PortUnavailable = m_exchange.PortUnavailable();
    result.LineFailure = m_exchange.LastFailureKind();
    return result;
}

CommandResult DeviceSession::Read(BlockId block) {
    const BlockCommands &commands = Commands(block);
    const int kind = KindOfBlock(block);
    if (!m_exchange.ReadExchange(kind, Text(commands.ReadStart), Text(commands.ReadSuccess))) {
        return Failed(m_exchange.LastFailure());
    }
    try {
        commands.Decode(m_exchange.ReplyBuffer[kind], m_state);
    } catch (const ConversionError &error) {
        // An intact reply whose fields cannot be read: the device answered, but not sense.
        m_reporter.ConversionFailed(error);
        CommandResult result = Failed(QString::fromUtf8(error.what()));
        result.LineFailure = ExchangeFailure::None;
        result.Error = error;
        return result;
    }
    // The values fill Outcome, Reason, Error and PortUnavailable in the order CommandResult
    // declares them, and the later members keep their defaults. Reordering that struct affects
    // this line and the ends of both write paths.
    return CommandResult{CommandResult::Status::Success, {}, std::nullopt, false};
}

CommandResult DeviceSession::Write(BlockId block, const AccessCodes &codes) {
    if (block == BlockId::Slave) {
        return WriteSlave(codes);
    }
    return WriteFrame(block, codes);
}

CommandResult DeviceSession::WriteFrame(BlockId block, const AccessCodes &codes) {
    const BlockCommands &commands = Commands(block);
    // Cleared before the frame is built, so that what a refusal reports is not wiped with the old
    // log.
    m_reporter.ClearLog();
    QString frame;
    try {
        // Everything is checked before the port is opened: a refused text sends nothing.
        frame = commands.BuildFrame(m_state, codes);
    } catch (const ConversionError &error) {
        return Refused(error);
    }
    const bool ok = m_exchange.WriteExchange(
        [&] {
            // Logged inside the callback, so the line appears only when the exchange gets as far
            // as sending.
            m_reporter.AddLogLine(Text(commands.WriteStart));
            m_exchange.SendFrame(frame);
            m_exchange.MarkWriteSent();
        },
        Text(commands.WriteSuccess), false);
    if (!ok) {
        return Failed(m_exchange.LastFailure());
    }
    return CommandResult{CommandResult::Status::Success, {}, std::nullopt, false};
}

// The return value says whether the read succeeded, not whether the version matched; the match is
// left in SlaveVersionVerified. WriteSlave needs both to tell a line failure from another device.
bool DeviceSession::VerifySlaveVersion() {
    // Reset first, so that a match from an earlier write cannot stand when this read fails.
    m_state.SlaveVersionVerified = false;
    const int kind = KindOfBlock(BlockId::Slave);
    if (!m_exchange.ReadExchange(kind, QStringLiteral("Weryfkacja - Odczyt Slave "),
                                 QStringLiteral("Weryfikacja odczytane dane Slave"))) {
        return false;
    }
    // The fresh reply is compared but not decoded into the state, so the record about to be
    // written is not replaced by the device's values.
    const bool matches =
        SlaveVersionMatches(m_state.SlaveVersionCaption, m_exchange.ReplyBuffer[kind]);
    m_reporter.AddLogLine(matches ? QStringLiteral("Poprawna wersja kodera")
                                  : QStringLiteral("Błędna wersja kodera"));
    m_state.SlaveVersionVerified = matches;
    m_reporter.SlaveVersionChecked(matches);
    return true;
}

// Sends the frame that SlaveFrameNumber selects, with the pause on a different side each time. For
// 1 it sends frame 1, pauses, then marks the write as sent; for 2 it pauses first, sends frame 2
// and marks at once.
void DeviceSession::SendSlaveFrame(const QString &frame1, const QString &frame2) {
    if (m_state.SlaveFrameNumber == 1) {
        m_reporter.AddLogLine(QStringLiteral("Programowanie - Zapis SLAVE 1"));
        m_exchange.SendFrame(frame1);
    }
    Pause(m_slaveFramePauseMs);
    if (m_state.SlaveFrameNumber == 2) {
        m_reporter.AddLogLine(QStringLiteral("Programowanie - Zapis SLAVE 2"));
        m_exchange.SendFrame(frame2);
    }
    m_exchange.MarkWriteSent();
}

CommandResult DeviceSession::WriteSlave(const AccessCodes &codes) {
    // Progress goes 0, 1 after verification, 2 after the first frame, 3 after the gap, then
    // straight to 5.
    constexpr int kSteps = 5;
    m_reporter.Progress(0, kSteps);
    const bool verificationRead = VerifySlaveVersion();
    if (!m_state.SlaveVersionVerified) {
        const QString reason =
            verificationRead ? QCoreApplication::translate("DeviceSession", "Błędna wersja kodera")
                             : m_exchange.LastFailure();
        m_reporter.AddLogLine(Text(kAborted));
        CommandResult result = Failed(reason);
        // A read that succeeded without a match means another version answered; a failed read
        // leaves this false and keeps the line's own failure kind.
        result.OtherVersion = verificationRead;
        if (verificationRead) {
            result.LineFailure = ExchangeFailure::None;
        }
        return result;
    }
    m_reporter.Progress(1, kSteps);
    // Both frames are built and checked before the first one goes out: never half a block.
    QString frame1;
    QString frame2;
    try {
        // The layout comes from the remembered caption, which the verification has just matched
        // against the device.
        const QString block = BuildSlaveBlock(m_state.Slave, IsOdometerLayout());
        frame1 = BuildSlaveFrame(block, codes.Current, 1);
        frame2 = BuildSlaveFrame(block, codes.Current, 2);
    } catch (const ConversionError &error) {
        CommandResult result = Refused(error);
        m_reporter.AddLogLine(Text(kAborted));
        return result;
    }
    // Must be set before the exchange starts, because the callback reads it to choose the frame.
    m_state.SlaveFrameNumber = 1;
    if (!m_exchange.WriteExchange([&] { SendSlaveFrame(frame1, frame2); },
                                  QStringLiteral("Poprawnie zapisane dane SLAVE 1"), true)) {
        const QString reason = m_exchange.LastFailure();
        m_reporter.AddLogLine(Text(kAborted));
        return Failed(reason);
    }
    m_reporter.Progress(2, kSteps);
    Pause(m_slaveGapMs);
    m_reporter.Progress(3, kSteps);
    m_state.SlaveFrameNumber = 2;
    if (!m_exchange.WriteExchange([&] { SendSlaveFrame(frame1, frame2); },
                                  QStringLiteral("Poprawnie zapisane dane Slave 2"), false)) {
        return Failed(m_exchange.LastFailure());
    }
    m_reporter.Progress(kSteps, kSteps);
    return CommandResult{CommandResult::Status::Success, {}, std::nullopt, false};
}
