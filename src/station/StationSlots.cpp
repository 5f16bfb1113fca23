/*
 * Polls each slot's port path on a timer and runs the job on a worker thread when a device turns
 * up. Workers hand progress and results back as queued calls, so the slot state, the running count
 * and the label map change on this object's own thread and need no lock. A passed unit goes on to
 * the label queue, and the outcome of the print goes to the history under the attempt that passed.
 * Start opens the history before the first poll; StopAndWait undoes this in a fixed order and may
 * be called again.
 */
#include "StationSlots.h"

#include "Output.h"
#include "Stopping.h"
#include "UnitLabel.h"
#include "Watch.h"
#include "history/HistorySink.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

namespace {

// A block's place on the progress bar: each block's read, write and read-back in turn.
constexpr int kStepsPerBlock = 3;
// Progress inside a step is kept in hundredths, so a job of two blocks has a bar of 2 * 3 * 100 =
// 600 units.
constexpr int kStepScale = 100;

// Any step other than these two counts as the first, so an unfamiliar name leaves the bar at the
// start of the block instead of failing.
int StepIndex(const QString &step) {
    if (step == QLatin1String("write")) {
        return 1;
    }
    if (step == QLatin1String("verify")) {
        return 2;
    }
    return 0;
}

// A value outside the three cases gives an empty name. With no default case, a compiler can warn
// when a new block is not handled here.
QString BlockText(BlockId block) {
    switch (block) {
    case BlockId::Encoder:
        return QCoreApplication::translate("Station", "enkoder");
    case BlockId::Master:
        return QCoreApplication::translate("Station", "master");
    case BlockId::Slave:
        return QCoreApplication::translate("Station", "slave");
    }
    return {};
}

// Why a unit did not pass, in one line: the first block that did not end verified, by name.
QString FailureLine(const DeviceResult &result) {
    // A stop is told before the blocks are looked at; otherwise the first block left unfinished
    // would be named as the cause.
    if (result.Stopped) {
        return QCoreApplication::translate("Station", "Zatrzymano przed końcem programowania.");
    }
    for (const BlockOutcome &block : result.Blocks) {
        if (block.Status == QLatin1String("verified")) {
            continue;
        }
        // The cause is taken in order of detail: the block's own error, then the keys that read
        // back differently, then the plain text of its status.
        QString why = block.Error;
        if (why.isEmpty() && !block.Differences.isEmpty()) {
            QStringList keys;
            for (const FieldDifference &difference : block.Differences) {
                keys.append(difference.Key);
            }
            why = QCoreApplication::translate("Station", "odczyt po zapisie różni się: %1")
                      .arg(keys.join(QStringLiteral(", ")));
        }
        if (why.isEmpty()) {
            why = StatusText(block.Status);
        }
        // simplified() folds line breaks so the reason fits one line. Both values go into a single
        // arg call, so a "%1" inside an error message is not taken for a placeholder.
        return QCoreApplication::translate("Station", "Blok %1: %2")
            .arg(BlockText(block.Block), why.simplified());
    }
    // Reached when no block can be blamed: the list is empty, or each block in it is verified
    // though the result did not pass.
    return QCoreApplication::translate("Station", "Nie wszystkie bloki zostały zweryfikowane.");
}

// The slot's port would appear in a folder (by-path, /dev) that is there.
bool PortFolderThere(const QString &path) {
    // The port itself need not exist: for /dev/ttyUSB0 the folder checked is /dev.
    return QFileInfo(QFileInfo(path).absolutePath()).isDir();
}

} // namespace

// The setup is kept by reference and read by the worker threads, so it must outlive this object.
// The vector gets its full size here and is not resized later, which keeps slot numbers and
// references to slots valid.
StationSlots::StationSlots(StationSetup &setup, QObject *parent)
    : QObject(parent), m_setup(setup), m_slots(setup.Job.Slots.size()) {
    for (int i = 0; i < Count(); ++i) {
        const StationSlot &slot = setup.Job.Slots.at(i);
        m_slots[i].Path = slot.Path;
        m_slots[i].Status.Label = slot.Label;
        m_slots[i].Status.Port = slot.Port;
        // At least 1, so a job without blocks still gives the bar a range that is not empty.
        m_slots[i].Status.ProgressMax =
            std::max<int>(1, setup.Plan.Job.Blocks.size() * kStepsPerBlock * kStepScale);
    }
    // Without both a template and a printer m_labels stays null, and that is how the other methods
    // know that no label is printed.
    if (setup.Label && setup.Printer) {
        m_labels = std::make_unique<LabelQueue>(*setup.Printer, setup.Label->FileSuffix(), this);
        connect(m_labels.get(), &LabelQueue::Printed, this,
                [this](const QString &id) { LabelEnded(id, true, {}); });
        connect(
            m_labels.get(), &LabelQueue::GaveUp, this,
            [this](const QString &id, const QString &reason) { LabelEnded(id, false, reason); });
        connect(m_labels.get(), &LabelQueue::Waiting, this,
                [this](const QString &id, const QString &reason) { LabelWaiting(id, reason); });
    }
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
}

// The workers call back through this object and use its history writer, so they must be done
// before the members go. After an earlier StopAndWait there is nothing left to wait for and this
// does nothing.
StationSlots::~StationSlots() {
    StopAndWait();
}

void StationSlots::Start() {
    // The station and operator go on every label, whether or not the history is on.
    m_run = HistoryRun::ForThisProcess(QStringLiteral("station"),
                                       QCoreApplication::applicationVersion());
    if (!m_setup.Plan.History.IsOff()) {
        m_history =
            std::make_unique<HistoryWriter>(m_setup.Plan.History, DefaultSpoolFolder(), m_run);
        // The writer's thread says it; the window shows it, and the records wait in the spool.
        m_history->SetProblemHandler([this](const QString &problem) {
            QMetaObject::invokeMethod(
                this, [this, problem] { Q_EMIT HistoryProblem(problem); }, Qt::QueuedConnection);
        });
        // The handler is set before the writer starts, so a problem at its very start is reported
        // too.
        m_history->Start();
    }
    // The first look is made at once: devices already plugged in do not wait for the timer's first
    // interval.
    Poll();
    m_poll.start();
}

const SlotStatus &StationSlots::Status(int slot) const {
    return m_slots.at(slot).Status;
}

int StationSlots::PendingLabels() const {
    return m_labels ? m_labels->Pending() : 0;
}

// A device that waits for its code has Handled and NeedsScan both set, and its slot takes a scan.
// A finished device still in place has Handled alone, and its slot refuses until the device is
// pulled.
bool StationSlots::TakesScan(int slot) const {
    if (slot < 0 || slot >= Count()) {
        return false;
    }
    const Slot &s = m_slots.at(slot);
    // Not while programming, not twice, and not for a device already done and still there.
    return !m_stopping && !s.Running && s.NextUnit.isEmpty() && !(s.Handled && !s.Status.NeedsScan);
}

// A chosen slot of -1 is fine, as TakesScan refuses numbers out of range. With slot 0 empty and
// slot 2 holding a device that waits for its code, the scan goes to slot 2.
int StationSlots::SlotForScan(int chosen) const {
    if (TakesScan(chosen)) {
        return chosen;
    }
    // A device already waiting for its code comes first: the operator holds it in hand.
    for (int i = 0; i < Count(); ++i) {
        if (TakesScan(i) && m_slots.at(i).Status.NeedsScan) {
            return i;
        }
    }
    for (int i = 0; i < Count(); ++i) {
        if (TakesScan(i)) {
            return i;
        }
    }
    return -1;
}

// The unit must not be empty, or it would match the first slot that has no unit assigned. A
// finished unit is not found although its tile still shows it, so the same code can be scanned
// again.
int StationSlots::SlotOfUnit(const QString &unit) const {
    for (int i = 0; i < Count(); ++i) {
        const Slot &s = m_slots.at(i);
        if (s.NextUnit == unit || (s.Running && s.Status.Unit == unit)) {
            return i;
        }
    }
    return -1;
}

void StationSlots::AssignUnit(int slot, const QString &unit, const DeviceVars *row) {
    Slot &s = m_slots.at(slot);
    s.NextUnit = unit;
    // The row is copied, so the caller's pointer has to be good only during this call.
    s.NextRow = row != nullptr ? std::make_shared<DeviceVars>(*row) : nullptr;
    if (s.Status.State != SlotState::Programming) {
        s.Status.State = SlotState::Waiting;
        s.Status.Unit = unit;
        s.Status.Phone.clear();
        s.Status.Reason.clear();
        s.Status.DurationMs = -1;
        s.Status.LabelState = SlotLabel::None;
        s.Status.CanReprint = false;
    }
    Changed(slot);
    // A device waiting for its code starts at once.
    if (s.Status.NeedsScan) {
        s.Handled = false;
        s.Status.NeedsScan = false;
        StartSlot(slot);
    }
}

// Handled turns the repeated look at the port into one start per insertion: it is set when a
// device is first dealt with and cleared once the port is seen to be gone. A change of devices
// therefore counts only if a poll falls in the gap between them.
void StationSlots::Poll() {
    if (m_stopping) {
        return;
    }
    for (int i = 0; i < Count(); ++i) {
        Slot &s = m_slots[i];
        const bool present = QFileInfo::exists(s.Path);
        if (!present) {
            if (s.Running) {
                s.GoneWhileRunning = true;
            }
            const bool wasNeedingScan = s.Status.NeedsScan;
            const bool wasPresent = s.Status.DevicePresent;
            // With no job running, an absent port makes the next device a new one. During a job
            // the flag stays set, and SlotDone decides.
            s.Handled = s.Running;
            s.Status.NeedsScan = false;
            s.Status.DevicePresent = false;
            // A slot that never had a device says whether its port could come at all.
            if (s.Status.State == SlotState::Waiting || s.Status.State == SlotState::NoPort) {
                const SlotState state =
                    PortFolderThere(s.Path) ? SlotState::Waiting : SlotState::NoPort;
                // The signal goes out on a change only; an empty slot would otherwise redraw its
                // tile at each poll.
                if (state != s.Status.State || wasNeedingScan || wasPresent) {
                    s.Status.State = state;
                    Changed(i);
                }
            } else if (wasNeedingScan || wasPresent) {
                // A Passed or Failed result stays on the tile after the device is pulled; just the
                // presence flags change.
                Changed(i);
            }
            continue;
        }
        if (s.Running || s.Handled) {
            continue;
        }
        // A new device. With vars keyed by unit it waits for its unit's code.
        if (m_setup.VarsByUnit && s.NextUnit.isEmpty()) {
            if (!s.Status.NeedsScan) {
                s.Status.NeedsScan = true;
                s.Status.DevicePresent = true;
                if (s.Status.State == SlotState::NoPort) {
                    s.Status.State = SlotState::Waiting;
                }
                // Here Handled means seen, not programmed. It makes later polls skip the slot,
                // while NeedsScan keeps it open to a scan, and AssignUnit then starts it.
                s.Handled = true;
                Changed(i);
            }
            continue;
        }
        StartSlot(i);
    }
}

// Ends the attempt before a thread exists, so Running and m_running are left alone. Handled must
// be set, or the next poll would try the same device again.
void StationSlots::RefuseSlot(int slot, const QString &reason) {
    Slot &s = m_slots[slot];
    s.Handled = true;
    s.Status.State = SlotState::Failed;
    s.Status.Reason = reason;
    s.Status.DevicePresent = true;
    Changed(slot);
}

void StationSlots::StartSlot(int slot) {
    Slot &s = m_slots[slot];
    if (m_stopping || s.Running) {
        return;
    }
    s.Handled = true;
    s.GoneWhileRunning = false;
    s.Status.NeedsScan = false;
    s.Status.DevicePresent = true;
    s.Status.Unit = s.NextUnit;
    s.Status.Phone.clear();
    s.Status.Reason.clear();
    s.Status.DurationMs = -1;
    s.Status.LabelState = SlotLabel::None;
    s.Status.LabelReason.clear();
    s.Status.CanReprint = false;
    s.Status.Progress = 0;
    s.Status.Step.clear();
    // The unit and row move from the next device to the current one before any check that can
    // refuse it, so the device after this one cannot inherit them.
    s.Row = std::move(s.NextRow);
    s.NextRow.reset();
    const QString unit = s.NextUnit;
    s.NextUnit.clear();

    DeviceTask task;
    task.Port = s.Path;
    task.Unit = unit;
    task.Job = m_setup.Job.Name;
    task.History = m_history.get();
    const VarsTable &vars = m_setup.Plan.Vars;
    if (!m_setup.Job.Vars.isEmpty()) {
        if (m_setup.VarsByUnit) {
            task.Vars = s.Row.get();
        } else {
            // A row keyed by the slot's port, its adapter or its socket.
            QStringList present;
            for (const Slot &other : m_slots) {
                if (QFileInfo::exists(other.Path)) {
                    present.append(other.Path);
                }
            }
            try {
                const DeviceVars *row = VarsForPort(vars, s.Path, DetectSerialPorts(), present);
                if (row != nullptr) {
                    // The slot owns a copy of the row because the task carries just a raw pointer
                    // to it; the copy lives until SlotDone lets it go.
                    s.Row = std::make_shared<DeviceVars>(*row);
                }
            } catch (const VarsError &error) {
                RefuseSlot(slot, error.Message);
                return;
            }
            task.Vars = s.Row.get();
        }
        if (task.Vars == nullptr) {
            // Not written with the shared values alone: the unit would leave with another's.
            RefuseSlot(slot,
                       QCoreApplication::translate(
                           "Station", "Brak wiersza dla tego gniazda w pliku %1; nic nie wysłano.")
                           .arg(QFileInfo(m_setup.Job.Vars).fileName()));
            return;
        }
    }
    // The codes depend on the row, so they are worked out after it is settled. The row is null
    // here only for a job without a vars file.
    task.Codes = CodesFor(m_setup.Codes, task.Vars);

    // The slot is marked and counted before its thread starts, so SlotDone has a matching count to
    // take back even when the job ends at once.
    s.Running = true;
    s.Status.State = SlotState::Programming;
    s.Elapsed.start();
    ++m_running;
    Changed(slot);

    // The worker reads the job description through this reference without a lock, so the plan must
    // not change while a slot is running.
    const JobDescription &job = m_setup.Plan.Job;
    QThread *thread = QThread::create([this, slot, task, &job] {
        const ProgressFunction progress = [this, slot](const QString &, BlockId block,
                                                       const QString &step, int done, int total) {
            // Called on the worker's thread. The values are copied into the queued call because it
            // runs after this function has returned.
            QMetaObject::invokeMethod(
                this, [=] { Progress(slot, block, step, done, total); }, Qt::QueuedConnection);
        };
        // The result is queued from the same thread as the progress reports, so it arrives after
        // them.
        DeviceResult result = RunDeviceJob(job, task, progress, {});
        QMetaObject::invokeMethod(
            this, [this, slot, result]() mutable { SlotDone(slot, std::move(result)); },
            Qt::QueuedConnection);
    });
    m_threads.append(thread);
    connect(thread, &QThread::finished, this, [this, thread] {
        m_threads.removeOne(thread);
        thread->deleteLater();
    });
    thread->start();
}

// For the second of two blocks, in its write step with 50 of 200 done, this gives (1 * 3 + 1) *
// 100 + 25 = 425 of 600. A total of 0 counts as no progress, which avoids a division by zero, and
// a block not in the job is placed as the first.
void StationSlots::Progress(int slot, BlockId block, const QString &step, int done, int total) {
    Slot &s = m_slots[slot];
    if (!s.Running) {
        return;
    }
    const int blockIndex = static_cast<int>(m_setup.Plan.Job.Blocks.indexOf(block));
    const int part = total > 0 ? std::clamp(done * kStepScale / total, 0, kStepScale) : 0;
    s.Status.Progress =
        (std::max(0, blockIndex) * kStepsPerBlock + StepIndex(step)) * kStepScale + part;
    s.Status.Step = BlockText(block);
    Changed(slot);
}

void StationSlots::SlotDone(int slot, DeviceResult result) {
    Slot &s = m_slots[slot];
    s.Running = false;
    // StopAndWait watches this count, so it may leave its loop as soon as the last result has been
    // taken in.
    --m_running;
    s.Row.reset();
    s.Status.DurationMs = s.Elapsed.elapsed();
    s.Status.Progress = s.Status.ProgressMax;
    s.Status.Phone = result.Phone;
    const bool passed = result.Passed();
    s.Status.State = passed ? SlotState::Passed : SlotState::Failed;
    s.Status.Reason = passed ? QString() : FailureLine(result);
    // A port that went and came back during the job leaves Handled set, so that device is not
    // programmed a second time.
    if (s.GoneWhileRunning && !QFileInfo::exists(s.Path)) {
        // Pulled before the end: the next device that comes is a new one.
        s.Handled = false;
        s.Status.DevicePresent = false;
    }
    if (passed) {
        s.LastAttempt = result.Attempt;
        s.LastPort = result.Port;
        s.LastLabel =
            LabelValuesOf(result, m_setup.Job.Name, m_run, QDateTime::currentDateTimeUtc());
        s.HasLabel = m_labels != nullptr;
        if (s.HasLabel) {
            SubmitLabel(slot);
        }
    } else {
        // Without this, Reprint after a failure would print the label of the unit that passed
        // before it.
        s.HasLabel = false;
    }
    Changed(slot);
    NotifyStored();
}

void StationSlots::NotifyStored() {
    if (!m_history) {
        return;
    }
    // Told on the writer's thread once the records so far are stored; counted on the main one.
    m_history->Notify([this](const HistoryWriterSummary &) {
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT RecordsStored(); }, Qt::QueuedConnection);
    });
}

// Needs m_labels and a template; HasLabel, which both callers check, is true only when they exist.
// A label that cannot be rendered leaves the unit Passed and is recorded as a failed print.
void StationSlots::SubmitLabel(int slot) {
    Slot &s = m_slots[slot];
    QByteArray bytes;
    try {
        bytes = m_setup.Label->Render(s.LastLabel);
    } catch (const LabelError &error) {
        s.Status.LabelState = SlotLabel::NotPrinted;
        s.Status.LabelReason = error.Text();
        RecordPrint(slot, false, error.Text());
        Changed(slot);
        return;
    }
    // A unit programmed without a scan has no identity, so its label is named after the port:
    // /dev/ttyUSB0 gives ttyUSB0.
    const QString name =
        s.LastLabel.Unit.isEmpty() ? QFileInfo(s.LastPort).fileName() : s.LastLabel.Unit;
    // The id ties the queue's later signals to this slot, and an id still in the map at shutdown
    // marks a label that did not get printed.
    m_labelSlots.insert(m_labels->Submit(name, bytes), slot);
    s.Status.LabelState = SlotLabel::Waiting;
    s.Status.LabelReason.clear();
    s.Status.CanReprint = false;
    Changed(slot);
}

void StationSlots::Reprint(int slot) {
    // A label still on its way blocks a reprint, so repeated clicks do not queue copies.
    if (slot < 0 || slot >= Count() || !m_slots.at(slot).HasLabel ||
        m_slots.at(slot).Status.LabelState == SlotLabel::Waiting) {
        return;
    }
    SubmitLabel(slot);
}

void StationSlots::LabelWaiting(const QString &id, const QString &reason) {
    const auto found = m_labelSlots.constFind(id);
    if (found == m_labelSlots.cend()) {
        return;
    }
    Slot &s = m_slots[found.value()];
    s.Status.LabelState = SlotLabel::Waiting;
    s.Status.LabelReason = reason;
    Changed(found.value());
}

void StationSlots::LabelEnded(const QString &id, bool printed, const QString &reason) {
    const int slot = m_labelSlots.take(id);
    Slot &s = m_slots[slot];
    s.Status.LabelState = printed ? SlotLabel::Printed : SlotLabel::NotPrinted;
    s.Status.LabelReason = reason;
    // Set after a failed print as well, so the operator can try again once the printer is in
    // order.
    s.Status.CanReprint = true;
    RecordPrint(slot, printed, reason);
    Changed(slot);
    NotifyStored();
}

void StationSlots::RecordPrint(int slot, bool printed, const QString &reason) {
    if (!m_history) {
        return;
    }
    const Slot &s = m_slots[slot];
    // The print belongs to the attempt whose PASS it labels; a reprint too.
    HistoryRecord of;
    of.Port = s.LastPort;
    of.Phone = s.LastLabel.Phone;
    of.DeviceCode = s.LastLabel.DeviceCode;
    of.Unit = s.LastLabel.Unit;
    of.Job = m_setup.Job.Name;
    of.Attempt = s.LastAttempt;
    const HistoryRecord record =
        HistoryPrintRecord(of, QDateTime::currentDateTimeUtc(), printed, reason);
    m_history->Record(record);
}

// The order matters: polling stops first so no job starts, then results come in, threads end,
// unfinished labels are recorded, and the history closes last because all the earlier steps may
// still write to it.
void StationSlots::StopAndWait() {
    m_stopping = true;
    m_poll.stop();
    if (m_running > 0) {
        // As Ctrl-C stops the command line: the step under way ends, a slave write whole.
        RequestStop();
        QEventLoop wait;
        QTimer check;
        // Results arrive as queued calls on this thread, so it has to keep handling events;
        // blocking on the threads here would leave SlotDone undelivered and the count above zero.
        // Other events run meanwhile too, and m_stopping keeps them from starting a slot.
        connect(&check, &QTimer::timeout, &wait, [this, &wait] {
            if (m_running == 0) {
                wait.quit();
            }
        });
        check.start(20);
        wait.exec();
    }
    // Each result is in; the threads end a moment after handing it over.
    for (QThread *thread : std::as_const(m_threads)) {
        thread->wait();
        delete thread;
    }
    m_threads.clear();
    // Labels the operator chose not to wait for: the history says they were not printed, so
    // nobody takes such a unit for a labelled one.
    const auto unprinted = m_labelSlots.asKeyValueRange();
    // Walked after the last results are in, so it also covers a unit that passed during the stop
    // and whose label was still queued.
    for (const auto &[id, slot] : unprinted) {
        RecordPrint(slot, false,
                    QCoreApplication::translate(
                        "Station", "Okno zamknięto, zanim etykieta została wydrukowana."));
    }
    m_labelSlots.clear();
    if (m_history) {
        m_history->Finish();
        m_history.reset();
    }
}
