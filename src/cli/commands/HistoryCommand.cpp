#include "commands/HistoryCommand.h"

#include "Output.h"
#include "history/HistoryStore.h"
#include "link/PortNaming.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace {

const char kFromOption[] = "from";

void Usage(const QString &message) {
    throw UsageError{message};
}

// "2024-03-05" is that day from midnight, local time (the end of it for --until, so that the
// day is included); "2024-03-05T10:00", with seconds, milliseconds or a zone as ISO 8601 gives
// them, is that moment (local time when no zone is given).
QDateTime TimeFromText(const QString &option, const QString &text, bool untilEndOfDay) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid() && text.size() == 10) {
        return date.addDays(untilEndOfDay ? 1 : 0).startOfDay();
    }
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) {
        Usage(QCoreApplication::translate(
                  "HistoryCommand", "--%1 needs a date (2024-03-05) or a time (2024-03-05T10:00, "
                                    "2024-03-05T10:00:00Z); '%2' is neither.")
                  .arg(option, text));
    }
    return time;
}

HistoryLocation FileLocation(const QString &path) {
    HistoryLocation location;
    location.Path = path;
    return location;
}

QString OrDash(const QString &text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString CsvCell(const QString &text) {
    // One look at each character: a listing writes millions of cells.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    });
    if (plain) {
        return text;
    }
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The lines of a listing gather here and go out in large writes: a million records are a
// million lines, not a million writes (nor 100,000 of the C library's small ones).
constexpr qsizetype kListingWrite = 64 * 1024;

QByteArray &ListingBuffer() {
    static QByteArray buffer = [] {
        QByteArray bytes;
        bytes.reserve(2 * kListingWrite);
        return bytes;
    }();
    return buffer;
}

void FlushListing() {
    QByteArray &buffer = ListingBuffer();
    std::fwrite(buffer.constData(), 1, static_cast<size_t>(buffer.size()), stdout);
    std::fflush(stdout);
    // Emptied, its room kept.
    buffer.truncate(0);
}

void ListingLine(const QString &line) {
    QByteArray &buffer = ListingBuffer();
    buffer += line.toUtf8();
    buffer += '\n';
    if (buffer.size() >= kListingWrite) {
        FlushListing();
    }
}

QStringList TableHeader() {
    return {QCoreApplication::translate("HistoryCommand", "TIME"),
            QCoreApplication::translate("HistoryCommand", "ID"),
            QCoreApplication::translate("HistoryCommand", "STATION"),
            QCoreApplication::translate("HistoryCommand", "OPERATOR"),
            QCoreApplication::translate("HistoryCommand", "PORT"),
            QCoreApplication::translate("HistoryCommand", "PHONE"),
            QCoreApplication::translate("HistoryCommand", "BLOCK"),
            QCoreApplication::translate("HistoryCommand", "ACTION"),
            QCoreApplication::translate("HistoryCommand", "OUTCOME"),
            QCoreApplication::translate("HistoryCommand", "CHANGES"),
            QCoreApplication::translate("HistoryCommand", "REASON")};
}

QStringList TableRow(const HistoryRecord &record) {
    return {record.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            record.Id.left(8), OrDash(record.Station), OrDash(record.Operator), OrDash(record.Port),
            OrDash(record.Phone), BlockKey(record.Block), HistoryActionName(record.Action),
            HistoryOutcomeName(record.Outcome), OrDash(HistoryChangesText(record.Changed)),
            // A reason spans one line of the table, in the reader's language.
            HistoryReasonShown(record).simplified()};
}

QString TableLine(const QStringList &row, const QList<qsizetype> &widths) {
    QString line;
    for (qsizetype c = 0; c < row.size(); ++c) {
        line += c + 1 < row.size() ? row.at(c).leftJustified(widths[c] + 2) : row.at(c);
    }
    return line.trimmed();
}

// The table is read twice, from one snapshot of the store: once for the columns' widths, once
// to print, so that no more than one record is held at a time.
bool PrintTable(HistoryStore &store, const HistoryFilter &filter, bool missing) {
    const QStringList header = TableHeader();
    QList<qsizetype> widths;
    for (const QString &title : header) {
        widths.append(title.size());
    }
    const auto measure = [&](const HistoryRecord &record) {
        const QStringList row = TableRow(record);
        for (qsizetype c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row.at(c).size());
        }
        return true;
    };
    if (!missing && !store.Scan(filter, measure)) {
        return false;
    }
    ListingLine(TableLine(header, widths));
    return missing || store.Scan(filter, [&](const HistoryRecord &record) {
        ListingLine(TableLine(TableRow(record), widths));
        return true;
    });
}

// The columns of --csv: the names of --json, in its order, each with its cell.
bool PrintCsv(HistoryStore &store, const HistoryFilter &filter, bool missing) {
    QStringList names;
    for (const HistoryColumn *column : HistoryScriptColumns()) {
        names.append(QLatin1String(column->Script));
    }
    ListingLine(names.join(QLatin1Char(',')));
    return missing || store.Scan(filter, [](const HistoryRecord &record) {
        QString line;
        line.reserve(512);
        for (const HistoryColumn *column : HistoryScriptColumns()) {
            if (column != HistoryScriptColumns().constFirst()) {
                line += QLatin1Char(',');
            }
            line += CsvCell(column->CsvText(record));
        }
        ListingLine(line);
        return true;
    });
}

bool PrintJson(HistoryStore &store, const HistoryFilter &filter, bool missing) {
    return missing || store.Scan(filter, [](const HistoryRecord &record) {
        ListingLine(QString::fromUtf8(
            QJsonDocument(HistoryRecordJson(record)).toJson(QJsonDocument::Compact)));
        return true;
    });
}

// What waits in this station's spools: for `identity` (the store in use), and for every other
// store, each named, and in the earlier versions' spool, whose records name no store. Nothing
// is made to say so. `own` says the lines of the store in use too.
void SayWaiting(const QString &identity, bool own) {
    for (const WaitingSpool &spool : WaitingSpools(DefaultSpoolFolder(), LegacySpoolPath())) {
        // A count the translation can take (its plural forms want an int).
        const int count = static_cast<int>(spool.Count);
        if (count < 0) {
            PrintErr(QCoreApplication::translate("HistoryCommand", "The spool %1 cannot be read.")
                         .arg(spool.Path));
        } else if (spool.Target.isEmpty()) {
            PrintErr(QCoreApplication::translate(
                         "HistoryCommand",
                         "History: %n record(s) of an earlier version wait in the spool %1, "
                         "which does not say for which store; programator-cli history --sync "
                         "sends them to the store it is given.",
                         nullptr, count)
                         .arg(spool.Path));
        } else if (spool.Target == identity) {
            if (own) {
                PrintErr(QCoreApplication::translate(
                    "HistoryCommand",
                    "History: %n record(s) wait in the spool for this store; "
                    "programator-cli history --sync sends them.",
                    nullptr, count));
            }
        } else {
            PrintErr(QCoreApplication::translate(
                         "HistoryCommand",
                         "History: %n record(s) wait in the spool for another store, %1; "
                         "programator-cli history --sync --history %1 sends them.",
                         nullptr, count)
                         .arg(spool.Target));
        }
    }
}

int OpenForReading(HistoryStore &store, const HistoryLocation &location, bool *missing) {
    *missing = false;
    switch (store.Open(location, false)) {
    case HistoryStore::OpenResult::Opened:
        return kExitOk;
    case HistoryStore::OpenResult::Missing:
        *missing = true;
        return kExitOk;
    case HistoryStore::OpenResult::Unreachable:
    case HistoryStore::OpenResult::Refused:
        break;
    }
    PrintErr(QCoreApplication::translate("HistoryCommand", "History: %1")
                 .arg(store.Error().simplified()));
    return kExitDevice;
}

// Sends what waits for the store at `location`, and only that: its own spool, and the records
// of an earlier version's spool, which name no store (given to the store the user names by
// running this; never by a recording run).
int RunSync(const HistoryLocation &location) {
    const QString identity = HistoryStoreIdentity(location);
    HistoryStore own;
    const HistoryStore::OpenResult ownOpened =
        OpenSpool(own, DefaultSpoolFolder(), identity, false);
    HistoryStore legacy;
    const HistoryStore::OpenResult legacyOpened =
        legacy.Open(FileLocation(LegacySpoolPath()), false);
    for (const auto &[spool, opened] :
         {std::pair<HistoryStore *, HistoryStore::OpenResult>{&own, ownOpened},
          {&legacy, legacyOpened}}) {
        if (opened != HistoryStore::OpenResult::Opened &&
            opened != HistoryStore::OpenResult::Missing) {
            PrintErr(QCoreApplication::translate("HistoryCommand", "History: %1")
                         .arg(spool->Error().simplified()));
            return kExitDevice;
        }
    }
    const auto waiting = [&] {
        return (own.IsOpen() ? own.Count() : 0) + (legacy.IsOpen() ? legacy.Count() : 0);
    };
    if (waiting() == 0) {
        PrintErr(QCoreApplication::translate("HistoryCommand",
                                             "History: nothing waits in the spool for %1.")
                     .arg(location.Describe()));
        SayWaiting(identity, false);
        return kExitOk;
    }
    HistoryStore store;
    if (store.Open(location) != HistoryStore::OpenResult::Opened) {
        // A count the translation can take (its plural forms want an int).
        const int still = static_cast<int>(waiting());
        PrintErr(QCoreApplication::translate(
                     "HistoryCommand", "History: %1; %n record(s) still wait in the spool for it.",
                     nullptr, still)
                     .arg(store.Error().simplified()));
        SayWaiting(identity, false);
        return kExitDevice;
    }
    QString error;
    int sent = own.IsOpen() ? SyncSpool(store, own, &error) : 0;
    const int adopted = legacy.IsOpen() && error.isEmpty() ? SyncSpool(store, legacy, &error) : 0;
    sent += adopted;
    // Counted again: another process may have sent or spooled some meanwhile.
    const int left = static_cast<int>(waiting());
    QString line = QCoreApplication::translate("HistoryCommand", "History: %n record(s) sent to %1",
                                               nullptr, sent)
                       .arg(location.Describe());
    if (adopted > 0) {
        line += QCoreApplication::translate("HistoryCommand",
                                            " (%n of them from the spool of an earlier version, "
                                            "which did not say for which store)",
                                            nullptr, adopted);
    }
    line += left > 0 ? QCoreApplication::translate(
                           "HistoryCommand", "; %n record(s) still wait for it%1.", nullptr, left)
                           .arg(error.isEmpty()
                                    ? QString()
                                    : QStringLiteral(" (") + error.simplified() + QLatin1Char(')'))
                     : QCoreApplication::translate("HistoryCommand", "; none waits for it.");
    PrintErr(line);
    SayWaiting(identity, false);
    return left == 0 ? kExitOk : kExitDevice;
}

int RunShow(const CliOptions &options, const HistoryLocation &location) {
    HistoryStore store;
    bool missing = false;
    if (const int exit = OpenForReading(store, location, &missing); exit != kExitOk) {
        return exit;
    }
    const std::optional<HistoryRecord> record =
        missing ? std::nullopt : store.Get(options.HistoryShowId);
    if (!record) {
        PrintErr(QCoreApplication::translate("HistoryCommand", "History: %1.")
                     .arg(missing ? QCoreApplication::translate("HistoryCommand", "no record %1")
                                        .arg(options.HistoryShowId)
                                  : store.Error()));
        return kExitUsage;
    }
    const QByteArray &text = options.HistoryShowAfter ? record->After : record->Before;
    if (text.isEmpty()) {
        PrintErr((options.HistoryShowAfter
                      ? QCoreApplication::translate(
                            "HistoryCommand", "History: record %1 holds no configuration after it "
                                              "(%2 %3: %4).")
                      : QCoreApplication::translate(
                            "HistoryCommand", "History: record %1 holds no configuration before it "
                                              "(%2 %3: %4)."))
                     .arg(record->Id, HistoryActionName(record->Action), BlockKey(record->Block),
                          HistoryOutcomeName(record->Outcome)));
        return kExitUsage;
    }
    // The profile file as it was kept: `write` takes it as it stands.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
    return kExitOk;
}

// Every other name the records of the port the user named may be stored under, as the device
// commands take them as one port: the device behind it, and each port of the store that leads
// to that device (a link such as a simulator's d1.tty, or the kernel's name a link leads to).
// A bare name found nowhere now (an adapter unplugged) looks in both its places.
QStringList PortAliases(const QString &given, HistoryStore &store) {
    const QString here = QDir::currentPath();
    const QStringList places = PortNamedNowhere(given, here) ? PortPlaces(given, here)
                                                             : QStringList{PortPathFromUser(given)};
    QStringList devices;
    for (const QString &place : places) {
        devices.append(ResolvedPortPath(place));
    }
    QStringList aliases = places + devices;
    for (const QString &stored : store.RecordedPorts()) {
        if (devices.contains(ResolvedPortPath(stored))) {
            aliases.append(stored);
        }
    }
    aliases.removeDuplicates();
    return aliases;
}

} // namespace

QList<QCommandLineOption> HistoryCommandLineOptions() {
    return {
        QCommandLineOption(
            QStringLiteral("history"),
            QCoreApplication::translate("HistoryCommand",
                                        "The history store: a file, postgresql://user@host[:port]"
                                        "/dbname, or off (wins over PROGRAMATOR_HISTORY)."),
            QStringLiteral("VALUE")),
        QCommandLineOption(QStringLiteral("phone"),
                           QCoreApplication::translate("HistoryCommand",
                                                       "history: the device's telephone number."),
                           QStringLiteral("N")),
        QCommandLineOption(
            QStringLiteral("device-code"),
            QCoreApplication::translate("HistoryCommand", "history: the device's code."),
            QStringLiteral("C")),
        QCommandLineOption(
            QStringLiteral("since"),
            QCoreApplication::translate("HistoryCommand", "history: from this date or time on."),
            QStringLiteral("T")),
        QCommandLineOption(QStringLiteral("until"),
                           QCoreApplication::translate(
                               "HistoryCommand", "history: before this time (a date: to its end)."),
                           QStringLiteral("T")),
        QCommandLineOption(
            QStringLiteral("outcome"),
            QCoreApplication::translate("HistoryCommand",
                                        "history: read, verified, written, unchanged, differs, "
                                        "failed, refused or stopped."),
            QStringLiteral("O")),
        QCommandLineOption(
            QStringLiteral("last"),
            QCoreApplication::translate("HistoryCommand", "history: only the newest N records."),
            QStringLiteral("N")),
        QCommandLineOption(QStringLiteral("csv"),
                           QCoreApplication::translate("HistoryCommand", "history: print CSV.")),
        QCommandLineOption(
            QStringLiteral("sync"),
            QCoreApplication::translate("HistoryCommand",
                                        "history: send the records waiting in the spool.")),
        QCommandLineOption(
            QStringLiteral("after"),
            QCoreApplication::translate("HistoryCommand",
                                        "history show: the configuration after the record, "
                                        "not before.")),
        QCommandLineOption(
            QLatin1String(kFromOption),
            QCoreApplication::translate("HistoryCommand",
                                        "restore: the record whose configuration before it is "
                                        "written (one per block; may be repeated)."),
            QStringLiteral("ID")),
    };
}

void TakeHistoryOptions(const QCommandLineParser &parser, QStringList &positional,
                        const Command &command, CliOptions &options) {
    const bool history = command.Id() == CliCommand::History;
    // Every command that talks to devices records what it did.
    const bool recording = command.TalksToDevices();
    const auto only = [&](const char *name, bool allowed, const char *what) {
        if (parser.isSet(QLatin1String(name)) && !allowed) {
            Usage(QCoreApplication::translate("CliOptions", "--%1 is only for %2.")
                      .arg(QLatin1String(name), QCoreApplication::translate("CliOptions", what)));
        }
    };
    only("history", history || recording,
         QT_TRANSLATE_NOOP("CliOptions", "read, write, verify, restore and history"));
    for (const char *name :
         {"phone", "device-code", "since", "until", "outcome", "last", "csv", "sync", "after"}) {
        only(name, history, "history");
    }
    only(kFromOption, options.Restore, "restore");
    if (parser.isSet(QStringLiteral("history"))) {
        options.HistoryValue = parser.value(QStringLiteral("history"));
    }

    if (options.Restore) {
        options.RestoreFrom = parser.values(QLatin1String(kFromOption));
        const bool emptyId = std::any_of(options.RestoreFrom.cbegin(), options.RestoreFrom.cend(),
                                         [](const QString &id) { return id.trimmed().isEmpty(); });
        if (options.RestoreFrom.isEmpty() || emptyId) {
            Usage(QCoreApplication::translate(
                "HistoryCommand", "restore needs --from ID, the record to go back before."));
        }
        if (!options.VarsFile.isEmpty()) {
            Usage(QCoreApplication::translate("HistoryCommand",
                                              "--vars is only for write and verify."));
        }
        if (options.IncludeSecrets && positional.size() != 1) {
            Usage(QCoreApplication::translate(
                "HistoryCommand", "restore --include-secrets needs the profile holding them."));
        }
        if (!options.IncludeSecrets && !positional.isEmpty()) {
            Usage(QCoreApplication::translate(
                "HistoryCommand", "restore takes a profile only with --include-secrets: the "
                                  "history keeps no secrets."));
        }
    }
    if (!history) {
        return;
    }

    if (options.Ports.size() > 1) {
        Usage(QCoreApplication::translate("HistoryCommand", "history takes one --port."));
    }
    options.HistoryPhone = parser.value(QStringLiteral("phone"));
    options.HistoryDeviceCode = parser.value(QStringLiteral("device-code"));
    options.HistoryOutcome = parser.value(QStringLiteral("outcome"));
    if (!options.HistoryOutcome.isEmpty() && !HistoryOutcomeFromName(options.HistoryOutcome)) {
        Usage(QCoreApplication::translate(
                  "HistoryCommand",
                  "Unknown outcome '%1': read, verified, written, unchanged, differs, "
                  "failed, refused or stopped.")
                  .arg(options.HistoryOutcome));
    }
    if (parser.isSet(QStringLiteral("since"))) {
        options.HistorySince =
            TimeFromText(QStringLiteral("since"), parser.value(QStringLiteral("since")), false);
    }
    if (parser.isSet(QStringLiteral("until"))) {
        options.HistoryUntil =
            TimeFromText(QStringLiteral("until"), parser.value(QStringLiteral("until")), true);
    }
    if (parser.isSet(QStringLiteral("last"))) {
        bool ok = false;
        options.HistoryLast = parser.value(QStringLiteral("last")).toInt(&ok);
        if (!ok || options.HistoryLast < 1) {
            Usage(QCoreApplication::translate("HistoryCommand",
                                              "--last needs a number of records, 1 or more."));
        }
    }
    options.Csv = parser.isSet(QStringLiteral("csv"));
    if (options.Csv && options.Json) {
        Usage(QCoreApplication::translate(
            "HistoryCommand", "--json and --csv are two forms of one answer; give one."));
    }
    options.HistorySync = parser.isSet(QStringLiteral("sync"));
    options.HistoryShowAfter = parser.isSet(QStringLiteral("after"));
    if (!positional.isEmpty() && positional.constFirst() == QLatin1String("show")) {
        // An empty id would be no id at all, and `history` alone lists every record.
        if (positional.size() != 2 || positional.at(1).trimmed().isEmpty()) {
            Usage(
                QCoreApplication::translate("HistoryCommand", "history show needs one record id."));
        }
        options.HistoryShowId = positional.at(1);
        positional.clear();
    }
    if (!positional.isEmpty()) {
        Usage(QCoreApplication::translate("HistoryCommand", "history takes no '%1'; see --help.")
                  .arg(positional.constFirst()));
    }
    if (options.HistoryShowAfter && options.HistoryShowId.isEmpty()) {
        Usage(QCoreApplication::translate("HistoryCommand", "--after is only for history show."));
    }
    if (options.HistorySync && !options.HistoryShowId.isEmpty()) {
        Usage(QCoreApplication::translate("HistoryCommand",
                                          "history show and --sync are two commands; give one."));
    }
}

HistoryLocation HistoryLocationFor(const CliOptions &options) {
    return HistoryLocationFromEnvironment(options.HistoryValue);
}

std::unique_ptr<HistoryWriter> StartHistoryWriter(const HistoryLocation &location) {
    if (location.IsOff()) {
        return nullptr;
    }
    auto writer = std::make_unique<HistoryWriter>(
        location, DefaultSpoolFolder(),
        HistoryRun::ForThisProcess(QStringLiteral("cli"), QCoreApplication::applicationVersion()));
    writer->Start();
    return writer;
}

void FinishHistoryWriter(std::unique_ptr<HistoryWriter> &writer) {
    if (!writer) {
        return;
    }
    const HistoryWriterSummary summary = writer->Finish();
    writer.reset();
    if (summary.Spooled == 0 && summary.Lost == 0) {
        return;
    }
    // One line, whatever happened: the run itself went on.
    QString line = QCoreApplication::translate("HistoryCommand", "History: ");
    if (summary.Spooled > 0) {
        line += QCoreApplication::translate("HistoryCommand",
                                            "%n record(s) of this run could not be stored (%1);",
                                            nullptr, summary.Spooled)
                    .arg(summary.Problem.simplified());
        // The verb agrees with its own count, not with the run's.
        const int waiting = static_cast<int>(summary.Waiting);
        line += waiting >= 0 ? QCoreApplication::translate(
                                   "HistoryCommand",
                                   " %n record(s) wait in the spool %1 for that store, and "
                                   "programator-cli history --sync sends them.",
                                   nullptr, waiting)
                                   .arg(summary.SpoolPath)
                             : QCoreApplication::translate(
                                   "HistoryCommand",
                                   " they wait in the spool %1 for that store, and programator-cli "
                                   "history --sync sends them.")
                                   .arg(summary.SpoolPath);
    }
    if (summary.Lost > 0) {
        line += (summary.Spooled > 0 ? QStringLiteral(" ") : QString()) +
                QCoreApplication::translate("HistoryCommand",
                                            "%n record(s) could not be kept, not even in the "
                                            "spool (%1).",
                                            nullptr, summary.Lost)
                    .arg(summary.Problem.simplified());
    }
    PrintErr(line);
}

int RunHistory(const CliOptions &options) {
    HistoryLocation location;
    try {
        location = HistoryLocationFor(options);
    } catch (const HistoryLocationError &error) {
        PrintErr(error.Message);
        return kExitUsage;
    }
    if (location.IsOff()) {
        PrintErr(QCoreApplication::translate(
            "HistoryCommand", "History: the history is off (PROGRAMATOR_HISTORY or --history "
                              "is 'off'); there is nothing to show."));
        return kExitUsage;
    }
    if (options.HistorySync) {
        return RunSync(location);
    }
    if (!options.HistoryShowId.isEmpty()) {
        return RunShow(options, location);
    }

    HistoryStore store;
    bool missing = false;
    if (const int exit = OpenForReading(store, location, &missing); exit != kExitOk) {
        SayWaiting(HistoryStoreIdentity(location), true);
        return exit;
    }
    HistoryFilter filter;
    filter.Port = options.Ports.value(0);
    if (!options.GivenPorts.isEmpty() && !missing) {
        filter.PortAliases = PortAliases(options.GivenPorts.constFirst(), store);
    }
    filter.Phone = options.HistoryPhone;
    filter.DeviceCode = options.HistoryDeviceCode;
    if (!options.HistoryOutcome.isEmpty()) {
        filter.Outcome = HistoryOutcomeFromName(options.HistoryOutcome);
    }
    filter.Since = options.HistorySince;
    filter.Until = options.HistoryUntil;
    filter.Last = options.HistoryLast;
    // Row by row from the store to the output: a listing holds one record at a time, and reads
    // only the columns it prints.
    const bool snapshot = !missing && store.BeginReading();
    bool listed = false;
    if (options.Json) {
        listed = PrintJson(store, filter, missing);
    } else if (options.Csv) {
        listed = PrintCsv(store, filter, missing);
    } else {
        listed = PrintTable(store, filter, missing);
    }
    FlushListing();
    if (snapshot) {
        store.EndReading();
    }
    if (!listed) {
        PrintErr(QCoreApplication::translate("HistoryCommand", "History: %1")
                     .arg(store.Error().simplified()));
        return kExitDevice;
    }
    SayWaiting(HistoryStoreIdentity(location), true);
    return kExitOk;
}

Profile RestoreProfile(const CliOptions &options, QList<RestoredRecord> *records) {
    HistoryLocation location;
    try {
        location = HistoryLocationFor(options);
    } catch (const HistoryLocationError &error) {
        throw RestoreFailure{kExitUsage, error.Message};
    }
    if (location.IsOff()) {
        throw RestoreFailure{kExitUsage,
                             QCoreApplication::translate("HistoryCommand",
                                                         "restore takes its configuration from the "
                                                         "history, and the history is off.")};
    }
    HistoryStore store;
    const HistoryStore::OpenResult opened = store.Open(location, false);
    if (opened == HistoryStore::OpenResult::Unreachable ||
        opened == HistoryStore::OpenResult::Refused) {
        throw RestoreFailure{kExitDevice,
                             QCoreApplication::translate("HistoryCommand", "History: %1")
                                 .arg(store.Error().simplified())};
    }
    Profile profile;
    for (const QString &id : options.RestoreFrom) {
        const std::optional<HistoryRecord> record =
            opened == HistoryStore::OpenResult::Opened ? store.Get(id) : std::nullopt;
        if (!record) {
            throw RestoreFailure{
                kExitUsage,
                QCoreApplication::translate("HistoryCommand", "History: %1.")
                    .arg(opened == HistoryStore::OpenResult::Opened
                             ? store.Error()
                             : QCoreApplication::translate("HistoryCommand", "no record %1")
                                   .arg(id))};
        }
        if (record->Before.isEmpty()) {
            throw RestoreFailure{
                kExitUsage,
                QCoreApplication::translate("HistoryCommand",
                                            "History: record %1 holds no configuration before it "
                                            "(%2 %3: %4).")
                    .arg(record->Id, HistoryActionName(record->Action), BlockKey(record->Block),
                         HistoryOutcomeName(record->Outcome))};
        }
        Profile kept;
        try {
            kept = ProfileFromJson(record->Before);
        } catch (const ProfileError &error) {
            throw RestoreFailure{
                kExitUsage, QCoreApplication::translate("HistoryCommand", "History: record %1: %2")
                                .arg(record->Id, error.Message())};
        }
        const bool twice = (kept.Encoder && profile.Encoder) || (kept.Master && profile.Master) ||
                           (kept.Slave && profile.Slave);
        if (twice) {
            throw RestoreFailure{kExitUsage,
                                 QCoreApplication::translate(
                                     "HistoryCommand", "History: two records of the %1 block; give "
                                                       "one record per block.")
                                     .arg(BlockKey(record->Block))};
        }
        if (kept.Encoder) {
            profile.Encoder = kept.Encoder;
        }
        if (kept.Master) {
            profile.Master = kept.Master;
        }
        if (kept.Slave) {
            profile.Slave = kept.Slave;
        }
        records->append({record->Id, record->Block, record->Phone, record->DeviceCode});
    }
    // A block asked for that no record holds: the records say what they hold.
    for (const BlockId block : options.Blocks) {
        const bool held =
            std::any_of(records->cbegin(), records->cend(),
                        [block](const RestoredRecord &r) { return r.Block == block; });
        if (held) {
            continue;
        }
        QStringList holding;
        for (const RestoredRecord &record : std::as_const(*records)) {
            holding.append(
                QCoreApplication::translate("HistoryCommand", "record %1 holds the %2 block")
                    .arg(record.Id, BlockKey(record.Block)));
        }
        throw RestoreFailure{kExitUsage,
                             QCoreApplication::translate("HistoryCommand", "History: %1, not %2.")
                                 .arg(holding.join(QStringLiteral("; ")), BlockKey(block))};
    }
    if (!options.IncludeSecrets) {
        // The history keeps no secrets: the device keeps its own PIN and password.
        return profile;
    }
    const QString &path = options.Files.constFirst();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw RestoreFailure{
            kExitUsage, QCoreApplication::translate("HistoryCommand", "%1: cannot be read (%2).")
                            .arg(path, file.errorString())};
    }
    Profile secrets;
    try {
        secrets = ProfileFromJson(file.readAll());
    } catch (const ProfileError &error) {
        throw RestoreFailure{kExitUsage, path + QStringLiteral(": ") + error.Message()};
    }
    const QString pin = QStringLiteral("SimPin");
    const QString password = QStringLiteral("GprsPassword");
    if (!secrets.Slave || (!secrets.Slave->Holds(pin) && !secrets.Slave->Holds(password))) {
        throw RestoreFailure{kExitUsage, QCoreApplication::translate(
                                             "HistoryCommand", "%1: holds neither slave.SimPin nor "
                                                               "slave.GprsPassword.")
                                             .arg(path)};
    }
    if (!profile.Slave) {
        throw RestoreFailure{kExitUsage,
                             QCoreApplication::translate("HistoryCommand",
                                                         "--include-secrets: no record of a slave "
                                                         "block is restored, and the secrets "
                                                         "belong to it.")};
    }
    // Only the secrets are taken from that profile; everything else is the history's.
    if (secrets.Slave->Holds(pin)) {
        profile.Slave->Values.SimPin = secrets.Slave->Values.SimPin;
        profile.Slave->Keys.append(pin);
    }
    if (secrets.Slave->Holds(password)) {
        profile.Slave->Values.GprsPassword = secrets.Slave->Values.GprsPassword;
        profile.Slave->Keys.append(password);
    }
    return profile;
}
