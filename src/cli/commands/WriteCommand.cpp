#include "commands/WriteCommand.h"

#include <QCoreApplication>

WriteOptions WriteCommand::ParseOptions(const CommandLine &line) const {
    WriteOptions options;
    QStringList files;
    options.Device =
        TakeDeviceRunOptions(line, *this, &files, [&] { options.Labels = TakeLabelOptions(line); });
    // A unit's identity is one tracker's: given to several devices it would name them all.
    if (!options.Labels.Unit.isEmpty() &&
        (options.Device.Ports.Ports.size() > 1 || !options.Device.Batch.WatchPattern.isEmpty())) {
        throw UsageError{QCoreApplication::translate(
            "CliOptions", "--unit names one unit: give one --port, or a vars file with a unit "
                          "column for many devices.")};
    }
    options.ProfileFile = files.constFirst();
    options.Write = TakeWriteFlags(line);
    return options;
}

void WriteCommand::PrepareOwn(const WriteOptions &options, BatchPlan &plan) const {
    LoadSourceProfile(options.ProfileFile, plan);
    TakeWriteFlagsInto(options.Write, plan.Job);
    plan.Unit = options.Labels.Unit;
    if (options.Labels.Template.isEmpty()) {
        return;
    }
    // The template and the printer are checked before the first unit is programmed: a
    // misspelt placeholder found after the first PASS would leave that unit without a label.
    try {
        plan.Label = LabelTemplate::Load(options.Labels.Template);
        plan.Printer = PrinterDestination::Parse(options.Labels.Printer);
    } catch (const LabelError &error) {
        throw FileFailure{kExitUsage, error.Text()};
    }
    // Tests of a printer that never comes back shorten the minute a label is retried for.
    bool set = false;
    const int retryMs = qEnvironmentVariableIntValue("PROGRAMATOR_LABEL_RETRY_MS", &set);
    if (set && retryMs > 0) {
        plan.LabelRetryFor = std::chrono::milliseconds(retryMs);
    }
}
