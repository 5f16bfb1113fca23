#pragma once

// `station-job --init FILE`: a commented example job for programator-station, to edit with a
// text editor. An existing file is never overwritten.

#include "commands/Command.h"

struct StationJobOptions {
    QString InitFile;
};

class StationJobCommand : public CommandWith<StationJobOptions> {
public:
    QString Name() const override { return QStringLiteral("station-job"); }
    unsigned Groups() const override { return kStationJobOptions; }
    StationJobOptions ParseOptions(const CommandLine &line) const override;
    int Run(const StationJobOptions &options) const override;
};
