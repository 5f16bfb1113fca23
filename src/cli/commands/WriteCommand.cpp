#include "commands/WriteCommand.h"

WriteOptions WriteCommand::ParseOptions(const CommandLine &line) const {
    WriteOptions options;
    QStringList files;
    options.Device = TakeDeviceRunOptions(line, *this, &files);
    options.ProfileFile = files.constFirst();
    options.Write = TakeWriteFlags(line);
    return options;
}

void WriteCommand::PrepareOwn(const WriteOptions &options, BatchPlan &plan) const {
    LoadSourceProfile(options.ProfileFile, plan);
    TakeWriteFlagsInto(options.Write, plan.Job);
}
