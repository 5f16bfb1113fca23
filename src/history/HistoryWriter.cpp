#include "HistoryWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <chrono>

namespace {

// Records moved from the spool per transaction.
constexpr int kSpoolChunk = 500;

constexpr std::chrono::milliseconds kOpenDelay{150};

// The table of a spool file that names the store its records are meant for: one row.
const QString kTargetTable = QStringLiteral("history_spool_target");

// The target a spool file names; empty when it names none.
QString SpoolTarget(HistoryStore &spool) {
    QSqlQuery query(spool.Database());
    if (!query.exec(QStringLiteral("SELECT store FROM history_spool_target")) || !query.next()) {
        return {};
    }
    return query.value(0).toString();
}

// Names the target in a spool file that names none yet; two processes making the same spool at
// once write one row.
bool MarkSpoolTarget(HistoryStore &spool, const QString &identity) {
    QSqlQuery query(spool.Database());
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return false;
    }
    const bool made =
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (store TEXT NOT NULL)")
                       .arg(kTargetTable)) &&
        query.prepare(QStringLiteral("INSERT INTO %1 (store) SELECT ? WHERE NOT EXISTS "
                                     "(SELECT 1 FROM %1)")
                          .arg(kTargetTable));
    if (made) {
        query.addBindValue(identity);
    }
    if (!made || !query.exec() || !query.exec(QStringLiteral("COMMIT"))) {
        query.exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    return true;
}

HistoryLocation FileLocation(const QString &path) {
    HistoryLocation location;
    location.Path = path;
    return location;
}

} // namespace

int SyncSpool(HistoryStore &store, HistoryStore &spool, QString *error) {
    int added = 0;
    HistoryFilter oldest;
    oldest.First = kSpoolChunk;
    for (;;) {
        const QList<HistoryRecord> records = spool.Find(oldest);
        if (records.isEmpty()) {
            return added;
        }
        // Into the store first, then out of the spool: a crash between the two leaves a record
        // in both, and the next sync finds its id stored and only takes it out of the spool.
        int stored = 0;
        if (!store.Insert(records, &stored)) {
            *error = store.Error();
            return added;
        }
        added += stored;
        QStringList ids;
        for (const HistoryRecord &record : records) {
            ids.append(record.Id);
        }
        if (!spool.Remove(ids)) {
            *error = spool.Error();
            return added;
        }
    }
}

QString SpoolPathFor(const QString &spoolFolder, const QString &identity) {
    // A hash keeps any path or URL a plain file name; the file itself names its store.
    const QByteArray hash = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256);
    return spoolFolder + QLatin1Char('/') + QString::fromLatin1(hash.toHex().left(32)) +
           QStringLiteral(".sqlite");
}

HistoryStore::OpenResult OpenSpool(HistoryStore &spool, const QString &spoolFolder,
                                   const QString &identity, bool create) {
    const QString path = SpoolPathFor(spoolFolder, identity);
    if (create && !QFileInfo::exists(spoolFolder)) {
        // Owner-only, as the spool files in it: the records are nobody else's business.
        QDir().mkpath(QFileInfo(spoolFolder).absolutePath());
        QDir().mkdir(spoolFolder,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const HistoryStore::OpenResult opened = spool.Open(FileLocation(path), create);
    if (opened != HistoryStore::OpenResult::Opened) {
        return opened;
    }
    QString target = SpoolTarget(spool);
    if (target.isEmpty() && MarkSpoolTarget(spool, identity)) {
        target = SpoolTarget(spool);
    }
    if (target != identity) {
        spool.Close();
        return HistoryStore::OpenResult::Refused;
    }
    return HistoryStore::OpenResult::Opened;
}

QList<WaitingSpool> WaitingSpools(const QString &spoolFolder, const QString &legacyPath) {
    QList<WaitingSpool> spools;
    QStringList paths;
    const QFileInfoList files =
        QDir(spoolFolder).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        paths.append(file.filePath());
    }
    if (QFileInfo::exists(legacyPath)) {
        paths.append(legacyPath);
    }
    for (const QString &path : std::as_const(paths)) {
        WaitingSpool waiting;
        waiting.Path = path;
        HistoryStore spool;
        if (spool.Open(FileLocation(path), false) != HistoryStore::OpenResult::Opened) {
            waiting.Count = -1;
        } else {
            waiting.Count = spool.Count();
            waiting.Target = path == legacyPath ? QString() : SpoolTarget(spool);
        }
        if (waiting.Count != 0) {
            spools.append(waiting);
        }
    }
    return spools;
}

HistoryWriter::HistoryWriter(const HistoryLocation &location, const QString &spoolFolder,
                             const HistoryRun &run)
    : m_location(location), m_spoolFolder(spoolFolder), m_identity(HistoryStoreIdentity(location)),
      m_spoolPath(SpoolPathFor(spoolFolder, m_identity)), m_run(run) {
    m_summary.SpoolPath = m_spoolPath;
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

void HistoryWriter::Notify(std::function<void(const HistoryWriterSummary &)> done) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_finishing || !m_thread) {
            return;
        }
        m_notices.append(Notice{m_sequence, std::move(done)});
    }
    m_wake.notify_one();
}

void HistoryWriter::CallDueNotices() {
    QList<Notice> due;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_notices.begin(); it != m_notices.end();) {
            if (it->Mark <= m_delivered || m_finishing) {
                due.append(std::move(*it));
                it = m_notices.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (due.isEmpty()) {
        return;
    }
    HistoryWriterSummary summary = m_summary;
    summary.Waiting = CountWaiting();
    for (const Notice &notice : std::as_const(due)) {
        notice.Done(summary);
    }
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
            m_wake.wait(lock, [this] {
                return !m_queue.isEmpty() || m_finishing ||
                       std::any_of(
                           m_notices.cbegin(), m_notices.cend(),
                           [this](const Notice &notice) { return notice.Mark <= m_delivered; });
            });
            if (m_queue.isEmpty() && m_finishing && m_notices.isEmpty()) {
                break;
            }
            batch.swap(m_queue);
            m_inFlight = static_cast<int>(batch.size());
        }
        if (!batch.isEmpty()) {
            const int last = batch.constLast().Sequence;
            Deliver(batch);
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_inFlight = 0;
            m_delivered = last;
        }
        m_idle.notify_all();
        CallDueNotices();
    }
    // What waits in the spool now, for the warning line; the file is not made to say so.
    m_summary.Waiting = CountWaiting();
    m_store.reset();
    m_spool.reset();
}

bool HistoryWriter::OpenOwnSpool(bool create) {
    if (m_spool->IsOpen()) {
        return true;
    }
    if (!create && !QFileInfo::exists(m_spoolPath)) {
        return false;
    }
    return OpenSpool(*m_spool, m_spoolFolder, m_identity, create) ==
           HistoryStore::OpenResult::Opened;
}

qint64 HistoryWriter::CountWaiting() {
    if (!m_spool->IsOpen() && !QFileInfo::exists(m_spoolPath)) {
        return 0;
    }
    return OpenOwnSpool(false) ? m_spool->Count() : -1;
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
    NoteProblem(m_refused ? HistoryWriterSummary::ProblemKind::Refused
                          : HistoryWriterSummary::ProblemKind::Unreachable,
                m_store->Error());
    return false;
}

void HistoryWriter::Deliver(QList<HistoryRecord> &batch) {
    for (HistoryRecord &record : batch) {
        HashConfigurations(record);
    }
    if (OpenStore()) {
        int added = 0;
        if (m_store->Insert(batch, &added)) {
            m_summary.Stored += added;
            SendSpool();
            return;
        }
        NoteProblem(HistoryWriterSummary::ProblemKind::NotTaken, m_store->Error());
        // The connection may be gone with the server; the next record opens a new one.
        m_store->Close();
    }
    Spool(batch);
}

void HistoryWriter::SendSpool() {
    // This store's spool alone: what waits for another store is none of this one's.
    if (!OpenOwnSpool(false)) {
        return;
    }
    QString error;
    m_summary.Resent += SyncSpool(*m_store, *m_spool, &error);
}

void HistoryWriter::Spool(const QList<HistoryRecord> &batch) {
    if (!OpenOwnSpool(true)) {
        m_summary.Lost += static_cast<int>(batch.size());
        NoteProblem(HistoryWriterSummary::ProblemKind::SpoolFailed,
                    m_spool->Error().isEmpty() ? m_spoolPath : m_spool->Error());
        return;
    }
    if (!m_spool->Insert(batch)) {
        m_summary.Lost += static_cast<int>(batch.size());
        NoteProblem(HistoryWriterSummary::ProblemKind::SpoolFailed, m_spool->Error());
        return;
    }
    m_summary.Spooled += static_cast<int>(batch.size());
}

void HistoryWriter::NoteProblem(HistoryWriterSummary::ProblemKind kind, const QString &problem) {
    if (m_summary.Kind == HistoryWriterSummary::ProblemKind::None) {
        m_summary.Kind = kind;
        m_summary.Problem = problem;
    }
    if (!m_problemShown && m_problemHandler) {
        m_problemShown = true;
        m_problemHandler(problem);
    }
}
