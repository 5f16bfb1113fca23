#pragma once

// `restore`: a write of the configuration a device had before the history's records, one
// block per record.

#include "commands/DeviceCommand.h"

struct RestoreOptions {
    DeviceRunOptions Device;
    WriteFlags Write;
    // --from: the records whose configuration before them is written, one per block.
    QStringList From;
    // --include-secrets: the GPRS password and SIM PIN come from SecretsFile, a profile; the
    // history keeps no secrets.
    bool IncludeSecrets = false;
    QString SecretsFile;
};

class RestoreCommand : public DeviceCommand<RestoreOptions> {
public:
    QString Name() const override { return QStringLiteral("restore"); }
    int Files() const override { return -1; }
    RestoreOptions ParseOptions(const CommandLine &line) const override;

protected:
    JobKind Kind() const override { return JobKind::Write; }
    // --vars is taken here to be refused with the history's own reason.
    unsigned OwnGroups() const override {
        return kRestoreOptions | kVarsOptions | kWriteOptions | kSecretOptions;
    }
    void PrepareOwn(const RestoreOptions &options, BatchPlan &plan) const override;
};
