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

#include "DevSim.h"
#include "ProgramRuns.h"
#include "Statistics.h"
#include "Table.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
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

ProgramRun RunCli(const QStringList &arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PROGRAMATOR_CODE", "PROGRAMATOR_NEW_CODE", "PROGRAMATOR_TRACE",
                             "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        env.remove(QLatin1String(name));
    }
    // Its results are read by their English words, whatever this machine's locale.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return RunProgram(QStringLiteral(PROGRAMATOR_CLI_PATH), arguments, env, kRunTimeoutMs);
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
    parser.addOptions({writesOption, startsOption});
    parser.process(app);
    const int writes = std::max(1, parser.value(writesOption).toInt());
    const int starts = std::max(1, parser.value(startsOption).toInt());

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
    const auto write = [&](int n, const QStringList &extra) {
        return RunCli(QStringList{QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                                  (*profiles)[n % 2]} +
                      extra);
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
    for (int n = 1; n <= writes; ++n) {
        const ProgramRun run = write(n, {});
        if (!WroteAllThree(run)) {
            Err() << "Write " << n << " failed (exit " << run.exit << "):\n" << run.out << run.err;
            return 1;
        }
        wall.push_back(run.wallMs);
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
    PrintTable(
        {
            {QStringLiteral("write all three + verify, wall"), QStringLiteral("-"),
             Spread(Summarise(wall)), QStringLiteral("-")},
            {QStringLiteral("  above the floor"), QStringLiteral("<= ") + Ms(kOverheadBudgetMs),
             Spread(overheadSummary), YesNo(overheadSummary.median <= kOverheadBudgetMs)},
            {QStringLiteral("start to first byte on the line"),
             QStringLiteral("< ") + Ms(kFirstByteBudgetMs), Spread(firstByteSummary),
             YesNo(firstByteSummary.median < kFirstByteBudgetMs)},
        },
        {QStringLiteral("figure"), QStringLiteral("budget"), QStringLiteral("median (min-max)"),
         QStringLiteral("within")});
    return 0;
}
