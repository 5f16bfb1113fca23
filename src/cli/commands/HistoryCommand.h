#pragma once

// The history on the command line: the options that choose the store and ask it questions,
// the writer of a run (started before the first device, drained before the process exits), the
// `history` command (a listing, `history show ID`, `history --sync`) and the profile a
// `restore` writes.

#include "CliOptions.h"
#include "DeviceJob.h"
#include "commands/Command.h"
#include "history/HistoryLocation.h"
#include "history/HistoryWriter.h"
#include "profile/Profile.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// --history, the filters and formats of `history`, and restore's --from.
QList<QCommandLineOption> HistoryCommandLineOptions();

// Takes those options into `options` once the command is known; `positional` holds what
// follows the command (`history show ID` takes its two words from it). Throws UsageError for an
// option given to a command it is not for, a time that cannot be read, and the like.
void TakeHistoryOptions(const QCommandLineParser &parser, QStringList &positional,
                        const Command &command, CliOptions &options);

// The store a run records into: --history, else PROGRAMATOR_HISTORY, else the default file.
// Throws HistoryLocationError.
HistoryLocation HistoryLocationFor(const CliOptions &options);

// The writer of this run, started; nullptr when the history is off.
std::unique_ptr<HistoryWriter> StartHistoryWriter(const HistoryLocation &location);
// Drains the writer's queue and ends it; when records could not be stored, one warning line on
// standard error says how many wait in the spool and how to send them.
void FinishHistoryWriter(std::unique_ptr<HistoryWriter> &writer);

// `programator-cli history ...`: returns the exit status.
int RunHistory(const CliOptions &options);

// `history`: the recorded operations, one record as a profile, or the spool sent.
class HistoryCommand : public Command {
public:
    QString Name() const override { return QStringLiteral("history"); }
    CliCommand Id() const override { return CliCommand::History; }
    // --port filters the records.
    unsigned Groups() const override { return kPortOptions; }
    int Run(const CliOptions &options) const override { return RunHistory(options); }
};

// A restore that cannot start: the message and the exit status.
struct RestoreFailure {
    int Exit;
    QString Message;
};

// The configuration the device had before each record of --from, one block per record, as the
// profile the restore writes; with --include-secrets the GPRS password and SIM PIN of the
// profile given with it; and in `records` the records it comes from, with the tracker each was
// made on. Throws RestoreFailure, also for a --block no record holds.
Profile RestoreProfile(const CliOptions &options, QList<RestoredRecord> *records);
