#include "DeviceJob.h"

#include "Output.h"
#include "Stopping.h"
#include "history/HistoryRecorder.h"
#include "history/HistorySink.h"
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

// One block's part of the job: its outcome, and its configuration before and after as far as
// the run knows them, for the history.
struct BlockRun {
    explicit BlockRun(BlockId block) {
        Outcome.Block = block;
        Elapsed.start();
    }
    QElapsedTimer Elapsed;
    BlockOutcome Outcome;
    QByteArray Before;
    QByteArray After;
    bool CodeSent = false;
    // Why the block did not succeed, as the history's code.
    std::optional<HistoryReason> Reason;
};

// The job on one device, step by step: the restore's tracker check, then per block the read,
// the profile and the vars laid over it, the comparison, the write, the read-back and the
// code's rotation; a stop starts no new step; every block's end goes to the history. Each step
// returns false when the device's run ends there.
class JobRun {
public:
    JobRun(const JobDescription &job, const DeviceTask &task, const ProgressFunction &progress,
           const StepFunction &stepEnded)
        : m_job(job), m_task(task), m_stepEnded(stepEnded),
          m_link(TraceIfRequested(std::make_unique<QtSerialLink>(), task.TraceFile, &m_traceError)),
          m_reporter(task.Port, progress), m_session(*m_link, m_reporter, m_state),
          m_codes(task.Codes), m_history(task.History, task.Port, task.Serial) {
        m_result.Port = task.Port;
        m_result.Serial = task.Serial;
        m_result.Kind = job.Kind;
        m_result.DryRun = job.Kind == JobKind::Write && job.DryRun;
        m_result.Unit = task.Unit;
        // One attempt at one unit: its records, and its labels later, are found together.
        m_result.Attempt = NewHistoryId();
    }

    DeviceResult Run();

private:
    bool Stopping();
    void Record(HistoryRecord record);
    void NoteIdentity();
    void Identify();
    void Ended(BlockId block, const char *step, const QString &status);
    void Finish(BlockRun &run, const QString &status, int exit);
    QByteArray Configuration(BlockId block) const;

    bool TraceRefused();
    bool TrackerMatches();
    bool RunBlock(BlockId block);
    bool ReadStep(BlockId block, BlockRun &run);
    bool OverlayStep(BlockId block, BlockRun &run, ProgramState &target);
    bool WriteBlock(BlockId block, BlockRun &run, const ProgramState &target,
                    const QList<FieldDifference> &changes);
    bool WriteStep(BlockId block, BlockRun &run);
    bool ReadBackStep(BlockId block, BlockRun &run, const ProgramState &target);
    void RotateCode(BlockId block, bool taken);
    void MarkBlocksLeft();

    const JobDescription &m_job;
    const DeviceTask &m_task;
    const StepFunction &m_stepEnded;
    DeviceResult m_result;
    // The trace file was checked before any port was opened; several devices each append
    // their own lines. A device found while watching has a file of its own, which is opened
    // only now: a device whose trace cannot be kept is not touched rather than run untraced.
    QString m_traceError;
    std::unique_ptr<SerialLink> m_link;
    ProgramState m_state;
    JobReporter m_reporter;
    DeviceSession m_session;
    // The device's codes come from its vars row or the environment. A master write gives the
    // GPRS module the new code, and the slave write is checked against that module's code:
    // once the master has taken it, the slave needs it too.
    AccessCodes m_codes;
    // Every block's outcome goes to the history when the device is done; handing it over never
    // waits for the database.
    HistoryRecorder m_history;
    // The slave block was read: the tracker's identity is known.
    bool m_identified = false;
};

// A stop lets the step under way finish and starts no other.
bool JobRun::Stopping() {
    if (StopRequested()) {
        m_result.Stopped = true;
    }
    return m_result.Stopped;
}

// Every record of the job carries its unit, job and attempt, and an id made here, so that the
// result can name the records (a label shows them) before the writer has stored them.
void JobRun::Record(HistoryRecord record) {
    if (!m_history.Enabled()) {
        return;
    }
    record.Id = NewHistoryId();
    record.Unit = m_task.Unit;
    record.Job = m_task.Job;
    record.Attempt = m_result.Attempt;
    m_result.RecordIds.append(record.Id);
    m_history.Add(std::move(record));
}

void JobRun::NoteIdentity() {
    m_history.NoteIdentity(m_state);
    m_identified = true;
}

// The tracker as the job leaves it: the telephone number written (a read-back that took it, or
// the write alone), else read; and what the written blocks hold, as one text, for its hash.
void JobRun::Identify() {
    if (m_identified) {
        m_result.Phone = m_state.Slave.PhoneNumber.trimmed();
        m_result.DeviceCode = m_state.Slave.DeviceCode.trimmed();
    }
    Profile written;
    bool any = false;
    for (const BlockOutcome &outcome : std::as_const(m_result.Blocks)) {
        const bool wrote =
            outcome.Status == QLatin1String("verified") ||
            outcome.Status == QLatin1String("written") ||
            outcome.Status == QLatin1String("unverified") ||
            (outcome.Status == QLatin1String("differs") && m_job.Kind == JobKind::Write);
        if (wrote) {
            PutStateBlock(outcome.Block, m_state, m_session.IsOdometerLayout(), written);
            any = true;
        }
    }
    if (!any) {
        return;
    }
    try {
        // Without secrets, as the history keeps configurations: a label may show the hash.
        m_result.Sha256 = HistorySha256(ProfileToJson(written, false));
    } catch (const ProfileError &) {
        m_result.Sha256.clear();
    }
}

void JobRun::Ended(BlockId block, const char *step, const QString &status) {
    if (m_stepEnded) {
        m_stepEnded(m_task.Port, block, QLatin1String(step), status);
    }
}

void JobRun::Finish(BlockRun &run, const QString &status, int exit) {
    run.Outcome.Status = status;
    run.Outcome.DurationMs = run.Elapsed.elapsed();
    m_result.Exit = WorseExit(m_result.Exit, exit);
    m_result.Blocks.append(run.Outcome);
    Record(BlockRecord(m_job, run.Outcome, run.Reason, run.Before, run.After, run.CodeSent));
}

QByteArray JobRun::Configuration(BlockId block) const {
    return m_history.Enabled() ? BlockProfileText(block, m_state, m_session.IsOdometerLayout())
                               : QByteArray();
}

DeviceResult JobRun::Run() {
    QElapsedTimer total;
    total.start();
    const bool refused = TraceRefused();
    m_session.Exchange().DevicePath = m_task.Port;
    // The job owns its port from its first exchange to its last: one opening, one lock, and no
    // other program between two exchanges.
    m_session.HoldPort(true);
    if (!refused && TrackerMatches()) {
        for (const BlockId block : m_job.Blocks) {
            if (!RunBlock(block)) {
                break;
            }
        }
    }
    // The last exchange's bytes have left; the port is free for whoever comes next.
    m_session.HoldPort(false);
    // A device the stop cut short is not done, whatever its blocks so far say.
    if (m_result.Stopped) {
        m_result.Exit = WorseExit(m_result.Exit, kExitInterrupted);
    }
    MarkBlocksLeft();
    Identify();
    m_result.DurationMs = total.elapsed();
    return m_result;
}

bool JobRun::TraceRefused() {
    if (m_traceError.isEmpty()) {
        return false;
    }
    BlockOutcome refused;
    refused.Block = m_job.Blocks.constFirst();
    refused.Status = QStringLiteral("refused");
    refused.Error = m_traceError;
    m_result.Blocks.append(refused);
    m_result.Exit = kExitUsage;
    return true;
}

// A restore gives the device its records' configuration: from a record of another tracker (a
// mistyped id is enough) it would give this one another's identity. So the tracker is read
// before anything is written, whichever blocks are restored.
bool JobRun::TrackerMatches() {
    const bool check = m_job.Restore && !m_job.Force &&
                       std::any_of(m_job.Records.cbegin(), m_job.Records.cend(), NamesTracker);
    if (m_job.Blocks.isEmpty() || !check || Stopping()) {
        return true;
    }
    BlockRun run(m_job.Blocks.constFirst());
    m_reporter.SetStep(BlockId::Slave, QStringLiteral("read"));
    const CommandResult read = m_session.Read(BlockId::Slave);
    if (!read.Ok()) {
        run.Outcome.Error = ErrorText(read);
        run.Reason = HistoryReasonOf(read);
        Ended(BlockId::Slave, "read",
              QCoreApplication::translate("DeviceJob", "failed: %1").arg(run.Outcome.Error));
        Finish(run, QStringLiteral("failed"), kExitDevice);
        return false;
    }
    Ended(BlockId::Slave, "read", QCoreApplication::translate("DeviceJob", "done"));
    NoteIdentity();
    run.Outcome.Error = OtherTracker(m_task.Port, m_job.Records, m_state.Slave);
    if (run.Outcome.Error.isEmpty()) {
        return true;
    }
    run.Reason = HistoryReason::OtherDevice;
    if (run.Outcome.Block == BlockId::Slave) {
        run.Before = run.After = Configuration(BlockId::Slave);
    }
    Finish(run, QStringLiteral("refused"), kExitUsage);
    return false;
}

bool JobRun::RunBlock(BlockId block) {
    if (Stopping()) {
        return false;
    }
    BlockRun run(block);
    if (!ReadStep(block, run)) {
        return false;
    }
    if (m_job.Kind == JobKind::Read) {
        PutStateBlock(block, m_state, m_session.IsOdometerLayout(), m_result.ReadProfile);
        Finish(run, QStringLiteral("read"), kExitOk);
        return true;
    }
    // What the device holds, and what it is to hold with the profile laid over it.
    const ProgramState device = m_state;
    ProgramState target = m_state;
    if (!OverlayStep(block, run, target)) {
        return false;
    }
    const QList<FieldDifference> changes =
        CompareStateBlock(block, device, target, m_session.IsOdometerLayout());
    if (m_job.Kind == JobKind::Verify) {
        run.Outcome.Differences = changes;
        Finish(run, changes.isEmpty() ? QStringLiteral("matches") : QStringLiteral("differs"),
               changes.isEmpty() ? kExitOk : kExitDiffers);
        return true;
    }
    return WriteBlock(block, run, target, changes);
}

bool JobRun::ReadStep(BlockId block, BlockRun &run) {
    m_reporter.SetStep(block, QStringLiteral("read"));
    const CommandResult read = m_session.Read(block);
    if (!read.Ok()) {
        run.Outcome.Error = ErrorText(read);
        run.Reason = HistoryReasonOf(read);
        Ended(block, "read",
              QCoreApplication::translate("DeviceJob", "failed: %1").arg(run.Outcome.Error));
        Finish(run, QStringLiteral("failed"), kExitDevice);
        return false;
    }
    Ended(block, "read", QCoreApplication::translate("DeviceJob", "done"));
    run.Before = run.After = Configuration(block);
    if (block == BlockId::Slave) {
        NoteIdentity();
    }
    return true;
}

// The profile, then the device's row of the vars file, laid over what the device holds.
bool JobRun::OverlayStep(BlockId block, BlockRun &run, ProgramState &target) {
    OverlayStateBlock(block, *m_job.Source, target);
    if (m_task.Vars == nullptr) {
        return true;
    }
    try {
        ApplyVars(block, *m_task.Vars, target);
    } catch (const ProfileError &error) {
        run.Outcome.Error = QCoreApplication::translate("DeviceJob", "row %1: %2")
                                .arg(QString::number(m_task.Vars->Row), error.Message());
        run.Reason = HistoryReason::ValueRefused;
        Finish(run, QStringLiteral("refused"), kExitUsage);
        return false;
    }
    return true;
}

bool JobRun::WriteBlock(BlockId block, BlockRun &run, const ProgramState &target,
                        const QList<FieldDifference> &changes) {
    run.Outcome.Changes = changes;
    // The encoder and master writes carry the unit's code and the code it is to take. A new
    // one is sent even when no field changes: nothing else would give it to the unit.
    const bool carriesNewCode = SendsNewCode(block, m_codes);
    if (changes.isEmpty() && !m_job.Force && !carriesNewCode) {
        Finish(run, QStringLiteral("unchanged"), kExitOk);
        return true;
    }
    if (m_job.DryRun) {
        if (carriesNewCode) {
            run.Outcome.Code = BlockOutcome::NewCode::WouldSend;
        }
        Finish(run, QStringLiteral("would-write"), kExitOk);
        return true;
    }
    if (Stopping()) {
        return false;
    }
    CopyStateBlock(block, target, m_state);
    if (!WriteStep(block, run)) {
        return false;
    }
    if (carriesNewCode) {
        run.Outcome.Code = BlockOutcome::NewCode::Sent;
    }
    run.After = Configuration(block);
    run.CodeSent = carriesNewCode;
    const int changed = static_cast<int>(changes.size());
    Ended(block, "write",
          carriesNewCode ? QCoreApplication::translate(
                               "DeviceJob", "done, %n field(s) changed, new access code sent",
                               nullptr, changed)
                         : QCoreApplication::translate("DeviceJob", "done, %n field(s) changed",
                                                       nullptr, changed));
    if (!m_job.ReadBack) {
        RotateCode(block, true);
        Finish(run, QStringLiteral("written"), kExitOk);
        return true;
    }
    return ReadBackStep(block, run, target);
}

bool JobRun::WriteStep(BlockId block, BlockRun &run) {
    m_reporter.SetStep(block, QStringLiteral("write"));
    CommandResult written;
    {
        // A second Ctrl-C is refused while a slave write is between its frames.
        std::optional<SlaveWriteInFlight> inFlight;
        if (block == BlockId::Slave) {
            inFlight.emplace();
        }
        written = m_session.Write(block, m_codes);
    }
    if (written.Ok()) {
        return true;
    }
    run.Outcome.Error = ErrorText(written);
    run.Reason = HistoryReasonOf(written);
    const int exit = ExitFor(written);
    // A refused write sent nothing; after a failed one the device's state is unknown.
    if (exit != kExitUsage) {
        run.After.clear();
    }
    Ended(block, "write",
          QCoreApplication::translate("DeviceJob", "failed: %1").arg(run.Outcome.Error));
    Finish(run, exit == kExitUsage ? QStringLiteral("refused") : QStringLiteral("failed"), exit);
    return false;
}

// A device that ignored the write (a wrong access code, say) still answers the read: only
// reading back shows whether it took the new settings.
bool JobRun::ReadBackStep(BlockId block, BlockRun &run, const ProgramState &target) {
    // The stop came while the block was being written: it went out, but nothing has shown
    // that the device took it.
    if (Stopping()) {
        Ended(block, "verify",
              QCoreApplication::translate("DeviceJob", "not run, the run was stopped"));
        Finish(run, QStringLiteral("unverified"), kExitInterrupted);
        return false;
    }
    m_reporter.SetStep(block, QStringLiteral("verify"));
    const CommandResult readBack = m_session.Read(block);
    if (!readBack.Ok()) {
        run.Outcome.Error = ErrorText(readBack);
        run.Reason = HistoryReasonOf(readBack);
        run.After.clear();
        Ended(block, "verify",
              QCoreApplication::translate("DeviceJob", "failed: %1").arg(run.Outcome.Error));
        Finish(run, QStringLiteral("failed"), kExitDevice);
        return false;
    }
    run.Outcome.Differences =
        CompareStateBlock(block, target, m_state, m_session.IsOdometerLayout());
    run.After = Configuration(block);
    if (block == BlockId::Slave) {
        NoteIdentity();
    }
    const bool same = run.Outcome.Differences.isEmpty();
    // A master that reads back differently ignored the write, code and all.
    RotateCode(block, same);
    const QString status = same ? QStringLiteral("verified") : QStringLiteral("differs");
    Ended(block, "verify", StatusText(status));
    Finish(run, status, same ? kExitOk : kExitDiffers);
    return true;
}

// The master's write gives the unit its new code; the blocks after it go with that one.
void JobRun::RotateCode(BlockId block, bool taken) {
    if (block == BlockId::Master && taken) {
        m_codes.Current = m_codes.New;
    }
}

// Blocks after a failure are not attempted: the device is not to be trusted for them. A block
// left after a failure was never tried; one the stop left out was, and the history says so.
void JobRun::MarkBlocksLeft() {
    for (const BlockId block : m_job.Blocks) {
        const bool handled =
            std::any_of(m_result.Blocks.cbegin(), m_result.Blocks.cend(),
                        [block](const BlockOutcome &o) { return o.Block == block; });
        if (handled) {
            continue;
        }
        BlockOutcome skipped;
        skipped.Block = block;
        skipped.Status = m_result.Stopped ? QStringLiteral("stopped") : QStringLiteral("skipped");
        m_result.Blocks.append(skipped);
        if (m_result.Stopped) {
            skipped.Error = QStringLiteral("the run was stopped before this block");
            Record(BlockRecord(m_job, skipped, HistoryReason::Stopped, {}, {}, false));
        }
    }
}

} // namespace

bool DeviceResult::Passed() const {
    if (Kind != JobKind::Write || DryRun || Stopped || Exit != kExitOk || Blocks.isEmpty()) {
        return false;
    }
    // A block the device already held was read, not written and read back; a block written
    // without a read-back may not have been taken. Neither is a unit shown to be right.
    return std::all_of(Blocks.cbegin(), Blocks.cend(), [](const BlockOutcome &block) {
        return block.Status == QLatin1String("verified");
    });
}

DeviceResult RunDeviceJob(const JobDescription &job, const DeviceTask &task,
                          const ProgressFunction &progress, const StepFunction &stepEnded) {
    JobRun run(job, task, progress, stepEnded);
    return run.Run();
}
