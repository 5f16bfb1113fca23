#include "CliOptions.h"

#include "HistoryCommand.h"
#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <cstdio>

namespace {

const char kDescription[] =
    "Reads, writes and checks the configuration of tracking devices over a serial line.\n"
    "\n"
    "Commands:\n"
    "  ports                       list the serial ports of this machine\n"
    "  read --port DEV             read the blocks into a profile (standard output or -o)\n"
    "  write --port DEV PROFILE    write a profile's blocks, then read them back to verify\n"
    "  verify --port DEV PROFILE   compare the device with a profile\n"
    "  diff A.json B.json          compare two profiles\n"
    "  history                     list the recorded operations (filters: --port, --phone,\n"
    "                              --device-code, --since, --until, --outcome, --last)\n"
    "  history show ID [--after]   the configuration before (after) a record, as a profile\n"
    "  history --sync              send the records waiting in the spool to the store\n"
    "  restore --port DEV --from ID  write the configuration the device had before record ID\n"
    "\n"
    "Many devices at once: give --port several times or --ports-from FILE, or --watch a\n"
    "pattern such as '/dev/ttyUSB*' to handle each device as it is plugged in. --vars FILE.csv\n"
    "gives each device its own values: a header row, first column port (a path) or serial (the\n"
    "USB adapter's serial number), then profile keys such as slave.PhoneNumber or\n"
    "master.RoutePort[3], and code / new_code for the device's access codes.\n"
    "\n"
    "Exit status:\n"
    "  0    done, and everything matches\n"
    "  1    the device or file differs, or a read-back after a write differs\n"
    "  2    bad usage or a bad profile; nothing was sent\n"
    "  3    the port could not be opened, or the device did not answer or answered corrupt\n"
    "  130  stopped by Ctrl-C or SIGTERM\n"
    "Over many devices the status is the worst of theirs.\n"
    "\n"
    // A heading of its own: the manual page made from this text files it under ENVIRONMENT.
    "Environment:\n"
    "  PROGRAMATOR_CODE          the device's current access code (default: the factory code)\n"
    "  PROGRAMATOR_NEW_CODE      the code the encoder and master writes give the device\n"
    "                            (default: the current one)\n"
    "  PROGRAMATOR_FACTORY_CODE  the factory code, 8 hex digits (default 52617384)\n"
    "  PROGRAMATOR_HISTORY       where reads, writes, verifies and restores are recorded: a\n"
    "                            file, postgresql://user@host[:port]/dbname (the password\n"
    "                            from ~/.pgpass or PGPASSWORD) or off (default: history.sqlite\n"
    "                            in the application data folder)\n"
    "\n"
    "Access codes are taken from the environment only, never from the command line: other\n"
    "users can read a process's arguments.";

void Usage(const QString &message) {
    throw UsageError{message};
}

QString CodeFromEnvironment(const char *variable, const QString &fallback) {
    const QString value = QProcessEnvironment::systemEnvironment().value(QLatin1String(variable));
    if (value.isEmpty()) {
        return fallback;
    }
    // The code itself is never repeated: it may be on a shared screen or in a CI log.
    if (!IsHexText(value, 8)) {
        Usage(QStringLiteral("%1 must be exactly 8 hexadecimal digits.")
                  .arg(QLatin1String(variable)));
    }
    return value;
}

// One path per line; blank lines and lines starting with # are left out.
QStringList PortsFromFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Usage(QStringLiteral("%1: cannot be read (%2).").arg(path, file.errorString()));
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        Usage(QStringLiteral("%1: not UTF-8 text.").arg(path));
    }
    QStringList ports;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#'))) {
            ports.append(trimmed);
        }
    }
    if (ports.isEmpty()) {
        Usage(QStringLiteral("%1: lists no port.").arg(path));
    }
    return ports;
}

} // namespace

BlockId BlockFromName(const QString &name, bool *ok) {
    *ok = true;
    if (name == QLatin1String("encoder")) {
        return BlockId::Encoder;
    }
    if (name == QLatin1String("master")) {
        return BlockId::Master;
    }
    if (name == QLatin1String("slave")) {
        return BlockId::Slave;
    }
    *ok = false;
    return BlockId::Encoder;
}

CliOptions ParseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("Serial port device, e.g. /dev/ttyUSB0."),
                                  QStringLiteral("DEV"));
    const QCommandLineOption block(
        {QStringLiteral("b"), QStringLiteral("block")},
        QStringLiteral("Only this block: encoder, master or slave (may be repeated)."),
        QStringLiteral("B"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("read: write the profile to FILE."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption secrets(
        QStringLiteral("include-secrets"),
        QStringLiteral("read: also write the GPRS password and SIM PIN to the profile."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("write: only read and show the changes."));
    const QCommandLineOption noVerify(
        QStringLiteral("no-verify"), QStringLiteral("write: do not read the written blocks back."));
    const QCommandLineOption force(
        QStringLiteral("force"),
        QStringLiteral("write: write every block, also those the device already holds."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print one JSON result object per device."));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Write every byte on the line, decoded, to FILE (secrets masked)."),
        QStringLiteral("FILE"));
    const QCommandLineOption portsFrom(
        QStringLiteral("ports-from"),
        QStringLiteral("Also the serial ports listed in FILE, one path per line."),
        QStringLiteral("FILE"));
    const QCommandLineOption vars(
        QStringLiteral("vars"),
        QStringLiteral("write, verify: per-device values from a CSV file (see above)."),
        QStringLiteral("FILE"));
    const QCommandLineOption watch(
        QStringLiteral("watch"),
        QStringLiteral("Keep running; handle every new port matching GLOB. Ctrl-C ends."),
        QStringLiteral("GLOB"));
    const QCommandLineOption report(
        QStringLiteral("report"),
        QStringLiteral("Write one row per device to FILE (.csv or .json)."),
        QStringLiteral("FILE"));
    parser.addOptions({port, block, output, secrets, dryRun, noVerify, force, json, trace,
                       portsFrom, vars, watch, report});
    parser.addOptions(HistoryCommandLineOptions());
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("ports, read, write, verify, diff, history or restore."));
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("The profile (write, verify) or two (diff)."),
                                 QStringLiteral("[files...]"));

    if (!parser.parse(arguments)) {
        Usage(parser.errorText());
    }
    if (parser.isSet(help)) {
        parser.showHelp(0);
    }
    if (parser.isSet(version)) {
        parser.showVersion();
    }

    CliOptions options;
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        Usage(QStringLiteral("No command given; see --help."));
    }
    const QString command = positional.takeFirst();
    if (command == QLatin1String("ports")) {
        options.Command = CliCommand::Ports;
    } else if (command == QLatin1String("read")) {
        options.Command = CliCommand::Read;
    } else if (command == QLatin1String("write")) {
        options.Command = CliCommand::Write;
    } else if (command == QLatin1String("verify")) {
        options.Command = CliCommand::Verify;
    } else if (command == QLatin1String("diff")) {
        options.Command = CliCommand::Diff;
    } else if (command == QLatin1String("history")) {
        options.Command = CliCommand::History;
    } else if (command == QLatin1String("restore")) {
        // A write whose profile comes from the history.
        options.Command = CliCommand::Write;
        options.Restore = true;
    } else {
        Usage(QStringLiteral("Unknown command '%1'; see --help.").arg(command));
    }

    options.Ports = parser.values(port);
    if (parser.isSet(portsFrom)) {
        options.Ports += PortsFromFile(parser.value(portsFrom));
    }
    for (QString &path : options.Ports) {
        path = QDir::cleanPath(path);
    }
    options.Ports.removeDuplicates();
    options.VarsFile = parser.value(vars);
    options.WatchPattern = parser.value(watch);
    options.ReportFile = parser.value(report);
    for (const QString &name : parser.values(block)) {
        bool ok = false;
        const BlockId id = BlockFromName(name, &ok);
        if (!ok) {
            Usage(QStringLiteral("Unknown block '%1': encoder, master or slave.").arg(name));
        }
        if (!options.Blocks.contains(id)) {
            options.Blocks.append(id);
        }
    }
    options.OutputFile = parser.value(output);
    options.IncludeSecrets = parser.isSet(secrets);
    options.DryRun = parser.isSet(dryRun);
    options.Verify = !parser.isSet(noVerify);
    options.Force = parser.isSet(force);
    options.Json = parser.isSet(json);
    options.TraceFile = parser.value(trace);
    TakeHistoryOptions(parser, positional, options);
    options.Files = positional;

    const bool talksToDevices = options.Command == CliCommand::Read ||
                                options.Command == CliCommand::Write ||
                                options.Command == CliCommand::Verify;
    const auto refuse = [&](const QCommandLineOption &option, const char *what) {
        if (parser.isSet(option)) {
            Usage(QStringLiteral("--%1 is only for %2.")
                      .arg(option.names().constLast(), QLatin1String(what)));
        }
    };
    if (!talksToDevices) {
        if (options.Command != CliCommand::History) {
            refuse(port, "read, write, verify and history");
        }
        refuse(block, "read, write and verify");
        refuse(trace, "read, write and verify");
        refuse(portsFrom, "read, write and verify");
        refuse(watch, "read, write and verify");
        refuse(report, "read, write and verify");
    }
    if (options.Command != CliCommand::Write && options.Command != CliCommand::Verify) {
        refuse(vars, "write and verify");
    }
    if (!options.ReportFile.isEmpty() &&
        !options.ReportFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) &&
        !options.ReportFile.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        Usage(QStringLiteral("--report needs a file ending in .csv or .json."));
    }
    if (!options.WatchPattern.isEmpty() && !options.Ports.isEmpty()) {
        Usage(QStringLiteral("--watch finds its ports itself; give no --port or --ports-from."));
    }
    if (options.Command != CliCommand::Read) {
        refuse(output, "read");
        if (!options.Restore) {
            refuse(secrets, "read and restore");
        }
    }
    if (options.Command != CliCommand::Write) {
        refuse(dryRun, "write");
        refuse(noVerify, "write");
        refuse(force, "write");
    }
    if (talksToDevices && options.Ports.isEmpty() && options.WatchPattern.isEmpty()) {
        Usage(QStringLiteral("%1 needs --port DEV.").arg(command));
    }
    // With several ports each gets a file of its own, named after the port, in the directory
    // -o names (and a trace file of its own): without -o the profiles would land in the root
    // directory, and two ports of the same name would overwrite each other's file.
    const bool filePerPort = options.Ports.size() > 1 &&
                             (options.Command == CliCommand::Read || !options.TraceFile.isEmpty());
    if (filePerPort && options.Command == CliCommand::Read &&
        (options.OutputFile.isEmpty() || options.OutputFile == QLatin1String("-"))) {
        Usage(QStringLiteral("read from several ports writes one profile per port: give -o DIR."));
    }
    if (filePerPort) {
        QStringList names;
        for (const QString &device : options.Ports) {
            const QString name = QFileInfo(device).fileName();
            if (names.contains(name)) {
                Usage(QStringLiteral("Two ports named %1 would share one file; give each port "
                                     "once, by paths of different names.")
                          .arg(name));
            }
            names.append(name);
        }
    }
    const int files = options.Command == CliCommand::Diff     ? 2
                      : options.Restore                       ? options.Files.size()
                      : options.Command == CliCommand::Write  ? 1
                      : options.Command == CliCommand::Verify ? 1
                                                              : 0;
    if (options.Files.size() != files) {
        Usage(files == 0 ? QStringLiteral("%1 takes no file.").arg(command)
                         : QStringLiteral("%1 takes %2 file%3.")
                               .arg(command)
                               .arg(files)
                               .arg(files == 1 ? QString() : QStringLiteral("s")));
    }
    if (talksToDevices) {
        options.Codes.Current = CodeFromEnvironment("PROGRAMATOR_CODE", FactoryAccessCode());
        options.Codes.New = CodeFromEnvironment("PROGRAMATOR_NEW_CODE", options.Codes.Current);
        options.NewCodeGiven = QProcessEnvironment::systemEnvironment().contains(
                                   QStringLiteral("PROGRAMATOR_NEW_CODE")) &&
                               !QProcessEnvironment::systemEnvironment()
                                    .value(QStringLiteral("PROGRAMATOR_NEW_CODE"))
                                    .isEmpty();
    }
    return options;
}
