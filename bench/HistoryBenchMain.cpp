// programator-historybench: what the history costs, against its budgets.
//  - a write of all three blocks with read-back, the history on SQLite against the history off,
//    runs taken in turns against one simulated device paced at 9600 baud: the median of the
//    differences of each pair (budget: at most 5 ms);
//  - a batch of 64 devices with the history on a PostgreSQL server started for the purpose, in
//    programator-bench-batch, beside the same batch with the history off: 64 devices within
//    1.25 times one device's wall time, and every record on the server once;
//  - an SQLite store of 1,000,000 records as a production line leaves it (20 configurations
//    written over and over, runs of 64 devices through 64 adapters), filled through the store's
//    Insert in big transactions: its bytes a record once the log is folded in (budget: at most
//    400); `programator-cli history --csv` of all of it into a file, start to exit (budget:
//    under 10 s) and the process's peak memory (budget: under 100 MB); and
//    `programator-cli history --phone N` on it, start to exit (budget: under 100 ms); a station's
//    questions of it: `programator-cli history --unit CODE`, start to exit (budget: under
//    100 ms), its counters of one job since a day ago and of all of the job, and whether a
//    unit passed before (each in the process, the store open; budget: under 100 ms).
// Prints each figure with its budget and verdict; exits 1 only when a figure could not be
// measured.
//
// Usage: programator-historybench [--writes N] [--no-pace] [--records N] [--queries N]
//        [--repeats N] [--skip-batch] [--skip-write] [--store PATH]

#include "DevSim.h"
#include "PostgresServer.h"
#include "ProgramRuns.h"
#include "Statistics.h"
#include "Table.h"
#include "history/HistoryStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kWriteBudgetMs = 5.0;
constexpr double kQueryBudgetMs = 100.0;
constexpr double kStationQuestionBudgetMs = 100.0;
constexpr int kStations = 7;
constexpr int kUnits = 10000;
constexpr double kBytesPerRecordBudget = 400.0;
constexpr double kCsvBudgetMs = 10000.0;
constexpr double kCsvMemoryBudgetMb = 100.0;
constexpr double kBatchRatioBudget = 1.25;
constexpr int kRunTimeoutMs = 600000;

QString Ms(double value) {
    return ::Ms(value, 1);
}

QString Spread(const Summary &summary) {
    return ::Spread(summary, QStringLiteral(" to "));
}

ProgramRun Run(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &env) {
    return RunProgram(program, arguments, env, kRunTimeoutMs);
}

QProcessEnvironment CleanEnvironment(const QString &dataHome) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"PROGRAMATOR_CODE", "PROGRAMATOR_NEW_CODE", "PROGRAMATOR_TRACE", "PROGRAMATOR_HISTORY"}) {
        env.remove(QLatin1String(name));
    }
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    return env;
}

void PrintRow(const QString &figure, const QString &budget, const QString &result,
              const QString &within) {
    Out() << "| " << figure.leftJustified(46) << " | " << budget.leftJustified(10) << " | "
          << result.leftJustified(30) << " | " << within << '\n';
    Out().flush();
}

// Write of three blocks: history on SQLite against off, in turns.
bool MeasureWrite(const QTemporaryDir &dir, int writes, bool paced) {
    DevSim sim(paced ? QStringList() : QStringList{QStringLiteral("--no-pace")});
    if (!sim.Start()) {
        Out() << "The simulated device did not start.\n";
        return false;
    }
    const std::optional<std::array<QString, 2>> profiles = WriteChangedProfiles(dir);
    if (!profiles) {
        return false;
    }
    const QString store = dir.filePath(QStringLiteral("write.sqlite"));
    const QProcessEnvironment env = CleanEnvironment(dir.filePath(QStringLiteral("data")));
    int n = 0;
    const auto write = [&](const QString &history) {
        ++n;
        return Run(QStringLiteral(PROGRAMATOR_CLI_PATH),
                   {QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                    (*profiles)[n % 2], QStringLiteral("--history"), history},
                   env);
    };
    // A first run of each warms the caches and makes the store.
    for (const QString &history : {store, QStringLiteral("off")}) {
        const ProgramRun warm = write(history);
        if (warm.exit != 0) {
            Out() << "The warm-up write failed:\n" << warm.out << warm.err;
            return false;
        }
    }
    std::vector<double> on;
    std::vector<double> off;
    std::vector<double> differences;
    for (int i = 0; i < writes; ++i) {
        // In turns, and every other pair the other way round, so that a drift of the machine
        // falls on both alike.
        const bool onFirst = i % 2 == 0;
        const ProgramRun first = write(onFirst ? store : QStringLiteral("off"));
        const ProgramRun second = write(onFirst ? QStringLiteral("off") : store);
        if (first.exit != 0 || second.exit != 0) {
            Out() << "A timed write failed:\n" << first.err << second.err;
            return false;
        }
        const double withHistory = onFirst ? first.wallMs : second.wallMs;
        const double without = onFirst ? second.wallMs : first.wallMs;
        on.push_back(withHistory);
        off.push_back(without);
        differences.push_back(withHistory - without);
    }
    HistoryLocation location;
    location.Path = store;
    HistoryStore check;
    const qint64 records =
        check.Open(location, false) == HistoryStore::OpenResult::Opened ? check.Count() : -1;
    const Summary difference = Summarise(differences);
    Out() << "\nWrite of all three blocks with read-back, devsim "
          << (paced ? "paced at 9600 baud, " : "not paced, ") << writes << " pairs of runs ("
          << records << " records in the store, " << 3 * (writes + 1) << " expected):\n";
    PrintRow(QStringLiteral("write, history off"), QStringLiteral("-"), Spread(Summarise(off)),
             QStringLiteral("-"));
    PrintRow(QStringLiteral("write, history on SQLite"), QStringLiteral("-"), Spread(Summarise(on)),
             QStringLiteral("-"));
    PrintRow(QStringLiteral("  on minus off, per pair"), QStringLiteral("<= ") + Ms(kWriteBudgetMs),
             Spread(difference),
             difference.median <= kWriteBudgetMs ? QStringLiteral("yes") : QStringLiteral("no"));
    return records == 3 * (writes + 1);
}

// The ratio of the last line's devices to the first's, from programator-bench-batch's table.
std::optional<double> BatchRatio(const QByteArray &table) {
    const QList<QByteArray> lines = table.trimmed().split('\n');
    if (lines.size() < 3) {
        return std::nullopt;
    }
    const QList<QByteArray> cells = lines.constLast().simplified().split(' ');
    bool ok = false;
    const double ratio = cells.value(2).toDouble(&ok);
    return ok ? std::optional<double>(ratio) : std::nullopt;
}

bool MeasureBatch(const QTemporaryDir &dir, int repeats) {
    PostgresServer server;
    if (!server.Start() || !server.CreateDatabase(QStringLiteral("bench"))) {
        Out() << "The PostgreSQL server did not start: " << server.ErrorText() << '\n';
        return false;
    }
    const QString batch = QStringLiteral(PROGRAMATOR_BATCH_BENCH_PATH);
    const QStringList arguments{QString::number(repeats), QStringLiteral("1"),
                                QStringLiteral("64")};
    QProcessEnvironment env = CleanEnvironment(dir.filePath(QStringLiteral("batch-data")));
    Out() << "\nA batch of 64 devices against one device (programator-bench-batch, " << repeats
          << " runs each), history off:\n";
    Out().flush();
    env.insert(QStringLiteral("PROGRAMATOR_HISTORY"), QStringLiteral("off"));
    const ProgramRun off = Run(batch, arguments, env);
    Out() << off.out;
    Out() << "\nThe same with the history on " << server.Url(QStringLiteral("bench")) << ":\n";
    Out().flush();
    env.insert(QStringLiteral("PROGRAMATOR_HISTORY"), server.Url(QStringLiteral("bench")));
    const ProgramRun on = Run(batch, arguments, env);
    Out() << on.out;
    const std::optional<double> offRatio = BatchRatio(off.out);
    const std::optional<double> onRatio = BatchRatio(on.out);
    // The batch program reads one device first to make its profile: three records more.
    const int expected = 3 + repeats * (1 + 64) * 3;
    const QString stored =
        server
            .Sql(QStringLiteral("bench"), QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT id) FROM "
                                                         "history_records"))
            .trimmed();
    Out() << '\n';
    PrintRow(QStringLiteral("64 devices / 1 device, history off"),
             QStringLiteral("<= ") + QString::number(kBatchRatioBudget),
             offRatio ? QString::number(*offRatio, 'f', 3) : QStringLiteral("not measured"),
             offRatio && *offRatio <= kBatchRatioBudget ? QStringLiteral("yes")
                                                        : QStringLiteral("no"));
    PrintRow(QStringLiteral("64 devices / 1 device, history on PostgreSQL"),
             QStringLiteral("<= ") + QString::number(kBatchRatioBudget),
             onRatio ? QString::number(*onRatio, 'f', 3) : QStringLiteral("not measured"),
             onRatio && *onRatio <= kBatchRatioBudget ? QStringLiteral("yes")
                                                      : QStringLiteral("no"));
    PrintRow(QStringLiteral("records on the server (all, distinct)"), QString::number(expected),
             stored.isEmpty() ? QStringLiteral("not measured") : stored,
             stored == QStringLiteral("%1|%1").arg(expected) ? QStringLiteral("yes")
                                                             : QStringLiteral("no"));
    return offRatio && onRatio;
}

// One run of a program with its standard output into a file, and what the kernel counted for
// that process alone: its peak resident memory.
struct MeasuredRun {
    int exit = -1;
    double wallMs = 0;
    double peakMb = 0;
    // Time on a processor, its own and the kernel's for it: what the wall time would be on an
    // idle machine, give or take the disk.
    double cpuMs = 0;
};

MeasuredRun RunMeasured(const QString &program, const QStringList &arguments,
                        const QProcessEnvironment &env, const QString &outputPath) {
    MeasuredRun result;
    std::vector<QByteArray> argumentBytes{QFile::encodeName(program)};
    for (const QString &argument : arguments) {
        argumentBytes.push_back(argument.toLocal8Bit());
    }
    std::vector<QByteArray> environmentBytes;
    for (const QString &entry : env.toStringList()) {
        environmentBytes.push_back(entry.toLocal8Bit());
    }
    std::vector<char *> argv;
    for (QByteArray &bytes : argumentBytes) {
        argv.push_back(bytes.data());
    }
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &bytes : environmentBytes) {
        envp.push_back(bytes.data());
    }
    envp.push_back(nullptr);
    const QByteArray output = QFile::encodeName(outputPath);
    QElapsedTimer wall;
    wall.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_WRONLY);
        if (fd < 0 || null < 0 || ::dup2(fd, STDOUT_FILENO) < 0 ||
            ::dup2(null, STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) {
        return result;
    }
    int status = 0;
    struct rusage usage = {};
    if (::wait4(pid, &status, 0, &usage) != pid) {
        return result;
    }
    result.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    result.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Linux counts it in kilobytes.
    result.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const auto ms = [](const timeval &time) {
        return static_cast<double>(time.tv_sec) * 1000.0 +
               static_cast<double>(time.tv_usec) / 1000.0;
    };
    result.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return result;
}

// A block's configuration as a profile file of about a kilobyte; `variant` makes 20 of them.
QByteArray BenchConfiguration(int variant) {
    QByteArray text = "{\n    \"programator-profile\": 1,\n    \"master\": {\n";
    for (int field = 0; field < 24; ++field) {
        text += QStringLiteral("        \"Field%1\": \"value-%2-%3\",\n")
                    .arg(field)
                    .arg(variant)
                    .arg(field * 7919 % 1000)
                    .toUtf8();
    }
    text +=
        QStringLiteral("        \"NetTestInterval\": %1\n    }\n}\n").arg(15 + variant).toUtf8();
    return text;
}

// Fills the store as a production line would: runs of 64 devices, three blocks each, through
// 64 adapters with their by-id names; 20 configurations written over and over; a few failed
// reads with their reason. Each device is one attempt at a unit (10,000 units, each met again
// and again) of its station's job.
bool FillStore(const HistoryLocation &location, int recordCount, int phones) {
    HistoryStore store;
    if (store.Open(location) != HistoryStore::OpenResult::Opened) {
        Out() << store.Error() << '\n';
        return false;
    }
    constexpr int kConfigurations = 20;
    constexpr int kRunRecords = 64 * 3;
    std::vector<QByteArray> configurations;
    for (int c = 0; c < kConfigurations; ++c) {
        configurations.push_back(BenchConfiguration(c));
    }
    constexpr int kChunk = 20000;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-365);
    QString run;
    QString attempt;
    for (int first = 0; first < recordCount; first += kChunk) {
        QList<HistoryRecord> chunk;
        for (int i = first; i < std::min(recordCount, first + kChunk); ++i) {
            if (i % kRunRecords == 0) {
                run = QUuid::createUuid().toString(QUuid::WithoutBraces);
            }
            if (i % 3 == 0) {
                attempt = QUuid::createUuid().toString(QUuid::WithoutBraces);
            }
            const int adapter = (i / 3) % 64;
            HistoryRecord record;
            record.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            record.Time = start.addMSecs(static_cast<qint64>(i) * 30000);
            record.Sequence = i % kRunRecords;
            record.Station = QStringLiteral("station-%1").arg(i / kRunRecords % kStations);
            record.Job = QStringLiteral("linia-%1").arg(i / kRunRecords % kStations);
            record.Unit = QStringLiteral("SN-%1").arg(i / 3 % kUnits, 5, 10, QLatin1Char('0'));
            record.Attempt = attempt;
            record.Operator = QStringLiteral("technik");
            record.ToolVersion = QStringLiteral("3.4");
            record.Frontend = QStringLiteral("cli");
            record.Run = run;
            record.Port = QStringLiteral("/dev/ttyUSB%1").arg(adapter);
            record.PortName =
                QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A5%1BI-if00-port0")
                    .arg(adapter, 4, 10, QLatin1Char('0'));
            record.AdapterSerial = QStringLiteral("A5%1BI").arg(adapter, 4, 10, QLatin1Char('0'));
            record.Phone = QStringLiteral("+486001%1").arg(i % phones, 5, 10, QLatin1Char('0'));
            record.DeviceCode = QStringLiteral("%1").arg(i % phones, 4, 16, QLatin1Char('0'));
            record.VersionByte = QStringLiteral("FF");
            record.Block = static_cast<BlockId>(1 + i % 3);
            if (i % 50 == 49) {
                record.Action = HistoryAction::Read;
                record.Outcome = HistoryOutcome::Failed;
                record.Reason = QStringLiteral("the device did not answer");
                record.ReasonCode = QStringLiteral("no-reply");
            } else {
                record.Action = HistoryAction::Write;
                record.Outcome = HistoryOutcome::Verified;
                record.Changed = {{QStringLiteral("master.NetTestInterval"),
                                   QString::number(15 + i % kConfigurations),
                                   QString::number(15 + (i + 1) % kConfigurations)}};
                record.Before = configurations[static_cast<size_t>(i % kConfigurations)];
                record.After = configurations[static_cast<size_t>((i + 1) % kConfigurations)];
            }
            HashConfigurations(record);
            chunk.append(record);
        }
        if (!store.Insert(chunk)) {
            Out() << store.Error() << '\n';
            return false;
        }
    }
    return true;
}

// The store's size once what its log holds is in the file, as a copy of it would be.
qint64 FoldedSize(const QString &path) {
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fold"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fold"));
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

// The median of `rounds` timed calls of `ask`, after one that warms the page cache.
Summary TimeInProcess(int rounds, const std::function<void(int)> &ask) {
    std::vector<double> samples;
    for (int round = 0; round <= rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        ask(round);
        if (round > 0) {
            samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    return Summarise(samples);
}

// What a station asks of the store: a unit's records from the command line, its counters, and
// whether a scanned unit passed before.
bool MeasureStationQuestions(const QString &path, int recordCount, int queries,
                             const QProcessEnvironment &env) {
    std::vector<double> walls;
    int answered = -1;
    for (int q = 0; q < queries + 1; ++q) {
        const QString unit =
            QStringLiteral("SN-%1").arg((q * 7919) % kUnits, 5, 10, QLatin1Char('0'));
        const ProgramRun run = Run(QStringLiteral(PROGRAMATOR_CLI_PATH),
                                   {QStringLiteral("history"), QStringLiteral("--unit"), unit,
                                    QStringLiteral("--json"), QStringLiteral("--history"), path},
                                   env);
        if (run.exit != 0) {
            Out() << "The query by unit failed:\n" << run.err;
            return false;
        }
        answered = static_cast<int>(run.out.count('\n'));
        if (q > 0) {
            walls.push_back(run.wallMs);
        }
    }
    const Summary byUnit = Summarise(walls);
    Out() << "  " << queries << " queries by unit of about " << answered
          << " records each, start to exit:\n";
    PrintRow(QStringLiteral("history --unit CODE --json"),
             QStringLiteral("< ") + Ms(kQueryBudgetMs), Spread(byUnit),
             byUnit.median < kQueryBudgetMs ? QStringLiteral("yes") : QStringLiteral("no"));

    HistoryStore store;
    HistoryLocation location;
    location.Path = path;
    if (store.Open(location, false) != HistoryStore::OpenResult::Opened) {
        Out() << store.Error() << '\n';
        return false;
    }
    // The newest record's time: "today" is the day before it.
    HistoryFilter newest;
    newest.Last = 1;
    const QList<HistoryRecord> last = store.Find(newest);
    if (last.isEmpty()) {
        return false;
    }
    const QDateTime dayAgo = last.constFirst().Time.addDays(-1);
    const QString job = QStringLiteral("linia-0");
    HistoryUnitCounts day;
    const Summary today = TimeInProcess(queries, [&](int) { day = store.CountUnits(job, dayAgo); });
    HistoryUnitCounts all;
    const Summary whole = TimeInProcess(std::max(1, queries / 5),
                                        [&](int) { all = store.CountUnits(job, QDateTime()); });
    int passedBefore = 0;
    const Summary lastPass = TimeInProcess(queries, [&](int round) {
        const QString unit =
            QStringLiteral("SN-%1").arg((round * 104729) % kUnits, 5, 10, QLatin1Char('0'));
        passedBefore += store.LastPass(unit).has_value() ? 1 : 0;
    });
    Out() << "  A station's questions, in the process (" << job << ": " << day.Total()
          << " units in the last day, " << all.Total() << " in all; " << all.Failed
          << " of them failed):\n";
    const auto within = [](const Summary &summary) {
        return summary.median < kStationQuestionBudgetMs ? QStringLiteral("yes")
                                                         : QStringLiteral("no");
    };
    PrintRow(QStringLiteral("CountUnits(job, a day ago)"),
             QStringLiteral("< ") + Ms(kStationQuestionBudgetMs), Spread(today), within(today));
    PrintRow(QStringLiteral("CountUnits(job), all of it"), QStringLiteral("-"), Spread(whole),
             QStringLiteral("-"));
    PrintRow(QStringLiteral("LastPass(unit)"), QStringLiteral("< ") + Ms(kStationQuestionBudgetMs),
             Spread(lastPass), within(lastPass));
    const qint64 attempts = recordCount / 3;
    return store.Error().isEmpty() && day.Total() > 0 && all.Total() > 0 &&
           all.Total() <= attempts && passedBefore > 0;
}

bool MeasureQuery(const QTemporaryDir &dir, int recordCount, int queries, QString path) {
    // A store kept from an earlier run of the same size is measured again as it is.
    const bool kept = !path.isEmpty() && QFileInfo::exists(path);
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("million.sqlite"));
    }
    HistoryLocation location;
    location.Path = path;
    constexpr int kPhones = 10000;
    QElapsedTimer filling;
    filling.start();
    if (!kept && !FillStore(location, recordCount, kPhones)) {
        return false;
    }
    const double fillSeconds = static_cast<double>(filling.elapsed()) / 1000.0;
    const qint64 size = FoldedSize(path);
    const double perRecord = static_cast<double>(size) / recordCount;
    Out() << "\nAn SQLite store of " << recordCount << " records (" << kPhones
          << " devices, 20 configurations; "
          << (kept ? QStringLiteral("kept from an earlier run")
                   : QStringLiteral("filled in %1 s").arg(fillSeconds, 0, 'f', 1))
          << ", " << size / (1024 * 1024) << " MB once its log is folded in):\n";
    PrintRow(QStringLiteral("bytes a record"),
             QStringLiteral("<= ") + QString::number(kBytesPerRecordBudget, 'f', 0),
             QString::number(perRecord, 'f', 1),
             perRecord <= kBytesPerRecordBudget ? QStringLiteral("yes") : QStringLiteral("no"));

    const QProcessEnvironment env = CleanEnvironment(dir.filePath(QStringLiteral("data")));
    // The whole store as CSV into a file, twice: the first warms the page cache.
    const QString csvPath = dir.filePath(QStringLiteral("history.csv"));
    MeasuredRun csv;
    for (int round = 0; round < 2; ++round) {
        csv = RunMeasured(
            QStringLiteral(PROGRAMATOR_CLI_PATH),
            {QStringLiteral("history"), QStringLiteral("--csv"), QStringLiteral("--history"), path},
            env, csvPath);
        if (csv.exit != 0) {
            Out() << "history --csv failed (exit " << csv.exit << ").\n";
            return false;
        }
    }
    qint64 csvLines = 0;
    {
        QFile file(csvPath);
        if (file.open(QIODevice::ReadOnly)) {
            while (!file.atEnd()) {
                const QByteArray block = file.read(1 << 20);
                csvLines += block.count('\n');
            }
        }
    }
    const qint64 csvBytes = QFileInfo(csvPath).size();
    QFile::remove(csvPath);
    PrintRow(QStringLiteral("history --csv, all records, start to exit"),
             QStringLiteral("< ") + Ms(kCsvBudgetMs), Ms(csv.wallMs),
             csv.wallMs < kCsvBudgetMs ? QStringLiteral("yes") : QStringLiteral("no"));
    PrintRow(QStringLiteral("history --csv, peak memory of the process"),
             QStringLiteral("< %1 MB").arg(kCsvMemoryBudgetMb, 0, 'f', 0),
             QStringLiteral("%1 MB").arg(csv.peakMb, 0, 'f', 1),
             csv.peakMb < kCsvMemoryBudgetMb ? QStringLiteral("yes") : QStringLiteral("no"));
    Out() << "  (" << csvLines - 1 << " records, " << csvBytes / (1024 * 1024)
          << " MB of CSV; the process's processor time " << Ms(csv.cpuMs) << ")\n";

    std::vector<double> walls;
    int answered = -1;
    for (int q = 0; q < queries + 1; ++q) {
        const QString phone =
            QStringLiteral("+486001%1").arg((q * 7919) % kPhones, 5, 10, QLatin1Char('0'));
        const ProgramRun run = Run(QStringLiteral(PROGRAMATOR_CLI_PATH),
                                   {QStringLiteral("history"), QStringLiteral("--phone"), phone,
                                    QStringLiteral("--json"), QStringLiteral("--history"), path},
                                   env);
        if (run.exit != 0) {
            Out() << "The query failed:\n" << run.err;
            return false;
        }
        answered = static_cast<int>(run.out.count('\n'));
        // The first query warms the page cache, as a store in daily use is warm.
        if (q > 0) {
            walls.push_back(run.wallMs);
        }
    }
    const Summary query = Summarise(walls);
    Out() << "  " << queries << " queries by telephone number of " << answered
          << " records each, start to exit:\n";
    PrintRow(QStringLiteral("history --phone N --json"), QStringLiteral("< ") + Ms(kQueryBudgetMs),
             Spread(query),
             query.median < kQueryBudgetMs ? QStringLiteral("yes") : QStringLiteral("no"));
    return answered == recordCount / kPhones && csvLines == recordCount + 1 &&
           MeasureStationQuestions(path, recordCount, queries, env);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures what the programming history costs, against its budgets."));
    parser.addHelpOption();
    const QCommandLineOption writesOption(QStringLiteral("writes"),
                                          QStringLiteral("Pairs of timed writes (on, off)."),
                                          QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption recordsOption(QStringLiteral("records"),
                                           QStringLiteral("Records in the store queried."),
                                           QStringLiteral("n"), QStringLiteral("1000000"));
    const QCommandLineOption queriesOption(QStringLiteral("queries"),
                                           QStringLiteral("Timed queries by telephone number."),
                                           QStringLiteral("n"), QStringLiteral("15"));
    const QCommandLineOption repeatsOption(QStringLiteral("repeats"),
                                           QStringLiteral("Runs of each batch size."),
                                           QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption noPace(
        QStringLiteral("no-pace"),
        QStringLiteral("The simulated device of the timed writes answers at once: shorter runs, "
                       "so less of the machine's noise in each pair."));
    const QCommandLineOption skipBatch(QStringLiteral("skip-batch"),
                                       QStringLiteral("Leave out the batch of 64 devices."));
    const QCommandLineOption storeOption(
        QStringLiteral("store"),
        QStringLiteral("Keep the store of --records records in this file, or measure the one an "
                       "earlier run kept there."),
        QStringLiteral("path"));
    const QCommandLineOption skipWrite(
        QStringLiteral("skip-write"),
        QStringLiteral("Leave out the timed writes with the history on and off."));
    parser.addOptions({writesOption, recordsOption, queriesOption, repeatsOption, noPace, skipBatch,
                       skipWrite, storeOption});
    parser.process(app);

    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    Out() << "| " << QStringLiteral("figure").leftJustified(46) << " | "
          << QStringLiteral("budget").leftJustified(10) << " | "
          << QStringLiteral("median (min to max)").leftJustified(30) << " | within\n";
    bool measured =
        parser.isSet(skipWrite) ||
        MeasureWrite(dir, std::max(1, parser.value(writesOption).toInt()), !parser.isSet(noPace));
    measured =
        MeasureQuery(dir, std::max(10000, parser.value(recordsOption).toInt()),
                     std::max(1, parser.value(queriesOption).toInt()), parser.value(storeOption)) &&
        measured;
    if (!parser.isSet(skipBatch)) {
        measured = MeasureBatch(dir, std::max(1, parser.value(repeatsOption).toInt())) && measured;
    }
    return measured ? 0 : 1;
}
