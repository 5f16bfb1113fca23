/*
 * Takes the profile file from the command line and loads it into the batch plan.
 */
#include "commands/VerifyCommand.h"

VerifyOptions VerifyCommand::ParseOptions(const CommandLine &line) const {
    VerifyOptions options;
    QStringList files;
    options.Device = TakeDeviceRunOptions(line, *this, &files);
    // constFirst() needs a non-empty list.
    options.ProfileFile = files.constFirst();
    return options;
}

void VerifyCommand::PrepareOwn(const VerifyOptions &options, BatchPlan &plan) const {
    LoadSourceProfile(options.ProfileFile, plan);
}
