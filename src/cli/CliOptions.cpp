/*
 * Turns the command line and a few environment variables into one CliOptions value, or refuses
 * them with a UsageError. ParseCommandLine finds the command first, because its properties decide
 * which ports, options, files and codes are acceptable. Ports from options and from a list file
 * are then merged, checked and stripped of duplicates, and the later checks on watching and
 * per-device files rely on that final list. Access codes come last and only for commands that talk
 * to devices. Apart from help and version, which print and end the process, each refusal leaves
 * through Usage.
 */
#include "CliOptions.h"

#include "commands/HistoryCommand.h"
#include "commands/OptionGroups.h"
#include "link/Frames.h"
#include "link/PortNaming.h"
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

// Only marked for translation here; the lookup happens in ParseCommandLine, when the text is
// handed to the parser. The context "CliOptions" must be the same in both places, or the
// translation is not found.
const char kDescription[] = QT_TRANSLATE_NOOP(
    "CliOptions",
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
    "gives each device its own values: a header row, first column port (a path), serial (the\n"
    "USB adapter's serial number) or slot (the USB socket: its name in /dev/serial/by-path),\n"
    "then profile keys such as slave.PhoneNumber or master.RoutePort[3], and code / new_code\n"
    "for the device's access codes. A port may be named by any path that leads to it.\n"
    "\n"
    "Exit status:\n"
    "  0    done, and everything matches\n"
    "  1    the device or file differs, or a read-back after a write differs\n"
    "  2    bad usage, a bad profile, or a file the run is to write that cannot be written;\n"
    "       nothing was sent\n"
    "  3    the port could not be opened, or the device did not answer or answered corrupt\n"
    "  130  stopped by Ctrl-C or SIGTERM; for one device (--json, --report): stopped before\n"
    "       it was done, such as a block written and not yet read back\n"
    "Over many devices the status is the worst of theirs.\n"
    "\n"
    // A heading of its own: the manual page made from this text files it under ENVIRONMENT.
    "Environment:\n"
    "  PROGRAMATOR_CODE          the device's current access code (default: the factory code)\n"
    "  PROGRAMATOR_NEW_CODE      the code the encoder and master writes give the device\n"
    "                            (default: the current one); when it differs, both are\n"
    "                            written, and a code cannot be read back: sent, not verified\n"
    "  PROGRAMATOR_FACTORY_CODE  the factory code, 8 hex digits (default 52617384)\n"
    "  PROGRAMATOR_HISTORY       where reads, writes, verifies and restores are recorded: a\n"
    "                            file, postgresql://user@host[:port]/dbname (the password\n"
    "                            from ~/.pgpass or PGPASSWORD) or off (default: history.sqlite\n"
    "                            in the application data folder)\n"
    "\n"
    "Access codes are taken from the environment only, never from the command line: other\n"
    "users can read a process's arguments.");

// Does not return: callers go on as if the condition they refused cannot hold, for example using a
// command pointer right after its null check.
void Usage(const QString &message) {
    throw UsageError{message};
}

// Gives the variable's value, or the fallback when it is unset or empty. Anything else must be 8
// hex digits, so a mistyped code stops the run instead of silently turning into the fallback.
QString CodeFromEnvironment(const char *variable, const QString &fallback) {
    const QString value = QProcessEnvironment::systemEnvironment().value(QLatin1String(variable));
    if (value.isEmpty()) {
        return fallback;
    }
    // The code itself is never repeated: it may be on a shared screen or in a CI log.
    if (!IsHexText(value, 8)) {
        Usage(QCoreApplication::translate("CliOptions", "%1 must be exactly 8 hexadecimal digits.")
                  .arg(QLatin1String(variable)));
    }
    return value;
}

// One path per line; blank lines and lines starting with # are left out.
QStringList PortsFromFile(const QString &path) {
    QFile file(path);
    // Text mode turns Windows line ends into plain newlines before the split below.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Usage(QCoreApplication::translate("CliOptions", "%1: cannot be read (%2).")
                  .arg(path, file.errorString()));
    }
    // Stateless makes a character cut off at the end of the file count as an error; otherwise the
    // decoder would hold it back, waiting for more data.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must land in a QString here: decode() returns a lazy object, and hasError() below
    // means something only once the conversion has run.
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        Usage(QCoreApplication::translate("CliOptions", "%1: not UTF-8 text.").arg(path));
    }
    QStringList ports;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Tested after trimming, so an indented "  # spare" is a comment too. A # later in a line
        // stays part of the path.
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#'))) {
            ports.append(trimmed);
        }
    }
    // A file of comments alone is refused, so a caller that gets a list back has at least one
    // port.
    if (ports.isEmpty()) {
        Usage(QCoreApplication::translate("CliOptions", "%1: lists no port.").arg(path));
    }
    return ports;
}

} // namespace

// Exact, case-sensitive match against the block keys. The result counts only when *ok is true, and
// ok must not be null.
BlockId BlockFromName(const QString &name, bool *ok) {
    for (const BlockId block : kAllBlocks) {
        if (name == BlockKey(block)) {
            *ok = true;
            return block;
        }
    }
    *ok = false;
    // A filler, since some block has to be returned; *ok is already false.
    return BlockId::Encoder;
}

// Expects the program's name as the first argument, as Qt's parser skips it. The order of the
// steps matters: the command is looked up before options are judged, and duplicate ports go before
// ports are counted.
CliOptions ParseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("CliOptions", kDescription));
    // Makes -json mean --json rather than the short options j, s, o and n. It has to be set before
    // parse().
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The same option objects are registered here and used for the lookups below, so an option's
    // names are not repeated in this function.
    const CommandLineOptions all;
    parser.addOptions(all.InHelpOrder());
    parser.addOptions(HistoryCommandLineOptions());
    parser.addPositionalArgument(
        QCoreApplication::translate("CliOptions", "command"),
        QCoreApplication::translate("CliOptions",
                                    "ports, read, write, verify, diff, history or restore."));
    parser.addPositionalArgument(
        QCoreApplication::translate("CliOptions", "files"),
        QCoreApplication::translate("CliOptions", "The profile (write, verify) or two (diff)."),
        QCoreApplication::translate("CliOptions", "[files...]"));

    // parse() rather than process(), which would print the error and exit by itself; this way a
    // bad option ends in a UsageError like other mistakes. It also runs before the help test, so
    // --help beside an unknown option reports the option.
    if (!parser.parse(arguments)) {
        Usage(parser.errorText());
    }
    // showHelp() and showVersion() end the process, so neither needs a command to be given.
    if (parser.isSet(help)) {
        parser.showHelp(0);
    }
    if (parser.isSet(version)) {
        parser.showVersion();
    }

    CliOptions options;
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        Usage(QCoreApplication::translate("CliOptions", "No command given; see --help."));
    }
    const QString command = positional.takeFirst();
    const Command *chosen = CommandNamed(command);
    if (chosen == nullptr) {
        Usage(QCoreApplication::translate("CliOptions", "Unknown command '%1'; see --help.")
                  .arg(command));
    }
    options.Command = chosen->Id();
    options.Restore = chosen->Restores();

    options.Ports = parser.values(all.Port);
    if (parser.isSet(all.PortsFrom)) {
        options.Ports += PortsFromFile(parser.value(all.PortsFrom));
    }
    // Keeps the names as given, from options and file together, before duplicates are dropped and
    // paths rewritten below.
    options.GivenPorts = options.Ports;
    // A bare name that is neither in the working directory nor in /dev: say both places, or
    // the technician who meant /dev/ttyUSB0 reads only of a file in the working directory.
    // The history's listing looks in both places instead (a port gone now had records).
    if (chosen->TalksToDevices()) {
        for (const QString &name : std::as_const(options.Ports)) {
            if (PortNamedNowhere(name, QDir::currentPath())) {
                const QStringList places = PortPlaces(name, QDir::currentPath());
                Usage(QCoreApplication::translate("CliOptions",
                                                  "No port %1: neither %2 nor %3 exists.")
                          .arg(name, places.value(0), places.value(1)));
            }
        }
    }
    // A port given twice, by the same path or by two names of one device (its kernel name and
    // a link in /dev/serial, say), is one port.
    QStringList devices;
    QStringList ports;
    // The resolved path serves only for comparing; what is kept is the first name given, in the
    // order given. With /dev/ttyUSB0 followed by a link to it, the link resolves to a device
    // already listed and is dropped, leaving one port.
    for (const QString &path : std::as_const(options.Ports)) {
        const QString device = ResolvedPortPath(path);
        if (!devices.contains(device)) {
            devices.append(device);
            ports.append(PortPathFromUser(path));
        }
    }
    options.Ports = ports;
    options.VarsFile = parser.value(all.Vars);
    options.WatchPattern = parser.value(all.Watch);
    options.ReportFile = parser.value(all.Report);
    for (const QString &name : parser.values(all.Block)) {
        bool ok = false;
        const BlockId id = BlockFromName(name, &ok);
        if (!ok) {
            Usage(QCoreApplication::translate("CliOptions",
                                              "Unknown block '%1': encoder, master or slave.")
                      .arg(name));
        }
        // A repeated block counts once, in the place it was first named: slave, encoder, slave
        // gives slave, encoder. Without --block the list stays empty.
        if (!options.Blocks.contains(id)) {
            options.Blocks.append(id);
        }
    }
    options.OutputFile = parser.value(all.Output);
    options.IncludeSecrets = parser.isSet(all.Secrets);
    options.DryRun = parser.isSet(all.DryRun);
    options.Verify = !parser.isSet(all.NoVerify);
    options.Force = parser.isSet(all.Force);
    options.Json = parser.isSet(all.Json);
    options.TraceFile = parser.value(all.Trace);
    // Gets the same list of remaining arguments that becomes Files on the next line, so it has to
    // come first.
    TakeHistoryOptions(parser, positional, *chosen, options);
    options.Files = positional;

    const bool talksToDevices = chosen->TalksToDevices();
    const bool writesProfiles = (chosen->Groups() & kOutputOptions) != 0;
    RefuseDeviceOptionsNotTaken(parser, all, *chosen);
    // The ending is compared without regard to case, so RUN.CSV passes and run.txt does not. An
    // empty name means no report was asked for.
    if (!options.ReportFile.isEmpty() &&
        !options.ReportFile.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) &&
        !options.ReportFile.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        Usage(QCoreApplication::translate("CliOptions",
                                          "--report needs a file ending in .csv or .json."));
    }
    if (!options.WatchPattern.isEmpty() && !options.Ports.isEmpty()) {
        Usage(QCoreApplication::translate(
            "CliOptions", "--watch finds its ports itself; give no --port or --ports-from."));
    }
    RefuseCommandOptionsNotTaken(parser, all, *chosen);
    if (talksToDevices && options.Ports.isEmpty() && options.WatchPattern.isEmpty()) {
        Usage(QCoreApplication::translate("CliOptions", "%1 needs --port DEV.").arg(command));
    }
    // With several ports, or a watch, each device gets a file of its own, named after its
    // port, in the directory -o names (and a trace file of its own): without -o the profiles
    // would have no place, and two ports of the same name could not be told apart.
    const bool filePerPort = (options.Ports.size() > 1 || !options.WatchPattern.isEmpty()) &&
                             (writesProfiles || !options.TraceFile.isEmpty());
    // A trace alone does not need -o, so this applies only to commands that write profiles. "-" is
    // refused like a missing -o, as it names no directory.
    if (filePerPort && writesProfiles &&
        (options.OutputFile.isEmpty() || options.OutputFile == QLatin1String("-"))) {
        Usage(QCoreApplication::translate(
            "CliOptions", "read from several ports, or with --watch, writes one profile per "
                          "device: give -o DIR."));
    }
    // Duplicates of one device are already gone, so a clash here means different devices:
    // /dev/ttyUSB0 and /tmp/ttyUSB0 would both use ttyUSB0. In a watch the list is empty and
    // nothing is compared.
    if (filePerPort) {
        QStringList names;
        for (const QString &device : options.Ports) {
            const QString name = QFileInfo(device).fileName();
            if (names.contains(name)) {
                Usage(QCoreApplication::translate(
                          "CliOptions", "Two ports named %1 would share one file; give each port "
                                        "once, by paths of different names.")
                          .arg(name));
            }
            names.append(name);
        }
    }
    // A negative Files() means any number: the expected count is then set to the actual one, and
    // the check below cannot fail. Otherwise the count must match exactly.
    const int files =
        chosen->Files() < 0 ? static_cast<int>(options.Files.size()) : chosen->Files();
    if (options.Files.size() != files) {
        Usage(
            files == 0
                ? QCoreApplication::translate("CliOptions", "%1 takes no file.").arg(command)
                : QCoreApplication::translate("CliOptions", "%1 takes %n file(s).", nullptr, files)
                      .arg(command));
    }
    // Read only here, so a malformed code in the environment does not stop a command that touches
    // no device.
    if (talksToDevices) {
        options.Codes.Current = CodeFromEnvironment("PROGRAMATOR_CODE", FactoryAccessCode());
        // Falls back to the current code settled just above, so with neither variable set both are
        // the factory code and no change of code is asked for.
        options.Codes.New = CodeFromEnvironment("PROGRAMATOR_NEW_CODE", options.Codes.Current);
        // Comparing the two codes could not tell this: a new code equal to the current one still
        // counts as given. A variable set to nothing does not, in line with CodeFromEnvironment.
        options.NewCodeGiven = QProcessEnvironment::systemEnvironment().contains(
                                   QStringLiteral("PROGRAMATOR_NEW_CODE")) &&
                               !QProcessEnvironment::systemEnvironment()
                                    .value(QStringLiteral("PROGRAMATOR_NEW_CODE"))
                                    .isEmpty();
    }
    return options;
}
