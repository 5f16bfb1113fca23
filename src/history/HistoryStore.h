#pragma once

// The history store: one connection to an SQLite file or a PostgreSQL server, holding the
// records of every operation. The same schema serves both back ends, with a schema-version
// table; the store creates it in an empty file or database and migrates an older one. A
// corrupt or foreign SQLite file, or a schema newer than this program knows, is refused and
// left as it is.
//
// A Qt SQL connection belongs to the thread that opened it: a HistoryStore is made, used and
// destroyed on one thread. The writer has its own on its thread; a window listing records opens
// another on its own thread. Every value reaches the database as a bound parameter.

#include "HistoryLocation.h"
#include "HistoryRecord.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <optional>

// The schema this program reads and writes.
constexpr int kHistorySchemaVersion = 1;

// Which records a listing holds; every condition given must hold.
struct HistoryFilter {
    // The port's path or its by-id/by-path name.
    QString Port;
    // Other names of the same port (a link to it, the device it leads to): a record stored
    // under any of them, as its path or its by-id/by-path name, is the port's too.
    QStringList PortAliases;
    QString Phone;
    QString DeviceCode;
    std::optional<HistoryOutcome> Outcome;
    // From Since (inclusive) to Until (exclusive); an invalid time leaves that side open.
    QDateTime Since;
    QDateTime Until;
    // The newest Last records only (0: all).
    int Last = 0;
    // The oldest First records only (0: all).
    int First = 0;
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
    // it is. False (and nothing stored) when the store did not take them.
    bool Insert(const QList<HistoryRecord> &records);
    // Deletes records by id (the spool, once the server has them).
    bool Remove(const QStringList &ids);

    // The records the filter selects, oldest first.
    QList<HistoryRecord> Find(const HistoryFilter &filter);
    // An executed query over the same records, oldest first, with the columns of
    // HistoryColumns(): for a QSqlQueryModel on the thread of this store. The query must be
    // gone before the store is.
    QSqlQuery Listing(const HistoryFilter &filter);
    // The record whose id is `id` or begins with it. nullopt with Error() set when there is
    // none, or more than one begins so.
    std::optional<HistoryRecord> Get(const QString &id);
    // How many records the store holds; -1 when it cannot say.
    qint64 Count();
    // Every port path the records were made through, each once; empty when it cannot say.
    QStringList RecordedPorts();

    // The schema version the store holds, as read when it was opened.
    int SchemaVersion() const { return m_schemaVersion; }
    QSqlDatabase Database() const { return m_db; }

private:
    OpenResult Fail(OpenResult result, const QString &reason);
    OpenResult PrepareSchema();
    bool Exec(QSqlQuery &query, const QString &what);
    QString SelectSql(const HistoryFilter &filter, QVariantList &values) const;
    HistoryRecord RecordFrom(const QSqlQuery &query) const;

    QString m_connection;
    QSqlDatabase m_db;
    HistoryLocation m_location;
    QString m_error;
    int m_schemaVersion = 0;
};

// The columns of a listing, in order: id, time, seq, station, operator, tool_version, frontend,
// run, port, port_name, adapter_serial, phone, device_code, version_byte, block, action,
// outcome, reason, changed, before_profile, after_profile, before_sha256, after_sha256,
// code_sent. `changed` is JSON text, as HistoryChangesJson writes it.
const QStringList &HistoryColumns();
