#include "commands/RestoreCommand.h"

#include "HistoryOfRun.h"
#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace {

void Usage(const QString &message) {
    throw UsageError{message};
}

// What restore needs besides the devices: the records, and the profile of the secrets only
// with --include-secrets.
void TakeRestoreOptions(const CommandLine &line, RestoreOptions &options) {
    options.From = line.Parser.values(line.Options.From);
    options.IncludeSecrets = line.Parser.isSet(line.Options.Secrets);
    const bool emptyId = std::any_of(options.From.cbegin(), options.From.cend(),
                                     [](const QString &id) { return id.trimmed().isEmpty(); });
    if (options.From.isEmpty() || emptyId) {
        Usage(QCoreApplication::translate(
            "HistoryCommand", "restore needs --from ID, the record to go back before."));
    }
    if (!line.Parser.value(line.Options.Vars).isEmpty()) {
        Usage(
            QCoreApplication::translate("HistoryCommand", "--vars is only for write and verify."));
    }
    if (options.IncludeSecrets && line.Positional.size() != 1) {
        Usage(QCoreApplication::translate(
            "HistoryCommand", "restore --include-secrets needs the profile holding them."));
    }
    if (!options.IncludeSecrets && !line.Positional.isEmpty()) {
        Usage(QCoreApplication::translate(
            "HistoryCommand", "restore takes a profile only with --include-secrets: the "
                              "history keeps no secrets."));
    }
}

// The store the records are in, opened; `opened` says whether it exists. Throws FileFailure.
void OpenRecords(const RestoreOptions &options, HistoryStore &store,
                 HistoryStore::OpenResult *opened) {
    HistoryLocation location;
    try {
        location = HistoryLocationFor(options.Device.HistoryStore);
    } catch (const HistoryLocationError &error) {
        throw FileFailure{kExitUsage, error.Message};
    }
    if (location.IsOff()) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("HistoryCommand",
                                                      "restore takes its configuration from the "
                                                      "history, and the history is off.")};
    }
    *opened = store.Open(location, false);
    if (*opened == HistoryStore::OpenResult::Unreachable ||
        *opened == HistoryStore::OpenResult::Refused) {
        throw FileFailure{kExitDevice, QCoreApplication::translate("HistoryCommand", "History: %1")
                                           .arg(store.Error().simplified())};
    }
}

// The record `id` and the configuration before it, as the profile it was kept as. Throws
// FileFailure.
Profile KeptBefore(HistoryStore &store, HistoryStore::OpenResult opened, const QString &id,
                   QList<RestoredRecord> *records) {
    const std::optional<HistoryRecord> record =
        opened == HistoryStore::OpenResult::Opened ? store.Get(id) : std::nullopt;
    if (!record) {
        throw FileFailure{
            kExitUsage,
            QCoreApplication::translate("HistoryCommand", "History: %1.")
                .arg(opened == HistoryStore::OpenResult::Opened
                         ? store.Error()
                         : QCoreApplication::translate("HistoryCommand", "no record %1").arg(id))};
    }
    if (!HistoryHasBlock(*record)) {
        // A label printed: there is no block and no configuration to go back to.
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate(
                              "HistoryCommand", "History: record %1 is a label printed (%2), not "
                                                "a block's configuration; restore takes a record "
                                                "of a block.")
                              .arg(record->Id, HistoryOutcomeName(record->Outcome))};
    }
    if (record->Before.isEmpty()) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate(
                              "HistoryCommand", "History: record %1 holds no configuration before "
                                                "it (%2 %3: %4).")
                              .arg(record->Id, HistoryActionName(record->Action),
                                   BlockKey(record->Block), HistoryOutcomeName(record->Outcome))};
    }
    Profile kept;
    try {
        kept = ProfileFromJson(record->Before);
    } catch (const ProfileError &error) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("HistoryCommand", "History: record %1: %2")
                              .arg(record->Id, error.Message())};
    }
    records->append({record->Id, record->Block, record->Phone, record->DeviceCode});
    return kept;
}

// A block asked for that no record holds: the records say what they hold. Throws FileFailure.
void CheckBlocksHeld(const QList<BlockId> &asked, const QList<RestoredRecord> &records) {
    for (const BlockId block : asked) {
        const bool held =
            std::any_of(records.cbegin(), records.cend(),
                        [block](const RestoredRecord &r) { return r.Block == block; });
        if (held) {
            continue;
        }
        QStringList holding;
        for (const RestoredRecord &record : records) {
            holding.append(
                QCoreApplication::translate("HistoryCommand", "record %1 holds the %2 block")
                    .arg(record.Id, BlockKey(record.Block)));
        }
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("HistoryCommand", "History: %1, not %2.")
                              .arg(holding.join(QStringLiteral("; ")), BlockKey(block))};
    }
}

// The GPRS password and SIM PIN of the profile at `path` laid over the restored slave block:
// only the secrets are taken from it, everything else is the history's. Throws FileFailure.
void AddSecrets(const QString &path, Profile &profile) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("HistoryCommand", "%1: cannot be read (%2).")
                              .arg(path, file.errorString())};
    }
    Profile secrets;
    try {
        secrets = ProfileFromJson(file.readAll());
    } catch (const ProfileError &error) {
        throw FileFailure{kExitUsage, path + QStringLiteral(": ") + error.Message()};
    }
    const QString pin = QStringLiteral("SimPin");
    const QString password = QStringLiteral("GprsPassword");
    if (!secrets.Slave || (!secrets.Slave->Holds(pin) && !secrets.Slave->Holds(password))) {
        throw FileFailure{kExitUsage, QCoreApplication::translate(
                                          "HistoryCommand", "%1: holds neither slave.SimPin nor "
                                                            "slave.GprsPassword.")
                                          .arg(path)};
    }
    if (!profile.Slave) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("HistoryCommand",
                                                      "--include-secrets: no record of a slave "
                                                      "block is restored, and the secrets "
                                                      "belong to it.")};
    }
    if (secrets.Slave->Holds(pin)) {
        profile.Slave->Values.SimPin = secrets.Slave->Values.SimPin;
        profile.Slave->Keys.append(pin);
    }
    if (secrets.Slave->Holds(password)) {
        profile.Slave->Values.GprsPassword = secrets.Slave->Values.GprsPassword;
        profile.Slave->Keys.append(password);
    }
}

// The configuration the device had before each record of --from, one block per record, as the
// profile the restore writes; with --include-secrets the GPRS password and SIM PIN of the
// profile given with it; and in `records` the records it comes from, with the tracker each was
// made on. Throws FileFailure, also for a --block no record holds.
Profile RestoreProfile(const RestoreOptions &options, QList<RestoredRecord> *records) {
    HistoryStore store;
    HistoryStore::OpenResult opened = HistoryStore::OpenResult::Missing;
    OpenRecords(options, store, &opened);
    Profile profile;
    for (const QString &id : options.From) {
        const Profile kept = KeptBefore(store, opened, id, records);
        bool twice = false;
        ForEachBlock([&](auto tag) {
            using S = SettingsOf<decltype(tag)>;
            twice = twice || (Get<S>(kept) && Get<S>(profile));
        });
        if (twice) {
            throw FileFailure{kExitUsage,
                              QCoreApplication::translate(
                                  "HistoryCommand", "History: two records of the %1 block; give "
                                                    "one record per block.")
                                  .arg(BlockKey(records->constLast().Block))};
        }
        ForEachBlock([&](auto tag) {
            using S = SettingsOf<decltype(tag)>;
            if (Get<S>(kept)) {
                Get<S>(profile) = Get<S>(kept);
            }
        });
    }
    CheckBlocksHeld(options.Device.Blocks, *records);
    // The history keeps no secrets: the device keeps its own PIN and password.
    if (options.IncludeSecrets) {
        AddSecrets(options.SecretsFile, profile);
    }
    return profile;
}

} // namespace

RestoreOptions RestoreCommand::ParseOptions(const CommandLine &line) const {
    RestoreOptions options;
    QStringList files;
    // The device options are read before the records are checked, and checked after them.
    options.Device =
        TakeDeviceRunOptions(line, *this, &files, [&] { TakeRestoreOptions(line, options); });
    options.SecretsFile = files.value(0);
    options.Write = TakeWriteFlags(line);
    return options;
}

void RestoreCommand::PrepareOwn(const RestoreOptions &options, BatchPlan &plan) const {
    plan.Source = std::make_unique<Profile>(RestoreProfile(options, &plan.Job.Records));
    plan.SourceFile = options.SecretsFile;
    plan.Job.Restore = true;
    TakeWriteFlagsInto(options.Write, plan.Job);
}
