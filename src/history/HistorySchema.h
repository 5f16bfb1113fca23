#pragma once

// The store's schema: made in an empty store, an older one brought up to date in place, in one
// transaction, and a store that is not ours refused untouched. It works on an open connection
// and knows nothing else of the store that holds it.

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

// The schema this program reads and writes.
constexpr int kHistorySchemaVersion = 3;

struct HistorySchemaOutcome {
    enum class Result { Ready, Refused, Unreachable };
    Result Outcome = Result::Ready;
    // Why not ready, in the reader's language.
    QString Reason;
    // The version the store held before it was brought up to date (0: a new store); none when
    // it was refused or not reached before that was known.
    std::optional<int> Version;
};

// Readies the schema of the store open on `db` (`sqlite`: an SQLite file, otherwise a
// PostgreSQL server). A schema made in a new store calls `makeOwnerOnly` before it is committed;
// its failing fails the whole.
HistorySchemaOutcome PrepareHistorySchema(QSqlDatabase &db, bool sqlite,
                                          const std::function<bool()> &makeOwnerOnly);
