#include "DeviceJob.h"

#include "Output.h"
#include "Stopping.h"
#include "history/HistoryRecorder.h"
#include "link/QtSerialLink.h"
#include "session/DeviceSession.h"
#include "session/WireTrace.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The session's log lines mean nothing on a command line; what matters is the outcome, the
// port's reason when it could not be opened and the progress of the long slave write.
class JobReporter : public SessionReporter {
public:
    JobReporter(const QString &port, const ProgressFunction &progress)
        : m_port(port), m_progress(progress) {}

    void SetStep(BlockId block, const QString &step) {
        m_block = block;
        m_step = step;
        if (m_progress) {
            m_progress(m_port, block, step, 0, 0);
        }
    }

    void ClearLog() override {}
    void AddLogLine(const QString &line) override { Q_UNUSED(line) }
    void PortBusy(const QString &reason) override { Q_UNUSED(reason) }
    void ConversionFailed(const ConversionError &error) override { Q_UNUSED(error) }
    void SlaveVersionChecked(bool matches) override { Q_UNUSED(matches) }
    void Progress(int done, int total) override {
        if (m_progress) {
            m_progress(m_port, m_block, m_step, done, total);
        }
    }

private:
    QString m_port;
    ProgressFunction m_progress;
    BlockId m_block = BlockId::Encoder;
    QString m_step;
};

QList<FieldDifference> CompareBlock(BlockId block, const ProgramState &before,
                                    const ProgramState &after, bool odometerLayout) {
    switch (block) {
    case BlockId::Encoder:
        return Compare(before.Encoder, after.Encoder);
    case BlockId::Master:
        return Compare(before.Master, after.Master);
    case BlockId::Slave:
        break;
    }
    return Compare(before.Slave, after.Slave, odometerLayout);
}

void OverlayBlock(BlockId block, const Profile &profile, ProgramState &state) {
    switch (block) {
    case BlockId::Encoder:
        Overlay(profile, state.Encoder);
        return;
    case BlockId::Master:
        Overlay(profile, state.Master);
        return;
    case BlockId::Slave:
        Overlay(profile, state.Slave);
        return;
    }
}

void CopyBlock(BlockId block, const ProgramState &from, ProgramState &to) {
    switch (block) {
    case BlockId::Encoder:
        to.Encoder = from.Encoder;
        return;
    case BlockId::Master:
        to.Master = from.Master;
        return;
    case BlockId::Slave:
        to.Slave = from.Slave;
        return;
    }
}

void AddToProfile(BlockId block, const DeviceSession &session, const ProgramState &state,
                  Profile &profile) {
    switch (block) {
    case BlockId::Encoder:
        profile.Encoder = EncoderProfileBlock(state.Encoder);
        return;
    case BlockId::Master:
        profile.Master = MasterProfileBlock(state.Master);
        return;
    case BlockId::Slave:
        profile.Slave = SlaveProfileBlock(state.Slave, session.IsOdometerLayout());
        return;
    }
}

int ExitFor(const CommandResult &result) {
    return result.Outcome == CommandResult::Status::Refusal ? kExitUsage : kExitDevice;
}

QString ErrorText(const CommandResult &result) {
    if (result.Error && result.Error->Field()) {
        return FieldKey(*result.Error->Field()) + QStringLiteral(": ") + result.Error->Reason();
    }
    return result.Reason;
}

// The history's record of one block's outcome. A dry run only read the device, and is recorded
// as the read it was: nothing changed on the device, so it has no changes. A verify keeps where
// the device differs from the profile as its changes.
HistoryRecord BlockRecord(const JobDescription &job, const BlockOutcome &outcome,
                          std::optional<HistoryReason> reason, const QByteArray &before,
                          const QByteArray &after, bool codeSent) {
    const bool verify = job.Kind == JobKind::Verify;
    HistoryRecord record;
    record.Block = outcome.Block;
    const bool dryRun = job.Kind == JobKind::Write && job.DryRun;
    record.Action = job.Kind == JobKind::Read || dryRun ? HistoryAction::Read
                    : verify                            ? HistoryAction::Verify
                    : job.Restore                       ? HistoryAction::Restore
                                                        : HistoryAction::Write;
    const QString &status = outcome.Status;
    if (status == QLatin1String("would-write") ||
        (dryRun && status == QLatin1String("unchanged"))) {
        record.Outcome = HistoryOutcome::Read;
    } else if (status == QLatin1String("matches")) {
        record.Outcome = HistoryOutcome::Verified;
    } else if (status == QLatin1String("unverified")) {
        // Sent, but the stop came before the read-back: written, and no more than that.
        record.Outcome = HistoryOutcome::Written;
    } else {
        record.Outcome = HistoryOutcomeFromName(status).value_or(HistoryOutcome::Failed);
    }
    if (record.Action != HistoryAction::Read) {
        record.Changed = HistoryChanges(verify ? outcome.Differences : outcome.Changes);
    }
    record.Reason = outcome.Error;
    if (status == QLatin1String("unverified")) {
        reason = HistoryReason::NotReadBack;
        if (record.Reason.isEmpty()) {
            record.Reason = QStringLiteral("not read back: the run was stopped");
        }
    }
    if (!verify && !outcome.Differences.isEmpty()) {
        reason = HistoryReason::Differs;
    }
    if (record.Reason.isEmpty() && !verify && !outcome.Differences.isEmpty()) {
        QStringList keys;
        for (const FieldDifference &difference : outcome.Differences) {
            keys.append(difference.Key);
        }
        record.Reason =
            QStringLiteral("reads back differently: ") + keys.join(QStringLiteral(", "));
    }
    if (reason) {
        record.ReasonCode = HistoryReasonName(*reason);
    }
    record.Before = before;
    record.After = after;
    record.CodeSent = codeSent;
    return record;
}

// "+48600100200, device code 1A2B"; the parts not known are left out.
QString TrackerText(const QString &phone, const QString &deviceCode) {
    QStringList parts;
    if (!phone.trimmed().isEmpty()) {
        parts.append(phone.trimmed());
    }
    if (!deviceCode.trimmed().isEmpty()) {
        parts.append(
            QCoreApplication::translate("DeviceJob", "device code %1").arg(deviceCode.trimmed()));
    }
    return parts.isEmpty() ? QCoreApplication::translate("DeviceJob", "no telephone number or "
                                                                      "device code")
                           : parts.join(QStringLiteral(", "));
}

bool NamesTracker(const RestoredRecord &record) {
    return !record.Phone.trimmed().isEmpty() || !record.DeviceCode.trimmed().isEmpty();
}

// Why the device is not the tracker of a record a restore writes from; empty when it is, as
// far as the record tells (a part the record does not hold is not compared).
QString OtherTracker(const QString &port, const QList<RestoredRecord> &records,
                     const SlaveSettings &device) {
    for (const RestoredRecord &record : records) {
        const QString phone = record.Phone.trimmed();
        const QString code = record.DeviceCode.trimmed();
        const bool otherPhone = !phone.isEmpty() && phone != device.PhoneNumber.trimmed();
        const bool otherCode =
            !code.isEmpty() && code.compare(device.DeviceCode.trimmed(), Qt::CaseInsensitive) != 0;
        if (otherPhone || otherCode) {
            return QCoreApplication::translate(
                       "DeviceJob", "%1 is the tracker %2, and record %3 (%4) was made on the "
                                    "tracker %5; nothing was written. restore --force writes it "
                                    "all the same.")
                .arg(port, TrackerText(device.PhoneNumber, device.DeviceCode), record.Id,
                     BlockKey(record.Block), TrackerText(record.Phone, record.DeviceCode));
        }
    }
    return {};
}

} // namespace

DeviceResult RunDeviceJob(const JobDescription &job, const DeviceTask &task,
                          const ProgressFunction &progress, const StepFunction &stepEnded) {
    const QList<BlockId> &blocks = job.Blocks;
    QElapsedTimer total;
    total.start();
    const QString &port = task.Port;
    DeviceResult result;
    result.Port = port;
    result.Serial = task.Serial;
    const auto ended = [&](BlockId block, const char *step, const QString &status) {
        if (stepEnded) {
            stepEnded(port, block, QLatin1String(step), status);
        }
    };
    // A stop lets the step under way finish and starts no other.
    const auto stopping = [&] {
        if (StopRequested()) {
            result.Stopped = true;
        }
        return result.Stopped;
    };

    // The trace file was checked before any port was opened; several devices each append
    // their own lines. A device found while watching has a file of its own, which is opened
    // only now: a device whose trace cannot be kept is not touched rather than run untraced.
    QString traceError;
    std::unique_ptr<SerialLink> link =
        TraceIfRequested(std::make_unique<QtSerialLink>(), task.TraceFile, &traceError);
    if (!traceError.isEmpty()) {
        BlockOutcome refused;
        refused.Block = blocks.constFirst();
        refused.Status = QStringLiteral("refused");
        refused.Error = traceError;
        result.Blocks.append(refused);
        result.Exit = kExitUsage;
    }
    ProgramState state;
    JobReporter reporter(port, progress);
    DeviceSession session(*link, reporter, state);
    session.Engine().DevicePath = port;
    // The job owns its port from its first exchange to its last: one opening, one lock, and no
    // other program between two exchanges.
    session.HoldPort(true);
    // The device's codes come from its vars row or the environment. A master write gives the
    // GPRS module the new code, and the slave write is checked against that module's code:
    // once the master has taken it, the slave needs it too.
    AccessCodes codes = task.Codes;
    // Every block's outcome goes to the history when the device is done; handing it over never
    // waits for the database.
    HistoryRecorder history(task.History, port, task.Serial);
    const auto configuration = [&](BlockId block) {
        return history.Enabled() ? BlockProfileText(block, state, session.IsOdometerLayout())
                                 : QByteArray();
    };

    QList<BlockId> toRun = traceError.isEmpty() ? blocks : QList<BlockId>();

    // A restore gives the device its records' configuration: from a record of another tracker
    // (a mistyped id is enough) it would give this one another's identity. So the tracker is
    // read before anything is written, whichever blocks are restored.
    const bool checkTracker = job.Restore && !job.Force &&
                              std::any_of(job.Records.cbegin(), job.Records.cend(), NamesTracker);
    if (!toRun.isEmpty() && checkTracker && !stopping()) {
        QElapsedTimer elapsed;
        elapsed.start();
        BlockOutcome outcome;
        outcome.Block = toRun.constFirst();
        std::optional<HistoryReason> reason;
        QByteArray known;
        reporter.SetStep(BlockId::Slave, QStringLiteral("read"));
        const CommandResult read = session.Read(BlockId::Slave);
        int exit = kExitOk;
        if (!read.Ok()) {
            outcome.Error = ErrorText(read);
            reason = HistoryReasonOf(read);
            exit = kExitDevice;
            outcome.Status = QStringLiteral("failed");
            ended(BlockId::Slave, "read",
                  QCoreApplication::translate("DeviceJob", "failed: %1").arg(outcome.Error));
        } else {
            ended(BlockId::Slave, "read", QCoreApplication::translate("DeviceJob", "done"));
            history.NoteIdentity(state);
            outcome.Error = OtherTracker(port, job.Records, state.Slave);
            if (!outcome.Error.isEmpty()) {
                reason = HistoryReason::OtherDevice;
                exit = kExitUsage;
                outcome.Status = QStringLiteral("refused");
                if (outcome.Block == BlockId::Slave) {
                    known = configuration(BlockId::Slave);
                }
            }
        }
        if (exit != kExitOk) {
            outcome.DurationMs = elapsed.elapsed();
            result.Exit = WorseExit(result.Exit, exit);
            result.Blocks.append(outcome);
            history.Add(BlockRecord(job, outcome, reason, known, known, false));
            toRun.clear();
        }
    }
    for (const BlockId block : toRun) {
        QElapsedTimer elapsed;
        elapsed.start();
        BlockOutcome outcome;
        outcome.Block = block;
        // The block's configuration before and after, as far as the run knows them.
        QByteArray before;
        QByteArray after;
        bool codeSent = false;
        // Why the block did not succeed, as the history's code.
        std::optional<HistoryReason> reason;
        const auto finish = [&](const QString &status, int exit) {
            outcome.Status = status;
            outcome.DurationMs = elapsed.elapsed();
            result.Exit = WorseExit(result.Exit, exit);
            result.Blocks.append(outcome);
            history.Add(BlockRecord(job, outcome, reason, before, after, codeSent));
        };

        if (stopping()) {
            break;
        }
        reporter.SetStep(block, QStringLiteral("read"));
        const CommandResult read = session.Read(block);
        if (!read.Ok()) {
            outcome.Error = ErrorText(read);
            reason = HistoryReasonOf(read);
            ended(block, "read",
                  QCoreApplication::translate("DeviceJob", "failed: %1").arg(outcome.Error));
            finish(QStringLiteral("failed"), kExitDevice);
            break;
        }
        ended(block, "read", QCoreApplication::translate("DeviceJob", "done"));
        before = after = configuration(block);
        if (block == BlockId::Slave) {
            history.NoteIdentity(state);
        }
        if (job.Kind == JobKind::Read) {
            AddToProfile(block, session, state, result.ReadProfile);
            finish(QStringLiteral("read"), kExitOk);
            continue;
        }

        // What the device holds, and what it is to hold with the profile laid over it.
        const ProgramState device = state;
        ProgramState target = state;
        OverlayBlock(block, *job.Source, target);
        if (task.Vars != nullptr) {
            try {
                ApplyVars(block, *task.Vars, target);
            } catch (const ProfileError &error) {
                outcome.Error = QCoreApplication::translate("DeviceJob", "row %1: %2")
                                    .arg(QString::number(task.Vars->Row), error.Message());
                reason = HistoryReason::ValueRefused;
                finish(QStringLiteral("refused"), kExitUsage);
                break;
            }
        }
        const bool odometer = session.IsOdometerLayout();
        const QList<FieldDifference> changes = CompareBlock(block, device, target, odometer);

        if (job.Kind == JobKind::Verify) {
            outcome.Differences = changes;
            finish(changes.isEmpty() ? QStringLiteral("matches") : QStringLiteral("differs"),
                   changes.isEmpty() ? kExitOk : kExitDiffers);
            continue;
        }

        outcome.Changes = changes;
        // The encoder and master writes carry the unit's code and the code it is to take. A
        // new one is sent even when no field changes: nothing else would give it to the unit.
        const bool carriesNewCode = SendsNewCode(block, codes);
        if (changes.isEmpty() && !job.Force && !carriesNewCode) {
            finish(QStringLiteral("unchanged"), kExitOk);
            continue;
        }
        if (job.DryRun) {
            if (carriesNewCode) {
                outcome.Code = BlockOutcome::NewCode::WouldSend;
            }
            finish(QStringLiteral("would-write"), kExitOk);
            continue;
        }
        if (stopping()) {
            break;
        }
        CopyBlock(block, target, state);
        reporter.SetStep(block, QStringLiteral("write"));
        CommandResult written;
        {
            // A second Ctrl-C is refused while a slave write is between its frames.
            std::optional<SlaveWriteInFlight> inFlight;
            if (block == BlockId::Slave) {
                inFlight.emplace();
            }
            written = session.Write(block, codes);
        }
        if (!written.Ok()) {
            outcome.Error = ErrorText(written);
            reason = HistoryReasonOf(written);
            const int exit = ExitFor(written);
            // A refused write sent nothing; after a failed one the device's state is unknown.
            if (exit != kExitUsage) {
                after.clear();
            }
            ended(block, "write",
                  QCoreApplication::translate("DeviceJob", "failed: %1").arg(outcome.Error));
            finish(exit == kExitUsage ? QStringLiteral("refused") : QStringLiteral("failed"), exit);
            break;
        }
        const bool takesNewCode = block == BlockId::Master;
        if (carriesNewCode) {
            outcome.Code = BlockOutcome::NewCode::Sent;
        }
        after = configuration(block);
        codeSent = carriesNewCode;
        const int changed = static_cast<int>(changes.size());
        ended(block, "write",
              carriesNewCode ? QCoreApplication::translate(
                                   "DeviceJob", "done, %n field(s) changed, new access code sent",
                                   nullptr, changed)
                             : QCoreApplication::translate("DeviceJob", "done, %n field(s) changed",
                                                           nullptr, changed));
        if (!job.ReadBack) {
            if (takesNewCode) {
                codes.Current = codes.New;
            }
            finish(QStringLiteral("written"), kExitOk);
            continue;
        }
        // The stop came while the block was being written: it went out, but nothing has
        // shown that the device took it.
        if (stopping()) {
            ended(block, "verify",
                  QCoreApplication::translate("DeviceJob", "not run, the run was stopped"));
            finish(QStringLiteral("unverified"), kExitInterrupted);
            break;
        }
        // A device that ignored the write (a wrong access code, say) still answers the read:
        // only reading back shows whether it took the new settings.
        reporter.SetStep(block, QStringLiteral("verify"));
        const CommandResult readBack = session.Read(block);
        if (!readBack.Ok()) {
            outcome.Error = ErrorText(readBack);
            reason = HistoryReasonOf(readBack);
            after.clear();
            ended(block, "verify",
                  QCoreApplication::translate("DeviceJob", "failed: %1").arg(outcome.Error));
            finish(QStringLiteral("failed"), kExitDevice);
            break;
        }
        outcome.Differences = CompareBlock(block, target, state, session.IsOdometerLayout());
        after = configuration(block);
        if (block == BlockId::Slave) {
            history.NoteIdentity(state);
        }
        // A master that reads back differently ignored the write, code and all.
        if (takesNewCode && outcome.Differences.isEmpty()) {
            codes.Current = codes.New;
        }
        ended(block, "verify",
              StatusText(outcome.Differences.isEmpty() ? QStringLiteral("verified")
                                                       : QStringLiteral("differs")));
        finish(outcome.Differences.isEmpty() ? QStringLiteral("verified")
                                             : QStringLiteral("differs"),
               outcome.Differences.isEmpty() ? kExitOk : kExitDiffers);
    }
    // The last exchange's bytes have left; the port is free for whoever comes next.
    session.HoldPort(false);
    // A device the stop cut short is not done, whatever its blocks so far say.
    if (result.Stopped) {
        result.Exit = WorseExit(result.Exit, kExitInterrupted);
    }
    // Blocks after a failure are not attempted: the device is not to be trusted for them.
    for (const BlockId block : blocks) {
        const bool handled =
            std::any_of(result.Blocks.cbegin(), result.Blocks.cend(),
                        [block](const BlockOutcome &o) { return o.Block == block; });
        if (!handled) {
            BlockOutcome skipped;
            skipped.Block = block;
            skipped.Status = result.Stopped ? QStringLiteral("stopped") : QStringLiteral("skipped");
            result.Blocks.append(skipped);
            // A block left after a failure was never tried; one the stop left out was.
            if (result.Stopped) {
                skipped.Error = QStringLiteral("the run was stopped before this block");
                history.Add(BlockRecord(job, skipped, HistoryReason::Stopped, {}, {}, false));
            }
        }
    }
    result.DurationMs = total.elapsed();
    return result;
}
