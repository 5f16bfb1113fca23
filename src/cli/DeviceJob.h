#pragma once

// One device's part of a command-line run: its own serial link, state and session, its own
// sequence of reads and writes, and one result. Each job runs on a thread of its own, so a
// slow, silent or unplugged device holds up nobody else.

#include "CliOptions.h"
#include "Vars.h"
#include "profile/Profile.h"

#include <QList>
#include <QString>

#include <functional>

class HistoryWriter;

struct BlockOutcome {
    BlockId Block = BlockId::Encoder;
    // read, unchanged, would-write, written, verified, matches, differs, refused, failed;
    // skipped after a failure, stopped when the run was stopped before it
    QString Status;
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
    // read: what was read, as a profile.
    Profile ReadProfile;
    qint64 DurationMs = 0;
};

// Called from the job's thread for a live display: the block and step now running, and how
// far a long step has come.
using ProgressFunction = std::function<void(const QString &port, BlockId block, const QString &step,
                                            int done, int total)>;

// Called from the job's thread when a step has ended: "read", "write" or "verify" of a block,
// and its outcome.
using StepFunction = std::function<void(const QString &port, BlockId block, const QString &step,
                                        const QString &status)>;

// One device of a run and what it alone gets.
struct DeviceTask {
    QString Port;
    QString Serial;
    // Its row of the vars file, laid over the shared profile; nullptr without one.
    const DeviceVars *Vars = nullptr;
    AccessCodes Codes;
    // The process's history writer; nullptr when the history is off.
    HistoryWriter *History = nullptr;
};

// The trace file of one device: the one named, or with several devices (or a watch) one file
// each, the port's name appended ("trace.log.ttyUSB0").
QString TraceFileFor(const CliOptions &options, const QString &port);

// Runs the command of `options` on one port, on the calling thread. `profile` is the checked
// profile of write and verify (nullptr for read). `blocks` are the blocks to handle, in order.
DeviceResult RunDeviceJob(const CliOptions &options, const Profile *profile,
                          const QList<BlockId> &blocks, const QString &port,
                          const ProgressFunction &progress);
// The same for one device of a batch: its own values and codes, a report of each ended step,
// and no new step once StopRequested().
DeviceResult RunDeviceJob(const CliOptions &options, const Profile *profile,
                          const QList<BlockId> &blocks, const DeviceTask &task,
                          const ProgressFunction &progress, const StepFunction &stepEnded);
