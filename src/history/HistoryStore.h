#pragma once

// The history store: one connection to an SQLite file or a PostgreSQL server, holding the
// records of every operation. The same schema serves both back ends, with a schema-version
// table; the store creates it in an empty file or database and migrates an older one in place,
// in one transaction. A corrupt or foreign SQLite file (one holding anything of another
// program), or a schema newer than this program knows, is refused and left as it is.
//
// What repeats is kept once: a configuration (a block's profile text) by its SHA-256, a run's
// station, operator, version and front end, and a port's names; each record refers to them. A
// production line writes one configuration to thousands of trackers, so a record is a few
// hundred bytes. The view `history_records` joins them back into one row per record, with every
// column a record has, for listings and for questions asked in SQL.
//
// A Qt SQL connection belongs to the thread that opened it: a HistoryStore is made, used and
// destroyed on one thread. The writer has its own on its thread; a window listing records opens
// another on its own thread. Every value reaches the database as a bound parameter.

#include "HistoryColumns.h"
#include "HistoryLocation.h"
#include "HistoryRecord.h"
#include "HistorySchema.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Which records a listing holds; every condition given must hold.
struct HistoryFilter {
    // The port's path or its by-id/by-path name.
    QString Port;
    // Other names of the same port (a link to it, the device it leads to): a record stored
    // under any of them, as its path or its by-id/by-path name, is the port's too.
    QStringList PortAliases;
    QString Phone;
    QString DeviceCode;
    // The records of this station, or of this run, alone.
    QString Station;
    QString Run;
    // The records of this unit (its scanned identity), or of this production job, alone.
    QString Unit;
    QString Job;
    std::optional<HistoryOutcome> Outcome;
    // From Since (inclusive) to Until (exclusive); an invalid time leaves that side open.
    QDateTime Since;
    QDateTime Until;
    // The newest Last records only (0: all).
    int Last = 0;
    // The oldest First records only (0: all).
    int First = 0;
};

// How many units a production job passed and failed: one attempt is one device job at one unit
// (the records sharing an Attempt). First and Last: when the first and the last attempt counted
// ended; invalid when none was counted.
struct HistoryUnitCounts {
    qint64 Passed = 0;
    qint64 Failed = 0;
    QDateTime First;
    QDateTime Last;
    qint64 Total() const { return Passed + Failed; }
};

class HistoryStore {
public:
    enum class OpenResult {
        Opened,
        // An SQLite file that does not exist, opened without creating it.
        Missing,
        // The server or the file could not be reached or written; it may work later.
        Unreachable,
        // The file or database is not a history store this program may use (corrupt, foreign,
        // or a newer schema). Nothing of it was changed.
        Refused,
    };

    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore &) = delete;
    HistoryStore &operator=(const HistoryStore &) = delete;

    // Opens the store, creating or migrating its schema. An SQLite file that does not exist is
    // made (owner-only, 0600, in a folder made when missing) unless `create` is false. The file
    // is used in WAL mode, so that several processes record at once.
    OpenResult Open(const HistoryLocation &location, bool create = true);
    bool IsOpen() const;
    void Close();
    // Why the last Open, Insert or query failed, in one line naming the store.
    const QString &Error() const { return m_error; }

    // Stores the records in one transaction; a record whose id is stored already is left as
    // it is. False (and nothing stored) when the store did not take them. `added`, when given,
    // receives how many records were newly stored: not those whose id was there already, as
    // when another process delivered them first.
    bool Insert(const QList<HistoryRecord> &records, int *added = nullptr);
    // Deletes records by id (the spool, once the server has them).
    bool Remove(const QStringList &ids);

    // The records the filter selects, oldest first, each whole (with its configurations).
    QList<HistoryRecord> Find(const HistoryFilter &filter);
    // The same records, oldest first, handed to `each` one at a time as they are read, without
    // the configurations' texts (Before and After stay empty; their hashes are there): a
    // listing of a million records holds one of them at a time. Stops early when `each`
    // returns false. False when the query failed (Error() says why).
    bool Scan(const HistoryFilter &filter, const std::function<bool(const HistoryRecord &)> &each);
    // An executed forward-only query over the same records, oldest first, with the columns of
    // HistoryColumns() alone, on the thread of this store. The query must be gone before the
    // store is.
    QSqlQuery Listing(const HistoryFilter &filter);
    // Between these two, every listing sees the store as it was at the first of them, though
    // other processes record meanwhile (a listing read twice gives the same rows twice).
    bool BeginReading();
    void EndReading();
    // The record whose id is `id` or begins with it. nullopt with Error() set when there is
    // none, or more than one begins so.
    std::optional<HistoryRecord> Get(const QString &id);
    // How many records the store holds; -1 when it cannot say.
    qint64 Count();
    // Every port path the records were made through, each once; empty when it cannot say.
    QStringList RecordedPorts();

    // The attempts of the job `job` that ended at or after `since` (an invalid time: all of
    // them), counted. An attempt ends with its last record that is not a print record (a label
    // printed later, or again, moves nothing); it passed when every such record is Verified, and
    // failed otherwise. An attempt is judged by its records from an hour before `since` on: one
    // device job takes a minute or so. Zero counts when the store cannot say (Error() says why).
    HistoryUnitCounts CountUnits(const QString &job, const QDateTime &since);
    // When the newest attempt at the unit `unit` that passed ended, in any job; nullopt when none
    // passed (or the store cannot say: Error() is set then).
    std::optional<QDateTime> LastPass(const QString &unit);

    // The schema version the store holds, as read when it was opened.
    int SchemaVersion() const { return m_schemaVersion; }
    QSqlDatabase Database() const { return m_db; }

private:
    OpenResult Fail(OpenResult result, const QString &reason);
    OpenResult PrepareSchema();
    bool MakeOwnerOnly();
    bool Exec(QSqlQuery &query, const QString &what);
    QString SelectSql(const HistoryFilter &filter, bool whole, QVariantList &values) const;
    QSqlQuery Select(const HistoryFilter &filter, bool whole);
    HistoryRecord RecordFrom(const QSqlQuery &query, bool whole) const;
    // The number of the row of a shared table whose identity is `identity`, made from the
    // record's values when there is none.
    std::optional<qint64> Intern(const HistoryHomeTable &home, const HistoryRecord &record,
                                 const QString &identity);
    void ForgetKeys();

    QString m_connection;
    QSqlDatabase m_db;
    HistoryLocation m_location;
    QString m_error;
    int m_schemaVersion = 0;
    // Keys of runs, ports and configurations this connection has met, by their texts: most
    // records of a batch meet the same ones. Forgotten when a transaction is rolled back.
    QHash<QString, qint64> m_keys;
};

// The names of HistoryListedColumns, in order: id, recorded_at, seq, station, operator_name,
// tool_version, frontend, run, port, port_name, adapter_serial, phone, device_code,
// version_byte, block, action, outcome, reason, reason_code, changed, before_sha256,
// after_sha256, code_sent, unit, job, attempt. `changed` is JSON text, as HistoryChangesJson writes
// it. (The view history_records also has before_profile and after_profile, which listings leave
// out.)
const QStringList &HistoryColumns();
