#pragma once

// `history`: the recorded operations (a listing, with filters), one record's configuration as
// a profile (`history show ID`), or the spool sent to its store (`history --sync`).

#include "commands/Command.h"
#include "commands/HistoryListing.h"

#include <QDateTime>
#include <QString>

struct HistoryOptions {
    // --port: the records of one port, by the name the user gave and the path it opens by.
    PortOptions Port;
    // --history, over PROGRAMATOR_HISTORY; null when not given.
    QString HistoryStore;
    // Which records.
    QString Phone;
    QString DeviceCode;
    QString Unit;
    QString Outcome;
    QDateTime Since;
    QDateTime Until;
    int Last = 0;
    ListingForm Form = ListingForm::Table;
    // `history --sync`.
    bool Sync = false;
    // `history show ID [--after]`.
    QString ShowId;
    bool ShowAfter = false;
};

class HistoryCommand : public CommandWith<HistoryOptions> {
public:
    QString Name() const override { return QStringLiteral("history"); }
    // --port filters the records.
    unsigned Groups() const override {
        return kPortOptions | kHistoryStoreOptions | kHistoryQueryOptions | kUnitOptions;
    }
    HistoryOptions ParseOptions(const CommandLine &line) const override;
    int Run(const HistoryOptions &options) const override;
};
