#pragma once

// `read`: the blocks of each device into a profile, on standard output, in a file, or one new
// file per device in a directory.

#include "commands/DeviceCommand.h"

struct ReadOptions {
    DeviceRunOptions Device;
    // -o: a file or a directory; "-" or empty for standard output.
    QString OutputFile;
    // --include-secrets: the GPRS password and SIM PIN go into the profile too.
    bool IncludeSecrets = false;
};

class ReadCommand : public DeviceCommand<ReadOptions> {
public:
    QString Name() const override { return QStringLiteral("read"); }
    ReadOptions ParseOptions(const CommandLine &line) const override;

protected:
    JobKind Kind() const override { return JobKind::Read; }
    unsigned OwnGroups() const override { return kOutputOptions | kSecretOptions; }
    void PrepareOwn(const ReadOptions &options, BatchPlan &plan) const override;
};
