#pragma once

// `diff`: two profiles compared field by field, the way verify compares a device with one.

#include "commands/Command.h"

class DiffCommand : public Command {
public:
    QString Name() const override { return QStringLiteral("diff"); }
    CliCommand Id() const override { return CliCommand::Diff; }
    unsigned Groups() const override { return 0; }
    int Files() const override { return 2; }
    int Run(const CliOptions &options) const override;
};
