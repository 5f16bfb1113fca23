/*
 * Carries out the port listing, the device runs (read, write, verify, restore) and the comparison
 * of two profiles, and returns the exit status of each. A device run first loads and checks its
 * inputs and output paths, and a FileFailure there ends it before a device thread starts. Then
 * each device gets a thread that calls RunDeviceJob() and posts its progress and result back to
 * the main thread through one context object. The shared state of the run is changed on the main
 * thread, which is why it has no locks. Once no thread is running, the results are summed up,
 * reported and folded into one status.
 */
#include "Commands.h"

#include "DeviceJob.h"
#include "HistoryCommand.h"
#include "Output.h"
#include "OutputFiles.h"
#include "Stopping.h"
#include "Summary.h"
#include "Vars.h"
#include "Watch.h"
#include "link/PortNaming.h"
#include "profile/FileSave.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QSerialPortInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// BlocksToHandle() walks this list, so blocks are handled in this order however they were asked
// for: "slave, encoder" becomes encoder, then slave.
const QList<BlockId> kAllBlocks = {BlockId::Encoder, BlockId::Master, BlockId::Slave};

// Ends a command during its preparation: RunDevices() and RunDiff() catch it, print Message to
// standard error and return Exit. Errors of other types are turned into this one, with the file's
// path put in front where there is one.
struct FileFailure {
    int Exit;
    QString Message;
};

QByteArray ReadWholeFile(const QString &path) {
    QFile file(path);
    if (path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            throw FileFailure{
                kExitUsage, QCoreApplication::translate("Commands", "Cannot read standard input.")};
        }
        return file.readAll();
    }
    // isFile() is also false for a directory or a named pipe, so those get this message too. Piped
    // input has to come in as "-".
    if (!QFileInfo(path).isFile()) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("Commands", "%1: no such file.").arg(path)};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("Commands", "%1: cannot be read (%2).")
                              .arg(path, file.errorString())};
    }
    return file.readAll();
}

// The whole file, read and checked before any port is opened.
Profile LoadProfile(const QString &path) {
    // Read outside the try block: a FileFailure from here already names the path and passes
    // through as it is, while a ProfileError does not and gets the path added below.
    const QByteArray bytes = ReadWholeFile(path);
    try {
        return ProfileFromJson(bytes);
    } catch (const ProfileError &error) {
        throw FileFailure{kExitUsage, path + QStringLiteral(": ") + error.Message()};
    }
}

bool ProfileHolds(const Profile &profile, BlockId block) {
    switch (block) {
    case BlockId::Encoder:
        return profile.Encoder.has_value();
    case BlockId::Master:
        return profile.Master.has_value();
    case BlockId::Slave:
        // The slave's answer stands after the switch so that the function returns on every path. A
        // block added to BlockId needs its own case here, or it would be answered with the
        // slave's.
        break;
    }
    return profile.Slave.has_value();
}

// The blocks a command works on: those asked for (all by default), and for a profile only
// those it holds. Asking for a block the profile does not hold is a mistake worth stopping for.
QList<BlockId> BlocksToHandle(const CliOptions &options, const Profile *profile,
                              const QList<BlockId> &varsBlocks) {
    // For a profile holding only the encoder: with nothing asked, the result is the encoder; with
    // varsBlocks naming the slave, it is encoder and slave; with the master asked for, it throws.
    QList<BlockId> blocks;
    for (const BlockId block : kAllBlocks) {
        const bool asked = options.Blocks.isEmpty() || options.Blocks.contains(block);
        if (!asked) {
            continue;
        }
        // A read passes no profile and so gets all the blocks asked for. A block missing from the
        // profile still counts when varsBlocks names it, since its content then comes from the
        // vars file or from a new access code.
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
    // Reached only when no block was named, as a named block has by now been added or has thrown.
    // The callers may therefore take the first element of the result. Files is read with value(0),
    // which gives an empty string for an empty list, because a restore's profile does not come
    // from Files.
    if (blocks.isEmpty()) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("Commands", "%1: the profile holds no block.")
                              .arg(options.Files.value(0))};
    }
    return blocks;
}

// The order of severity is not the numeric order of the statuses: a device failure outranks bad
// usage, then come an interruption and a difference. So a stop together with a device failure
// gives the device failure, although the stop has the higher number. On equal rank the first
// argument is kept.
int Worst(int a, int b) {
    const auto rank = [](int status) {
        return status == kExitDevice        ? 4
               : status == kExitUsage       ? 3
               : status == kExitInterrupted ? 2
               : status == kExitDiffers     ? 1
                                            : 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

} // namespace

namespace {

QStringList ChoicesText(const PortListing &entry) {
    QStringList names;
    for (const int index : entry.choices) {
        // The indexes count from 0 and the names from 1: index 0 reads "COM 1".
        names.append(QStringLiteral("COM %1").arg(index + 1));
    }
    return names;
}

} // namespace

QStringList PortsTable(const QList<PortListing> &listing) {
    // An empty field becomes "-", so a row keeps its eight columns for tools that split on blanks
    // or tabs, and a missing value does not shift the ones after it.
    const auto orDash = [](const QString &text) {
        return text.isEmpty() ? QStringLiteral("-") : text;
    };
    QStringList lines{
        QStringLiteral("PATH\tDESCRIPTION\tMANUFACTURER\tSERIAL\tVID:PID\tWINDOW\tBY-ID\tBY-PATH")};
    for (const PortListing &entry : listing) {
        const DetectedPort &port = entry.port;
        // The order has to follow the header line above, as nothing else ties a value to its
        // column.
        lines.append(QStringList{port.path, orDash(port.description), orDash(port.manufacturer),
                                 orDash(port.serialNumber), orDash(VidPidText(port)),
                                 orDash(ChoicesText(entry).join(QStringLiteral(", "))),
                                 orDash(port.byId.join(QStringLiteral(", "))),
                                 orDash(port.byPath.join(QStringLiteral(", ")))}
                         .join(QLatin1Char('\t')));
    }
    return lines;
}

QByteArray PortsJson(const QList<PortListing> &listing) {
    QJsonArray array;
    for (const PortListing &entry : listing) {
        const DetectedPort &port = entry.port;
        // Unlike the table, missing texts stay empty strings and lists stay arrays, so a script
        // need not know about "-" or split on commas.
        array.append(QJsonObject{
            {QStringLiteral("path"), port.path},
            {QStringLiteral("description"), port.description},
            {QStringLiteral("manufacturer"), port.manufacturer},
            {QStringLiteral("serial"), port.serialNumber},
            {QStringLiteral("vid_pid"), VidPidText(port)},
            {QStringLiteral("usb"), port.usbAdapter},
            {QStringLiteral("window_choices"), QJsonArray::fromStringList(ChoicesText(entry))},
            {QStringLiteral("by_id"), QJsonArray::fromStringList(port.byId)},
            {QStringLiteral("by_path"), QJsonArray::fromStringList(port.byPath)}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

int RunPorts(const CliOptions &options) {
    const QList<PortListing> listing = ListDetectedPorts(DetectSerialPorts(), DetectPortChoices());
    // Handled before the empty check, so a script gets an empty array, not silence, when there are
    // no ports.
    if (options.Json) {
        PrintOut(QString::fromUtf8(PortsJson(listing)));
        return kExitOk;
    }
    // Finding no port is not a failure: the note goes to standard error, standard output stays
    // empty and the status is kExitOk.
    if (listing.isEmpty()) {
        PrintErr(QCoreApplication::translate("Commands", "No serial port detected."));
        return kExitOk;
    }
    for (const QString &line : PortsTable(listing)) {
        PrintOut(line);
    }
    return kExitOk;
}

namespace {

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
        // Both checks below compare the keys of this map with options.Ports as plain strings, so
        // the keys have to be written as the run's own port paths.
        byPort = VarsByPort(table, detected, options.Ports);
    } catch (const VarsError &error) {
        throw FileFailure{kExitUsage, options.VarsFile + QStringLiteral(": ") + error.Message};
    }
    // With ports A and B, rows for A and C stop here because of C. A row for A alone passes this
    // loop and stops at the next one, because B has none.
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

QString SerialOf(const QList<DetectedPort> &detected, const QString &port) {
    // The port may be named by a link to the device the system lists (by-id, by-path).
    const QString device = ResolvedPortPath(port);
    // The listed paths are resolved too, so two names for one device meet at the same path. A port
    // that is not in the list gives an empty serial number; that is also the case for a
    // single-device run, where RunDevices() leaves the list empty.
    for (const DetectedPort &entry : detected) {
        if (ResolvedPortPath(entry.path) == device) {
            return entry.serialNumber;
        }
    }
    return {};
}

// A device's codes: its row's, else those of the environment. A row's current code alone also
// stays the device's code, unless PROGRAMATOR_NEW_CODE asks for another.
AccessCodes CodesFor(const CliOptions &options, const DeviceVars *vars) {
    // The later steps override the earlier ones. With environment code E and row code R, the
    // result is current R and new R; if the environment also asks for new code N, it is current R
    // and new N; a new code in the row wins over both.
    AccessCodes codes = options.Codes;
    if (vars == nullptr) {
        return codes;
    }
    if (vars->Code) {
        codes.Current = *vars->Code;
        // Without this, New would keep the value from the environment, and a device with its own
        // code would be given the shared one.
        if (!options.NewCodeGiven) {
            codes.New = codes.Current;
        }
    }
    if (vars->NewCode) {
        codes.New = *vars->NewCode;
    }
    return codes;
}

// Whether any device of the run is to take an access code other than its current one.
bool AnyNewCode(const CliOptions &options, const VarsTable &table) {
    // Codes are written as hex digits, so a difference in letter case alone is not a new code.
    const auto isNew = [](const AccessCodes &codes) {
        return codes.New.compare(codes.Current, Qt::CaseInsensitive) != 0;
    };
    // Without a vars file, the environment's codes hold for the whole run and one comparison
    // settles it. With one, a single row that changes its code is enough.
    if (options.VarsFile.isEmpty()) {
        return isNew(options.Codes);
    }
    // With a vars file every device goes by its row, or is not touched.
    return std::any_of(table.Rows.cbegin(), table.Rows.cend(),
                       [&](const DeviceVars &row) { return isNew(CodesFor(options, &row)); });
}

bool ProfilesToStandardOutput(const CliOptions &options) {
    return options.OutputFile.isEmpty() || options.OutputFile == QLatin1String("-");
}

// Every file the run is to write is tried before the first byte goes to a device: a run that
// could not keep its profiles, its report or its trace sends nothing.
void CheckOutputPaths(const CliOptions &options) {
    // Throws, so the first path that fails ends the check. The error text is filled in by
    // whichever test has just failed.
    const auto refuse = [](const QString &path, const QString &error) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("Commands", "%1: cannot be written (%2).")
                              .arg(path, error)};
    };
    QString error;
    if (options.Command == CliCommand::Read && !ProfilesToStandardOutput(options)) {
        // An existing directory is tried as a place for new files, since the names of the profiles
        // are not known until the devices have been read.
        if (QFileInfo(options.OutputFile).isDir()) {
            if (!CanCreateFilesIn(options.OutputFile, &error)) {
                refuse(options.OutputFile, error);
            }
        } else if (options.Ports.size() > 1 || !options.WatchPattern.isEmpty()) {
            // A single file name cannot hold several profiles: the second device's would replace
            // the first's.
            throw FileFailure{kExitUsage,
                              QCoreApplication::translate(
                                  "Commands", "Reading several ports, or watching for them, needs "
                                              "-o DIR, an existing directory: one profile per "
                                              "device.")};
        } else if (!CanSaveFile(options.OutputFile, &error)) {
            refuse(options.OutputFile, error);
        }
    }
    if (!options.ReportFile.isEmpty() && !CanSaveFile(options.ReportFile, &error)) {
        refuse(options.ReportFile, error);
    }
    // What follows concerns the trace alone, so a new check for another output has to go above
    // this return.
    if (options.TraceFile.isEmpty()) {
        return;
    }
    if (!options.WatchPattern.isEmpty()) {
        // Each device found gets its own file when it comes; the directory is known now.
        const QString directory = QFileInfo(options.TraceFile).absolutePath();
        if (!CanCreateFilesIn(directory, &error)) {
            refuse(options.TraceFile, directory + QStringLiteral(": ") + error);
        }
    }
    for (const QString &port : options.Ports) {
        // The trace path depends on the port, so a run over several devices tries the path of each
        // one.
        const QString path = TraceFileFor(options, port);
        if (!CanAppendTo(path, &error)) {
            refuse(path, error);
        }
    }
}

// Builds a text such as "PORT BLOCK STEP [###.......]". The bar is left out when total is 0, which
// also keeps the division below from dividing by zero.
QString ProgressText(const QString &port, BlockId block, const QString &step, int done, int total) {
    QString text = port + QLatin1Char(' ') + BlockName(block) + QLatin1Char(' ') + StepText(step);
    if (total > 0) {
        const int width = 10;
        // Multiplied before dividing, as whole numbers would otherwise give 0 until the end: 3 of
        // 8 is 30 / 8, so 3 marks and 7 dots. The bar stays ten characters wide as long as done
        // lies between 0 and total.
        const int filled = done * width / total;
        text += QStringLiteral(" [%1%2]").arg(QString(filled, QLatin1Char('#')),
                                              QString(width - filled, QLatin1Char('.')));
    }
    return text;
}

} // namespace

// Works in three stages: prepare and check, run the devices under an event loop, then sum up. The
// lambdas and threads below hold references to this function's local variables, so it must not
// return while a device thread is running; the running counter and the loop see to that.
int RunDevices(const CliOptions &options) {
    const bool watching = !options.WatchPattern.isEmpty();
    const bool batch = options.IsBatch();
    // Stays null for a read. The device threads share this one object through a plain pointer, so
    // it must not be changed or replaced once the first job has started.
    std::unique_ptr<Profile> profile;
    QList<BlockId> blocks;
    VarsTable varsTable;
    QMap<QString, DeviceVars> varsByPort;
    QList<DetectedPort> detected;
    HistoryLocation historyLocation;
    try {
        // The inner try turns the errors of the history and restore code into a FileFailure, so
        // that the outer catch is the one place that prints and returns.
        try {
            historyLocation = HistoryLocationFor(options);
            if (options.Restore) {
                profile = std::make_unique<Profile>(RestoreProfile(options));
            }
        } catch (const HistoryLocationError &error) {
            throw FileFailure{kExitUsage, error.Message};
        } catch (const RestoreFailure &failure) {
            throw FileFailure{failure.Exit, failure.Message};
        }
        // A restore has already filled the profile, although its Command is Write, and so does not
        // load a file here.
        if (options.Command != CliCommand::Read && !profile) {
            profile = std::make_unique<Profile>(LoadProfile(options.Files.constFirst()));
        }
        // A vars file makes the run a batch, so the list is filled before MatchVars() needs it. A
        // single plain device is opened by its path without this lookup.
        if (batch) {
            detected = DetectSerialPorts();
        }
        QList<BlockId> varsBlocks;
        if (!options.VarsFile.isEmpty()) {
            varsTable = LoadVars(options.VarsFile);
            if (!watching) {
                varsByPort = MatchVars(options, varsTable, detected);
            }
            // Gathers the blocks over all rows, because the whole run works with one list of
            // blocks: a block given in a single row is added for the other devices as well.
            for (const DeviceVars &row : std::as_const(varsTable.Rows)) {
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
        const bool newCode = options.Command == CliCommand::Write && AnyNewCode(options, varsTable);
        if (newCode) {
            for (const BlockId block : {BlockId::Encoder, BlockId::Master}) {
                if (!varsBlocks.contains(block)) {
                    varsBlocks.append(block);
                }
            }
        }
        blocks = BlocksToHandle(options, profile.get(), varsBlocks);
        // Both blocks were added just above, so they can be missing only when the user named other
        // blocks: with the slave alone asked for and a new code set, the run stops here.
        if (newCode && !blocks.contains(BlockId::Encoder) && !blocks.contains(BlockId::Master)) {
            throw FileFailure{kExitUsage,
                              QCoreApplication::translate(
                                  "Commands", "A new access code travels only in the encoder and "
                                              "master writes, and this run writes neither.")};
        }
        // The last step of the preparation. The history writer and the device threads start
        // further down, so a refusal here leaves them unstarted.
        CheckOutputPaths(options);
    } catch (const FileFailure &failure) {
        PrintErr(failure.Message);
        return failure.Exit;
    }
    // Settled once for the run, so that each profile is saved the same way even if the path
    // changes on disk meanwhile.
    const bool profilesIntoDirectory = options.Command == CliCommand::Read &&
                                       !ProfilesToStandardOutput(options) &&
                                       QFileInfo(options.OutputFile).isDir();

    // A single device keeps its one progress line; a batch shows a line per device on a
    // terminal, and elsewhere a line per ended step.
    ProgressLine progressLine;
    LiveLines liveLines;
    QHash<QString, QString> progressTexts;
    // Joins the texts in the order of options.Ports, not in that of the hash, so that they do not
    // change places between updates.
    const auto redraw = [&] {
        QStringList parts;
        for (const QString &port : options.Ports) {
            if (progressTexts.contains(port)) {
                parts.append(progressTexts.value(port));
            }
        }
        progressLine.Show(parts.join(QStringLiteral(" | ")));
    };
    // Lives in the main thread and is the receiver of the queued calls below. Their bodies
    // therefore run one at a time in that thread's event loop, which is what lets them change the
    // displays, the results and the status without a mutex.
    QObject context;
    const ProgressFunction progress = [&](const QString &port, BlockId block, const QString &step,
                                          int done, int total) {
        // Built in the device's thread. The posted call takes port and text by value, because the
        // references given to this function may be gone by the time it runs.
        const QString text = ProgressText(port, block, step, done, total);
        QMetaObject::invokeMethod(
            &context,
            [&, port, text] {
                if (batch) {
                    liveLines.Set(port, text);
                    return;
                }
                progressTexts.insert(port, text);
                redraw();
            },
            Qt::QueuedConnection);
    };
    // Stays an empty function for a single device and on a terminal where the live lines are
    // shown, as the progress display covers those cases.
    StepFunction stepEnded;
    if (batch && !liveLines.Enabled()) {
        stepEnded = [&](const QString &port, BlockId block, const QString &step,
                        const QString &status) {
            // Printed whole by the main thread, so two devices never share a line.
            const QString line = port + QLatin1Char(' ') + BlockName(block) + QLatin1Char(' ') +
                                 StepText(step) + QStringLiteral(": ") + status;
            QMetaObject::invokeMethod(
                &context, [line] { PrintErr(line); }, Qt::QueuedConnection);
        };
    }
    // Output that stays: the live lines step aside for it.
    const auto printKept = [&](const std::function<void()> &print) {
        liveLines.Hide();
        progressLine.Clear();
        print();
        // Only the live lines come back here. The single progress line returns with its next step
        // or with the redraw() after a result.
        liveLines.Draw();
    };

    // Collects failures to save while the run goes on; the devices' own statuses are added after
    // the loop.
    int exit = kExitOk;
    // Only a whole read is kept: a device that failed or was stopped part-way leaves no file.
    const auto saveReadProfile = [&](DeviceResult &result) {
        if (options.Command != CliCommand::Read || result.Exit != kExitOk || result.Stopped) {
            return;
        }
        const QByteArray profileBytes = ProfileToJson(result.ReadProfile, options.IncludeSecrets);
        const QString &path = options.OutputFile;
        // Tested before the path is used, because "-" and an empty string are not file names.
        if (ProfilesToStandardOutput(options)) {
            // With --json the profile is part of the device's object.
            if (!options.Json) {
                // Written as raw bytes with their length, so the output is exactly what
                // ProfileToJson() gave, with no line end added. The flush passes it on before
                // anything else is printed.
                std::fwrite(profileBytes.constData(), 1, static_cast<size_t>(profileBytes.size()),
                            stdout);
                std::fflush(stdout);
            }
            return;
        }
        QString error;
        if (profilesIntoDirectory) {
            // Named after the port and the time, and never over another file: the next tracker
            // on the same adapter keeps its own.
            const QString name = ProfileFileName(result.Port, QDateTime::currentDateTimeUtc());
            // The name used is taken from the return value, and an empty one means failure.
            // SavedFile is set on the result itself, so the output, the summary and the report
            // made from it later can name the file.
            result.SavedFile =
                SaveNewFile(path, name, profileBytes, options.IncludeSecrets, &error);
            if (result.SavedFile.isEmpty()) {
                PrintErr(QCoreApplication::translate("Commands", "%1: cannot be written (%2).")
                             .arg(QDir(path).filePath(name), error));
                // The device's own result stays as it was, since the read succeeded; the failed
                // save counts in the status of the process.
                exit = Worst(exit, kExitUsage);
            }
            return;
        }
        if (!SaveProfileFile(path, profileBytes, options.IncludeSecrets, &error)) {
            PrintErr(QCoreApplication::translate("Commands", "%1: cannot be written (%2).")
                         .arg(path, error));
            exit = Worst(exit, kExitUsage);
            return;
        }
        result.SavedFile = path;
    };

    // One thread per device, each with its own event loop for its session's waits.
    std::unique_ptr<HistoryWriter> history;
    // Filled in the order in which devices finish or are refused.
    QList<DeviceResult> results;
    // Keeps the rows found while watching alive, as jobs hold plain pointers to them. With shared
    // pointers the rows stay where they are when the list grows and moves its elements.
    QList<std::shared_ptr<DeviceVars>> watchedVars;
    QEventLoop loop;
    // Counts device threads, not results. It is raised and lowered in the main thread.
    int running = 0;
    ArrivalTracker arrivals;
    QTimer poll;
    // A run over given ports ends with its last thread. A watch also needs a stop request, since
    // with no device at work it is just waiting for the next one.
    const auto finishIfDone = [&] {
        if (running == 0 && (!watching || StopRequested())) {
            loop.quit();
        }
    };
    // Runs in the main thread. It either records a refusal at once or starts one thread, and in
    // both cases arrivals.Finished() is called for the port in the end.
    const auto startJob = [&](const QString &port) {
        DeviceTask task;
        task.Port = port;
        task.Serial = SerialOf(detected, port);
        if (!options.VarsFile.isEmpty()) {
            QString refusal =
                QCoreApplication::translate("Commands", "%1 has no row for this device")
                    .arg(options.VarsFile);
            const auto row = varsByPort.constFind(port);
            if (row != varsByPort.cend()) {
                // Points into varsByPort, which is filled during the preparation and left alone
                // afterwards, so the address stays good while the thread runs.
                task.Vars = &row.value();
            } else if (watching) {
                // A device plugged in while watching: its row by path, slot or adapter serial.
                try {
                    const DeviceVars *found =
                        VarsForPort(varsTable, port, detected, MatchingPaths(options.WatchPattern));
                    if (found != nullptr) {
                        watchedVars.append(std::make_shared<DeviceVars>(*found));
                        task.Vars = watchedVars.constLast().get();
                    }
                } catch (const VarsError &error) {
                    refusal = options.VarsFile + QStringLiteral(": ") + error.Message;
                }
            }
            // The refusal goes into the results like any other outcome, so it shows in the summary
            // and the report and raises the exit status.
            if (task.Vars == nullptr) {
                // No row: this device is not touched rather than written with shared values.
                DeviceResult refused;
                refused.Port = port;
                refused.Serial = task.Serial;
                refused.Exit = kExitUsage;
                BlockOutcome outcome;
                // A result needs a block to carry the error, and the first will do.
                // BlocksToHandle() has made sure that there is one.
                outcome.Block = blocks.constFirst();
                outcome.Status = QStringLiteral("refused");
                outcome.Error = refusal;
                refused.Blocks.append(outcome);
                results.append(refused);
                printKept([&] {
                    PrintErr(port + QStringLiteral(": ") + outcome.Error + QLatin1Char('.'));
                });
                // No thread starts for this port, so the finished handler below will not make this
                // call.
                arrivals.Finished(port);
                return;
            }
        }
        task.Codes = CodesFor(options, task.Vars);
        // The history writer is created before the first call of startJob(), so this pointer is
        // already set. The writer has to outlive the threads and is finished only after the loop.
        task.History = history.get();
        // The task is copied into the thread because startJob() returns while the thread is still
        // running. The other names are references to variables of RunDevices(), which waits for
        // the threads.
        QThread *thread = QThread::create([&, task] {
            DeviceResult result =
                RunDeviceJob(options, profile.get(), blocks, task, progress, stepEnded);
            // The result is copied into the queued call and handled in the main thread. The lambda
            // is mutable because saving the profile sets SavedFile on that copy.
            QMetaObject::invokeMethod(
                &context,
                [&, result]() mutable {
                    // The device's progress is taken away first, or printKept() would draw it
                    // again below its finished result.
                    progressTexts.remove(result.Port);
                    liveLines.Remove(result.Port);
                    printKept([&] {
                        // Saved at once, before the result that names its file is shown: a
                        // watch may run for hours.
                        saveReadProfile(result);
                        if (options.Json) {
                            PrintOut(QString::fromUtf8(
                                JsonResult(result, options.Command, options.IncludeSecrets)));
                            return;
                        }
                        const QStringList lines = HumanLines(result, options.Command);
                        for (const QString &line : lines) {
                            // A read may be sending its profile to standard output, so its
                            // messages go to standard error and a redirected profile stays valid
                            // JSON.
                            if (options.Command == CliCommand::Read) {
                                PrintErr(line);
                            } else {
                                PrintOut(line);
                            }
                        }
                    });
                    // Added after the save, so the copy kept for the summary and the report
                    // includes the saved file's name.
                    results.append(result);
                    if (!batch) {
                        redraw();
                    }
                },
                Qt::QueuedConnection);
        });
        // Also delivered to the main thread, and after the result, which the same thread queued
        // earlier. The counter therefore falls once the result is in the list, and the loop cannot
        // end before it.
        QObject::connect(thread, &QThread::finished, &context, [&, thread, port] {
            thread->deleteLater();
            arrivals.Finished(port);
            --running;
            finishIfDone();
        });
        // Counted before start(), so a device is part of the total from the moment its thread
        // exists.
        ++running;
        thread->start();
    };

    // The first stop request ends the polling and lets the jobs run out; a later one just tells
    // the user why the program is still there. Neither ends a thread by force, as a step cut short
    // could leave a device half written.
    InstallStopHandlers(&context, [&](int count) {
        if (count == 1) {
            printKept([] {
                PrintErr(QCoreApplication::translate(
                    "Commands", "Stopping: no new step starts; the steps under way finish first."));
            });
            poll.stop();
            // A watch with no device at work has no thread whose end would quit the loop, so it is
            // checked here.
            finishIfDone();
            return;
        }
        printKept([] {
            PrintErr(SlaveWritesInFlight() > 0
                         ? QCoreApplication::translate(
                               "Commands", "A slave write cannot be stopped between its two "
                                           "frames; it ends in a moment.")
                         : QCoreApplication::translate("Commands",
                                                       "Still finishing the steps under way."));
        });
    });

    // Started before the first device, so that its store is open when the first record comes.
    history = StartHistoryWriter(historyLocation);
    for (const QString &port : options.Ports) {
        startJob(port);
    }
    if (watching) {
        printKept([&] {
            PrintErr(
                QCoreApplication::translate("Commands", "Watching %1 for devices; Ctrl-C ends.")
                    .arg(options.WatchPattern));
        });
        // Polling, not a file-system watch: /dev entries of USB adapters come and go through
        // the kernel, and a few stat calls every 200 ms cost next to nothing.
        poll.setInterval(200);
        const auto pollOnce = [&] {
            // A timeout already on its way when the stop request came could still arrive; it must
            // not start another device.
            if (StopRequested()) {
                return;
            }
            const QStringList present = MatchingPaths(options.WatchPattern);
            const QStringList fresh = arrivals.Arrivals(present);
            if (!fresh.isEmpty()) {
                // Refreshed before the jobs start, because startJob() looks up the serial number
                // and the vars row in this list, and the one made earlier does not know the new
                // device.
                detected = DetectSerialPorts();
            }
            for (const QString &port : fresh) {
                startJob(port);
            }
        };
        QObject::connect(&poll, &QTimer::timeout, &context, pollOnce);
        poll.start();
        // The first look comes as soon as the loop runs, so devices already plugged in do not wait
        // for the first timer interval.
        QTimer::singleShot(0, &context, pollOnce);
    }
    // With no thread running and no watch, nothing would call quit(), and the loop would wait for
    // ever.
    if (running > 0 || watching) {
        loop.exec();
    }
    // The last results were queued before their threads finished; deliver them.
    QCoreApplication::processEvents();
    liveLines.Hide();
    progressLine.Clear();

    // The summary follows the order the ports were given in (or came in, when watching).
    if (!watching) {
        std::stable_sort(results.begin(), results.end(),
                         [&](const DeviceResult &a, const DeviceResult &b) {
                             return options.Ports.indexOf(a.Port) < options.Ports.indexOf(b.Port);
                         });
    }
    // Joins the devices' statuses to a failed save that may already be in exit: a run whose reads
    // all passed but whose file could not be written still ends with kExitUsage.
    for (const DeviceResult &result : std::as_const(results)) {
        exit = Worst(exit, result.Exit);
    }
    if (batch) {
        for (const QString &line : SummaryLines(results)) {
            PrintErr(line);
        }
    }
    // Written after the sort and after the last result, so the report has the same order and
    // content as the summary. Failing to write it changes the status but leaves the summary
    // printed.
    if (!options.ReportFile.isEmpty()) {
        QByteArray bytes;
        QString error;
        ReportFor(options.ReportFile, results, &bytes);
        if (!SaveFileWhole(options.ReportFile, bytes, false, &error)) {
            PrintErr(QCoreApplication::translate("Commands", "%1: cannot be written (%2).")
                         .arg(options.ReportFile, error));
            exit = Worst(exit, kExitUsage);
        }
    }
    // Every record handed over is stored or spooled before the process ends, after Ctrl-C too.
    FinishHistoryWriter(history);
    // A stop request decides the status, whatever the devices' results had added up to.
    return StopRequested() ? kExitInterrupted : exit;
}

namespace {

// A checked profile file as "block.Field[i]" -> value, so two files compare key by key
// whatever order or spacing they were written in.
QMap<QString, QJsonValue> FlattenProfile(const QByteArray &bytes) {
    // For {"slave": {"PhoneNumber": "1"}, "master": {"RoutePort": [5, 6]}} the keys are
    // slave.PhoneNumber, master.RoutePort[0] and master.RoutePort[1]. The bytes have to be checked
    // beforehand: text that is not JSON would give an empty map here, not an error.
    QMap<QString, QJsonValue> keys;
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    for (auto block = root.begin(); block != root.end(); ++block) {
        // Top-level values that are not objects belong to no block and are left out of the
        // comparison.
        if (!block.value().isObject()) {
            continue;
        }
        const QJsonObject fields = block.value().toObject();
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            const QString key = block.key() + QLatin1Char('.') + field.key();
            if (field.value().isArray()) {
                // One key per element, so that a change in a table is reported at its index and
                // not as two whole tables.
                const QJsonArray table = field.value().toArray();
                for (qsizetype i = 0; i < table.size(); ++i) {
                    keys.insert(key + QStringLiteral("[%1]").arg(i), table.at(i));
                }
            } else {
                keys.insert(key, field.value());
            }
        }
    }
    return keys;
}

// `absent` stands for a key the file does not hold: "(absent)" for scripts, in the run's
// language for people.
QString ValueText(const QJsonValue &value, const QString &absent = QStringLiteral("(absent)")) {
    if (value.isUndefined()) {
        return absent;
    }
    if (value.isString()) {
        return value.toString();
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    // Seventeen significant digits tell any two doubles apart, so two values that differ cannot be
    // printed alike. Whole numbers stay plain: 5060 gives "5060".
    return QString::number(value.toDouble(), 'g', 17);
}

} // namespace

int RunDiff(const CliOptions &options) {
    QList<QByteArray> files;
    try {
        for (const QString &path : options.Files) {
            const QByteArray bytes = ReadWholeFile(path);
            try {
                // Called for its checks alone, and the profile it returns is dropped. The
                // comparison works on the file's own keys, so it can also tell that a key is
                // missing.
                ProfileFromJson(bytes);
            } catch (const ProfileError &error) {
                throw FileFailure{kExitUsage, path + QStringLiteral(": ") + error.Message()};
            }
            files.append(bytes);
        }
    } catch (const FileFailure &failure) {
        PrintErr(failure.Message);
        return failure.Exit;
    }
    // Needs exactly the two files the command takes; at() does not allow for a shorter list.
    const QMap<QString, QJsonValue> a = FlattenProfile(files.at(0));
    const QMap<QString, QJsonValue> b = FlattenProfile(files.at(1));
    QStringList keys = a.keys() + b.keys();
    // A key found in both files would otherwise be compared and reported twice.
    keys.removeDuplicates();
    keys.removeAll(QStringLiteral("programator-profile"));
    // Sorted as text, which gives a steady order but puts RoutePort[10] before RoutePort[2].
    std::sort(keys.begin(), keys.end());
    QList<FieldDifference> differences;
    QList<FieldDifference> shown;
    const QString absent = QCoreApplication::translate("Commands", "(absent)");
    for (const QString &key : keys) {
        // The Undefined default marks a missing key. The usual default would be a JSON null, and a
        // missing key could not be told from a null in the file.
        const QJsonValue left = a.value(key, QJsonValue(QJsonValue::Undefined));
        const QJsonValue right = b.value(key, QJsonValue(QJsonValue::Undefined));
        // Compares type as well as value, so the text "5" and the number 5 count as different.
        if (left == right) {
            continue;
        }
        // The leading dot makes the whole field name match, in whichever block it stands.
        const bool secret =
            key.endsWith(QLatin1String(".GprsPassword")) || key.endsWith(QLatin1String(".SimPin"));
        // The same difference is kept twice: once with the fixed "(absent)" for the JSON output,
        // and once with the translated word for people.
        differences.append({key, ValueText(left), ValueText(right), secret});
        shown.append({key, ValueText(left, absent), ValueText(right, absent), secret});
    }
    if (options.Json) {
        QJsonArray list;
        for (const FieldDifference &d : differences) {
            QJsonObject entry{{QStringLiteral("field"), d.Key}};
            // For a secret field the output says that it differs and leaves both values out.
            if (d.Secret) {
                entry.insert(QStringLiteral("secret"), true);
            } else {
                entry.insert(QStringLiteral("a"), d.Old);
                entry.insert(QStringLiteral("b"), d.New);
            }
            list.append(entry);
        }
        PrintOut(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("differs"), !differences.isEmpty()},
                                      {QStringLiteral("fields"), list}})
                .toJson(QJsonDocument::Compact)));
    } else {
        for (const FieldDifference &difference : std::as_const(shown)) {
            PrintOut(DifferenceText(difference));
        }
    }
    // A difference is a result, not an error, yet it gives its own status, so a script can test
    // for it without reading the output.
    return differences.isEmpty() ? kExitOk : kExitDiffers;
}
