#pragma once

// Runs one job on the devices of a run: one thread per device, each with its own event loop
// for its session's waits; new ports found while watching; the live lines of a terminal;
// stopping on Ctrl-C; and at the end the summary, the report and the history's last records.

#include "DeviceJob.h"
#include "Output.h"
#include "Vars.h"
#include "Watch.h"
#include "commands/OptionGroups.h"
#include "history/HistoryLocation.h"
#include "history/HistoryWriter.h"
#include "labels/LabelQueue.h"
#include "labels/LabelTemplate.h"
#include "labels/PrinterDestination.h"

#include <QEventLoop>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// What a command prepared before any port is opened: the job and what its devices need.
struct BatchPlan {
    JobDescription Job;
    // The profile Job.Source points to, when there is one.
    std::unique_ptr<Profile> Source;
    VarsTable Vars;
    // The rows of the ports given (a watch matches its rows as its devices come).
    QMap<QString, DeviceVars> VarsByPort;
    // The ports the system lists, for adapters' serial numbers; filled for a batch only.
    QList<DetectedPort> Detected;
    HistoryLocation History;
    // Keeps a device's result once it is done (a read saves its profile), on the main thread,
    // before the result is shown; gives the exit status of keeping it. Null: nothing to keep.
    std::function<int(DeviceResult &result)> Keep;
    // The profile's file, as messages about the profile name it; empty when it has none.
    QString SourceFile;
    // read --include-secrets: a device's JSON result shows the profile with its secrets.
    bool ShowSecrets = false;
    // write --unit: the one device's unit identity; empty when not given (a vars row's unit
    // column may give one).
    QString Unit;
    // write --label and --printer: the template and where its labels go; none without labels.
    std::optional<LabelTemplate> Label;
    std::optional<PrinterDestination> Printer;
    // How long a label is retried before it is given up (at least a minute; tests shorten it
    // through PROGRAMATOR_LABEL_RETRY_MS).
    std::chrono::milliseconds LabelRetryFor{60000};
};

// A device's codes: its row's, else those of the environment. A row's current code alone also
// stays the device's code, unless PROGRAMATOR_NEW_CODE asks for another.
AccessCodes CodesFor(const CodeOptions &options, const DeviceVars *vars);

// The trace file of one device: the one named, or with several devices (or a watch) one file
// each, the port's name appended ("trace.log.ttyUSB0").
QString TraceFileFor(const DeviceRunOptions &options, const QString &port);

class BatchRunner {
public:
    BatchRunner(const DeviceRunOptions &options, BatchPlan &plan);
    BatchRunner(const BatchRunner &) = delete;
    BatchRunner &operator=(const BatchRunner &) = delete;

    // Runs every device to its end (a watch until Ctrl-C) and returns the run's exit status.
    int Run();

private:
    // Called from the devices' threads; each hands over to the main thread.
    void ReportProgress(const QString &port, BlockId block, const QString &step, int done,
                        int total);
    void ReportStepEnded(const QString &port, BlockId block, const QString &step,
                         const QString &status);

    // Main thread.
    void StartDevice(const QString &port);
    // The row of a device, or nullptr with `refusal` saying why it has none.
    const DeviceVars *RowFor(const QString &port, QString *refusal);
    void RefuseDevice(const DeviceTask &task, const QString &refusal);
    void DeviceDone(DeviceResult result);
    void ShowResult(const DeviceResult &result);
    void PollWatch();
    void StopSignalled(int count);
    void FinishIfDone();
    // Labels: one for a device that passed, and what became of each.
    void StartLabels();
    void SubmitLabel(const DeviceResult &result);
    void LabelWaiting(const QString &id, const QString &reason);
    void LabelEnded(const QString &id, bool printed, const QString &reason);
    void GiveUpLabels();
    int LabelsPending() const;
    // Output that stays: the live lines step aside for it.
    void PrintKept(const std::function<void()> &print);
    void RedrawProgressLine();
    // The summary, the report and the run's exit status, once every device is done.
    int Finish();

    const DeviceRunOptions &m_options;
    BatchPlan &m_plan;
    const bool m_watching;
    const bool m_batch;
    // A batch away from a terminal says each step as it ends.
    bool m_stepLines = false;

    // The context of the hand-overs from the devices' threads.
    QObject m_context;
    QEventLoop m_loop;
    QTimer m_poll;
    ArrivalTracker m_arrivals;
    int m_running = 0;
    int m_exit = kExitOk;

    // A single device keeps its one progress line; a batch shows a line per device on a
    // terminal, and elsewhere a line per ended step.
    ProgressLine m_progressLine;
    LiveLines m_liveLines;
    QHash<QString, QString> m_progressTexts;

    std::unique_ptr<HistoryWriter> m_history;
    QList<DeviceResult> m_results;
    // The rows of devices found while watching, kept while their jobs run.
    QList<std::shared_ptr<DeviceVars>> m_watchedVars;

    // A label on its way: the unit it is for, and the record its print record follows.
    struct PendingLabel {
        QString Port;
        QString Unit;
        HistoryRecord Of;
        bool Waited = false;
    };
    std::unique_ptr<LabelQueue> m_labels;
    QHash<QString, PendingLabel> m_pendingLabels;
    bool m_labelWaitSaid = false;
};
