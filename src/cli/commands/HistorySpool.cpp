/*
 * Tells the user what waits in the station's spools and sends it on to its store. Reporting walks
 * the list from WaitingSpools and prints on standard error; sending opens two spools, the one kept
 * for the given store and the legacy one, and passes both through SyncSpool into that store. The
 * spools are opened and counted before the store is touched, and counted again after sending,
 * because that last count gives both the message and the exit status. RunSync then has SayWaiting
 * name what waits elsewhere, unless a spool could not be opened.
 */
#include "commands/HistorySpool.h"

#include "ExitStatus.h"
#include "Output.h"
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"

#include <QCoreApplication>

#include <utility>

void SayWaiting(const QString &identity, bool own) {
    for (const WaitingSpool &spool : WaitingSpools(DefaultSpoolFolder(), LegacySpoolPath())) {
        // A count the translation can take (its plural forms want an int).
        const int count = static_cast<int>(spool.Count);
        // A negative count stands for a spool that cannot be read. It is tested first so that it
        // never reaches the plural forms as a number.
        if (count < 0) {
            PrintErr(QCoreApplication::translate("HistoryCommand", "The spool %1 cannot be read.")
                         .arg(spool.Path));
        } else if (spool.Target.isEmpty()) {
            // translate fills in %n from count and picks the plural form; %1 stays in the text
            // until arg replaces it.
            PrintErr(QCoreApplication::translate(
                         "HistoryCommand",
                         "History: %n record(s) of an earlier version wait in the spool %1, "
                         "which does not say for which store; programator-cli history --sync "
                         "sends them to the store it is given.",
                         nullptr, count)
                         .arg(spool.Path));
        } else if (spool.Target == identity) {
            // Kept inside the branch: joined to the condition above, a false `own` would drop to
            // the last branch and report the store in use as another one.
            if (own) {
                PrintErr(QCoreApplication::translate(
                    "HistoryCommand",
                    "History: %n record(s) wait in the spool for this store; "
                    "programator-cli history --sync sends them.",
                    nullptr, count));
            }
        } else {
            // %1 stands twice in the text, and the single arg replaces both.
            PrintErr(QCoreApplication::translate(
                         "HistoryCommand",
                         "History: %n record(s) wait in the spool for another store, %1; "
                         "programator-cli history --sync --history %1 sends them.",
                         nullptr, count)
                         .arg(spool.Target));
        }
    }
}

namespace {

HistoryLocation FileLocation(const QString &path) {
    HistoryLocation location;
    location.Path = path;
    return location;
}

} // namespace

// Sends what waits for the store at `location`, and only that: its own spool, and the records
// of an earlier version's spool, which name no store (given to the store the user names by
// running this; never by a recording run).
int RunSync(const HistoryLocation &location) {
    // The same string finds the store's own spool and is what SayWaiting compares each spool's
    // target with.
    const QString identity = HistoryStoreIdentity(location);
    HistoryStore own;
    const HistoryStore::OpenResult ownOpened =
        OpenSpool(own, DefaultSpoolFolder(), identity, false);
    HistoryStore legacy;
    const HistoryStore::OpenResult legacyOpened =
        legacy.Open(FileLocation(LegacySpoolPath()), false);
    // Each spool is paired with its own result, so one check serves both.
    for (const auto &[spool, opened] :
         {std::pair<HistoryStore *, HistoryStore::OpenResult>{&own, ownOpened},
          {&legacy, legacyOpened}}) {
        // Missing is no failure: without a spool, nothing waits there.
        if (opened != HistoryStore::OpenResult::Opened &&
            opened != HistoryStore::OpenResult::Missing) {
            PrintErr(QCoreApplication::translate("HistoryCommand", "History: %1")
                         .arg(spool->Error().simplified()));
            // One spool that fails to open ends the run before anything is sent, even if the other
            // opened.
            return kExitDevice;
        }
    }
    // Counts afresh at each call, and a spool that is not open adds 0: with 3 records in the own
    // spool and no legacy one, the result is 3.
    const auto waiting = [&] {
        return (own.IsOpen() ? own.Count() : 0) + (legacy.IsOpen() ? legacy.Count() : 0);
    };
    // Left before the store is opened, so with nothing to send the command succeeds even when the
    // store cannot be reached.
    if (waiting() == 0) {
        PrintErr(QCoreApplication::translate("HistoryCommand",
                                             "History: nothing waits in the spool for %1.")
                     .arg(location.Describe()));
        SayWaiting(identity, false);
        return kExitOk;
    }
    HistoryStore store;
    // Unlike for the spools, Missing is a failure here: only an opened store can take the records.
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
    // Both calls share `error`, so the legacy spool is tried only if the first left it empty;
    // otherwise the first message could be lost.
    const int adopted = legacy.IsOpen() && error.isEmpty() ? SyncSpool(store, legacy, &error) : 0;
    sent += adopted;
    // Counted again: another process may have sent or spooled some meanwhile.
    const int left = static_cast<int>(waiting());
    QString line = QCoreApplication::translate("HistoryCommand", "History: %n record(s) sent to %1",
                                               nullptr, sent)
                       .arg(location.Describe());
    // With 5 records from the own spool and 2 adopted, the line says 7 sent, 2 of them from the
    // earlier version's spool.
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
    // The count decides, not `error`: records another process spooled meanwhile also give
    // kExitDevice.
    return left == 0 ? kExitOk : kExitDevice;
}
