#pragma once

// The one writer of a process: a thread of its own with its own connection to the store, fed
// through a queue. Handing a record over takes a lock for a moment and never waits for the
// database, so no device of a batch waits for it.
//
// A record the store does not take (the server is down, the file is refused) goes to the local
// spool of that store: a history file in the spool folder beside the default store, one for
// each store, named by a hash of the store's identity and holding that identity in a table of
// its own. It is sent on to that store alone, at the next chance: after the next record the
// same store takes, or by SyncSpool (`programator-cli history --sync` for that store). Another
// store never gets it, whichever opens next. Each record carries a UUID made here, so a record
// sent twice is stored once.
//
// Finish() drains the queue before the process exits: a record handed over is stored or
// spooled, never dropped with the queue.

#include "HistoryLocation.h"
#include "HistoryRecord.h"
#include "HistorySink.h"
#include "HistoryStore.h"

#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

class HistoryWriter : public HistorySink {
public:
    // `spoolFolder` holds the spools (DefaultSpoolFolder()).
    HistoryWriter(const HistoryLocation &location, const QString &spoolFolder,
                  const HistoryRun &run);
    ~HistoryWriter() override;
    HistoryWriter(const HistoryWriter &) = delete;
    HistoryWriter &operator=(const HistoryWriter &) = delete;

    const HistoryRun &Run() const override { return m_run; }

    // Called on the writer's thread the first time the store cannot be opened or does not
    // take records, with the reason: a window logs it in one line. Set before Start().
    void SetProblemHandler(std::function<void(const QString &)> handler) override;

    // Starts the thread, which opens the store at once so that the first record finds it
    // ready.
    void Start() override;

    // Hands a record over, from any thread; returns at once. The record gets its id, its
    // place in the run and this run's station, operator, version, front end and run id; a
    // record without a time gets the time now. Records handed over after Finish are lost.
    void Record(HistoryRecord record) override;

    // Waits until every record handed over so far is stored or spooled; the thread goes on.
    void Flush() override;

    // Returns at once; calls `done` on the writer's thread once every record handed over so far
    // is stored or spooled, with how the writing has gone up to then (Waiting counted then).
    // Called at the latest by Finish.
    void Notify(std::function<void(const HistoryWriterSummary &)> done) override;

    // Waits until every record handed over is stored or spooled, ends the thread, and says
    // how it went. Later calls return the same.
    HistoryWriterSummary Finish() override;

private:
    void Loop();
    void Deliver(QList<HistoryRecord> &batch);
    bool OpenStore();
    void SendSpool();
    void Spool(const QList<HistoryRecord> &batch);
    bool OpenOwnSpool(bool create);
    qint64 CountWaiting();
    void NoteProblem(HistoryWriterSummary::ProblemKind kind, const QString &problem);
    void CallDueNotices();

    struct Notice {
        int Mark; // the last record it waits for (m_sequence when asked)
        std::function<void(const HistoryWriterSummary &)> Done;
    };

    HistoryLocation m_location;
    QString m_spoolFolder;
    QString m_identity;
    QString m_spoolPath;
    HistoryRun m_run;
    std::function<void(const QString &)> m_problemHandler;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    QList<HistoryRecord> m_queue;
    QList<Notice> m_notices;
    int m_inFlight = 0;
    int m_sequence = 0;
    // The place in the run of the last record stored or spooled.
    int m_delivered = 0;
    bool m_finishing = false;
    bool m_finished = false;
    int m_lateLost = 0;

    // Used on the writer's thread alone.
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<HistoryStore> m_store;
    std::unique_ptr<HistoryStore> m_spool;
    bool m_refused = false;
    bool m_problemShown = false;
    HistoryWriterSummary m_summary;
};

// Sends the records waiting in `spool` to `store`, oldest first, each once; a record the store
// has already is left as it is there and taken out of the spool. Returns how many the store
// newly stored (several processes syncing at once together report each record once); `error`
// is set when it stopped early.
int SyncSpool(HistoryStore &store, HistoryStore &spool, QString *error);

// The spool file of the store whose identity (HistoryStoreIdentity) is `identity`.
QString SpoolPathFor(const QString &spoolFolder, const QString &identity);

// Opens the spool of `identity` in `spoolFolder`, made (owner-only, with its folder) when
// `create`, and marked as that store's. A file that names another store is refused.
HistoryStore::OpenResult OpenSpool(HistoryStore &spool, const QString &spoolFolder,
                                   const QString &identity, bool create);

// A spool file and what waits in it.
struct WaitingSpool {
    QString Path;
    // The identity of the store its records are meant for; empty for the spool of earlier
    // versions, which does not say.
    QString Target;
    // How many records wait; -1 when the file cannot be read.
    qint64 Count = 0;
};

// The spools in `spoolFolder`, and the earlier versions' spool at `legacyPath`, that hold
// records or cannot be read; nothing is made to say so.
QList<WaitingSpool> WaitingSpools(const QString &spoolFolder, const QString &legacyPath);
