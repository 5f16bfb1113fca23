#include "BatchRunner.h"

#include "HistoryOfRun.h"
#include "OutputFiles.h"
#include "Stopping.h"
#include "Summary.h"
#include "UnitLabel.h"
#include "history/HistoryRecorder.h"
#include "link/FileSave.h"
#include "link/PortNaming.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace {

QString SerialOf(const QList<DetectedPort> &detected, const QString &port) {
    // The port may be named by a link to the device the system lists (by-id, by-path).
    const QString device = ResolvedPortPath(port);
    for (const DetectedPort &entry : detected) {
        if (ResolvedPortPath(entry.path) == device) {
            return entry.serialNumber;
        }
    }
    return {};
}

QString ProgressText(const QString &port, BlockId block, const QString &step, int done, int total) {
    QString text = port + QLatin1Char(' ') + BlockName(block) + QLatin1Char(' ') + StepText(step);
    if (total > 0) {
        const int width = 10;
        const int filled = done * width / total;
        text += QStringLiteral(" [%1%2]").arg(QString(filled, QLatin1Char('#')),
                                              QString(width - filled, QLatin1Char('.')));
    }
    return text;
}

// The port and, when it has one, the unit: the operator finds the tracker by either.
QString LabelOwner(const QString &port, const QString &unit) {
    return unit.isEmpty() ? port
                          : QCoreApplication::translate("Commands", "%1 (unit %2)").arg(port, unit);
}

} // namespace

AccessCodes CodesFor(const CodeOptions &options, const DeviceVars *vars) {
    AccessCodes codes = options.Codes;
    if (vars == nullptr) {
        return codes;
    }
    if (vars->Code) {
        codes.Current = *vars->Code;
        if (!options.NewCodeGiven) {
            codes.New = codes.Current;
        }
    }
    if (vars->NewCode) {
        codes.New = *vars->NewCode;
    }
    return codes;
}

QString TraceFileFor(const DeviceRunOptions &options, const QString &port) {
    if (options.TraceFile.isEmpty() ||
        (options.Ports.Ports.size() < 2 && options.Batch.WatchPattern.isEmpty())) {
        return options.TraceFile;
    }
    return options.TraceFile + QLatin1Char('.') + QFileInfo(port).fileName();
}

BatchRunner::BatchRunner(const DeviceRunOptions &options, BatchPlan &plan)
    : m_options(options), m_plan(plan), m_watching(!options.Batch.WatchPattern.isEmpty()),
      m_batch(options.IsBatch()) {
    m_stepLines = m_batch && !m_liveLines.Enabled();
}

void BatchRunner::ReportProgress(const QString &port, BlockId block, const QString &step, int done,
                                 int total) {
    const QString text = ProgressText(port, block, step, done, total);
    QMetaObject::invokeMethod(
        &m_context,
        [this, port, text] {
            if (m_batch) {
                m_liveLines.Set(port, text);
                return;
            }
            m_progressTexts.insert(port, text);
            RedrawProgressLine();
        },
        Qt::QueuedConnection);
}

void BatchRunner::ReportStepEnded(const QString &port, BlockId block, const QString &step,
                                  const QString &status) {
    // Printed whole by the main thread, so two devices never share a line.
    const QString line = port + QLatin1Char(' ') + BlockName(block) + QLatin1Char(' ') +
                         StepText(step) + QStringLiteral(": ") + status;
    QMetaObject::invokeMethod(
        &m_context, [line] { PrintErr(line); }, Qt::QueuedConnection);
}

void BatchRunner::RedrawProgressLine() {
    QStringList parts;
    for (const QString &port : m_options.Ports.Ports) {
        if (m_progressTexts.contains(port)) {
            parts.append(m_progressTexts.value(port));
        }
    }
    m_progressLine.Show(parts.join(QStringLiteral(" | ")));
}

void BatchRunner::PrintKept(const std::function<void()> &print) {
    m_liveLines.Hide();
    m_progressLine.Clear();
    print();
    m_liveLines.Draw();
}

void BatchRunner::FinishIfDone() {
    // A batch ends when its devices are done and its labels printed or given up.
    if (m_running == 0 && (!m_watching || StopRequested()) && LabelsPending() == 0) {
        m_loop.quit();
    }
}

int BatchRunner::LabelsPending() const {
    return static_cast<int>(m_pendingLabels.size());
}

void BatchRunner::StartLabels() {
    if (!m_plan.Label || !m_plan.Printer) {
        return;
    }
    m_labels = std::make_unique<LabelQueue>(*m_plan.Printer, m_plan.Label->FileSuffix());
    m_labels->SetRetryFor(m_plan.LabelRetryFor);
    QObject::connect(m_labels.get(), &LabelQueue::Printed, &m_context,
                     [this](const QString &id) { LabelEnded(id, true, {}); });
    QObject::connect(
        m_labels.get(), &LabelQueue::GaveUp, &m_context,
        [this](const QString &id, const QString &reason) { LabelEnded(id, false, reason); });
    QObject::connect(
        m_labels.get(), &LabelQueue::Waiting, &m_context,
        [this](const QString &id, const QString &reason) { LabelWaiting(id, reason); });
}

void BatchRunner::SubmitLabel(const DeviceResult &result) {
    // Only a unit every block of which was written and read back as written gets a label; a
    // dry run, a failure and a stop never do.
    if (!m_labels || !result.Passed()) {
        return;
    }
    const HistoryRun run = m_history
                               ? m_history->Run()
                               : HistoryRun::ForThisProcess(QStringLiteral("cli"),
                                                            QCoreApplication::applicationVersion());
    const LabelValues values =
        LabelValuesOf(result, QString(), run, QDateTime::currentDateTimeUtc());

    PendingLabel label;
    label.Port = result.Port;
    label.Unit = result.Unit;
    label.Of.Port = result.Port;
    label.Of.PortName = StablePortName(result.Port);
    label.Of.AdapterSerial = result.Serial;
    label.Of.Phone = result.Phone;
    label.Of.DeviceCode = result.DeviceCode;
    label.Of.Unit = result.Unit;
    label.Of.Attempt = result.Attempt;

    QByteArray bytes;
    QString refused;
    try {
        bytes = m_plan.Label->Render(values);
    } catch (const LabelError &error) {
        // The unit's own values do not fit the template (a QR code too long, say): the unit
        // keeps its PASS and goes without its label, which is said like a printer's failure.
        refused = error.Text();
    }
    const QString name = result.Unit.isEmpty() ? QFileInfo(result.Port).fileName() : result.Unit;
    const QString id = refused.isEmpty() ? m_labels->Submit(name, bytes)
                                         : QStringLiteral("refused-") + result.Attempt;
    m_pendingLabels.insert(id, label);
    if (!refused.isEmpty()) {
        LabelEnded(id, false, refused);
    }
}

void BatchRunner::LabelWaiting(const QString &id, const QString &reason) {
    const auto label = m_pendingLabels.find(id);
    if (label == m_pendingLabels.end()) {
        return;
    }
    const QString port = label->Port;
    const QString live =
        QCoreApplication::translate("Commands", "%1 label: waiting for the printer").arg(port);
    if (m_batch) {
        m_liveLines.Set(port, live);
    } else {
        m_progressTexts.insert(port, live);
        RedrawProgressLine();
    }
    // Said once per label: a printer that stays off would otherwise fill the screen.
    if (label->Waited) {
        return;
    }
    label->Waited = true;
    const int seconds = static_cast<int>(m_plan.LabelRetryFor.count() / 1000);
    const QString line = QCoreApplication::translate("Commands",
                                                     "%1: the label waits for the printer (%2); "
                                                     "it is tried again for %n second(s).",
                                                     nullptr, seconds)
                             .arg(LabelOwner(label->Port, label->Unit), reason.simplified());
    PrintKept([&] { PrintErr(line); });
}

void BatchRunner::LabelEnded(const QString &id, bool printed, const QString &reason) {
    const auto found = m_pendingLabels.constFind(id);
    if (found == m_pendingLabels.cend()) {
        return;
    }
    const PendingLabel label = found.value();
    m_pendingLabels.erase(found);
    if (m_history) {
        m_history->Record(
            HistoryPrintRecord(label.Of, QDateTime::currentDateTimeUtc(), printed, reason));
    }
    if (m_batch) {
        m_liveLines.Remove(label.Port);
    } else {
        m_progressTexts.remove(label.Port);
        RedrawProgressLine();
    }
    const QString owner = LabelOwner(label.Port, label.Unit);
    if (!printed) {
        m_exit = WorseExit(m_exit, kExitLabel);
    }
    PrintKept([&] {
        PrintErr(printed ? QCoreApplication::translate("Commands", "%1: label printed.").arg(owner)
                         : QCoreApplication::translate("Commands",
                                                       "%1: the label could not be printed (%2).")
                               .arg(owner, reason.simplified()));
    });
    FinishIfDone();
}

// A second Ctrl-C while only labels are left: the operator will not wait for the printer.
// Each label still waiting is said, with its unit, as not printed.
void BatchRunner::GiveUpLabels() {
    const QStringList ids = m_pendingLabels.keys();
    // The queue drops what it still holds; no label is sent after it was said not printed.
    m_labels.reset();
    for (const QString &id : ids) {
        LabelEnded(
            id, false,
            QCoreApplication::translate("Commands", "the run was stopped before it was printed"));
    }
}

const DeviceVars *BatchRunner::RowFor(const QString &port, QString *refusal) {
    *refusal = QCoreApplication::translate("Commands", "%1 has no row for this device")
                   .arg(m_options.Batch.VarsFile);
    const auto row = m_plan.VarsByPort.constFind(port);
    if (row != m_plan.VarsByPort.cend()) {
        return &row.value();
    }
    if (!m_watching) {
        return nullptr;
    }
    // A device plugged in while watching: its row by path, slot or adapter serial.
    try {
        const DeviceVars *found = VarsForPort(m_plan.Vars, port, m_plan.Detected,
                                              MatchingPaths(m_options.Batch.WatchPattern));
        if (found != nullptr) {
            m_watchedVars.append(std::make_shared<DeviceVars>(*found));
            return m_watchedVars.constLast().get();
        }
    } catch (const VarsError &error) {
        *refusal = m_options.Batch.VarsFile + QStringLiteral(": ") + error.Message;
    }
    return nullptr;
}

void BatchRunner::RefuseDevice(const DeviceTask &task, const QString &refusal) {
    // No row: this device is not touched rather than written with shared values.
    DeviceResult refused;
    refused.Port = task.Port;
    refused.Serial = task.Serial;
    refused.Exit = kExitUsage;
    BlockOutcome outcome;
    outcome.Block = m_plan.Job.Blocks.constFirst();
    outcome.Status = QStringLiteral("refused");
    outcome.Error = refusal;
    refused.Blocks.append(outcome);
    m_results.append(refused);
    PrintKept(
        [&] { PrintErr(task.Port + QStringLiteral(": ") + outcome.Error + QLatin1Char('.')); });
    m_arrivals.Finished(task.Port);
}

void BatchRunner::StartDevice(const QString &port) {
    DeviceTask task;
    task.Port = port;
    task.Serial = SerialOf(m_plan.Detected, port);
    if (!m_options.Batch.VarsFile.isEmpty()) {
        QString refusal;
        task.Vars = RowFor(port, &refusal);
        if (task.Vars == nullptr) {
            RefuseDevice(task, refusal);
            return;
        }
    }
    // The unit named on the command line, else the one its row gives.
    task.Unit = !m_plan.Unit.isEmpty()                    ? m_plan.Unit
                : task.Vars != nullptr && task.Vars->Unit ? *task.Vars->Unit
                                                          : QString();
    task.Codes = CodesFor(m_options.Codes, task.Vars);
    task.TraceFile = TraceFileFor(m_options, port);
    task.History = m_history.get();

    QThread *thread = QThread::create([this, task] {
        const ProgressFunction progress = [this](const QString &device, BlockId block,
                                                 const QString &step, int done, int total) {
            ReportProgress(device, block, step, done, total);
        };
        StepFunction stepEnded;
        if (m_stepLines) {
            stepEnded = [this](const QString &device, BlockId block, const QString &step,
                               const QString &status) {
                ReportStepEnded(device, block, step, status);
            };
        }
        DeviceResult result = RunDeviceJob(m_plan.Job, task, progress, stepEnded);
        QMetaObject::invokeMethod(
            &m_context, [this, result]() mutable { DeviceDone(std::move(result)); },
            Qt::QueuedConnection);
    });
    QObject::connect(thread, &QThread::finished, &m_context, [this, thread, port] {
        thread->deleteLater();
        m_arrivals.Finished(port);
        --m_running;
        FinishIfDone();
    });
    ++m_running;
    thread->start();
}

void BatchRunner::DeviceDone(DeviceResult result) {
    m_progressTexts.remove(result.Port);
    m_liveLines.Remove(result.Port);
    PrintKept([&] {
        // Kept at once, before the result that names its file is shown: a watch may run for
        // hours.
        if (m_plan.Keep) {
            m_exit = WorseExit(m_exit, m_plan.Keep(result));
        }
        ShowResult(result);
    });
    SubmitLabel(result);
    m_results.append(result);
    if (!m_batch) {
        RedrawProgressLine();
    }
}

void BatchRunner::ShowResult(const DeviceResult &result) {
    if (m_options.Json) {
        PrintOut(QString::fromUtf8(JsonResult(result, m_plan.Job.Kind, m_plan.ShowSecrets)));
        return;
    }
    // A read's profile may take standard output; its lines keep out of the way.
    const auto print = m_plan.Job.Kind == JobKind::Read ? PrintErr : PrintOut;
    for (const QString &line : HumanLines(result, m_plan.Job.Kind)) {
        print(line);
    }
}

void BatchRunner::StopSignalled(int count) {
    if (count == 1) {
        PrintKept([] {
            PrintErr(QCoreApplication::translate(
                "Commands", "Stopping: no new step starts; the steps under way finish first."));
        });
        if (LabelsPending() > 0) {
            PrintKept([&] {
                PrintErr(QCoreApplication::translate(
                    "Commands",
                    "Waiting for %n label(s) of units that passed; Ctrl-C "
                    "again gives them up.",
                    nullptr, LabelsPending()));
            });
        }
        m_poll.stop();
        FinishIfDone();
        return;
    }
    if (m_running == 0 && LabelsPending() > 0) {
        GiveUpLabels();
        return;
    }
    PrintKept([] {
        PrintErr(
            SlaveWritesInFlight() > 0
                ? QCoreApplication::translate("Commands",
                                              "A slave write cannot be stopped between its two "
                                              "frames; it ends in a moment.")
                : QCoreApplication::translate("Commands", "Still finishing the steps under way."));
    });
}

void BatchRunner::PollWatch() {
    if (StopRequested()) {
        return;
    }
    const QStringList present = MatchingPaths(m_options.Batch.WatchPattern);
    const QStringList fresh = m_arrivals.Arrivals(present);
    if (!fresh.isEmpty()) {
        m_plan.Detected = DetectSerialPorts();
    }
    for (const QString &port : fresh) {
        StartDevice(port);
    }
}

int BatchRunner::Run() {
    InstallStopHandlers(&m_context, [this](int count) { StopSignalled(count); });

    // Started before the first device, so that its store is open when the first record comes.
    m_history = StartHistoryWriter(m_plan.History);
    StartLabels();
    for (const QString &port : m_options.Ports.Ports) {
        StartDevice(port);
    }
    if (m_watching) {
        PrintKept([&] {
            PrintErr(
                QCoreApplication::translate("Commands", "Watching %1 for devices; Ctrl-C ends.")
                    .arg(m_options.Batch.WatchPattern));
        });
        // Polling, not a file-system watch: /dev entries of USB adapters come and go through
        // the kernel, and a few stat calls every 200 ms cost next to nothing.
        m_poll.setInterval(200);
        QObject::connect(&m_poll, &QTimer::timeout, &m_context, [this] { PollWatch(); });
        m_poll.start();
        QTimer::singleShot(0, &m_context, [this] { PollWatch(); });
    }
    if (m_running > 0 || m_watching) {
        m_loop.exec();
    }
    // The last results were queued before their threads finished; deliver them.
    QCoreApplication::processEvents();
    // A unit that passed keeps the run until its label is printed or given up.
    if (LabelsPending() > 0) {
        m_loop.exec();
    }
    m_liveLines.Hide();
    m_progressLine.Clear();
    return Finish();
}

int BatchRunner::Finish() {
    // The summary follows the order the ports were given in (or came in, when watching).
    if (!m_watching) {
        std::stable_sort(m_results.begin(), m_results.end(),
                         [&](const DeviceResult &a, const DeviceResult &b) {
                             return m_options.Ports.Ports.indexOf(a.Port) <
                                    m_options.Ports.Ports.indexOf(b.Port);
                         });
    }
    for (const DeviceResult &result : std::as_const(m_results)) {
        m_exit = WorseExit(m_exit, result.Exit);
    }
    if (m_batch) {
        for (const QString &line : SummaryLines(m_results)) {
            PrintErr(line);
        }
    }
    if (!m_options.Batch.ReportFile.isEmpty()) {
        QByteArray bytes;
        QString error;
        ReportFor(m_options.Batch.ReportFile, m_results, &bytes);
        if (!SaveFileWhole(m_options.Batch.ReportFile, bytes, false, &error)) {
            PrintErr(QCoreApplication::translate("Commands", "%1: cannot be written (%2).")
                         .arg(m_options.Batch.ReportFile, error));
            m_exit = WorseExit(m_exit, kExitUsage);
        }
    }
    // Every record handed over is stored or spooled before the process ends, after Ctrl-C too.
    FinishHistoryWriter(m_history);
    return StopRequested() ? kExitInterrupted : m_exit;
}
