// programator-stationbench: the production station's budgets and the label path, measured with
// the real programs against programator-devsim paced at 9600 baud on pseudo-terminals and a raw
// label printer this program listens as on 127.0.0.1.
//
//  - the command line's label: `programator-cli write --unit U --label T.zpl --printer
//    socket://127.0.0.1:PORT` of one device; from the last byte of the last read-back reply on
//    the line (the wire trace's time of that reply's first byte plus its bytes' time at 9600
//    baud) to the printer's connection being accepted, and to the label's last byte. The
//    device's PASS is decided after that read-back, so the figure is an upper bound of "PASS to
//    label handed".
//
// Prints each figure with its budget and verdict; exits 1 only when a figure could not be
// measured.

#include "DevSim.h"
#include "LabelListener.h"
#include "ProgramRuns.h"
#include "Statistics.h"
#include "Table.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Start, eight data bits and stop: ten bits per byte at 9600 baud.
constexpr double kMsPerByte = 10.0 * 1000.0 / 9600.0;
constexpr double kLabelBudgetMs = 200.0;
constexpr int kRunTimeoutMs = 120000;

const QString kCli = QStringLiteral(PROGRAMATOR_CLI_PATH);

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

// When the last byte of the last line received came, in ms since the epoch: the trace gives a
// line's first byte; the simulator paces the rest at 9600 baud.
std::optional<double> LastReceivedEnd(const QString &tracePath) {
    QFile file(tracePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    std::optional<double> end;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.section(QLatin1Char(' '), 1, 1) != QLatin1String("<-")) {
            continue;
        }
        const QDateTime stamp =
            QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs);
        if (!stamp.isValid()) {
            continue;
        }
        end = static_cast<double>(stamp.toMSecsSinceEpoch()) +
              ShownBytes(line.section(QLatin1Char(' '), 2)) * kMsPerByte;
    }
    return end;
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
    LabelListener printer;
    if (!dir.isValid() || !sim.Start() || !printer.Start()) {
        Err() << "The simulated device or the label listener did not start.\n";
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
        const QString trace = dir.filePath(QStringLiteral("write%1.trace").arg(round));
        const QString unit = QStringLiteral("BENCH-%1").arg(round, 4, 10, QLatin1Char('0'));
        const std::size_t before = printer.Labels().size();
        const ProgramRun run = RunProgram(
            kCli,
            {QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
             (*profiles)[round % 2], QStringLiteral("--unit"), unit, QStringLiteral("--label"), zpl,
             QStringLiteral("--printer"), printerDest, QStringLiteral("--trace"), trace},
            env, kRunTimeoutMs);
        // The listener notes the label in its own thread; the connection is closed before the
        // command line ends, so it is there by now, or within a moment.
        std::vector<ReceivedLabel> labels = printer.Labels();
        for (int wait = 0; wait < 100 && labels.size() == before; ++wait) {
            QThread::msleep(10);
            labels = printer.Labels();
        }
        const std::optional<double> readBackEnd = LastReceivedEnd(trace);
        if (run.exit != 0 || labels.size() != before + 1 || !readBackEnd) {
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
        accepted.push_back(label.acceptedMs - *readBackEnd);
        closed.push_back(label.closedMs - *readBackEnd);
        walls.push_back(run.wallMs);
    }
    const Summary acceptedSummary = Summarise(accepted);
    Out() << "programator-cli write of all three blocks with read-back and a ZPL label to a raw "
             "printer on 127.0.0.1, devsim paced at 9600 baud, "
          << rounds << " runs (after one not counted)\n";
    Out().flush();
    rows.push_back({QStringLiteral("cli: write + verify + label, wall"), QStringLiteral("-"),
                    Spread(Summarise(walls)), QStringLiteral("-")});
    rows.push_back({QStringLiteral("cli: last read-back byte to printer connection"),
                    QStringLiteral("<= ") + Ms(kLabelBudgetMs, 0), Spread(acceptedSummary),
                    YesNo(acceptedSummary.median <= kLabelBudgetMs)});
    rows.push_back({QStringLiteral("cli: last read-back byte to label's last byte"),
                    QStringLiteral("-"), Spread(Summarise(closed)), QStringLiteral("-")});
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
    parser.addOptions({labelsOption});
    parser.process(app);

    std::vector<Row> rows;
    bool measured = MeasureCliLabel(std::max(1, parser.value(labelsOption).toInt()), rows);
    Out() << '\n';
    PrintTable(rows, {QStringLiteral("figure"), QStringLiteral("budget"),
                      QStringLiteral("median (min-max)"), QStringLiteral("within")});
    return measured ? 0 : 1;
}
