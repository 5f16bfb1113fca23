#pragma once

// What read, write, verify and restore share: everything a run needs is read and checked
// before the first port is opened (the profile, the vars file, the blocks, every file it will
// write), then one job runs on each device through the batch runner.

#include "BatchRunner.h"
#include "commands/Command.h"

#include <functional>
#include <memory>

class DeviceCommand : public Command {
public:
    bool TalksToDevices() const override { return true; }
    unsigned Groups() const override;
    int Run(const CliOptions &options) const override;

protected:
    virtual JobKind Kind() const = 0;
    // The option groups of this command beyond those every device command takes.
    virtual unsigned OwnGroups() const { return 0; }
    // The profile laid over the devices; nullptr for a read. What else the job needs of where
    // the profile came from goes into `job` (a restore's records). Throws FileFailure.
    virtual std::unique_ptr<Profile> SourceProfile(const CliOptions &options,
                                                   JobDescription &job) const;
    // Checks the files of this command's own output before anything is sent. Throws
    // FileFailure.
    virtual void CheckOwnOutput(const CliOptions &options) const { Q_UNUSED(options) }
    // What keeps a device's result when it is done; null when nothing is kept.
    virtual std::function<int(DeviceResult &result)> Keeper(const CliOptions &options) const;
    // Whether the job writes, and so may give the devices a new access code.
    bool Writes() const { return Kind() == JobKind::Write; }

private:
    // Everything the run needs, read and checked. Throws FileFailure.
    void Prepare(const CliOptions &options, BatchPlan &plan) const;
};
