#pragma once

// The options of programator-cli, each defined once, in groups that a command takes or
// refuses, and the small records the shared groups parse into. --json belongs to every
// command. A command's own options record holds the records of the groups it takes; the
// parser refuses every option of a group the command does not take ("--trace is only for read,
// write and verify.") before the command reads its own.

#include "link/FieldError.h"
#include "session/DeviceSession.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

class Command;

// The options that belong to some commands only.
enum OptionGroup : unsigned {
    kPortOptions = 1u << 0,         // --port, --ports-from
    kBlockOptions = 1u << 1,        // --block
    kTraceOptions = 1u << 2,        // --trace
    kBatchOptions = 1u << 3,        // --watch, --report
    kVarsOptions = 1u << 4,         // --vars
    kOutputOptions = 1u << 5,       // -o
    kSecretOptions = 1u << 6,       // --include-secrets
    kWriteOptions = 1u << 7,        // --dry-run, --no-verify, --force
    kHistoryStoreOptions = 1u << 8, // --history
    kHistoryQueryOptions = 1u << 9, // --phone, --device-code, --since, ... --sync, --after
    kRestoreOptions = 1u << 10,     // --from
    kUnitOptions = 1u << 11,        // --unit
    kLabelOptions = 1u << 12,       // --label, --printer
    kStationJobOptions = 1u << 15,  // --init
};

struct CommandLineOptions {
    CommandLineOptions();

    // Where: the devices.
    QCommandLineOption Port;
    QCommandLineOption PortsFrom;
    // What: the blocks, and the line's bytes.
    QCommandLineOption Block;
    QCommandLineOption Trace;
    // Many devices.
    QCommandLineOption Vars;
    QCommandLineOption Watch;
    QCommandLineOption Report;
    // read
    QCommandLineOption Output;
    QCommandLineOption Secrets;
    // write
    QCommandLineOption DryRun;
    QCommandLineOption NoVerify;
    QCommandLineOption Force;
    // write: a label for each unit that passed, and where it goes.
    QCommandLineOption Label;
    QCommandLineOption Printer;
    // Every command.
    QCommandLineOption Json;
    // The history: its store, the questions `history` asks it, and the records of a restore.
    QCommandLineOption History;
    QCommandLineOption Phone;
    QCommandLineOption DeviceCode;
    // A unit's identity: the one device's unit (write), the records of one unit (history).
    QCommandLineOption Unit;
    QCommandLineOption Since;
    QCommandLineOption Until;
    QCommandLineOption Outcome;
    QCommandLineOption Last;
    QCommandLineOption Csv;
    QCommandLineOption Sync;
    QCommandLineOption After;
    QCommandLineOption From;
    // station-job
    QCommandLineOption Init;

    // In the order --help lists them.
    QList<QCommandLineOption> InHelpOrder() const;
};

// The command line as a command reads it: the options parsed, the command's word, and the
// words that follow it (`history show ID` takes two of them; the files are the rest).
struct CommandLine {
    const QCommandLineParser &Parser;
    const CommandLineOptions &Options;
    QString Word;
    QStringList Positional;
};

// Thrown for bad usage: the message goes to standard error and the exit status is 2.
struct UsageError {
    QString Message;
};

// Refuses an option given to a command that does not take its group. Throws UsageError.
void RefuseOptionsNotTaken(const CommandLine &line, const Command &command);

// --port and --ports-from.
struct PortOptions {
    // The paths the ports are opened by, each device once.
    QStringList Ports;
    // The ports as the user named them.
    QStringList Given;
};
// `mustExist`: a bare name found neither in the working directory nor in /dev is refused (a
// device command); the history's listing looks in both places instead. Throws UsageError.
PortOptions TakePorts(const CommandLine &line, bool mustExist);

// --block, each block once, in the order given; empty: every block. Throws UsageError.
QList<BlockId> TakeBlocks(const CommandLine &line);

// --watch, --report and --vars: many devices, or devices yet to come.
struct BatchOptions {
    QString WatchPattern;
    QString ReportFile;
    // Per-device values (CSV); empty without.
    QString VarsFile;
};
BatchOptions TakeBatch(const CommandLine &line);

// --dry-run, --no-verify, --force.
struct WriteFlags {
    bool DryRun = false;
    bool Verify = true;
    bool Force = false;
};
WriteFlags TakeWriteFlags(const CommandLine &line);

// The access codes, from the environment only: other users can read a process's arguments.
struct CodeOptions {
    AccessCodes Codes;
    // PROGRAMATOR_NEW_CODE was set; otherwise a device's new code is its current one.
    bool NewCodeGiven = false;
};
CodeOptions TakeCodes();

// --unit, --label and --printer of a write: the unit's identity and its label.
struct LabelOptions {
    // The unit's identity; empty when not given.
    QString Unit;
    // The template and the printer, both or neither; empty without a label.
    QString Template;
    QString Printer;
};
// Throws UsageError for --label without --printer or the other way round, and for an empty
// --unit.
LabelOptions TakeLabelOptions(const CommandLine &line);

// The option groups every device command takes.
inline constexpr unsigned kDeviceGroups =
    kPortOptions | kBlockOptions | kTraceOptions | kBatchOptions | kHistoryStoreOptions;

// What every device command's options hold: where the devices are, which blocks, the trace,
// the batch, the access codes, the history's store and the form of the results.
struct DeviceRunOptions {
    PortOptions Ports;
    // Empty: every block (of the profile, for write and verify).
    QList<BlockId> Blocks;
    QString TraceFile;
    BatchOptions Batch;
    CodeOptions Codes;
    // --history, over PROGRAMATOR_HISTORY; null when not given.
    QString HistoryStore;
    bool Json = false;

    // Several devices, or devices yet to come: the run ends with a summary of them.
    bool IsBatch() const;
};

// --history: the store, over PROGRAMATOR_HISTORY; null when not given.
QString TakeHistoryStore(const CommandLine &line);

// The files that follow the command, as many as it takes. Throws UsageError.
QStringList TakeFiles(const CommandLine &line, int files);
