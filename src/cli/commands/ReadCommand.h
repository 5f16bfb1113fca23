#pragma once

// `read`: the blocks of each device into a profile, on standard output, in a file, or one new
// file per device in a directory.

#include "commands/DeviceCommand.h"

class ReadCommand : public DeviceCommand {
public:
    QString Name() const override { return QStringLiteral("read"); }
    CliCommand Id() const override { return CliCommand::Read; }

protected:
    JobKind Kind() const override { return JobKind::Read; }
    unsigned OwnGroups() const override { return kOutputOptions | kSecretOptions; }
    std::unique_ptr<Profile> SourceProfile(const CliOptions &options,
                                           JobDescription &job) const override;
    void CheckOwnOutput(const CliOptions &options) const override;
    std::function<int(DeviceResult &result)> Keeper(const CliOptions &options) const override;
};
