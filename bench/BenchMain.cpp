// programator-bench: measures the program against its budgets, with the real serial layer
// talking to programator-devsim (paced at 9600 baud) on a pseudo-terminal:
//  - each block's read, from the command's start to its result logged and decoded, less the
//    time of the request and the reply on the line; then again with a clock on the link itself,
//    from the request handed to the driver to the result line in the log, with where the rest of
//    the time goes;
//  - each simple write, from the command's start to its result logged, against its frame's time
//    on the line: a write waits for its bytes to leave before it closes the port;
//  - the processor time a read uses while it waits out its whole time-out;
//  - the real program's launch to its port window on an X display, against an empty Qt Widgets
//    window launched in turns with it, and the program's peak memory.
// The program launched and the windows measured keep their programming history, as a
// technician's do, but in a temporary store rather than the user's.
// Prints where a read's time goes, then the table of figure, budget, result and verdict. Exits 1
// only when a figure could not be measured; a missed budget is reported in the table, not in the
// exit status.

#include "BoxCloser.h"
#include "DevSim.h"
#include "StartupProbe.h"
#include "Statistics.h"
#include "TracingLink.h"

#include "app/Application.h"
#include "app/Unit1.h"
#include "link/Frames.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Start, eight data bits and stop: ten bits per byte at 9600 baud.
constexpr double kMsPerByte = 10.0 * 1000.0 / 9600.0;

constexpr double kReadOverheadBudgetMs = 5.0;
constexpr double kTimeoutCpuBudgetPercent = 2.0;
// Launch to the port window, at most this many times an empty window's launch.
constexpr double kLaunchRatioBudget = 1.3;
constexpr double kPeakMemoryBudgetMb = 60.0;

QTextStream &Out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &Err() {
    static QTextStream stream(stderr);
    return stream;
}

struct ReadBlock {
    const char *name;
    int kind;
    void (TForm1::*command)();
};

const ReadBlock kBlocks[] = {
    {"encoder/GPS", 1, &TForm1::Button1Click},
    {"master", 2, &TForm1::Button8Click},
    {"slave", 3, &TForm1::Button14Click},
};

struct Row {
    QString figure;
    QString budget;
    QString result;
    QString within; // "yes", "no", or why there is no verdict
};

QString Ms(double value) {
    return QString::number(value, 'f', 2) + QStringLiteral(" ms");
}

QString YesNo(bool ok) {
    return ok ? QStringLiteral("yes") : QStringLiteral("no");
}

// The last line the command logged.
QString LastLogLine(TForm1 &form) {
    const auto *memo = form.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    if (memo == nullptr) {
        return QString();
    }
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

bool ReadSucceeded(TForm1 &form) {
    return LastLogLine(form).startsWith(QStringLiteral("Poprawnie odczytane"));
}

// Characters of the reply line on the wire: the stored reply lacks the leading ':' and keeps
// the CR.
int ReplyWireBytes(const QString &stored) {
    return static_cast<int>(stored.size()) + 1 + (stored.endsWith(QLatin1Char('\r')) ? 0 : 1);
}

// The request's characters on the wire: the device answers only after its CR has arrived, so
// they are part of the line time too (its echo comes back while it is sent).
int RequestWireBytes(int kind) {
    return static_cast<int>(ReadRequest(kind).size());
}

double CpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct ReadFigures {
    bool ok = false;
    int wireBytes = 0;
    Summary raw;
    Summary overhead;
};

ReadFigures MeasureReads(Programator &programator, const ReadBlock &block, int count, int warmUp) {
    TForm1 &form = programator.Form1();
    ReadFigures figures;
    std::vector<double> raw;
    std::vector<double> overhead;
    for (int i = 0; i < warmUp + count; ++i) {
        // A short idle gap, as between two clicks, so each read starts on a quiet line.
        QTest::qWait(10);
        QElapsedTimer timer;
        timer.start();
        (form.*block.command)();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (!ReadSucceeded(form)) {
            Err() << block.name << " read " << i + 1 << " failed: " << LastLogLine(form) << '\n';
            return figures;
        }
        const int bytes = ReplyWireBytes(form.Link().ReplyBuffer[block.kind]);
        if (figures.wireBytes != 0 && bytes != figures.wireBytes) {
            Err() << block.name << " reply changed length: " << bytes << " after "
                  << figures.wireBytes << " bytes\n";
            return figures;
        }
        figures.wireBytes = bytes;
        if (i >= warmUp) {
            raw.push_back(ms);
            overhead.push_back(ms - (RequestWireBytes(block.kind) + bytes) * kMsPerByte);
        }
    }
    figures.raw = Summarise(raw);
    figures.overhead = Summarise(overhead);
    figures.ok = true;
    return figures;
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

// Where a read's time goes, step by step, from the traced link's clock. Medians in ms.
struct Breakdown {
    bool ok = false;
    int reads = 0;
    int wireBytes = 0;
    Summary sentToLogged; // request sent to the result line logged, less the line time of the
                          // request and the reply
    Summary beforeSend;   // command start to the request handed to the driver
    Summary open;         // of which opening the port
    Summary firstByte;    // request sent to the reply's first byte received
    Summary replyOnLine;  // reply's first byte to its CR received
    Summary afterReply;   // reply's CR to the command's return
    Summary close;        // of which closing the port
};

Breakdown MeasureBreakdown(const ReadBlock &block, int count) {
    QElapsedTimer clock;
    clock.start();
    auto owned = std::make_unique<TracingLink>(clock);
    TracingLink &link = *owned;
    Programator programator(std::move(owned));
    TForm1 &form = programator.Form1();
    // When the result line appears in the log.
    qint64 logged = -1;
    auto *memo = form.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    if (memo == nullptr) {
        Err() << "the programming window has no log\n";
        return Breakdown();
    }
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [&] {
        if (logged < 0 && memo->toPlainText().contains(QStringLiteral("Poprawnie odczytane"))) {
            logged = clock.nsecsElapsed();
        }
    });
    std::vector<double> sentToLogged, beforeSend, open, firstByte, replyOnLine, afterReply, close;
    Breakdown result;
    for (int i = 0; i < count + 1; ++i) {
        QTest::qWait(10);
        link.Events().clear();
        logged = -1;
        const qint64 start = clock.nsecsElapsed();
        (form.*block.command)();
        const qint64 end = clock.nsecsElapsed();
        if (!ReadSucceeded(form)) {
            Err() << block.name << " traced read failed: " << LastLogLine(form) << '\n';
            return result;
        }
        qint64 openBegin = -1, openEnd = -1, sent = -1, first = -1, last = -1;
        qint64 closeBegin = -1, closeEnd = -1;
        int lineEnds = 0;
        for (const TracingLink::Event &event : link.Events()) {
            switch (event.step) {
            case TracingLink::Step::OpenBegin:
                openBegin = event.ns;
                break;
            case TracingLink::Step::OpenEnd:
                openEnd = event.ns;
                break;
            case TracingLink::Step::SendEnd:
                if (sent < 0) {
                    sent = event.ns;
                }
                break;
            case TracingLink::Step::Arrival:
                // The first line is the request's echo; the reply starts after its CR.
                for (char byte : event.bytes) {
                    if (lineEnds == 1 && first < 0) {
                        first = event.ns;
                    }
                    if (byte == '\r' && ++lineEnds == 2) {
                        last = event.ns;
                    }
                }
                break;
            case TracingLink::Step::CloseBegin:
                closeBegin = event.ns;
                break;
            case TracingLink::Step::CloseEnd:
                closeEnd = event.ns;
                break;
            case TracingLink::Step::SendBegin:
            case TracingLink::Step::DrainBegin:
            case TracingLink::Step::DrainEnd:
                break;
            }
        }
        if (openBegin < 0 || sent < 0 || first < 0 || last < 0 || closeEnd < last ||
            logged < last) {
            Err() << block.name << " traced read: steps missing from the trace\n";
            return result;
        }
        if (i == 0) {
            continue; // warm-up
        }
        const auto ms = [](qint64 ns) { return static_cast<double>(ns) / 1e6; };
        const int bytes = ReplyWireBytes(form.Link().ReplyBuffer[block.kind]);
        sentToLogged.push_back(ms(logged - sent) -
                               (RequestWireBytes(block.kind) + bytes) * kMsPerByte);
        beforeSend.push_back(ms(sent - start));
        open.push_back(ms(openEnd - openBegin));
        firstByte.push_back(ms(first - sent));
        replyOnLine.push_back(ms(last - first));
        afterReply.push_back(ms(end - last));
        close.push_back(ms(closeEnd - closeBegin));
    }
    result.reads = count;
    result.wireBytes = ReplyWireBytes(form.Link().ReplyBuffer[block.kind]);
    result.sentToLogged = Summarise(sentToLogged);
    result.beforeSend = Summarise(beforeSend);
    result.open = Summarise(open);
    result.firstByte = Summarise(firstByte);
    result.replyOnLine = Summarise(replyOnLine);
    result.afterReply = Summarise(afterReply);
    result.close = Summarise(close);
    result.ok = true;
    return result;
}

struct WriteBlock {
    const char *name;
    void (TForm1::*read)();
    void (TForm1::*write)();
};

const WriteBlock kWrites[] = {
    {"encoder/GPS", &TForm1::Button1Click, &TForm1::Button2Click},
    {"master", &TForm1::Button8Click, &TForm1::Button9Click},
};

struct WriteFigures {
    bool ok = false;
    int writes = 0;
    int wireBytes = 0; // the frame and its CR
    Summary command;   // command start to its return
    Summary overWire;  // the same less the frame's time on the line
    Summary drain;     // of which waiting for the bytes to leave
};

// A write used to return as soon as its bytes were handed to the driver, well before they
// were on the line; now it waits for them. This is what that costs over the line time.
WriteFigures MeasureWrites(const WriteBlock &block, int count) {
    QElapsedTimer clock;
    clock.start();
    auto owned = std::make_unique<TracingLink>(clock);
    TracingLink &link = *owned;
    Programator programator(std::move(owned));
    TForm1 &form = programator.Form1();
    WriteFigures result;
    // The write encodes what a read brought in.
    (form.*block.read)();
    if (!ReadSucceeded(form)) {
        Err() << block.name << " read before the writes failed: " << LastLogLine(form) << '\n';
        return result;
    }
    std::vector<double> command, overWire, drain;
    for (int i = 0; i < count + 1; ++i) {
        QTest::qWait(10);
        link.Events().clear();
        const qint64 start = clock.nsecsElapsed();
        (form.*block.write)();
        const qint64 end = clock.nsecsElapsed();
        if (!LastLogLine(form).startsWith(QStringLiteral("Poprawnie zapisane"))) {
            Err() << block.name << " write " << i + 1 << " failed: " << LastLogLine(form) << '\n';
            return result;
        }
        int bytes = 0;
        qint64 drainBegin = -1;
        qint64 drainNs = 0;
        for (const TracingLink::Event &event : link.Events()) {
            if (event.step == TracingLink::Step::SendBegin) {
                bytes += static_cast<int>(event.bytes.size());
            } else if (event.step == TracingLink::Step::DrainBegin) {
                drainBegin = event.ns;
            } else if (event.step == TracingLink::Step::DrainEnd && drainBegin >= 0) {
                drainNs += event.ns - drainBegin;
                drainBegin = -1;
            }
        }
        result.wireBytes = bytes;
        if (i == 0) {
            continue; // warm-up
        }
        const double ms = static_cast<double>(end - start) / 1e6;
        command.push_back(ms);
        overWire.push_back(ms - bytes * kMsPerByte);
        drain.push_back(static_cast<double>(drainNs) / 1e6);
    }
    result.writes = count;
    result.command = Summarise(command);
    result.overWire = Summarise(overWire);
    result.drain = Summarise(drain);
    result.ok = true;
    return result;
}

struct LaunchTarget {
    QString program;
    QString title;
};

struct LaunchFigures {
    bool ok = false;
    QString error;
    Summary program;
    Summary empty;
    Summary programMb;
    Summary emptyMb;
};

// The program and the empty window launched in turns, so both see the same machine: a burst of
// load from elsewhere lands on both alike. The order alternates within each pair (ABBA), so
// neither always follows the other's exit. One launch of each first, not counted: it fills the
// font and library caches, which a technician's machine has warm from its last start.
LaunchFigures MeasureLaunches(const LaunchTarget &program, const LaunchTarget &empty, int count) {
    constexpr int kSettleMs = 300;
    constexpr int kTimeoutMs = 10000;
    LaunchFigures figures;
    std::vector<double> programMs;
    std::vector<double> emptyMs;
    std::vector<double> programMb;
    std::vector<double> emptyMb;
    const auto launch = [&](const LaunchTarget &target, std::vector<double> *ms,
                            std::vector<double> *mb) {
        const StartupRun run = MeasureStartup(target.program, target.title, kSettleMs, kTimeoutMs);
        if (!run.ok) {
            figures.error = QStringLiteral("%1: %2").arg(target.program, run.error);
            return false;
        }
        if (ms != nullptr) {
            ms->push_back(run.windowMs);
            mb->push_back(static_cast<double>(run.peakKb) / 1024.0);
        }
        return true;
    };
    if (!launch(empty, nullptr, nullptr) || !launch(program, nullptr, nullptr)) {
        return figures;
    }
    for (int i = 0; i < count; ++i) {
        const bool emptyFirst = i % 2 == 0;
        const LaunchTarget &first = emptyFirst ? empty : program;
        const LaunchTarget &second = emptyFirst ? program : empty;
        if (!launch(first, emptyFirst ? &emptyMs : &programMs,
                    emptyFirst ? &emptyMb : &programMb) ||
            !launch(second, emptyFirst ? &programMs : &emptyMs,
                    emptyFirst ? &programMb : &emptyMb)) {
            return figures;
        }
        Out() << "launch " << i + 1 << ": empty window after " << Ms(emptyMs.back())
              << ", port window after " << Ms(programMs.back()) << ", peak memory "
              << QString::number(programMb.back(), 'f', 1) << " MB\n";
    }
    figures.program = Summarise(programMs);
    figures.empty = Summarise(emptyMs);
    figures.programMb = Summarise(programMb);
    figures.emptyMb = Summarise(emptyMb);
    figures.ok = figures.empty.median > 0;
    if (!figures.ok) {
        figures.error = QStringLiteral("the empty window took no measurable time");
    }
    return figures;
}

// The serial port takes a lock file in /var/lock on every opening and removes it on closing;
// the lock is written and flushed to disk. Timed here on its own, it shows how much of the
// opening and closing is this machine's file system rather than the program.
Summary MeasureLockFile(int count) {
    std::vector<double> samples;
    const QString path = QStringLiteral("/var/lock/LCK..programator-bench-%1")
                             .arg(QCoreApplication::applicationPid());
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        {
            QLockFile lock(path);
            if (!lock.tryLock(0)) {
                return Summary();
            }
            lock.unlock();
        }
        samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QTest::qWait(5);
    }
    return Summarise(samples);
}

void PrintTable(const std::vector<Row> &rows, const QStringList &headings) {
    int widths[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c) {
        widths[c] = static_cast<int>(headings[c].size());
    }
    for (const Row &row : rows) {
        const QString cells[4] = {row.figure, row.budget, row.result, row.within};
        for (int c = 0; c < 4; ++c) {
            widths[c] = std::max(widths[c], static_cast<int>(cells[c].size()));
        }
    }
    const auto line = [&](const QString(&cells)[4]) {
        Out() << "| ";
        for (int c = 0; c < 4; ++c) {
            Out() << cells[c].leftJustified(widths[c]) << (c < 3 ? " | " : " |\n");
        }
    };
    line({headings[0], headings[1], headings[2], headings[3]});
    Out() << "|";
    for (int c = 0; c < 4; ++c) {
        Out() << QString(widths[c] + 2, QLatin1Char('-')) << "|";
    }
    Out() << '\n';
    for (const Row &row : rows) {
        line({row.figure, row.budget, row.result, row.within});
    }
    Out().flush();
}

} // namespace

int main(int argc, char *argv[]) {
    // The bench's own windows are never shown; the launched program gets the real display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("programator-bench"));
    ApplyLookAndFeel(app);
    QTemporaryDir history;
    if (!history.isValid()) {
        Err() << "cannot make a temporary folder\n";
        return 1;
    }
    qputenv("PROGRAMATOR_HISTORY",
            QFile::encodeName(history.filePath(QStringLiteral("history.sqlite"))));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures Programator against its budgets. The launch figures need an X display "
        "($DISPLAY), e.g. a virtual one started by scripts/bench."));
    parser.addHelpOption();
    const QCommandLineOption readsOption(QStringLiteral("reads"),
                                         QStringLiteral("Timed reads per block (default 50)."),
                                         QStringLiteral("n"), QStringLiteral("50"));
    const QCommandLineOption runsOption(
        QStringLiteral("launches"), QStringLiteral("Timed launches of each program (default 20)."),
        QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("The program to launch."), QStringLiteral("path"),
        QStringLiteral(PROGRAMATOR_APP_PATH));
    const QCommandLineOption emptyOption(
        QStringLiteral("empty-window"),
        QStringLiteral("The empty window the launch is compared with."), QStringLiteral("path"),
        QStringLiteral(PROGRAMATOR_EMPTY_WINDOW_PATH));
    const QCommandLineOption noLaunchOption(QStringLiteral("no-launch"),
                                            QStringLiteral("Skip the launch figures."));
    const QCommandLineOption noTimeoutOption(QStringLiteral("no-timeout"),
                                             QStringLiteral("Skip the time-out figures."));
    parser.addOptions(
        {readsOption, runsOption, programOption, emptyOption, noLaunchOption, noTimeoutOption});
    parser.process(app);
    const int reads = std::max(1, parser.value(readsOption).toInt());
    const int launches = std::max(1, parser.value(runsOption).toInt());

    std::vector<Row> rows;
    bool measuredAll = true;

    // Launch first, while nothing else of ours runs.
    if (!parser.isSet(noLaunchOption)) {
        QString why;
        if (!StartupProbeAvailable(&why)) {
            rows.push_back({QStringLiteral("launch to port window / empty window"),
                            QStringLiteral("<= %1").arg(kLaunchRatioBudget),
                            QStringLiteral("not measured"), why});
            measuredAll = false;
        } else {
            const LaunchFigures figures = MeasureLaunches(
                {parser.value(programOption), QStringLiteral("Port komunikacyjny")},
                {parser.value(emptyOption), QStringLiteral(PROGRAMATOR_EMPTY_WINDOW_TITLE)},
                launches);
            if (!figures.ok) {
                Err() << "launch: " << figures.error << '\n';
                rows.push_back({QStringLiteral("launch to port window / empty window"),
                                QStringLiteral("<= %1").arg(kLaunchRatioBudget),
                                QStringLiteral("failed"), figures.error});
                measuredAll = false;
            } else {
                const double ratio = figures.program.median / figures.empty.median;
                rows.push_back({QStringLiteral("launch to empty window, %1 runs").arg(launches),
                                QStringLiteral("(yardstick)"),
                                QStringLiteral("median %1, max %2")
                                    .arg(Ms(figures.empty.median), Ms(figures.empty.max)),
                                QStringLiteral("-")});
                rows.push_back({QStringLiteral("launch to port window, %1 runs").arg(launches),
                                QStringLiteral("(sanity check)"),
                                QStringLiteral("median %1, max %2")
                                    .arg(Ms(figures.program.median), Ms(figures.program.max)),
                                QStringLiteral("-")});
                rows.push_back({QStringLiteral("launch to port window / empty window, medians"),
                                QStringLiteral("<= %1").arg(kLaunchRatioBudget),
                                QString::number(ratio, 'f', 2),
                                YesNo(ratio <= kLaunchRatioBudget)});
                rows.push_back({QStringLiteral("peak memory at the port window"),
                                QStringLiteral("< 60 MB"),
                                QStringLiteral("median %1 MB, max %2 MB (empty window %3 MB)")
                                    .arg(figures.programMb.median, 0, 'f', 1)
                                    .arg(figures.programMb.max, 0, 'f', 1)
                                    .arg(figures.emptyMb.median, 0, 'f', 1),
                                YesNo(figures.programMb.max < kPeakMemoryBudgetMb)});
            }
        }
    }

    DevSim sim;
    if (!sim.Start()) {
        Err() << "cannot start the simulated device\n";
        return 1;
    }
    BoxCloser boxes;
    Programator programator;

    for (const ReadBlock &block : kBlocks) {
        const ReadFigures figures = MeasureReads(programator, block, reads, 3);
        const QString name = QString::fromLatin1(block.name);
        if (!figures.ok) {
            rows.push_back({name + QStringLiteral(" whole read command over wire time"),
                            QStringLiteral("median <= 5 ms"), QStringLiteral("failed"),
                            QStringLiteral("see the errors above")});
            measuredAll = false;
            continue;
        }
        rows.push_back(
            {QStringLiteral("%1 whole read command over wire time (%2 reads, request %3 B + "
                            "reply %4 B = %5)")
                 .arg(name)
                 .arg(figures.overhead.count)
                 .arg(RequestWireBytes(block.kind))
                 .arg(figures.wireBytes)
                 .arg(Ms((RequestWireBytes(block.kind) + figures.wireBytes) * kMsPerByte)),
             QStringLiteral("median <= 5 ms"),
             QStringLiteral("median %1, p95 %2 (raw median %3, max %4)")
                 .arg(Ms(figures.overhead.median), Ms(figures.overhead.p95), Ms(figures.raw.median),
                      Ms(figures.raw.max)),
             YesNo(figures.overhead.median <= kReadOverheadBudgetMs)});
    }

    // Where the time over the wire goes, with a clock on the link itself.
    std::vector<Row> steps;
    for (const ReadBlock &block : kBlocks) {
        const Breakdown b = MeasureBreakdown(block, reads);
        const QString name = QString::fromLatin1(block.name);
        if (!b.ok) {
            steps.push_back({name, QString(), QStringLiteral("failed"), QString()});
            rows.push_back({name + QStringLiteral(" request sent to result logged, over wire time"),
                            QStringLiteral("median <= 5 ms"), QStringLiteral("failed"),
                            QStringLiteral("see the errors above")});
            measuredAll = false;
            continue;
        }
        rows.push_back(
            {QStringLiteral("%1 request sent to result logged, over wire time (%2 "
                            "reads, traced link)")
                 .arg(name)
                 .arg(b.reads),
             QStringLiteral("median <= 5 ms"),
             QStringLiteral("median %1, p95 %2, max %3")
                 .arg(Ms(b.sentToLogged.median), Ms(b.sentToLogged.p95), Ms(b.sentToLogged.max)),
             YesNo(b.sentToLogged.median <= kReadOverheadBudgetMs)});
        const auto cell = [](const Summary &s) {
            return QStringLiteral("%1 (p95 %2)").arg(Ms(s.median), Ms(s.p95));
        };
        steps.push_back({name, QStringLiteral("start to request sent"), cell(b.beforeSend),
                         QStringLiteral("of which opening the port ") + cell(b.open)});
        steps.push_back({name, QStringLiteral("request sent to reply's first byte"),
                         cell(b.firstByte),
                         QStringLiteral("the request needs %1 on the line, then one byte %2")
                             .arg(Ms(RequestWireBytes(block.kind) * kMsPerByte), Ms(kMsPerByte))});
        steps.push_back({name, QStringLiteral("reply's first byte to its CR"), cell(b.replyOnLine),
                         QStringLiteral("the line needs %1 after the first byte")
                             .arg(Ms((b.wireBytes - 1) * kMsPerByte))});
        steps.push_back({name, QStringLiteral("reply's CR to result logged and decoded"),
                         cell(b.afterReply),
                         QStringLiteral("of which closing the port ") + cell(b.close)});
    }

    for (const WriteBlock &block : kWrites) {
        const WriteFigures w = MeasureWrites(block, std::max(1, reads / 5));
        const QString name = QString::fromLatin1(block.name);
        const QString figure = QStringLiteral("%1 write command over wire time (%2 writes, frame "
                                              "%3 B = %4, traced link)")
                                   .arg(name)
                                   .arg(w.writes)
                                   .arg(w.wireBytes)
                                   .arg(Ms(w.wireBytes * kMsPerByte));
        if (!w.ok) {
            rows.push_back({figure, QStringLiteral("reported"), QStringLiteral("failed"),
                            QStringLiteral("see the errors above")});
            measuredAll = false;
            continue;
        }
        // No budget: the wait is what a sound close costs, up to 128 bytes an adapter may
        // still hold after the line time.
        rows.push_back({figure, QStringLiteral("reported"),
                        QStringLiteral("median %1, p95 %2 (command median %3, of which "
                                       "waiting for the bytes to leave %4)")
                            .arg(Ms(w.overWire.median), Ms(w.overWire.p95), Ms(w.command.median),
                                 Ms(w.drain.median)),
                        QStringLiteral("no budget")});
    }

    const Summary lockFile = MeasureLockFile(reads);
    steps.push_back({QStringLiteral("machine"),
                     QStringLiteral("lock file in /var/lock created and removed"),
                     lockFile.count > 0
                         ? QStringLiteral("%1 (p95 %2)").arg(Ms(lockFile.median), Ms(lockFile.p95))
                         : QStringLiteral("failed"),
                     QStringLiteral("the serial port does this on every opening and closing")});

    if (!parser.isSet(noTimeoutOption)) {
        for (const ReadBlock &block : kBlocks) {
            const TimeoutFigures figures = MeasureTimeout(programator, sim, block);
            const QString figure =
                QString::fromLatin1(block.name) + QStringLiteral(" read timing out: CPU");
            if (!figures.ok) {
                rows.push_back({figure, QStringLiteral("<= 2 % of a core"),
                                QStringLiteral("failed"), QStringLiteral("see the errors above")});
                measuredAll = false;
                continue;
            }
            const double percent = 100.0 * figures.cpuMs / figures.wallMs;
            rows.push_back({figure, QStringLiteral("<= 2 % of a core"),
                            QStringLiteral("%1 % (%2 CPU in %3)")
                                .arg(percent, 0, 'f', 2)
                                .arg(Ms(figures.cpuMs), Ms(figures.wallMs)),
                            YesNo(percent <= kTimeoutCpuBudgetPercent)});
        }
    }

    if (!boxes.texts.isEmpty()) {
        Err() << "message boxes shown during the run: " << boxes.texts.join(QStringLiteral(" / "))
              << '\n';
    }
    Out() << "\nWhere a read's time goes (traced link, medians):\n";
    PrintTable(steps, {QStringLiteral("block"), QStringLiteral("step"), QStringLiteral("time"),
                       QStringLiteral("note")});
    Out() << '\n';
    PrintTable(rows, {QStringLiteral("figure"), QStringLiteral("budget"), QStringLiteral("result"),
                      QStringLiteral("within budget")});
    return measuredAll ? 0 : 1;
}
