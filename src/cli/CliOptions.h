#pragma once

// What the command line asked for, parsed and checked before any port is opened.

#include "ExitStatus.h"
#include "link/FieldError.h"
#include "session/DeviceSession.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

enum class CliCommand { Ports, Read, Write, Verify, Diff, History };

struct CliOptions {
    CliCommand Command = CliCommand::Ports;
    QStringList Ports;
    QList<BlockId> Blocks; // empty: every block (of the profile, for write and verify)
    QString OutputFile;    // read: "-" or empty for standard output
    QStringList Files;     // write/verify: the profile; diff: the two profiles
    // The ports as the user named them (--port, --ports-from); Ports holds the paths they are
    // opened by, each device once.
    QStringList GivenPorts;
    bool IncludeSecrets = false;
    bool DryRun = false;
    bool Verify = true;
    bool Force = false;
    bool Json = false;
    QString TraceFile;
    AccessCodes Codes;
    // PROGRAMATOR_NEW_CODE was set; otherwise a device's new code is its current one.
    bool NewCodeGiven = false;
    // Per-device values (CSV), a pattern of ports to watch for, and the report of a batch.
    QString VarsFile;
    QString WatchPattern;
    QString ReportFile;
    // restore: a write (Command is Write) of the configurations the history kept before the
    // records RestoreFrom names.
    bool Restore = false;
    QStringList RestoreFrom;
    // --history: the store, over PROGRAMATOR_HISTORY; null when not given.
    QString HistoryValue;
    // history: which records, in which form; `history show ID [--after]`; `history --sync`.
    QString HistoryPhone;
    QString HistoryDeviceCode;
    QString HistoryOutcome;
    QDateTime HistorySince;
    QDateTime HistoryUntil;
    int HistoryLast = 0;
    bool Csv = false;
    bool HistorySync = false;
    QString HistoryShowId;
    bool HistoryShowAfter = false;

    // Several devices, or devices yet to come: the run ends with a summary of them.
    bool IsBatch() const {
        return Ports.size() > 1 || !WatchPattern.isEmpty() || !VarsFile.isEmpty() ||
               !ReportFile.isEmpty();
    }
};

// Thrown for bad usage: the message goes to standard error and the exit status is 2.
struct UsageError {
    QString Message;
};

// Parses the arguments (argv without the program name's meaning). --help and --version are
// answered and exit inside.
CliOptions ParseCommandLine(const QStringList &arguments);

// Blocks by their names "encoder", "master", "slave".
BlockId BlockFromName(const QString &name, bool *ok);
