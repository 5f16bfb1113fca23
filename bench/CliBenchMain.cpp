// programator-clibench: programator-cli against its budgets, the real executable talking to
// programator-devsim paced at 9600 baud on a pseudo-terminal:
//  - a write of all three blocks with read-back verification (a profile that changes one field
//    in each block, so every block is written), from the process's start to its exit, against
//    the floor: every byte of every exchange on the line at 9600 baud (requests, replies,
//    written frames), plus the pauses the slave write must keep. A device echoes a request
//    while it arrives, so the echo adds no time of its own to the floor (the simulator, too,
//    sends it at once when the request's last byte is in);
//  - the time from the process's start to its first byte on the line.
// The bytes come from a trace of one run (the timed runs are not traced). Prints the table of
// figure, budget, result and verdict; exits 1 only when a figure could not be measured.
//
// --against PATH times another programator-cli (an earlier build, say) in turns with this one
// on the same device, and says what this one saves.
//
// --soak RUNS is a mode of its own: a batch of --devices simulated devices (64 by default)
// written RUNS times, three blocks each with read-back. Every device is good, so every device
// that does not end verified is a false failure; they are counted and named. Exits 1 when
// there was one. scripts/soak runs it on a machine kept busy.

#include "DevSim.h"
#include "ProgramRuns.h"
#include "Statistics.h"
#include "Table.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Start, eight data bits and stop: ten bits per byte at 9600 baud.
constexpr double kMsPerByte = 10.0 * 1000.0 / 9600.0;
// What the slave write must wait: after frame 1 is sent, between the two frames, and before
// frame 2 counts as sent.
constexpr double kSlavePausesMs = 1000.0 + 500.0 + 1000.0;
// What the drain adds after each written frame's line time for an adapter's USB latency.
constexpr double kUsbMarginMs = 20.0;

constexpr double kOverheadBudgetMs = 50.0;
constexpr double kFirstByteBudgetMs = 100.0;
constexpr int kRunTimeoutMs = 60000;

QString Ms(double value) {
    return ::Ms(value, 1);
}

QString Spread(const Summary &summary) {
    return ::Spread(summary, QStringLiteral("-"));
}

const QString kCli = QStringLiteral(PROGRAMATOR_CLI_PATH);

ProgramRun RunCli(const QStringList &arguments, const QString &program = kCli,
                  const QMap<QString, QString> &extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PROGRAMATOR_CODE", "PROGRAMATOR_NEW_CODE", "PROGRAMATOR_TRACE",
                             "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        env.remove(QLatin1String(name));
    }
    // Its results are read by their English words, whatever this machine's locale.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // An empty value removes the variable.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) {
        if (it.value().isEmpty()) {
            env.remove(it.key());
        } else {
            env.insert(it.key(), it.value());
        }
    }
    return RunProgram(program, arguments, env, kRunTimeoutMs);
}

// The number of bytes a trace line shows: '\r', '\n', '\\' and '\xNN' are one byte each, a
// masked '*' stands for one byte.
int ShownBytes(const QString &shown) {
    int bytes = 0;
    for (qsizetype i = 0; i < shown.size(); ++i, ++bytes) {
        if (shown.at(i) != QLatin1Char('\\') || i + 1 >= shown.size()) {
            continue;
        }
        i += shown.at(i + 1) == QLatin1Char('x') ? 3 : 1;
    }
    return bytes;
}

struct LineBytes {
    int total = 0;  // both ways
    int echoes = 0; // the device's echoes of the requests and frames
    int writtenFrames = 0;
    std::optional<QDateTime> firstSent;
};

bool IsWrittenFrame(const QString &shown) {
    return shown.startsWith(QLatin1String(":09FF34")) ||
           shown.startsWith(QLatin1String(":08FF34")) || shown.startsWith(QLatin1String(":08FF36"));
}

std::optional<LineBytes> CountTrace(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    LineBytes counted;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QString lastSent;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // "<time> -> <bytes>" or "<time> <- <bytes>", then "   = <meaning>"; the time has no
        // blank in it.
        const QString &line = lines.at(i);
        const QString stamp = line.section(QLatin1Char(' '), 0, 0);
        const QString direction = line.section(QLatin1Char(' '), 1, 1);
        if (direction != QLatin1String("->") && direction != QLatin1String("<-")) {
            continue;
        }
        const QString shown = line.section(QLatin1Char(' '), 2);
        const int bytes = ShownBytes(shown);
        counted.total += bytes;
        const QString meaning = lines.value(i + 1).trimmed();
        if (direction == QLatin1String("<-") && meaning.startsWith(QLatin1String("= echo"))) {
            counted.echoes += bytes;
        }
        if (direction != QLatin1String("->")) {
            continue;
        }
        if (IsWrittenFrame(shown)) {
            ++counted.writtenFrames;
        }
        if (!counted.firstSent) {
            counted.firstSent = QDateTime::fromString(stamp, Qt::ISODateWithMs);
        }
    }
    return counted;
}

bool WroteAllThree(const ProgramRun &run) {
    return run.exit == 0 && run.out.count("verified") == 3;
}

// Why a device of a batch did not end with its three blocks verified; empty when it did.
QString FalseFailure(const QJsonObject &device) {
    QStringList why;
    const QJsonObject blocks = device.value(QStringLiteral("blocks")).toObject();
    for (const char *name : {"encoder", "master", "slave"}) {
        const QJsonObject block = blocks.value(QLatin1String(name)).toObject();
        const QString status = block.value(QStringLiteral("status")).toString();
        if (status != QLatin1String("verified")) {
            why.append(QStringLiteral("%1 %2 %3")
                           .arg(QLatin1String(name), status,
                                block.value(QStringLiteral("error")).toString()));
        }
    }
    if (why.isEmpty() && device.value(QStringLiteral("exit")).toInt() != 0) {
        why.append(QStringLiteral("exit %1").arg(device.value(QStringLiteral("exit")).toInt()));
    }
    return why.join(QStringLiteral("; ")).trimmed();
}

// A batch of good devices written again and again: every device that does not end verified
// is a false failure.
int Soak(int runs, int count, const QString &program) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        Err() << "No temporary folder.\n";
        return 1;
    }
    std::vector<std::unique_ptr<DevSim>> devices;
    QStringList ports;
    for (int i = 0; i < count; ++i) {
        devices.push_back(std::make_unique<DevSim>());
        if (!devices.back()->Start()) {
            Err() << "Simulated device " << i << " did not start.\n";
            return 1;
        }
        ports << QStringLiteral("--port") << devices.back()->PortPath();
    }
    const std::optional<std::array<QString, 2>> profiles = WriteChangedProfiles(dir);
    if (!profiles) {
        Err() << "Cannot write the profiles in " << dir.path() << '\n';
        return 1;
    }
    // The history is kept as on a workstation, in a store of this run's own.
    const QMap<QString, QString> env{{QStringLiteral("XDG_DATA_HOME"), dir.path()},
                                     {QStringLiteral("PROGRAMATOR_HISTORY"), QString()}};
    Out() << program << " writing " << count
          << " simulated devices (paced at 9600 baud), three blocks each with read-back, " << runs
          << " runs:\n";
    Out().flush();
    int falseFailures = 0;
    std::vector<double> walls;
    for (int run = 1; run <= runs; ++run) {
        const ProgramRun batch = RunCli(
            QStringList{QStringLiteral("write"), (*profiles)[run % 2], QStringLiteral("--json")} +
                ports,
            program, env);
        walls.push_back(batch.wallMs);
        QStringList failures;
        int seen = 0;
        for (const QByteArray &line : batch.out.split('\n')) {
            const QJsonObject device = QJsonDocument::fromJson(line).object();
            if (device.isEmpty()) {
                continue;
            }
            ++seen;
            const QString why = FalseFailure(device);
            if (!why.isEmpty()) {
                failures.append(device.value(QStringLiteral("port")).toString() +
                                QStringLiteral(": ") + why);
            }
        }
        // A device the output does not mention did not end well either.
        const int failed = static_cast<int>(failures.size()) + (count - seen);
        falseFailures += failed;
        Out() << "  run " << run << ": " << seen << " devices reported, " << failed
              << " false failures, exit " << batch.exit << ", wall " << Ms(batch.wallMs) << '\n';
        for (const QString &failure : std::as_const(failures)) {
            Out() << "    " << failure << '\n';
        }
        Out().flush();
    }
    const Summary wall = Summarise(walls);
    Out() << "runs " << runs << ", devices " << count << " each (" << runs * count
          << " device jobs), false failures " << falseFailures << ", wall " << Spread(wall)
          << " (median, min-max)\n";
    return falseFailures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures programator-cli against its budgets with the simulated device "
                       "paced at 9600 baud."));
    parser.addHelpOption();
    const QCommandLineOption writesOption(QStringLiteral("writes"),
                                          QStringLiteral("Timed writes of all three blocks."),
                                          QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption startsOption(
        QStringLiteral("starts"), QStringLiteral("Timed starts to the first byte on the line."),
        QStringLiteral("n"), QStringLiteral("15"));
    const QCommandLineOption againstOption(
        QStringLiteral("against"),
        QStringLiteral("Also time the write with this programator-cli, in turns with this one."),
        QStringLiteral("path"));
    const QCommandLineOption soakOption(
        QStringLiteral("soak"),
        QStringLiteral("Instead: write a batch of good simulated devices this many times and "
                       "count the devices that fail."),
        QStringLiteral("runs"));
    const QCommandLineOption devicesOption(QStringLiteral("devices"),
                                           QStringLiteral("Devices of a soak batch."),
                                           QStringLiteral("n"), QStringLiteral("64"));
    const QCommandLineOption cliOption(
        QStringLiteral("cli"),
        QStringLiteral("The programator-cli a soak runs (default: the one built with this)."),
        QStringLiteral("path"), kCli);
    parser.addOptions(
        {writesOption, startsOption, againstOption, soakOption, devicesOption, cliOption});
    parser.process(app);
    if (parser.isSet(soakOption)) {
        return Soak(std::max(1, parser.value(soakOption).toInt()),
                    std::max(1, parser.value(devicesOption).toInt()), parser.value(cliOption));
    }
    const int writes = std::max(1, parser.value(writesOption).toInt());
    const int starts = std::max(1, parser.value(startsOption).toInt());
    const QString against = parser.value(againstOption);

    QTemporaryDir dir;
    DevSim sim;
    if (!dir.isValid() || !sim.Start()) {
        Err() << "The simulated device did not start.\n";
        return 1;
    }
    const std::optional<std::array<QString, 2>> profiles = WriteChangedProfiles(dir);
    if (!profiles) {
        Err() << "Cannot write the profiles in " << dir.path() << '\n';
        return 1;
    }
    const auto write = [&](int n, const QStringList &extra, const QString &program = kCli) {
        return RunCli(QStringList{QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                                  (*profiles)[n % 2]} +
                          extra,
                      program);
    };

    // One traced run counts the bytes; it also warms the caches the timed runs start from.
    const QString tracePath = dir.filePath(QStringLiteral("write.trace"));
    const ProgramRun traced = write(0, {QStringLiteral("--trace"), tracePath});
    const std::optional<LineBytes> bytes = CountTrace(tracePath);
    if (!WroteAllThree(traced) || !bytes) {
        Err() << "The traced write failed (exit " << traced.exit << "):\n"
              << traced.out << traced.err;
        return 1;
    }

    std::vector<double> wall;
    std::vector<double> otherWall;
    std::vector<double> saved;
    // Each write changes the device back, so the two programs take turns on the same work.
    int variant = 1;
    for (int round = 1; round <= writes; ++round) {
        const ProgramRun run = write(variant++, {});
        if (!WroteAllThree(run)) {
            Err() << "Write " << round << " failed (exit " << run.exit << "):\n"
                  << run.out << run.err;
            return 1;
        }
        wall.push_back(run.wallMs);
        if (against.isEmpty()) {
            continue;
        }
        const ProgramRun other = write(variant++, {}, against);
        if (!WroteAllThree(other)) {
            Err() << "Write " << round << " by " << against << " failed (exit " << other.exit
                  << "):\n"
                  << other.out << other.err;
            return 1;
        }
        otherWall.push_back(other.wallMs);
        saved.push_back(other.wallMs - run.wallMs);
    }

    std::vector<double> firstByte;
    for (int n = 0; n < starts; ++n) {
        const QString startTrace = dir.filePath(QStringLiteral("start%1.trace").arg(n));
        const ProgramRun run =
            RunCli({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                    QStringLiteral("--block"), QStringLiteral("encoder"), QStringLiteral("--trace"),
                    startTrace});
        const std::optional<LineBytes> read = CountTrace(startTrace);
        if (run.exit != 0 || !read || !read->firstSent || !read->firstSent->isValid()) {
            Err() << "Start " << n << " failed (exit " << run.exit << "):\n" << run.err;
            return 1;
        }
        firstByte.push_back(static_cast<double>(run.started.msecsTo(*read->firstSent)));
    }

    // The echoes overlap the requests they repeat.
    const double echoMs = bytes->echoes * kMsPerByte;
    const double wireMs = bytes->total * kMsPerByte - echoMs;
    const double floorMs = wireMs + kSlavePausesMs;
    std::vector<double> overhead;
    for (const double ms : wall) {
        overhead.push_back(ms - floorMs);
    }
    const Summary overheadSummary = Summarise(overhead);
    const Summary firstByteSummary = Summarise(firstByte);

    Out() << "programator-cli write of all three blocks with read-back, devsim paced at 9600 "
             "baud, "
          << writes << " runs:\n"
          << "  bytes on the line: " << bytes->total - bytes->echoes << " = " << Ms(wireMs)
          << " (besides " << bytes->echoes << " bytes of echoes, sent while their request "
          << "arrives)\n"
          << "  slave write pauses: " << Ms(kSlavePausesMs) << "\n"
          << "  floor: " << Ms(floorMs) << "\n"
          << "  of the overhead, the USB margin after each of the " << bytes->writtenFrames
          << " written frames: up to " << Ms(bytes->writtenFrames * kUsbMarginMs) << "\n\n";
    Out().flush();
    std::vector<Row> rows{
        {QStringLiteral("write all three + verify, wall"), QStringLiteral("-"),
         Spread(Summarise(wall)), QStringLiteral("-")},
        {QStringLiteral("  above the floor"), QStringLiteral("<= ") + Ms(kOverheadBudgetMs),
         Spread(overheadSummary), YesNo(overheadSummary.median <= kOverheadBudgetMs)},
    };
    if (!against.isEmpty()) {
        std::vector<double> otherOverhead;
        for (const double ms : otherWall) {
            otherOverhead.push_back(ms - floorMs);
        }
        Out() << "  in turns with " << against << "\n\n";
        Out().flush();
        rows.push_back({QStringLiteral("the same by the other build, wall"), QStringLiteral("-"),
                        Spread(Summarise(otherWall)), QStringLiteral("-")});
        rows.push_back({QStringLiteral("  above the floor"), QStringLiteral("-"),
                        Spread(Summarise(otherOverhead)), QStringLiteral("-")});
        rows.push_back({QStringLiteral("this build saves, per write"), QStringLiteral("-"),
                        Spread(Summarise(saved)), QStringLiteral("-")});
    }
    rows.push_back({QStringLiteral("start to first byte on the line"),
                    QStringLiteral("< ") + Ms(kFirstByteBudgetMs), Spread(firstByteSummary),
                    YesNo(firstByteSummary.median < kFirstByteBudgetMs)});
    PrintTable(rows, {QStringLiteral("figure"), QStringLiteral("budget"),
                      QStringLiteral("median (min-max)"), QStringLiteral("within")});
    return 0;
}
