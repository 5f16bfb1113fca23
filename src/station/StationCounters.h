#pragma once

// The station's counters, read from the history so that a restart does not zero them: the
// units of this job that passed and failed today, their total, and units per hour. The store
// is read on a thread of its own (a store's connection belongs to the thread that opened it),
// so a slow server never holds up the window. The same reader answers whether a scanned unit
// has passed before.

#include "history/HistoryLocation.h"
#include "history/HistoryStore.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>

// Lives on the reader's thread.
class StationHistoryReader : public QObject {
    Q_OBJECT
public:
    explicit StationHistoryReader(const HistoryLocation &location);
    ~StationHistoryReader() override;

    // Counts the job's units since `since`; answers with Counted.
    void Count(const QString &job, const QDateTime &since);
    // When `unit` last passed in any job; nullopt when never (or the store cannot say).
    std::optional<QDateTime> LastPass(const QString &unit);

Q_SIGNALS:
    void Counted(const HistoryUnitCounts &counts);

private:
    bool Ready();

    HistoryLocation m_location;
    std::unique_ptr<HistoryStore> m_store;
};

class StationCounters : public QObject {
    Q_OBJECT
public:
    // Nothing is read when the history is off.
    StationCounters(const HistoryLocation &location, const QString &job, QObject *parent = nullptr);
    ~StationCounters() override;

    // Asks for the counts again; Changed follows.
    void Refresh();
    // Waits for the reader's answer.
    std::optional<QDateTime> LastPass(const QString &unit);

    const HistoryUnitCounts &Counts() const { return m_counts; }
    // Units per hour over the counted ones, from the first to the last; nullopt while there
    // are too few to say.
    std::optional<double> UnitsPerHour() const;

Q_SIGNALS:
    void Changed();

private:
    QString m_job;
    QThread m_thread;
    StationHistoryReader *m_reader = nullptr;
    HistoryUnitCounts m_counts;
};
