#pragma once

// `verify`: each device compared with a profile, field by field.

#include "commands/DeviceCommand.h"

class VerifyCommand : public DeviceCommand {
public:
    QString Name() const override { return QStringLiteral("verify"); }
    CliCommand Id() const override { return CliCommand::Verify; }
    int Files() const override { return 1; }

protected:
    JobKind Kind() const override { return JobKind::Verify; }
    unsigned OwnGroups() const override { return kVarsOptions; }
};
