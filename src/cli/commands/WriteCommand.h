#pragma once

// `write`: a profile's blocks to each device, only those the device does not already hold,
// each read back to verify it took them.

#include "commands/DeviceCommand.h"

class WriteCommand : public DeviceCommand {
public:
    QString Name() const override { return QStringLiteral("write"); }
    CliCommand Id() const override { return CliCommand::Write; }
    int Files() const override { return 1; }

protected:
    JobKind Kind() const override { return JobKind::Write; }
    unsigned OwnGroups() const override { return kVarsOptions | kWriteOptions; }
};
