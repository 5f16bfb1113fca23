#include "HistoryWriter.h"

#include "HistoryStore.h"

#include <QFileInfo>
#include <QThread>

#include <chrono>

namespace {

// Records moved from the spool per transaction.
constexpr int kSpoolChunk = 500;

constexpr std::chrono::milliseconds kOpenDelay{150};

} // namespace

int SyncSpool(HistoryStore &store, HistoryStore &spool, QString *error) {
    int moved = 0;
    HistoryFilter oldest;
    oldest.First = kSpoolChunk;
    for (;;) {
        const QList<HistoryRecord> records = spool.Find(oldest);
        if (records.isEmpty()) {
            return moved;
        }
        // Into the store first, then out of the spool: a crash between the two leaves a record
        // in both, and the next sync finds its id stored and only takes it out of the spool.
        if (!store.Insert(records)) {
            *error = store.Error();
            return moved;
        }
        QStringList ids;
        for (const HistoryRecord &record : records) {
            ids.append(record.Id);
        }
        if (!spool.Remove(ids)) {
            *error = spool.Error();
            return moved;
        }
        moved += static_cast<int>(records.size());
    }
}

HistoryWriter::HistoryWriter(const HistoryLocation &location, const QString &spoolPath,
                             const HistoryRun &run)
    : m_location(location), m_spoolPath(spoolPath), m_run(run) {
    m_summary.SpoolPath = spoolPath;
}

HistoryWriter::~HistoryWriter() {
    Finish();
}

void HistoryWriter::SetProblemHandler(std::function<void(const QString &)> handler) {
    m_problemHandler = std::move(handler);
}

void HistoryWriter::Start() {
    if (m_thread) {
        return;
    }
    m_thread.reset(QThread::create([this] { Loop(); }));
    m_thread->start();
}

void HistoryWriter::Record(HistoryRecord record) {
    if (record.Id.isEmpty()) {
        record.Id = NewHistoryId();
    }
    if (!record.Time.isValid()) {
        record.Time = QDateTime::currentDateTimeUtc();
    }
    record.Station = m_run.Station;
    record.Operator = m_run.Operator;
    record.ToolVersion = m_run.ToolVersion;
    record.Frontend = m_run.Frontend;
    record.Run = m_run.Run;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_finishing || !m_thread) {
            ++m_lateLost;
            return;
        }
        record.Sequence = ++m_sequence;
        m_queue.append(std::move(record));
    }
    m_wake.notify_one();
}

void HistoryWriter::Flush() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return (m_queue.isEmpty() && m_inFlight == 0) || m_finished; });
}

HistoryWriterSummary HistoryWriter::Finish() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_finishing = true;
    }
    m_wake.notify_one();
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_finished = true;
    m_idle.notify_all();
    HistoryWriterSummary summary = m_summary;
    summary.Lost += m_lateLost;
    return summary;
}

void HistoryWriter::Loop() {
    m_store = std::make_unique<HistoryStore>();
    m_spool = std::make_unique<HistoryStore>();
    {
        // The store is opened (the driver loaded, the file checked) a moment after the start,
        // when the devices' ports are open and their first requests out, so that it takes no
        // time from them; or at once when a record comes first.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait_for(lock, kOpenDelay, [this] { return !m_queue.isEmpty() || m_finishing; });
    }
    OpenStore();
    for (;;) {
        QList<HistoryRecord> batch;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_queue.isEmpty() || m_finishing; });
            if (m_queue.isEmpty()) {
                break;
            }
            batch.swap(m_queue);
            m_inFlight = static_cast<int>(batch.size());
        }
        Deliver(batch);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_inFlight = 0;
        }
        m_idle.notify_all();
    }
    // What waits in the spool now, for the warning line; the file is not made to say so.
    if (m_spool->IsOpen() || QFileInfo::exists(m_spoolPath)) {
        HistoryLocation spoolLocation;
        spoolLocation.Path = m_spoolPath;
        if (m_spool->IsOpen() ||
            m_spool->Open(spoolLocation, false) == HistoryStore::OpenResult::Opened) {
            m_summary.Waiting = m_spool->Count();
        } else {
            m_summary.Waiting = -1;
        }
    }
    m_store.reset();
    m_spool.reset();
}

bool HistoryWriter::OpenStore() {
    if (m_store->IsOpen()) {
        return true;
    }
    if (m_refused) {
        return false;
    }
    const HistoryStore::OpenResult result = m_store->Open(m_location);
    if (result == HistoryStore::OpenResult::Opened) {
        return true;
    }
    // A refused store stays refused for this process; an unreachable one is tried again with
    // the next record.
    m_refused = result == HistoryStore::OpenResult::Refused;
    NoteProblem(m_store->Error());
    return false;
}

void HistoryWriter::Deliver(QList<HistoryRecord> &batch) {
    for (HistoryRecord &record : batch) {
        HashConfigurations(record);
    }
    if (OpenStore()) {
        if (m_store->Insert(batch)) {
            m_summary.Stored += static_cast<int>(batch.size());
            SendSpool();
            return;
        }
        NoteProblem(m_store->Error());
        // The connection may be gone with the server; the next record opens a new one.
        m_store->Close();
    }
    Spool(batch);
}

void HistoryWriter::SendSpool() {
    if (!m_spool->IsOpen()) {
        if (!QFileInfo::exists(m_spoolPath)) {
            return;
        }
        HistoryLocation spoolLocation;
        spoolLocation.Path = m_spoolPath;
        if (m_spool->Open(spoolLocation, false) != HistoryStore::OpenResult::Opened) {
            return;
        }
    }
    QString error;
    m_summary.Resent += SyncSpool(*m_store, *m_spool, &error);
}

void HistoryWriter::Spool(const QList<HistoryRecord> &batch) {
    if (!m_spool->IsOpen()) {
        HistoryLocation spoolLocation;
        spoolLocation.Path = m_spoolPath;
        if (m_spool->Open(spoolLocation) != HistoryStore::OpenResult::Opened) {
            m_summary.Lost += static_cast<int>(batch.size());
            NoteProblem(m_spool->Error());
            return;
        }
    }
    if (!m_spool->Insert(batch)) {
        m_summary.Lost += static_cast<int>(batch.size());
        NoteProblem(m_spool->Error());
        return;
    }
    m_summary.Spooled += static_cast<int>(batch.size());
}

void HistoryWriter::NoteProblem(const QString &problem) {
    if (m_summary.Problem.isEmpty()) {
        m_summary.Problem = problem;
    }
    if (!m_problemShown && m_problemHandler) {
        m_problemShown = true;
        m_problemHandler(problem);
    }
}
