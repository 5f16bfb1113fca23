#pragma once

// What read, write, verify and restore share: the options of the devices, and the run on them.
// Everything a run needs is read and checked before the first port is opened (the profile, the
// vars file, the blocks, every file it will write), then one job runs on each device through
// the batch runner.

#include "BatchRunner.h"
#include "commands/Command.h"

#include <functional>

// The device options of `command`, and in `files` the files that follow it. `ownChecks`, the
// command's own, run after the ports and blocks are read and before they are checked against
// each other. Throws UsageError.
DeviceRunOptions TakeDeviceRunOptions(const CommandLine &line, const Command &command,
                                      QStringList *files,
                                      const std::function<void()> &ownChecks = {});

// Prepares the run of a `kind` job on the devices of `options` and runs it. `prepareOwn` fills
// the command's part of the plan: its profile (none for a read) and what the job needs of where
// it came from, the flags of a write, its own output checked, and how a result is kept; it
// throws FileFailure. Returns the exit status.
int RunOnDevices(const DeviceRunOptions &options, JobKind kind,
                 const std::function<void(BatchPlan &plan)> &prepareOwn);

// Reads and checks everything a run of a `kind` job needs (as RunOnDevices does before its first
// device) into `plan`, without running it: the station runs its slots itself. Throws
// FileFailure.
void PrepareDeviceRun(const DeviceRunOptions &options, JobKind kind,
                      const std::function<void(BatchPlan &plan)> &prepareOwn, BatchPlan &plan);

// A command that works on devices; its options record holds `DeviceRunOptions Device`.
template <typename Options> class DeviceCommand : public CommandWith<Options> {
public:
    bool TalksToDevices() const override { return true; }
    unsigned Groups() const override { return kDeviceGroups | OwnGroups(); }
    int Run(const Options &options) const override {
        return RunOnDevices(options.Device, Kind(),
                            [&](BatchPlan &plan) { PrepareOwn(options, plan); });
    }

protected:
    virtual JobKind Kind() const = 0;
    // The option groups of this command beyond those every device command takes.
    virtual unsigned OwnGroups() const { return 0; }
    // The command's part of the plan (see RunOnDevices). Throws FileFailure.
    virtual void PrepareOwn(const Options &options, BatchPlan &plan) const = 0;
};

// The profile laid over the devices, read and checked before any port is opened. Throws
// FileFailure.
void LoadSourceProfile(const QString &path, BatchPlan &plan);
// The write's flags in the job.
void TakeWriteFlagsInto(const WriteFlags &flags, JobDescription &job);
