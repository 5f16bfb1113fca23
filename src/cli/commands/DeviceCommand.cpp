#include "commands/DeviceCommand.h"

#include "HistoryOfRun.h"
#include "OutputFiles.h"
#include "Vars.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

// The blocks a command works on: those asked for (all by default), and for a profile only
// those it holds. Asking for a block the profile does not hold is a mistake worth stopping for.
QList<BlockId> BlocksToHandle(const DeviceRunOptions &options, const BatchPlan &plan,
                              const QList<BlockId> &varsBlocks) {
    const Profile *profile = plan.Source.get();
    QList<BlockId> blocks;
    for (const BlockId block : kAllBlocks) {
        const bool asked = options.Blocks.isEmpty() || options.Blocks.contains(block);
        if (!asked) {
            continue;
        }
        if (profile != nullptr && !ProfileHasBlock(*profile, block) &&
            !varsBlocks.contains(block)) {
            if (!options.Blocks.isEmpty()) {
                throw FileFailure{kExitUsage, QCoreApplication::translate(
                                                  "Commands", "%1: the profile holds no %2 block.")
                                                  .arg(plan.SourceFile, BlockName(block))};
            }
            continue;
        }
        blocks.append(block);
    }
    if (blocks.isEmpty()) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("Commands", "%1: the profile holds no block.")
                              .arg(plan.SourceFile)};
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
QMap<QString, DeviceVars> MatchVars(const DeviceRunOptions &options, const VarsTable &table,
                                    const QList<DetectedPort> &detected) {
    QMap<QString, DeviceVars> byPort;
    try {
        byPort = VarsByPort(table, detected, options.Ports.Ports);
    } catch (const VarsError &error) {
        throw FileFailure{kExitUsage,
                          options.Batch.VarsFile + QStringLiteral(": ") + error.Message};
    }
    for (auto row = byPort.cbegin(); row != byPort.cend(); ++row) {
        if (!options.Ports.Ports.contains(row.key())) {
            throw FileFailure{kExitUsage,
                              QCoreApplication::translate(
                                  "Commands", "%1: row %2 names %3, not a port of this run.")
                                  .arg(options.Batch.VarsFile)
                                  .arg(row.value().Row)
                                  .arg(row.key())};
        }
    }
    for (const QString &port : options.Ports.Ports) {
        if (!byPort.contains(port)) {
            throw FileFailure{kExitUsage,
                              QCoreApplication::translate("Commands", "%1: no row for %2.")
                                  .arg(options.Batch.VarsFile, port)};
        }
    }
    return byPort;
}

// A vars file keyed by unit gives a row to a unit, not to a port: the run's one device takes the
// row of the unit --unit names. A unit column of a file keyed by port must agree with --unit.
// Throws FileFailure.
void MatchUnit(const DeviceRunOptions &options, BatchPlan &plan) {
    const QString &file = options.Batch.VarsFile;
    if (plan.Vars.ByUnit) {
        if (plan.Unit.isEmpty() || options.Ports.Ports.size() != 1) {
            throw FileFailure{kExitUsage,
                              QCoreApplication::translate(
                                  "Commands", "%1: the rows are keyed by unit; write --unit CODE "
                                              "--port DEV picks the row of one unit.")
                                  .arg(file)};
        }
        const DeviceVars *row = VarsForUnit(plan.Vars, plan.Unit);
        if (row == nullptr) {
            throw FileFailure{kExitUsage,
                              QCoreApplication::translate("Commands", "%1: no row for the unit %2.")
                                  .arg(file, plan.Unit)};
        }
        plan.VarsByPort.insert(options.Ports.Ports.constFirst(), *row);
        return;
    }
    if (plan.Unit.isEmpty()) {
        return;
    }
    for (const DeviceVars &row : std::as_const(plan.VarsByPort)) {
        if (row.Unit && *row.Unit != plan.Unit) {
            throw FileFailure{kExitUsage, QCoreApplication::translate(
                                              "Commands", "%1: row %2 gives the device the unit "
                                                          "%3, and --unit names %4.")
                                              .arg(file)
                                              .arg(row.Row)
                                              .arg(*row.Unit, plan.Unit)};
        }
    }
}

// Whether any device of the run is to take an access code other than its current one.
bool AnyNewCode(const DeviceRunOptions &options, const VarsTable &table) {
    const auto isNew = [](const AccessCodes &codes) {
        return codes.New.compare(codes.Current, Qt::CaseInsensitive) != 0;
    };
    if (options.Batch.VarsFile.isEmpty()) {
        return isNew(options.Codes.Codes);
    }
    // With a vars file every device goes by its row, or is not touched.
    return std::any_of(table.Rows.cbegin(), table.Rows.cend(),
                       [&](const DeviceVars &row) { return isNew(CodesFor(options.Codes, &row)); });
}

[[noreturn]] void RefuseOutput(const QString &path, const QString &error) {
    throw FileFailure{
        kExitUsage,
        QCoreApplication::translate("Commands", "%1: cannot be written (%2).").arg(path, error)};
}

// The report and the traces are tried before the first byte goes to a device: a run that
// could not keep them sends nothing.
void CheckSharedOutput(const DeviceRunOptions &options) {
    QString error;
    if (!options.Batch.ReportFile.isEmpty() && !CanSaveFile(options.Batch.ReportFile, &error)) {
        RefuseOutput(options.Batch.ReportFile, error);
    }
    if (options.TraceFile.isEmpty()) {
        return;
    }
    if (!options.Batch.WatchPattern.isEmpty()) {
        // Each device found gets its own file when it comes; the directory is known now.
        const QString directory = QFileInfo(options.TraceFile).absolutePath();
        if (!CanCreateFilesIn(directory, &error)) {
            RefuseOutput(options.TraceFile, directory + QStringLiteral(": ") + error);
        }
    }
    for (const QString &port : options.Ports.Ports) {
        const QString path = TraceFileFor(options, port);
        if (!CanAppendTo(path, &error)) {
            RefuseOutput(path, error);
        }
    }
}

void Usage(const QString &message) {
    throw UsageError{message};
}

// The device options checked against each other, and against the command's output.
void CheckDeviceRunOptions(const CommandLine &line, const Command &command,
                           const DeviceRunOptions &options) {
    const QString &report = options.Batch.ReportFile;
    if (!report.isEmpty() && !report.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) &&
        !report.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        Usage(QCoreApplication::translate("CliOptions",
                                          "--report needs a file ending in .csv or .json."));
    }
    const QStringList &ports = options.Ports.Ports;
    const bool watching = !options.Batch.WatchPattern.isEmpty();
    if (watching && !ports.isEmpty()) {
        Usage(QCoreApplication::translate(
            "CliOptions", "--watch finds its ports itself; give no --port or --ports-from."));
    }
    if (ports.isEmpty() && !watching) {
        Usage(QCoreApplication::translate("CliOptions", "%1 needs --port DEV.").arg(line.Word));
    }
    // With several ports, or a watch, each device gets a file of its own, named after its
    // port, in the directory -o names (and a trace file of its own): without -o the profiles
    // would have no place, and two ports of the same name could not be told apart.
    const bool writesProfiles = (command.Groups() & kOutputOptions) != 0;
    const bool filePerPort =
        (ports.size() > 1 || watching) && (writesProfiles || !options.TraceFile.isEmpty());
    const QString output = line.Parser.value(line.Options.Output);
    if (filePerPort && writesProfiles && (output.isEmpty() || output == QLatin1String("-"))) {
        Usage(QCoreApplication::translate(
            "CliOptions", "read from several ports, or with --watch, writes one profile per "
                          "device: give -o DIR."));
    }
    if (filePerPort) {
        QStringList names;
        for (const QString &device : ports) {
            const QString name = QFileInfo(device).fileName();
            if (names.contains(name)) {
                Usage(QCoreApplication::translate(
                          "CliOptions", "Two ports named %1 would share one file; give each port "
                                        "once, by paths of different names.")
                          .arg(name));
            }
            names.append(name);
        }
    }
}

// The blocks the vars file's columns name; with a new access code also the encoder and the
// master.
QList<BlockId> BlocksOfVars(const DeviceRunOptions &options, JobKind kind, BatchPlan &plan) {
    QList<BlockId> varsBlocks;
    if (!options.Batch.VarsFile.isEmpty()) {
        plan.Vars = LoadVars(options.Batch.VarsFile);
        if (plan.Vars.ByUnit && !options.Batch.WatchPattern.isEmpty()) {
            throw FileFailure{kExitUsage,
                              QCoreApplication::translate(
                                  "Commands", "%1: the rows are keyed by unit, and a watch "
                                              "cannot tell which unit a device is.")
                                  .arg(options.Batch.VarsFile)};
        }
        if (options.Batch.WatchPattern.isEmpty() && !plan.Vars.ByUnit) {
            plan.VarsByPort = MatchVars(options, plan.Vars, plan.Detected);
        }
        MatchUnit(options, plan);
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
    if (kind == JobKind::Write && AnyNewCode(options, plan.Vars)) {
        for (const BlockId block : {BlockId::Encoder, BlockId::Master}) {
            if (!varsBlocks.contains(block)) {
                varsBlocks.append(block);
            }
        }
    }
    return varsBlocks;
}

// Everything the run needs, read and checked. Throws FileFailure.
void Prepare(const DeviceRunOptions &options, JobKind kind,
             const std::function<void(BatchPlan &plan)> &prepareOwn, BatchPlan &plan) {
    try {
        plan.History = HistoryLocationFor(options.HistoryStore);
    } catch (const HistoryLocationError &error) {
        throw FileFailure{kExitUsage, error.Message};
    }
    JobDescription &job = plan.Job;
    job.Kind = kind;
    // The command's own part: its profile, its flags, its output tried.
    prepareOwn(plan);
    if (options.IsBatch()) {
        plan.Detected = DetectSerialPorts();
    }
    const QList<BlockId> varsBlocks = BlocksOfVars(options, kind, plan);
    job.Source = plan.Source.get();
    job.Blocks = BlocksToHandle(options, plan, varsBlocks);
    const bool newCode = kind == JobKind::Write && AnyNewCode(options, plan.Vars);
    if (newCode && !job.Blocks.contains(BlockId::Encoder) &&
        !job.Blocks.contains(BlockId::Master)) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate(
                              "Commands", "A new access code travels only in the encoder and "
                                          "master writes, and this run writes neither.")};
    }
    // Every file the run is to write is tried before the first byte goes to a device.
    CheckSharedOutput(options);
}

} // namespace

DeviceRunOptions TakeDeviceRunOptions(const CommandLine &line, const Command &command,
                                      QStringList *files, const std::function<void()> &ownChecks) {
    DeviceRunOptions options;
    options.Ports = TakePorts(line, true);
    options.Batch = TakeBatch(line);
    options.Blocks = TakeBlocks(line);
    options.Json = line.Parser.isSet(line.Options.Json);
    options.TraceFile = line.Parser.value(line.Options.Trace);
    options.HistoryStore = TakeHistoryStore(line);
    if (ownChecks) {
        ownChecks();
    }
    CheckDeviceRunOptions(line, command, options);
    *files = TakeFiles(line, command.Files());
    options.Codes = TakeCodes();
    return options;
}

void PrepareDeviceRun(const DeviceRunOptions &options, JobKind kind,
                      const std::function<void(BatchPlan &plan)> &prepareOwn, BatchPlan &plan) {
    Prepare(options, kind, prepareOwn, plan);
}

void LoadSourceProfile(const QString &path, BatchPlan &plan) {
    plan.Source = std::make_unique<Profile>(LoadProfile(path));
    plan.SourceFile = path;
}

void TakeWriteFlagsInto(const WriteFlags &flags, JobDescription &job) {
    job.DryRun = flags.DryRun;
    job.Force = flags.Force;
    job.ReadBack = flags.Verify;
}

int RunOnDevices(const DeviceRunOptions &options, JobKind kind,
                 const std::function<void(BatchPlan &plan)> &prepareOwn) {
    BatchPlan plan;
    try {
        Prepare(options, kind, prepareOwn, plan);
    } catch (const FileFailure &failure) {
        PrintErr(failure.Message);
        return failure.Exit;
    }
    BatchRunner runner(options, plan);
    return runner.Run();
}
