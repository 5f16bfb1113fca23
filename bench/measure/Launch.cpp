// The real program's launch to its port window on an X display, against the port window's
// content built the plainest way (a group box of eight radio buttons and two push buttons)
// launched in turns with it, and the program's peak memory. Every window with text pays for
// its fonts and its style; the yardstick pays the same, so what the ratio shows is what the
// program does besides drawing that window.

#include "Measurements.h"

#include "StartupProbe.h"
#include "Statistics.h"
#include "WindowCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Launch to the port window, at most this many times the yardstick's launch.
constexpr double kLaunchRatioBudget = 1.1;
constexpr double kPeakMemoryBudgetMb = 60.0;
constexpr int kSettleMs = 300;
constexpr int kTimeoutMs = 10000;

struct LaunchTarget {
    QString program;
    QString title;
};

struct LaunchFigures {
    bool ok = false;
    QString error;
    Summary program;
    Summary yardstick;
    Summary ratio; // of each round's two launches
    double ratioLowerQuartile = 0;
    double ratioUpperQuartile = 0;
    Summary programMb;
    Summary yardstickMb;
    Summary programCpu; // processor time to the window
    Summary yardstickCpu;
    Summary cpuRatio; // of each round's two launches
};

// By nearest rank, of samples already sorted.
double Quantile(const std::vector<double> &sorted, double q) {
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

// The program and the yardstick launched in turns, so both see the same machine: a burst of
// load from elsewhere lands on both alike, and each round gives a ratio of its own. The order
// alternates from round to round (ABBA), so neither always follows the other's exit. One launch
// of each first, not counted: it fills the font and library caches, which a technician's
// machine has warm from its last start.
LaunchFigures MeasureLaunches(const LaunchTarget &program, const LaunchTarget &yardstick,
                              int rounds) {
    LaunchFigures figures;
    std::vector<double> programMs;
    std::vector<double> yardstickMs;
    std::vector<double> ratios;
    std::vector<double> programMb;
    std::vector<double> yardstickMb;
    std::vector<double> programCpu;
    std::vector<double> yardstickCpu;
    std::vector<double> cpuRatios;
    const auto launch = [&](const LaunchTarget &target, std::vector<double> *ms,
                            std::vector<double> *mb, std::vector<double> *cpu) {
        const StartupRun run = MeasureStartup(target.program, target.title, kSettleMs, kTimeoutMs);
        if (!run.ok) {
            figures.error = QStringLiteral("%1: %2").arg(target.program, run.error);
            return false;
        }
        if (ms != nullptr) {
            ms->push_back(run.windowMs);
            mb->push_back(static_cast<double>(run.peakKb) / 1024.0);
            cpu->push_back(run.cpuMs);
        }
        return true;
    };
    if (!launch(yardstick, nullptr, nullptr, nullptr) ||
        !launch(program, nullptr, nullptr, nullptr)) {
        return figures;
    }
    for (int i = 0; i < rounds; ++i) {
        const bool yardstickFirst = i % 2 == 0;
        const LaunchTarget &first = yardstickFirst ? yardstick : program;
        const LaunchTarget &second = yardstickFirst ? program : yardstick;
        if (!launch(first, yardstickFirst ? &yardstickMs : &programMs,
                    yardstickFirst ? &yardstickMb : &programMb,
                    yardstickFirst ? &yardstickCpu : &programCpu) ||
            !launch(second, yardstickFirst ? &programMs : &yardstickMs,
                    yardstickFirst ? &programMb : &yardstickMb,
                    yardstickFirst ? &programCpu : &yardstickCpu)) {
            return figures;
        }
        if (yardstickMs.back() <= 0) {
            figures.error = QStringLiteral("the plain window took no measurable time");
            return figures;
        }
        ratios.push_back(programMs.back() / yardstickMs.back());
        if (programCpu.back() > 0 && yardstickCpu.back() > 0) {
            cpuRatios.push_back(programCpu.back() / yardstickCpu.back());
        }
        Out() << "launch " << i + 1 << ": plain window after " << Ms(yardstickMs.back())
              << ", port window after " << Ms(programMs.back()) << ", ratio "
              << QString::number(ratios.back(), 'f', 3) << "; processor time "
              << Ms(yardstickCpu.back()) << " and " << Ms(programCpu.back()) << "; peak memory "
              << QString::number(programMb.back(), 'f', 1) << " MB\n";
        Out().flush();
    }
    figures.program = Summarise(programMs);
    figures.yardstick = Summarise(yardstickMs);
    figures.ratio = Summarise(ratios);
    std::sort(ratios.begin(), ratios.end());
    figures.ratioLowerQuartile = Quantile(ratios, 0.25);
    figures.ratioUpperQuartile = Quantile(ratios, 0.75);
    figures.programMb = Summarise(programMb);
    figures.yardstickMb = Summarise(yardstickMb);
    figures.programCpu = Summarise(programCpu);
    figures.yardstickCpu = Summarise(yardstickCpu);
    figures.cpuRatio = Summarise(cpuRatios);
    figures.ok = true;
    return figures;
}

QString Ratio(double value) {
    return QString::number(value, 'f', 3);
}

} // namespace

bool MeasureLaunch(const LaunchOptions &options, std::vector<Row> *rows) {
    const QString ratioFigure = QStringLiteral("launch to port window / plain window");
    const QString ratioBudget = QStringLiteral("<= %1").arg(kLaunchRatioBudget);
    QString why;
    if (!StartupProbeAvailable(&why)) {
        rows->push_back({ratioFigure, ratioBudget, QStringLiteral("not measured"), why});
        return false;
    }
    const LaunchFigures figures =
        MeasureLaunches({options.program, QStringLiteral("Port komunikacyjny")},
                        {options.yardstick, options.yardstickTitle}, options.rounds);
    if (!figures.ok) {
        Err() << "launch: " << figures.error << '\n';
        rows->push_back({ratioFigure, ratioBudget, QStringLiteral("failed"), figures.error});
        return false;
    }
    rows->push_back({QStringLiteral("launch to plain window, %1 runs").arg(options.rounds),
                     QStringLiteral("(yardstick)"),
                     QStringLiteral("median %1, max %2")
                         .arg(Ms(figures.yardstick.median), Ms(figures.yardstick.max)),
                     QStringLiteral("-")});
    rows->push_back({QStringLiteral("launch to port window, %1 runs").arg(options.rounds),
                     QStringLiteral("(sanity check)"),
                     QStringLiteral("median %1, max %2")
                         .arg(Ms(figures.program.median), Ms(figures.program.max)),
                     QStringLiteral("-")});
    rows->push_back(
        {ratioFigure + QStringLiteral(", median of %1 interleaved rounds").arg(options.rounds),
         ratioBudget,
         QStringLiteral("%1 (middle half %2-%3, all %4-%5)")
             .arg(Ratio(figures.ratio.median), Ratio(figures.ratioLowerQuartile),
                  Ratio(figures.ratioUpperQuartile), Ratio(figures.ratio.min),
                  Ratio(figures.ratio.max)),
         YesNo(figures.ratio.median <= kLaunchRatioBudget)});
    // No budget: the processor time shows what the program does besides the window when a
    // loaded machine makes the wall times spread.
    rows->push_back(
        {QStringLiteral("processor time to port window / plain window, median of %1 rounds")
             .arg(figures.cpuRatio.count),
         QStringLiteral("reported"),
         figures.cpuRatio.count > 0
             ? QStringLiteral("%1 (all %2-%3; medians %4 and %5)")
                   .arg(Ratio(figures.cpuRatio.median), Ratio(figures.cpuRatio.min),
                        Ratio(figures.cpuRatio.max), Ms(figures.programCpu.median),
                        Ms(figures.yardstickCpu.median))
             : QStringLiteral("not measured"),
         QStringLiteral("no budget")});
    rows->push_back({QStringLiteral("peak memory at the port window"), QStringLiteral("< 60 MB"),
                     QStringLiteral("median %1 MB, max %2 MB (plain window %3 MB)")
                         .arg(figures.programMb.median, 0, 'f', 1)
                         .arg(figures.programMb.max, 0, 'f', 1)
                         .arg(figures.yardstickMb.median, 0, 'f', 1),
                     YesNo(figures.programMb.max < kPeakMemoryBudgetMb)});
    return true;
}
