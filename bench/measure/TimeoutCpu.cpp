// The processor time a read uses while it waits out its whole time-out: the simulated device
// keeps silent, and the read must sleep through the wait rather than poll.

#include "Measurements.h"

#include "DevSim.h"
#include "WindowCommands.h"

#include "app/Application.h"
#include "app/Unit1.h"

#include <QElapsedTimer>
#include <QTest>

#include <sys/resource.h>

namespace {

constexpr double kTimeoutCpuBudgetPercent = 2.0;

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct TimeoutFigures {
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;
};

TimeoutFigures MeasureTimeout(Programator &programator, DevSim &sim, const ReadBlock &block) {
    TimeoutFigures figures;
    if (!sim.SetFault(QStringLiteral("silent"))) {
        Err() << "the simulator refused the fault mode \"silent\"\n";
        return figures;
    }
    QTest::qWait(50);
    QElapsedTimer timer;
    const double cpuBefore = CpuMs();
    timer.start();
    (programator.Form1().*block.command)();
    figures.wallMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    figures.cpuMs = CpuMs() - cpuBefore;
    const QString last = LastLogLine(programator.Form1());
    sim.SetFault(QStringLiteral("none"));
    // Only a read that really waited for its time-out counts. A coarse 5-second timer may
    // fire up to 5 % early, so the wall time alone is not held to the full 5 seconds.
    if (!last.startsWith(QStringLiteral("Błąd w odczycie")) || figures.wallMs < 4500) {
        Err() << block.name << " read did not time out: \"" << last << "\" after " << figures.wallMs
              << " ms\n";
        return figures;
    }
    figures.ok = true;
    return figures;
}

} // namespace

bool MeasureTimeoutCpu(Programator &programator, DevSim &sim, std::vector<Row> *rows) {
    bool measured = true;
    for (const ReadBlock &block : kReadBlocks) {
        const TimeoutFigures figures = MeasureTimeout(programator, sim, block);
        const QString figure =
            QString::fromLatin1(block.name) + QStringLiteral(" read timing out: CPU");
        if (!figures.ok) {
            rows->push_back({figure, QStringLiteral("<= 2 % of a core"), QStringLiteral("failed"),
                             QStringLiteral("see the errors above")});
            measured = false;
            continue;
        }
        const double percent = 100.0 * figures.cpuMs / figures.wallMs;
        rows->push_back({figure, QStringLiteral("<= 2 % of a core"),
                         QStringLiteral("%1 % (%2 CPU in %3)")
                             .arg(percent, 0, 'f', 2)
                             .arg(Ms(figures.cpuMs), Ms(figures.wallMs)),
                         YesNo(percent <= kTimeoutCpuBudgetPercent)});
    }
    return measured;
}
