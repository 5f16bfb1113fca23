// programator-bench-batch: the cost of a production batch. For 1, 4, 16 and 64 simulated
// devices (paced at 9600 baud, each on its own pseudo-terminal) it times programator-cli
// writing all three blocks with read-back verification, and takes the command line's CPU time
// and peak memory from the kernel (wait4), and the simulators' CPU time from /proc, apart: on
// a small machine the simulators themselves can be what limits a large batch.
//
// Usage: programator-bench-batch [REPEATS [COUNT...]]   (default: 3 repeats of 1 4 16 64)

#include "DevSim.h"
#include "ProgramRuns.h"
#include "Statistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct CliRun {
    int Exit = -1;
    double WallMs = 0;
    double CpuMs = 0;
    long MaxRssKb = 0;
};

// Runs programator-cli with its output thrown away; the kernel's account of the child.
CliRun RunCli(const QStringList &arguments) {
    QList<QByteArray> storage{QByteArrayLiteral(PROGRAMATOR_CLI_PATH)};
    for (const QString &argument : arguments) {
        storage.append(argument.toLocal8Bit());
    }
    std::vector<char *> argv;
    for (QByteArray &bytes : storage) {
        argv.push_back(bytes.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    CliRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv.front(), &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage = {};
    // The simulators are QProcess children of this process too: wait for this one alone.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.WallMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.CpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    run.MaxRssKb = usage.ru_maxrss;
    return run;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const int repeats = arguments.isEmpty() ? 3 : arguments.takeFirst().toInt();
    QList<int> counts;
    for (const QString &count : arguments) {
        counts.append(count.toInt());
    }
    if (counts.isEmpty()) {
        counts = {1, 4, 16, 64};
    }
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("profile.json"));

    std::printf("devices  wall_ms(median)  ratio_to_1  cli_cpu_ms  cli_cpu_per_device_%%  "
                "cli_peak_MB  devsim_cpu_ms(total)  exits\n");
    double single = 0;
    for (const int count : counts) {
        std::vector<std::unique_ptr<DevSim>> devices;
        for (int i = 0; i < count; ++i) {
            devices.push_back(std::make_unique<DevSim>());
            if (!devices.back()->Start()) {
                std::fprintf(stderr, "simulator %d did not start\n", i);
                return 1;
            }
        }
        if (!QFile::exists(profile)) {
            // The whole configuration of a simulated device: every block is written.
            QProcess read;
            read.start(QStringLiteral(PROGRAMATOR_CLI_PATH),
                       {QStringLiteral("read"), QStringLiteral("--port"),
                        devices.front()->PortPath(), QStringLiteral("--include-secrets"),
                        QStringLiteral("-o"), profile});
            read.waitForFinished(60000);
        }
        QStringList cli{QStringLiteral("write"), profile, QStringLiteral("--force")};
        for (const auto &device : devices) {
            cli << QStringLiteral("--port") << device->PortPath();
        }
        std::vector<double> walls;
        std::vector<double> cpus;
        long peakKb = 0;
        double simCpu = 0;
        QStringList exits;
        for (int r = 0; r < repeats; ++r) {
            double before = 0;
            for (const auto &device : devices) {
                before += ProcessCpuMs(device->ProcessId());
            }
            const CliRun run = RunCli(cli);
            double after = 0;
            for (const auto &device : devices) {
                after += ProcessCpuMs(device->ProcessId());
            }
            walls.push_back(run.WallMs);
            cpus.push_back(run.CpuMs);
            peakKb = std::max(peakKb, run.MaxRssKb);
            simCpu += after - before;
            exits.append(QString::number(run.Exit));
        }
        const double wall = Summarise(walls).median;
        const double cpu = Summarise(cpus).median;
        if (count == counts.front()) {
            single = wall;
        }
        std::printf("%7d  %15.0f  %10.3f  %10.0f  %20.3f  %11.1f  %20.0f  %s\n", count, wall,
                    wall / single, cpu, cpu / (wall * count) * 100.0,
                    static_cast<double>(peakKb) / 1024.0, simCpu / repeats,
                    qPrintable(exits.join(QLatin1Char(','))));
        std::fflush(stdout);
    }
    return 0;
}
