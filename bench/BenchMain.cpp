// programator-bench: measures the program against its budgets, with the real serial layer
// talking to programator-devsim (paced at 9600 baud) on a pseudo-terminal:
//  - each block's read, from the command's start to its result logged and decoded, less the
//    time of the request and the reply on the line; then again with a clock on the link itself,
//    from the request handed to the driver to the result line in the log, with where the rest of
//    the time goes;
//  - each simple write, from the command's start to its result logged, against its frame's time
//    on the line: a write waits for its bytes to leave before it closes the port;
//  - the processor time a read uses while it waits out its whole time-out;
//  - the real program's launch to its port window on an X display, against the port window's
//    content built the plainest way, launched in interleaved rounds with it, and the program's
//    peak memory.
// The program launched and the windows measured keep their programming history, as a
// technician's do, but in a temporary store rather than the user's.
// Each measurement is a file of its own in measure/.
// Prints where a read's time goes, then the table of figure, budget, result and verdict. Exits 1
// only when a figure could not be measured; a missed budget is reported in the table, not in the
// exit status.

#include "BoxCloser.h"
#include "DevSim.h"
#include "Table.h"
#include "measure/Measurements.h"

#include "app/Application.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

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
        QStringLiteral("launches"),
        QStringLiteral("Interleaved rounds, each launching both programs once (default 40)."),
        QStringLiteral("n"), QStringLiteral("40"));
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("The program to launch."), QStringLiteral("path"),
        QStringLiteral(PROGRAMATOR_APP_PATH));
    const QCommandLineOption plainOption(
        QStringLiteral("plain-window"),
        QStringLiteral("The port window's content built the plainest way, which the launch is "
                       "compared with."),
        QStringLiteral("path"), QStringLiteral(PROGRAMATOR_PLAIN_WINDOW_PATH));
    // Another build of the program in the yardstick's place shows what a change of the build
    // costs at launch, in the same interleaved rounds.
    const QCommandLineOption plainTitleOption(
        QStringLiteral("plain-window-title"),
        QStringLiteral("The title of the window the yardstick shows (default \"%1\").")
            .arg(QStringLiteral(PROGRAMATOR_PLAIN_WINDOW_TITLE)),
        QStringLiteral("title"), QStringLiteral(PROGRAMATOR_PLAIN_WINDOW_TITLE));
    const QCommandLineOption noLaunchOption(QStringLiteral("no-launch"),
                                            QStringLiteral("Skip the launch figures."));
    const QCommandLineOption noTimeoutOption(QStringLiteral("no-timeout"),
                                             QStringLiteral("Skip the time-out figures."));
    parser.addOptions({readsOption, runsOption, programOption, plainOption, plainTitleOption,
                       noLaunchOption, noTimeoutOption});
    parser.process(app);
    const int reads = std::max(1, parser.value(readsOption).toInt());
    const int launches = std::max(1, parser.value(runsOption).toInt());

    std::vector<Row> rows;
    bool measuredAll = true;

    // Launch first, while nothing else of ours runs.
    if (!parser.isSet(noLaunchOption)) {
        measuredAll = MeasureLaunch({parser.value(programOption), parser.value(plainOption),
                                     parser.value(plainTitleOption), launches},
                                    &rows) &&
                      measuredAll;
    }

    DevSim sim;
    if (!sim.Start()) {
        Err() << "cannot start the simulated device\n";
        return 1;
    }
    BoxCloser boxes;
    Programator programator;

    std::vector<Row> steps;
    measuredAll = MeasureReadLatency(programator, reads, &rows) && measuredAll;
    // Where the time over the wire goes, with a clock on the link itself.
    measuredAll = MeasureReadSteps(reads, &rows, &steps) && measuredAll;
    measuredAll = MeasureWriteLatency(std::max(1, reads / 5), &rows) && measuredAll;
    MeasureLockFile(reads, &steps);
    if (!parser.isSet(noTimeoutOption)) {
        measuredAll = MeasureTimeoutCpu(programator, sim, &rows) && measuredAll;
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
