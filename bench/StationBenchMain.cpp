// programator-stationbench: the production station's budgets and the label path, measured with
// the real programs against programator-devsim paced at 9600 baud on pseudo-terminals and a raw
// label printer this program listens as on 127.0.0.1.
//
//  - the command line's label: `programator-cli write --unit U --label T.zpl --printer
//    socket://127.0.0.1:PORT` of one device, through a relay (PtyRelay notes when bytes cross);
//    from the device's last byte (the last read-back's reply) to the printer's connection being
//    accepted, and to the label's last byte. The device's PASS is decided after that read-back,
//    so the figure is an upper bound of "PASS to label handed".
//  - programator-station, on a virtual X server whose screen is a file (Xvfb -fbdir), with a
//    job of 16 slots, each slot's port a link the benchmark makes when "the device appears" to a
//    pseudo-terminal relayed to its own simulated device (PtyRelay notes when bytes cross):
//      - 16 slots waiting, no device: the station's CPU time over --idle seconds;
//      - one device appearing in slot 1, --rounds times: the link made to the station's first
//        byte; the device's last byte (the last read-back's reply) to the tile's PASS green on
//        the screen; that last byte to the label's connection at a raw printer on 127.0.0.1;
//      - one device, then 16 at once, in turns (--batches times each): from the links made to
//        the last byte of the last device (every slot's work on the line done), and the ratio.
//
// Prints each figure with its budget and verdict; exits 1 only when a figure could not be
// measured.

#include "DevSim.h"
#include "FrameBuffer.h"
#include "LabelListener.h"
#include "ProgramRuns.h"
#include "PtyRelay.h"
#include "Statistics.h"
#include "Table.h"

#include <QColor>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

constexpr double kLabelBudgetMs = 200.0;
constexpr double kFirstByteBudgetMs = 300.0;
constexpr double kPassShownBudgetMs = 100.0;
constexpr double kIdleBudgetPercent = 1.0;
constexpr double kBatchRatioBudget = 1.1;
constexpr int kRunTimeoutMs = 120000;
constexpr int kSlots = 16;
// A unit's whole job (three blocks written and read back at 9600 baud) takes about 10 s.
constexpr int kUnitTimeoutMs = 60000;
// The longest silence on the line within one unit's job is the slave write's, from its first
// frame's end to its second's start (the pauses it must keep, 2.5 s); a slot quiet both ways
// for longer is done.
constexpr double kQuietMs = 4000.0;

const QString kCli = QStringLiteral(PROGRAMATOR_CLI_PATH);
// The PASS tile's background, as the station paints it.
constexpr char kPassColour[] = "#2e7d32";
#ifdef PROGRAMATOR_STATION_PATH
const QString kStation = QStringLiteral(PROGRAMATOR_STATION_PATH);
#else
const QString kStation;
#endif

QString Spread(const Summary &summary) {
    return ::Spread(summary, QStringLiteral("-"));
}

// The environment of a run: no codes or trace of the caller's, English words, and a history
// store of the run's own.
QProcessEnvironment CleanEnvironment(const QString &dataHome) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PROGRAMATOR_CODE", "PROGRAMATOR_NEW_CODE", "PROGRAMATOR_TRACE",
                             "PROGRAMATOR_HISTORY", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        env.remove(QLatin1String(name));
    }
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return env;
}

const char kZplTemplate[] = "^XA\n"
                            "^FO40,30^A0N,40,40^FD{unit}^FS\n"
                            "^FO40,80^A0N,30,30^FD{phone}  {device_code}^FS\n"
                            "^FO40,120^A0N,22,22^FD{job} {station} {time}^FS\n"
                            "^FO420,20^BQN,2,5^FDLA,{unit}^FS\n"
                            "^XZ\n";

bool WriteFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The command line's label after a PASS: `rounds` writes of one device, each with a unit.
// Appends the table's rows; false when a run failed.
bool MeasureCliLabel(int rounds, std::vector<Row> &rows) {
    QTemporaryDir dir;
    DevSim sim;
    PtyRelay relay;
    LabelListener printer;
    if (!dir.isValid() || !sim.Start() || !relay.Start(sim.PortPath()) || !printer.Start()) {
        Err() << "The simulated device, its relay or the label listener did not start.\n";
        return false;
    }
    const std::optional<std::array<QString, 2>> profiles = WriteChangedProfiles(dir);
    const QString zpl = dir.filePath(QStringLiteral("label.zpl"));
    if (!profiles || !WriteFile(zpl, kZplTemplate)) {
        Err() << "Cannot write the profiles or the template in " << dir.path() << '\n';
        return false;
    }
    const QProcessEnvironment env = CleanEnvironment(dir.path());
    const QString printerDest = QStringLiteral("socket://127.0.0.1:%1").arg(printer.Port());

    std::vector<double> accepted;
    std::vector<double> closed;
    std::vector<double> walls;
    for (int round = 0; round <= rounds; ++round) {
        const QString unit = QStringLiteral("BENCH-%1").arg(round, 4, 10, QLatin1Char('0'));
        const std::size_t before = printer.Labels().size();
        relay.Reset();
        const ProgramRun run =
            RunProgram(kCli,
                       {QStringLiteral("write"), QStringLiteral("--port"), relay.SlavePath(),
                        (*profiles)[round % 2], QStringLiteral("--unit"), unit,
                        QStringLiteral("--label"), zpl, QStringLiteral("--printer"), printerDest},
                       env, kRunTimeoutMs);
        // The listener notes the label in its own thread; the connection is closed before the
        // command line ends, so it is there by now, or within a moment.
        std::vector<ReceivedLabel> labels = printer.Labels();
        for (int wait = 0; wait < 100 && labels.size() == before; ++wait) {
            QThread::msleep(10);
            labels = printer.Labels();
        }
        const double readBackEnd = relay.LastFromDeviceMs();
        if (run.exit != 0 || labels.size() != before + 1 || readBackEnd == 0) {
            Err() << "Write " << round << " with a label failed (exit " << run.exit << ", "
                  << labels.size() - before << " labels):\n"
                  << run.out << run.err;
            return false;
        }
        const ReceivedLabel &label = labels.back();
        if (!label.bytes.contains(unit.toUtf8())) {
            Err() << "Label " << round << " does not carry its unit " << unit << ":\n"
                  << label.bytes << '\n';
            return false;
        }
        // The first round warms the caches and the history store; it is not counted.
        if (round == 0) {
            continue;
        }
        accepted.push_back(label.acceptedMs - readBackEnd);
        closed.push_back(label.closedMs - readBackEnd);
        walls.push_back(run.wallMs);
    }
    const Summary acceptedSummary = Summarise(accepted);
    Out() << "programator-cli write of all three blocks with read-back and a ZPL label to a raw "
             "printer on 127.0.0.1, devsim paced at 9600 baud, "
          << rounds << " runs (after one not counted)\n";
    Out().flush();
    rows.push_back({QStringLiteral("cli: write + verify + label, wall"), QStringLiteral("-"),
                    Spread(Summarise(walls)), QStringLiteral("-")});
    rows.push_back({QStringLiteral("cli: last read-back byte to label at printer"),
                    QStringLiteral("<= ") + Ms(kLabelBudgetMs, 0), Spread(acceptedSummary),
                    YesNo(acceptedSummary.median <= kLabelBudgetMs)});
    rows.push_back({QStringLiteral("cli: last read-back byte to label's last byte"),
                    QStringLiteral("-"), Spread(Summarise(closed)), QStringLiteral("-")});
    return true;
}

// Polls `done` every millisecond until it holds or `timeoutMs` passed; whether it held.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs) {
    const double until = WallNowMs() + timeoutMs;
    while (!done()) {
        if (WallNowMs() > until) {
            return false;
        }
        ::usleep(1000);
    }
    return true;
}

struct StationOptions {
    QString framebuffer; // the virtual X server's screen file; its display is $DISPLAY
    QColor pass;         // the PASS tile's colour
    int tolerance = 12;
    int rounds = 5;
    int batches = 3;
    int idleSeconds = 10;
};

// Samples (every second pixel of every second row) by which a tile turning PASS at least
// raises the count of PASS-coloured ones: a tile is far larger than this.
constexpr int kPassSamples = 400;
constexpr int kSampleStep = 2;

// The station and what it runs against: a simulated device behind a relay for each slot, the
// slots' links (absent while "no device is plugged in"), a raw printer, the screen.
class StationRig {
public:
    explicit StationRig(const StationOptions &options) : m_options(options) {}
    StationRig(const StationRig &) = delete;
    StationRig &operator=(const StationRig &) = delete;
    ~StationRig() { Stop(); }

    bool Start() {
        if (!m_dir.isValid() || !m_printer.Start() || !m_screen.Open(m_options.framebuffer)) {
            Err() << "station: no temporary folder, label listener or screen file "
                  << m_options.framebuffer << '\n';
            return false;
        }
        for (int slot = 0; slot < kSlots; ++slot) {
            m_sims.push_back(std::make_unique<DevSim>());
            m_relays.push_back(std::make_unique<PtyRelay>());
            if (!m_sims.back()->Start() || !m_relays.back()->Start(m_sims.back()->PortPath())) {
                Err() << "station: simulated device " << slot + 1
                      << " or its relay did not start\n";
                return false;
            }
            m_links.append(m_dir.filePath(QStringLiteral("slot%1").arg(slot + 1)));
            m_initial.push_back({m_sims.back()->Block(QStringLiteral("encoder")),
                                 m_sims.back()->Block(QStringLiteral("master")),
                                 m_sims.back()->Block(QStringLiteral("slave"))});
        }
        const std::optional<std::array<QString, 2>> profiles = WriteChangedProfiles(m_dir);
        const QString zpl = m_dir.filePath(QStringLiteral("label.zpl"));
        if (!profiles || !WriteFile(zpl, kZplTemplate)) {
            Err() << "station: cannot write the profile or the template\n";
            return false;
        }
        QJsonArray slots;
        for (int slot = 0; slot < kSlots; ++slot) {
            slots.append(QJsonObject{{QStringLiteral("label"), QString::number(slot + 1)},
                                     {QStringLiteral("port"), m_links.at(slot)}});
        }
        const QJsonObject job{
            {QStringLiteral("name"), QStringLiteral("Bench")},
            {QStringLiteral("profile"), (*profiles)[0]},
            {QStringLiteral("slots"), slots},
            {QStringLiteral("label"),
             QJsonObject{{QStringLiteral("template"), zpl},
                         {QStringLiteral("printer"),
                          QStringLiteral("socket://127.0.0.1:%1").arg(m_printer.Port())}}},
            {QStringLiteral("history"), m_dir.filePath(QStringLiteral("history.sqlite"))}};
        const QString jobFile = m_dir.filePath(QStringLiteral("bench.job.json"));
        if (!WriteFile(jobFile, QJsonDocument(job).toJson())) {
            Err() << "station: cannot write the job\n";
            return false;
        }
        QProcessEnvironment env = CleanEnvironment(m_dir.path());
        m_station.setProcessEnvironment(env);
        m_station.setProcessChannelMode(QProcess::MergedChannels);
        m_station.setStandardOutputFile(m_dir.filePath(QStringLiteral("station.log")));
        m_station.start(kStation, {jobFile});
        if (!m_station.waitForStarted(10000)) {
            Err() << "station: " << kStation << " did not start\n";
            return false;
        }
        // A fixed time to settle: every figure below starts from an event the benchmark makes,
        // not from the window's start.
        QThread::msleep(3000);
        if (m_station.state() != QProcess::Running) {
            Err() << "station: it ended at start:\n" << Log() << '\n';
            return false;
        }
        return true;
    }

    void Stop() {
        for (int slot = 0; slot < m_links.size(); ++slot) {
            Unplug(slot);
        }
        if (m_station.state() != QProcess::NotRunning) {
            m_station.terminate();
            if (!m_station.waitForFinished(5000)) {
                m_station.kill();
                m_station.waitForFinished(5000);
            }
        }
    }

    QString Log() const {
        QFile file(m_dir.filePath(QStringLiteral("station.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    qint64 Pid() const { return m_station.processId(); }
    bool Running() const { return m_station.state() == QProcess::Running; }

    // The device of `slot` as a fresh unit: its blocks as the simulator began, so every block
    // is written again.
    bool Renew(int slot) {
        DevSim &sim = *m_sims.at(static_cast<std::size_t>(slot));
        const auto &blocks = m_initial.at(static_cast<std::size_t>(slot));
        m_relays.at(static_cast<std::size_t>(slot))->Reset();
        return sim.SetBlock(QStringLiteral("encoder"), blocks[0]) &&
               sim.SetBlock(QStringLiteral("master"), blocks[1]) &&
               sim.SetBlock(QStringLiteral("slave"), blocks[2]) && sim.ClearReceived();
    }
    // The device appears in its slot: the link to its relay is made.
    bool Plug(int slot) {
        return ::symlink(QFile::encodeName(m_relays.at(static_cast<std::size_t>(slot))->SlavePath())
                             .constData(),
                         QFile::encodeName(m_links.at(slot)).constData()) == 0;
    }
    void Unplug(int slot) { ::unlink(QFile::encodeName(m_links.at(slot)).constData()); }

    // Every write of a unit (encoder, master, both slave frames) taken by the device.
    bool Written(int slot) {
        const QStringList writes = m_sims.at(static_cast<std::size_t>(slot))->Writes();
        return writes.filter(QStringLiteral(" applied")).size() >= 4;
    }

    QStringList Received(int slot) { return m_sims.at(static_cast<std::size_t>(slot))->Received(); }
    PtyRelay &Relay(int slot) { return *m_relays.at(static_cast<std::size_t>(slot)); }
    int PassCount() const {
        return m_screen.Count(m_options.pass, m_options.tolerance, kSampleStep);
    }
    const LabelListener &Printer() const { return m_printer; }

    // Waits until every one of `slots` has sent, been answered and been quiet for kQuietMs.
    bool WaitDone(const QList<int> &slots) {
        return WaitUntil(
            [&] {
                const double now = WallNowMs();
                for (const int slot : slots) {
                    const double last = Relay(slot).LastEitherWayMs();
                    if (Relay(slot).FirstFromProgramMs() == 0 ||
                        Relay(slot).LastFromDeviceMs() == 0 || now - last < kQuietMs) {
                        return false;
                    }
                }
                return true;
            },
            kUnitTimeoutMs);
    }

private:
    const StationOptions &m_options;
    QTemporaryDir m_dir;
    LabelListener m_printer;
    FrameBuffer m_screen;
    std::vector<std::unique_ptr<DevSim>> m_sims;
    std::vector<std::unique_ptr<PtyRelay>> m_relays;
    std::vector<std::array<QString, 3>> m_initial;
    QStringList m_links;
    QProcess m_station;
};

// The station's figures; appends the table's rows. False when one could not be measured.
bool MeasureStation(const StationOptions &options, std::vector<Row> &rows) {
    if (kStation.isEmpty() || !QFile::exists(kStation)) {
        rows.push_back({QStringLiteral("station: every figure"), QStringLiteral("-"),
                        QStringLiteral("not measured"),
                        QStringLiteral("programator-station not built")});
        return false;
    }
    StationRig rig(options);
    if (!rig.Start()) {
        return false;
    }
    Out() << "programator-station, a job of " << kSlots
          << " slots, each a simulated device (paced at 9600 baud) behind a relay; screen "
          << options.framebuffer << '\n';
    Out().flush();

    // 16 slots waiting, nothing plugged in.
    const double cpuBefore = ProcessCpuMs(rig.Pid());
    QThread::msleep(static_cast<unsigned long>(options.idleSeconds) * 1000UL);
    const double idlePercent =
        (ProcessCpuMs(rig.Pid()) - cpuBefore) / (options.idleSeconds * 1000.0) * 100.0;
    rows.push_back({QStringLiteral("station: 16 slots waiting, CPU (% of a core, %1 s)")
                        .arg(options.idleSeconds),
                    QStringLiteral("<= %1 %").arg(kIdleBudgetPercent),
                    QStringLiteral("%1 %").arg(idlePercent, 0, 'f', 2),
                    YesNo(idlePercent <= kIdleBudgetPercent)});

    // One device appearing in slot 1, round after round.
    std::vector<double> firstByte;
    std::vector<double> passShown;
    std::vector<double> labelAfter;
    std::vector<double> labelAfterShown;
    for (int round = 0; round < options.rounds; ++round) {
        rig.Unplug(0);
        // The slot sees its device gone before the next one comes.
        QThread::msleep(1500);
        if (!rig.Renew(0)) {
            Err() << "station: the simulated device could not be reset\n";
            return false;
        }
        const std::size_t labelsBefore = rig.Printer().Labels().size();
        int lowest = rig.PassCount();
        const double plugged = WallNowMs();
        if (!rig.Plug(0)) {
            Err() << "station: cannot make the slot's link\n";
            return false;
        }
        if (!WaitUntil([&] { return rig.Relay(0).FirstFromProgramMs() != 0; }, 10000)) {
            Err() << "station: no byte within 10 s of the device appearing (round " << round
                  << ")\n"
                  << rig.Log() << '\n';
            return false;
        }
        firstByte.push_back(rig.Relay(0).FirstFromProgramMs() - plugged);
        // PASS: the count of PASS-coloured samples rises by a tile's worth above the lowest
        // seen since the device appeared (a PASS tile left from the round before turns to
        // "programming" first).
        double shownAt = 0;
        const bool shown = WaitUntil(
            [&] {
                const int count = rig.PassCount();
                lowest = std::min(lowest, count);
                if (count >= lowest + kPassSamples && rig.Relay(0).LastFromDeviceMs() != 0 &&
                    rig.Written(0)) {
                    shownAt = WallNowMs();
                    return true;
                }
                return false;
            },
            kUnitTimeoutMs);
        if (!shown) {
            Err() << "station: no PASS on the screen within " << kUnitTimeoutMs / 1000
                  << " s (round " << round << ")\n"
                  << rig.Log() << '\n';
            return false;
        }
        const double lastByte = rig.Relay(0).LastFromDeviceMs();
        passShown.push_back(shownAt - lastByte);
        std::vector<ReceivedLabel> labels;
        WaitUntil(
            [&] {
                labels = rig.Printer().Labels();
                return labels.size() > labelsBefore;
            },
            10000);
        if (labels.size() != labelsBefore + 1) {
            Err() << "station: " << labels.size() - labelsBefore << " labels for round " << round
                  << " (one expected)\n";
            return false;
        }
        labelAfter.push_back(labels.back().acceptedMs - lastByte);
        labelAfterShown.push_back(labels.back().acceptedMs - shownAt);
    }
    const Summary firstByteSummary = Summarise(firstByte);
    const Summary passSummary = Summarise(passShown);
    const Summary labelSummary = Summarise(labelAfter);
    rows.push_back({QStringLiteral("station: device appears to first byte"),
                    QStringLiteral("<= ") + Ms(kFirstByteBudgetMs, 0), Spread(firstByteSummary),
                    YesNo(firstByteSummary.median <= kFirstByteBudgetMs)});
    rows.push_back({QStringLiteral("station: last read-back byte to PASS on screen"),
                    QStringLiteral("<= ") + Ms(kPassShownBudgetMs, 0), Spread(passSummary),
                    YesNo(passSummary.median <= kPassShownBudgetMs)});
    rows.push_back({QStringLiteral("station: last read-back byte to label at printer"),
                    QStringLiteral("<= ") + Ms(kLabelBudgetMs, 0), Spread(labelSummary),
                    YesNo(labelSummary.median <= kLabelBudgetMs)});
    rows.push_back({QStringLiteral("station: PASS on screen to label at printer"),
                    QStringLiteral("-"), Spread(Summarise(labelAfterShown)), QStringLiteral("-")});

    // One device, then all 16 at once, in turns.
    QList<int> all;
    for (int slot = 0; slot < kSlots; ++slot) {
        all.append(slot);
    }
    const auto batch = [&](const QList<int> &slots) -> std::optional<double> {
        for (const int slot : all) {
            rig.Unplug(slot);
        }
        QThread::msleep(1500);
        for (const int slot : slots) {
            if (!rig.Renew(slot)) {
                return std::nullopt;
            }
        }
        const double plugged = WallNowMs();
        for (const int slot : slots) {
            if (!rig.Plug(slot)) {
                return std::nullopt;
            }
        }
        if (!rig.WaitDone(slots)) {
            return std::nullopt;
        }
        double end = 0;
        for (const int slot : slots) {
            if (!rig.Written(slot)) {
                Err() << "station: slot " << slot + 1 << " was not written; the device received:\n"
                      << rig.Received(slot).join(QLatin1Char('\n')) << '\n';
                return std::nullopt;
            }
            end = std::max(end, rig.Relay(slot).LastFromDeviceMs());
        }
        return end - plugged;
    };
    std::vector<double> one;
    std::vector<double> sixteen;
    for (int repeat = 0; repeat < options.batches; ++repeat) {
        const std::optional<double> single = batch({0});
        const std::optional<double> many = batch(all);
        if (!single || !many) {
            Err() << "station: a batch did not end (repeat " << repeat << ")\n"
                  << rig.Log() << '\n';
            return false;
        }
        one.push_back(*single);
        sixteen.push_back(*many);
    }
    const double ratio = Summarise(sixteen).median / Summarise(one).median;
    rows.push_back({QStringLiteral("station: 1 device, appear to last byte"), QStringLiteral("-"),
                    Spread(Summarise(one)), QStringLiteral("-")});
    rows.push_back({QStringLiteral("station: 16 devices, appear to last byte"), QStringLiteral("-"),
                    Spread(Summarise(sixteen)), QStringLiteral("-")});
    rows.push_back({QStringLiteral("station: 16 devices / 1 device (medians)"),
                    QStringLiteral("<= %1").arg(kBatchRatioBudget), QString::number(ratio, 'f', 3),
                    YesNo(ratio <= kBatchRatioBudget)});
    if (!rig.Running()) {
        Err() << "station: it ended during the measurement:\n" << rig.Log() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures the production station and the label path against their "
                       "budgets with simulated devices paced at 9600 baud."));
    parser.addHelpOption();
    const QCommandLineOption labelsOption(
        QStringLiteral("labels"), QStringLiteral("Timed writes of the command line with a label."),
        QStringLiteral("n"), QStringLiteral("10"));
    const QCommandLineOption framebufferOption(
        QStringLiteral("framebuffer"),
        QStringLiteral("The screen file of the virtual X server $DISPLAY names (Xvfb -fbdir "
                       "DIR: DIR/Xvfb_screen0); without it the station is not measured."),
        QStringLiteral("file"));
    const QCommandLineOption passOption(
        QStringLiteral("pass-colour"), QStringLiteral("The colour of a PASS tile."),
        QStringLiteral("#rrggbb"), QString::fromLatin1(kPassColour));
    const QCommandLineOption roundsOption(
        QStringLiteral("rounds"), QStringLiteral("Units programmed one at a time in slot 1."),
        QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption batchesOption(QStringLiteral("batches"),
                                           QStringLiteral("Turns of one device and of 16 devices."),
                                           QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption idleOption(QStringLiteral("idle"),
                                        QStringLiteral("Seconds the 16 idle slots are measured."),
                                        QStringLiteral("s"), QStringLiteral("10"));
    const QCommandLineOption skipCliOption(QStringLiteral("skip-cli"),
                                           QStringLiteral("Leave the command line's label out."));
    parser.addOptions({labelsOption, framebufferOption, passOption, roundsOption, batchesOption,
                       idleOption, skipCliOption});
    parser.process(app);

    std::vector<Row> rows;
    bool measured = true;
    if (!parser.isSet(skipCliOption)) {
        measured = MeasureCliLabel(std::max(1, parser.value(labelsOption).toInt()), rows);
    }
    if (parser.isSet(framebufferOption)) {
        StationOptions options;
        options.framebuffer = parser.value(framebufferOption);
        options.pass = QColor::fromString(parser.value(passOption));
        options.rounds = std::max(1, parser.value(roundsOption).toInt());
        options.batches = std::max(1, parser.value(batchesOption).toInt());
        options.idleSeconds = std::max(1, parser.value(idleOption).toInt());
        measured = MeasureStation(options, rows) && measured;
    } else {
        rows.push_back({QStringLiteral("station: every figure"), QStringLiteral("-"),
                        QStringLiteral("not measured"), QStringLiteral("no --framebuffer")});
    }
    Out() << '\n';
    PrintTable(rows, {QStringLiteral("figure"), QStringLiteral("budget"),
                      QStringLiteral("median (min-max)"), QStringLiteral("within")});
    return measured ? 0 : 1;
}
