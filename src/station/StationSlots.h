#pragma once

// The slots of a station and what runs in them, without a widget: each slot watches its port,
// starts a write of the job when a device appears there, on a thread of its own, and waits
// after it until that device is gone and another comes. A scanned unit identity is given to a
// slot before its device comes (or while its device waits for one). After a PASS the unit's
// label goes to the printer, and each print is recorded in the history.

#include "DeviceJob.h"
#include "StationSetup.h"
#include "Vars.h"
#include "history/HistoryWriter.h"
#include "labels/LabelQueue.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QThread;

enum class SlotState {
    // Nothing has been programmed in the slot yet, or a scanned unit waits for its device.
    Waiting,
    // The folder the slot's port would appear in is not there (no adapter, no hub).
    NoPort,
    Programming,
    Passed,
    Failed,
};

enum class SlotLabel { None, Waiting, Printed, NotPrinted };

// What a tile shows of its slot.
struct SlotStatus {
    QString Label;
    QString Port;
    SlotState State = SlotState::Waiting;
    // The device is there and waits for a scanned unit identity before it is programmed.
    bool NeedsScan = false;
    // The device of the shown result is still in the slot.
    bool DevicePresent = false;
    // The unit identity given for the next device, or of the one shown.
    QString Unit;
    QString Phone;
    // FAIL: why, in one line.
    QString Reason;
    // Programming: how far over the job's blocks, of ProgressMax; the block under way.
    int Progress = 0;
    int ProgressMax = 1;
    QString Step;
    // The time the last unit took; -1 when none.
    qint64 DurationMs = -1;
    SlotLabel LabelState = SlotLabel::None;
    QString LabelReason;
    bool CanReprint = false;
};

class StationSlots : public QObject {
    Q_OBJECT
public:
    explicit StationSlots(StationSetup &setup, QObject *parent = nullptr);
    ~StationSlots() override;

    // Opens the history's writer and starts watching the slots' ports.
    void Start();

    int Count() const { return static_cast<int>(m_slots.size()); }
    const SlotStatus &Status(int slot) const;
    // Slots whose device job runs now.
    int Programming() const { return m_running; }
    int PendingLabels() const;

    // The slot a scanned code goes to: `chosen` when it takes one, else the first slot in
    // order that does; -1 when none does.
    int SlotForScan(int chosen) const;
    bool TakesScan(int slot) const;
    // The slot the unit is given to or being programmed in; -1 when none.
    int SlotOfUnit(const QString &unit) const;
    // Gives the unit identity (and, with vars keyed by unit, its row) to the slot's next
    // device.
    void AssignUnit(int slot, const QString &unit, const DeviceVars *row);
    // Prints the slot's last label again.
    void Reprint(int slot);

    // No new step starts in any slot; returns once every slot's job has ended and every
    // record is stored (or spooled). The slots watch no more.
    void StopAndWait();

    // The writer the slots record through; nullptr when the history is off.
    HistoryWriter *History() const { return m_history.get(); }
    const StationSetup &Setup() const { return m_setup; }

    // How often the ports are looked at; tests shorten it.
    static constexpr int kPollMs = 200;

Q_SIGNALS:
    void SlotChanged(int slot);
    // A unit's records (or a print's) are stored: the counters may have changed.
    void RecordsStored();
    // The history's store could not be opened or did not take records (they wait in its
    // spool); said once.
    void HistoryProblem(const QString &problem);

private:
    struct Slot {
        SlotStatus Status;
        QString Path;
        // A device job runs.
        bool Running = false;
        // The device there has been handled; the slot waits until it goes.
        bool Handled = false;
        bool GoneWhileRunning = false;
        // The unit identity and row for the next device.
        QString NextUnit;
        std::shared_ptr<DeviceVars> NextRow;
        // The row of the job under way, kept alive while its thread runs.
        std::shared_ptr<DeviceVars> Row;
        QElapsedTimer Elapsed;
        // The last passed unit's label, to print again.
        LabelValues LastLabel;
        QString LastAttempt;
        QString LastPort;
        bool HasLabel = false;
    };

    void Poll();
    void StartSlot(int slot);
    void RefuseSlot(int slot, const QString &reason);
    void Progress(int slot, BlockId block, const QString &step, int done, int total);
    void SlotDone(int slot, DeviceResult result);
    void SubmitLabel(int slot);
    void LabelEnded(const QString &id, bool printed, const QString &reason);
    void LabelWaiting(const QString &id, const QString &reason);
    void RecordPrint(int slot, bool printed, const QString &reason);
    void NotifyStored();
    void Changed(int slot) { Q_EMIT SlotChanged(slot); }

    StationSetup &m_setup;
    std::vector<Slot> m_slots;
    QTimer m_poll;
    int m_running = 0;
    bool m_stopping = false;
    // This process as the history and the labels name it.
    HistoryRun m_run;
    std::unique_ptr<HistoryWriter> m_history;
    std::unique_ptr<LabelQueue> m_labels;
    // Each label's slot, while it is on its way.
    QHash<QString, int> m_labelSlots;
    // The slots' threads not yet finished.
    QList<QThread *> m_threads;
};
