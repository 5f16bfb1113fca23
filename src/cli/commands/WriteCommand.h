#pragma once

// `write`: a profile's blocks to each device, only those the device does not already hold,
// each read back to verify it took them.

#include "commands/DeviceCommand.h"

struct WriteOptions {
    DeviceRunOptions Device;
    // The profile whose blocks are written.
    QString ProfileFile;
    WriteFlags Write;
    LabelOptions Labels;
};

class WriteCommand : public DeviceCommand<WriteOptions> {
public:
    QString Name() const override { return QStringLiteral("write"); }
    int Files() const override { return 1; }
    WriteOptions ParseOptions(const CommandLine &line) const override;

protected:
    JobKind Kind() const override { return JobKind::Write; }
    unsigned OwnGroups() const override {
        return kVarsOptions | kWriteOptions | kUnitOptions | kLabelOptions;
    }
    void PrepareOwn(const WriteOptions &options, BatchPlan &plan) const override;
};
