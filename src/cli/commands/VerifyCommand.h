#pragma once

// `verify`: each device compared with a profile, field by field.

#include "commands/DeviceCommand.h"

struct VerifyOptions {
    DeviceRunOptions Device;
    // The profile the devices are compared with.
    QString ProfileFile;
};

class VerifyCommand : public DeviceCommand<VerifyOptions> {
public:
    QString Name() const override { return QStringLiteral("verify"); }
    int Files() const override { return 1; }
    VerifyOptions ParseOptions(const CommandLine &line) const override;

protected:
    JobKind Kind() const override { return JobKind::Verify; }
    unsigned OwnGroups() const override { return kVarsOptions; }
    void PrepareOwn(const VerifyOptions &options, BatchPlan &plan) const override;
};
