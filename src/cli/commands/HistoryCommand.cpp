/*
 * Answers questions about the history store: a listing of its records, the configuration kept in
 * one record, or a sync handed on to RunSync. ParseOptions turns the command line into
 * HistoryOptions and refuses contradictions with UsageError, so Run can rely on the combinations
 * it gets. Run finds the store's location first, then takes sync, show or listing, in that order.
 * Show and listing both open the store through OpenForReading, where a store that does not exist
 * yet is no failure but a case each answers in its own way.
 */
#include "commands/HistoryCommand.h"

#include "HistoryOfRun.h"
#include "Output.h"
#include "commands/HistorySpool.h"
#include "history/HistoryFilters.h"
#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {

void Usage(const QString &message) {
    throw UsageError{message};
}

// A time of --since or --until (see HistoryFilterTime); a usage error for any other text.
QDateTime TimeFromText(const QString &option, const QString &text, bool untilEndOfDay) {
    const QDateTime time = HistoryFilterTime(text, untilEndOfDay);
    if (!time.isValid()) {
        Usage(QCoreApplication::translate(
                  "HistoryCommand", "--%1 needs a date (2024-03-05) or a time (2024-03-05T10:00, "
                                    "2024-03-05T10:00:00Z); '%2' is neither.")
                  .arg(option, text));
    }
    return time;
}

// Two answers come back: the exit status, and in `missing` whether there is a store at all. A
// missing store also gives kExitOk, so a caller has to look at `missing` before it reads from the
// store.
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
    // simplified() folds line breaks and runs of spaces in the store's error, so the message stays
    // on one line.
    PrintErr(QCoreApplication::translate("HistoryCommand", "History: %1")
                 .arg(store.Error().simplified()));
    return kExitDevice;
}

int RunShow(const HistoryOptions &options, const HistoryLocation &location) {
    HistoryStore store;
    bool missing = false;
    if (const int exit = OpenForReading(store, location, &missing); exit != kExitOk) {
        return exit;
    }
    // A missing store was never opened, so Get() is not called on it. The empty record then stands
    // for both cases, and the message below tells them apart: "no record" with the id for a
    // missing store, the store's own error otherwise.
    const std::optional<HistoryRecord> record = missing ? std::nullopt : store.Get(options.ShowId);
    if (!record) {
        PrintErr(QCoreApplication::translate("HistoryCommand", "History: %1.")
                     .arg(missing ? QCoreApplication::translate("HistoryCommand", "no record %1")
                                        .arg(options.ShowId)
                                  : store.Error()));
        return kExitUsage;
    }
    const QByteArray &text = options.ShowAfter ? record->After : record->Before;
    // Checked before the empty text below, so that a printed label is named as such and not
    // reported as a configuration that happens to be absent.
    if (!HistoryHasBlock(*record)) {
        PrintErr(QCoreApplication::translate(
                     "HistoryCommand", "History: record %1 is a label printed (%2); it holds no "
                                       "configuration.")
                     .arg(record->Id, HistoryOutcomeName(record->Outcome)));
        return kExitUsage;
    }
    if (text.isEmpty()) {
        PrintErr((options.ShowAfter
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
    // The bytes went out unchanged, with no newline added; the flush hands them over before the
    // exit status is returned.
    std::fflush(stdout);
    return kExitOk;
}

} // namespace

HistoryOptions HistoryCommand::ParseOptions(const CommandLine &line) const {
    const QCommandLineParser &parser = line.Parser;
    // A copy, because the words of `show` are taken off it below and whatever is left is refused.
    QStringList positional = line.Positional;
    HistoryOptions options;
    // The listing looks in both places a bare name may be (a port gone now had records).
    options.Port = TakePorts(line, false);
    options.HistoryStore = TakeHistoryStore(line);
    if (options.Port.Ports.size() > 1) {
        Usage(QCoreApplication::translate("HistoryCommand", "history takes one --port."));
    }
    options.Phone = parser.value(line.Options.Phone);
    options.DeviceCode = parser.value(line.Options.DeviceCode);
    options.Unit = parser.value(line.Options.Unit);
    options.Outcome = parser.value(line.Options.Outcome);
    // An empty outcome means no filter. The name is checked here but kept as text; Run converts it
    // again and can count on it being known.
    if (!options.Outcome.isEmpty() && !HistoryOutcomeFromName(options.Outcome)) {
        Usage(QCoreApplication::translate(
                  "HistoryCommand",
                  "Unknown outcome '%1': read, verified, written, unchanged, differs, "
                  "failed, refused, stopped or printed.")
                  .arg(options.Outcome));
    }
    if (parser.isSet(line.Options.Since)) {
        options.Since =
            TimeFromText(QStringLiteral("since"), parser.value(line.Options.Since), false);
    }
    if (parser.isSet(line.Options.Until)) {
        options.Until =
            TimeFromText(QStringLiteral("until"), parser.value(line.Options.Until), true);
    }
    if (parser.isSet(line.Options.Last)) {
        bool ok = false;
        options.Last = parser.value(line.Options.Last).toInt(&ok);
        // "ten" and "3000000000" fail in toInt, the second because it does not fit an int; "0" and
        // "-5" convert but fall below 1.
        if (!ok || options.Last < 1) {
            Usage(QCoreApplication::translate("HistoryCommand",
                                              "--last needs a number of records, 1 or more."));
        }
    }
    const bool csv = parser.isSet(line.Options.Csv);
    const bool json = parser.isSet(line.Options.Json);
    if (csv && json) {
        Usage(QCoreApplication::translate(
            "HistoryCommand", "--json and --csv are two forms of one answer; give one."));
    }
    // Both flags together were refused above, so the order of the tests does not matter; with
    // neither, the form is a table.
    options.Form = json ? ListingForm::Json : csv ? ListingForm::Csv : ListingForm::Table;
    options.Sync = parser.isSet(line.Options.Sync);
    options.ShowAfter = parser.isSet(line.Options.After);
    // With "show 42" the id becomes "42" and the list is emptied, so the check for leftover words
    // passes. "show" alone and "show 1 2" are refused here, and any other first word is refused
    // below. The id is trimmed only for the test and kept as typed.
    if (!positional.isEmpty() && positional.constFirst() == QLatin1String("show")) {
        // An empty id would be no id at all, and `history` alone lists every record.
        if (positional.size() != 2 || positional.at(1).trimmed().isEmpty()) {
            Usage(
                QCoreApplication::translate("HistoryCommand", "history show needs one record id."));
        }
        options.ShowId = positional.at(1);
        positional.clear();
    }
    if (!positional.isEmpty()) {
        Usage(QCoreApplication::translate("HistoryCommand", "history takes no '%1'; see --help.")
                  .arg(positional.constFirst()));
    }
    // From here on an empty ShowId means that no `show` was given, which is also how Run tells a
    // listing from a show.
    if (options.ShowAfter && options.ShowId.isEmpty()) {
        Usage(QCoreApplication::translate("HistoryCommand", "--after is only for history show."));
    }
    // Run tests Sync first, so without this check the `show` would be dropped without a word.
    if (options.Sync && !options.ShowId.isEmpty()) {
        Usage(QCoreApplication::translate("HistoryCommand",
                                          "history show and --sync are two commands; give one."));
    }
    return options;
}

int HistoryCommand::Run(const HistoryOptions &options) const {
    HistoryLocation location;
    try {
        location = HistoryLocationFor(options.HistoryStore);
    } catch (const HistoryLocationError &error) {
        PrintErr(error.Message);
        return kExitUsage;
    }
    // Settled before any of the three branches, so neither a sync nor an open is tried when the
    // history is off.
    if (location.IsOff()) {
        PrintErr(QCoreApplication::translate(
            "HistoryCommand", "History: the history is off (PROGRAMATOR_HISTORY or --history "
                              "is 'off'); there is nothing to show."));
        return kExitUsage;
    }
    if (options.Sync) {
        return RunSync(location);
    }
    if (!options.ShowId.isEmpty()) {
        return RunShow(options, location);
    }

    HistoryStore store;
    bool missing = false;
    if (const int exit = OpenForReading(store, location, &missing); exit != kExitOk) {
        // Called on a failed open as well as after a finished listing, since it goes by the
        // store's identity and needs no open store.
        SayWaiting(HistoryStoreIdentity(location), true);
        return exit;
    }
    HistoryFilter filter;
    // value(0) gives an empty string when no port was named, where at(0) would be out of range.
    filter.Port = options.Port.Ports.value(0);
    // PortAliases is given the store itself, so it is asked only when one was opened; for a
    // missing store the filter keeps just the port.
    if (!options.Port.Given.isEmpty() && !missing) {
        filter.PortAliases = PortAliases(options.Port.Given.constFirst(), store);
    }
    filter.Phone = options.Phone;
    filter.DeviceCode = options.DeviceCode;
    filter.Unit = options.Unit;
    if (!options.Outcome.isEmpty()) {
        filter.Outcome = HistoryOutcomeFromName(options.Outcome);
    }
    filter.Since = options.Since;
    filter.Until = options.Until;
    filter.Last = options.Last;
    // Row by row from the store to the output: a listing holds one record at a time, and reads
    // only the columns it prints.
    const bool snapshot = !missing && store.BeginReading();
    // Runs for a missing store too, which it learns from the last argument. A BeginReading() that
    // failed does not stop the listing either.
    const bool listed = PrintListing(store, filter, options.Form, missing);
    // Ends only a reading that began, and does so before the result is looked at, so a listing
    // that failed halfway closes it too.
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
