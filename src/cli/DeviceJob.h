#pragma once

// One device's part of a command-line run: its own serial link, state and session, its own
// sequence of reads and writes, and one result. Each job runs on a thread of its own, so a
// slow, silent or unplugged device holds up nobody else.

#include "ExitStatus.h"
#include "Vars.h"
#include "profile/Profile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class HistorySink;

// What a run does to each of its devices: read the blocks into a profile, write a profile's
// values to them, or compare them with a profile.
enum class JobKind { Read, Write, Verify };

struct BlockOutcome {
    BlockId Block = BlockId::Encoder;
    // read, unchanged, would-write, written, verified, matches, differs, refused, failed;
    // skipped after a failure, stopped when the run was stopped before it; unverified when it
    // was written and the stop came before its read-back
    QString Status;
    // A new access code this block carries (encoder and master only): none, one a dry run
    // would send, or one sent. A code cannot be read back, so a sent one stays unverified
    // whatever the read-back says of the fields.
    enum class NewCode { None, WouldSend, Sent };
    NewCode Code = NewCode::None;
    // write: the fields the profile changes (before -> after); verify: where the device
    // differs from the profile (device -> profile); a read-back that differs: (written ->
    // read back).
    QList<FieldDifference> Changes;
    QList<FieldDifference> Differences;
    QString Error;
    qint64 DurationMs = 0;
};

struct DeviceResult {
    QString Port;
    // The USB adapter's serial number, when the port has one.
    QString Serial;
    int Exit = kExitOk;
    // The run was stopped before every block was done.
    bool Stopped = false;
    QList<BlockOutcome> Blocks;
    // read: what was read, as a profile, and the file it was saved in (empty when none).
    Profile ReadProfile;
    QString SavedFile;
    qint64 DurationMs = 0;
    // Whether the job wrote the device, rather than only read it (a dry run) or stopped short.
    bool DryRun = false;
    JobKind Kind = JobKind::Read;
    // The unit's identity (--unit or its vars row), empty when it has none, and the one id
    // every history record of this job shares.
    QString Unit;
    QString Attempt;
    // The telephone number written, else the one read; the device code as read. Empty when
    // the slave block was neither.
    QString Phone;
    QString DeviceCode;
    // The history ids of this job's records, in the order they were made (empty when the
    // history is off).
    QStringList RecordIds;
    // SHA-256 of the configuration written: the written blocks as one profile text without
    // secrets. Empty when nothing was written.
    QString Sha256;

    // A write (not a dry run), not stopped, and every block verified by read-back: the only
    // result a label may be printed for.
    bool Passed() const;
};

// Called from the job's thread for a live display: the block and step now running, and how
// far a long step has come.
using ProgressFunction = std::function<void(const QString &port, BlockId block, const QString &step,
                                            int done, int total)>;

// Called from the job's thread when a step has ended: "read", "write" or "verify" of a block,
// and its outcome.
using StepFunction = std::function<void(const QString &port, BlockId block, const QString &step,
                                        const QString &status)>;

// A record a restore writes from, and the tracker it was made on: its telephone number and
// device code, each empty when the run that made the record did not read it.
struct RestoredRecord {
    QString Id;
    BlockId Block = BlockId::Encoder;
    QString Phone;
    QString DeviceCode;
};

// The part of a run that is the same for every device, built once from the command line.
struct JobDescription {
    JobKind Kind = JobKind::Read;
    // A write of configurations the history kept; the history records it as a restore.
    bool Restore = false;
    // restore: the records it writes from. A device that is another tracker than theirs is
    // refused before anything is written, unless Force.
    QList<RestoredRecord> Records;
    // The checked profile of a write or verify; nullptr for a read.
    const Profile *Source = nullptr;
    // The blocks to handle, in order.
    QList<BlockId> Blocks;
    // write: only read and show the changes; write blocks the device already holds; read the
    // written blocks back.
    bool DryRun = false;
    // write: write blocks the device already holds; restore: also to another tracker.
    bool Force = false;
    bool ReadBack = true;
};

// One device of a run and what it alone gets.
struct DeviceTask {
    QString Port;
    QString Serial;
    // Its row of the vars file, laid over the shared profile; nullptr without one.
    const DeviceVars *Vars = nullptr;
    AccessCodes Codes;
    // Where its bytes are traced; empty for no trace.
    QString TraceFile;
    // The process's history writer; nullptr when the history is off.
    HistorySink *History = nullptr;
    // The unit's identity (a scanned code, --unit, or its vars row's unit) and the station
    // job's name, each empty when there is none; copied into every history record of the job.
    QString Unit;
    QString Job;
};

// Runs the job on one device, on the calling thread: a report of each ended step, and no new
// step once StopRequested().
DeviceResult RunDeviceJob(const JobDescription &job, const DeviceTask &task,
                          const ProgressFunction &progress, const StepFunction &stepEnded);
