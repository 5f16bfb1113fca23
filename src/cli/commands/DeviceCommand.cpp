#include "commands/DeviceCommand.h"

#include "OutputFiles.h"
#include "Vars.h"
#include "commands/HistoryCommand.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

bool ProfileHolds(const Profile &profile, BlockId block) {
    switch (block) {
    case BlockId::Encoder:
        return profile.Encoder.has_value();
    case BlockId::Master:
        return profile.Master.has_value();
    case BlockId::Slave:
        break;
    }
    return profile.Slave.has_value();
}

// The blocks a command works on: those asked for (all by default), and for a profile only
// those it holds. Asking for a block the profile does not hold is a mistake worth stopping for.
QList<BlockId> BlocksToHandle(const CliOptions &options, const Profile *profile,
                              const QList<BlockId> &varsBlocks) {
    QList<BlockId> blocks;
    for (const BlockId block : kAllBlocks) {
        const bool asked = options.Blocks.isEmpty() || options.Blocks.contains(block);
        if (!asked) {
            continue;
        }
        if (profile != nullptr && !ProfileHolds(*profile, block) && !varsBlocks.contains(block)) {
            if (!options.Blocks.isEmpty()) {
                throw FileFailure{kExitUsage, QCoreApplication::translate(
                                                  "Commands", "%1: the profile holds no %2 block.")
                                                  .arg(options.Files.value(0), BlockName(block))};
            }
            continue;
        }
        blocks.append(block);
    }
    if (blocks.isEmpty()) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("Commands", "%1: the profile holds no block.")
                              .arg(options.Files.value(0))};
    }
    return blocks;
}

VarsTable LoadVars(const QString &path) {
    const QByteArray bytes = ReadWholeFile(path);
    try {
        return ParseVars(bytes);
    } catch (const VarsError &error) {
        throw FileFailure{kExitUsage, path + QStringLiteral(": ") + error.Message};
    }
}

// Every row names a device of this run and every device has a row, so no device goes out with
// the shared values alone or with another's.
QMap<QString, DeviceVars> MatchVars(const CliOptions &options, const VarsTable &table,
                                    const QList<DetectedPort> &detected) {
    QMap<QString, DeviceVars> byPort;
    try {
        byPort = VarsByPort(table, detected, options.Ports);
    } catch (const VarsError &error) {
        throw FileFailure{kExitUsage, options.VarsFile + QStringLiteral(": ") + error.Message};
    }
    for (auto row = byPort.cbegin(); row != byPort.cend(); ++row) {
        if (!options.Ports.contains(row.key())) {
            throw FileFailure{kExitUsage,
                              QCoreApplication::translate(
                                  "Commands", "%1: row %2 names %3, not a port of this run.")
                                  .arg(options.VarsFile)
                                  .arg(row.value().Row)
                                  .arg(row.key())};
        }
    }
    for (const QString &port : options.Ports) {
        if (!byPort.contains(port)) {
            throw FileFailure{kExitUsage,
                              QCoreApplication::translate("Commands", "%1: no row for %2.")
                                  .arg(options.VarsFile, port)};
        }
    }
    return byPort;
}

// Whether any device of the run is to take an access code other than its current one.
bool AnyNewCode(const CliOptions &options, const VarsTable &table) {
    const auto isNew = [](const AccessCodes &codes) {
        return codes.New.compare(codes.Current, Qt::CaseInsensitive) != 0;
    };
    if (options.VarsFile.isEmpty()) {
        return isNew(options.Codes);
    }
    // With a vars file every device goes by its row, or is not touched.
    return std::any_of(table.Rows.cbegin(), table.Rows.cend(),
                       [&](const DeviceVars &row) { return isNew(CodesFor(options, &row)); });
}

[[noreturn]] void RefuseOutput(const QString &path, const QString &error) {
    throw FileFailure{
        kExitUsage,
        QCoreApplication::translate("Commands", "%1: cannot be written (%2).").arg(path, error)};
}

// The report and the traces are tried before the first byte goes to a device: a run that
// could not keep them sends nothing.
void CheckSharedOutput(const CliOptions &options) {
    QString error;
    if (!options.ReportFile.isEmpty() && !CanSaveFile(options.ReportFile, &error)) {
        RefuseOutput(options.ReportFile, error);
    }
    if (options.TraceFile.isEmpty()) {
        return;
    }
    if (!options.WatchPattern.isEmpty()) {
        // Each device found gets its own file when it comes; the directory is known now.
        const QString directory = QFileInfo(options.TraceFile).absolutePath();
        if (!CanCreateFilesIn(directory, &error)) {
            RefuseOutput(options.TraceFile, directory + QStringLiteral(": ") + error);
        }
    }
    for (const QString &port : options.Ports) {
        const QString path = TraceFileFor(options, port);
        if (!CanAppendTo(path, &error)) {
            RefuseOutput(path, error);
        }
    }
}

} // namespace

unsigned DeviceCommand::Groups() const {
    return kPortOptions | kBlockOptions | kTraceOptions | kBatchOptions | OwnGroups();
}

std::unique_ptr<Profile> DeviceCommand::SourceProfile(const CliOptions &options,
                                                      JobDescription &job) const {
    Q_UNUSED(job)
    return std::make_unique<Profile>(LoadProfile(options.Files.constFirst()));
}

std::function<int(DeviceResult &)> DeviceCommand::Keeper(const CliOptions &options) const {
    Q_UNUSED(options)
    return {};
}

void DeviceCommand::Prepare(const CliOptions &options, BatchPlan &plan) const {
    try {
        plan.History = HistoryLocationFor(options);
    } catch (const HistoryLocationError &error) {
        throw FileFailure{kExitUsage, error.Message};
    }
    plan.Source = SourceProfile(options, plan.Job);
    if (options.IsBatch()) {
        plan.Detected = DetectSerialPorts();
    }
    QList<BlockId> varsBlocks;
    if (!options.VarsFile.isEmpty()) {
        plan.Vars = LoadVars(options.VarsFile);
        if (options.WatchPattern.isEmpty()) {
            plan.VarsByPort = MatchVars(options, plan.Vars, plan.Detected);
        }
        for (const DeviceVars &row : std::as_const(plan.Vars.Rows)) {
            for (const BlockId block : kAllBlocks) {
                if (row.Holds(block) && !varsBlocks.contains(block)) {
                    varsBlocks.append(block);
                }
            }
        }
    }
    // A unit takes a new access code only from its own block's write: the encoder's, or
    // the master's for the GPRS module. So both are written whenever a device is to get
    // a new code, whatever the profile holds, unless --block leaves them out.
    const bool newCode = Writes() && AnyNewCode(options, plan.Vars);
    if (newCode) {
        for (const BlockId block : {BlockId::Encoder, BlockId::Master}) {
            if (!varsBlocks.contains(block)) {
                varsBlocks.append(block);
            }
        }
    }
    JobDescription &job = plan.Job;
    job.Kind = Kind();
    job.Restore = Restores();
    job.Source = plan.Source.get();
    job.Blocks = BlocksToHandle(options, plan.Source.get(), varsBlocks);
    if (newCode && !job.Blocks.contains(BlockId::Encoder) &&
        !job.Blocks.contains(BlockId::Master)) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate(
                              "Commands", "A new access code travels only in the encoder and "
                                          "master writes, and this run writes neither.")};
    }
    job.DryRun = options.DryRun;
    job.Force = options.Force;
    job.ReadBack = options.Verify;
    // Every file the run is to write is tried before the first byte goes to a device.
    CheckOwnOutput(options);
    CheckSharedOutput(options);
    plan.Keep = Keeper(options);
}

int DeviceCommand::Run(const CliOptions &options) const {
    BatchPlan plan;
    try {
        Prepare(options, plan);
    } catch (const FileFailure &failure) {
        PrintErr(failure.Message);
        return failure.Exit;
    }
    BatchRunner runner(options, plan);
    return runner.Run();
}
