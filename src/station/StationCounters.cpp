/*
 * Keeps history queries off the window's thread. Refresh posts a count and returns; the answer
 * comes back as a queued signal that replaces m_counts before Changed goes out. LastPass uses the
 * same reader but blocks its caller. With the history off there is no reader and the thread never
 * starts.
 */
#include "StationCounters.h"

#include <QTime>

StationHistoryReader::StationHistoryReader(const HistoryLocation &location)
    : m_location(location) {}

StationHistoryReader::~StationHistoryReader() = default;

// Runs on the reader's thread, so the store is opened there. A failed open is tried again with a
// new store at the next call.
bool StationHistoryReader::Ready() {
    if (m_store && m_store->IsOpen()) {
        return true;
    }
    m_store = std::make_unique<HistoryStore>();
    // The writer makes the store; until it has, there is nothing to count.
    return m_store->Open(m_location, false) == HistoryStore::OpenResult::Opened;
}

void StationHistoryReader::Count(const QString &job, const QDateTime &since) {
    HistoryUnitCounts counts;
    if (Ready()) {
        counts = m_store->CountUnits(job, since);
    }
    // Sent even when the store cannot be opened, then with default counts.
    Q_EMIT Counted(counts);
}

std::optional<QDateTime> StationHistoryReader::LastPass(const QString &unit) {
    if (!Ready()) {
        return std::nullopt;
    }
    return m_store->LastPass(unit);
}

StationCounters::StationCounters(const HistoryLocation &location, const QString &job,
                                 QObject *parent)
    : QObject(parent), m_job(job) {
    // A queued signal copies its argument between threads, which needs the type registered.
    qRegisterMetaType<HistoryUnitCounts>();
    if (location.IsOff()) {
        return;
    }
    m_reader = new StationHistoryReader(location);
    m_reader->moveToThread(&m_thread);
    // The reader is deleted as its own thread finishes.
    connect(&m_thread, &QThread::finished, m_reader, &QObject::deleteLater);
    connect(m_reader, &StationHistoryReader::Counted, this,
            [this](const HistoryUnitCounts &counts) {
                m_counts = counts;
                Q_EMIT Changed();
            });
    m_thread.start();
}

StationCounters::~StationCounters() {
    m_thread.quit();
    m_thread.wait();
}

void StationCounters::Refresh() {
    if (m_reader == nullptr) {
        return;
    }
    // Today as the station's clock has it.
    const QDateTime since(QDate::currentDate(), QTime(0, 0));
    // The job and start time are captured by value because the count runs after Refresh has
    // returned.
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader, job = m_job, since] { reader->Count(job, since); },
        Qt::QueuedConnection);
}

std::optional<QDateTime> StationCounters::LastPass(const QString &unit) {
    if (m_reader == nullptr) {
        return std::nullopt;
    }
    std::optional<QDateTime> last;
    // Capturing by reference works because the caller waits for the call to end. From the reader's
    // own thread this would deadlock.
    QMetaObject::invokeMethod(
        m_reader, [&] { last = m_reader->LastPass(unit); }, Qt::BlockingQueuedConnection);
    return last;
}

std::optional<double> StationCounters::UnitsPerHour() const {
    if (m_counts.Total() < 2 || !m_counts.First.isValid() || !m_counts.Last.isValid()) {
        return std::nullopt;
    }
    // With 31 units over 1800 seconds the rate is 30 * 3600 / 1800 = 60.
    const qint64 seconds = m_counts.First.secsTo(m_counts.Last);
    // Over less than a minute a rate says nothing an operator could use.
    if (seconds < 60) {
        return std::nullopt;
    }
    // n units take n-1 gaps between the first and the last.
    return (m_counts.Total() - 1) * 3600.0 / static_cast<double>(seconds);
}
