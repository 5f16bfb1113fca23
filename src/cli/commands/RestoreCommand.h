#pragma once

// `restore`: a write of the configuration a device had before the history's records, one
// block per record.

#include "commands/WriteCommand.h"

class RestoreCommand : public WriteCommand {
public:
    QString Name() const override { return QStringLiteral("restore"); }
    bool Restores() const override { return true; }
    int Files() const override { return -1; }

protected:
    // --vars is taken here to be refused with the history's own reason.
    unsigned OwnGroups() const override { return kVarsOptions | kWriteOptions | kSecretOptions; }
    std::unique_ptr<Profile> SourceProfile(const CliOptions &options,
                                           JobDescription &job) const override;
};
