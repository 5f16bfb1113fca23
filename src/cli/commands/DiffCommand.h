#pragma once

// `diff`: two profiles compared field by field, the way verify compares a device with one.

#include "commands/Command.h"

#include <QStringList>

struct DiffOptions {
    // The two profiles.
    QStringList Files;
    bool Json = false;
};

class DiffCommand : public CommandWith<DiffOptions> {
public:
    QString Name() const override { return QStringLiteral("diff"); }
    unsigned Groups() const override { return 0; }
    int Files() const override { return 2; }
    DiffOptions ParseOptions(const CommandLine &line) const override;
    int Run(const DiffOptions &options) const override;
};
