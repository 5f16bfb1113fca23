/*
 * Turns the argument list into a function that runs the chosen command, without running it. One
 * parser is given the options of all commands together; after parsing, the first positional word
 * selects a Command, options are checked against that command, and its Parse() builds the run. Bad
 * usage leaves by a thrown UsageError, while --help and --version end the process from inside the
 * parser. WantsPdfLabel() parses the same arguments on its own and reports nothing, so it can be
 * asked before ParseCommandLine() has run.
 */
#include "CommandLine.h"

#include "commands/Command.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// Only marked for translation here: the lookup happens in ParseCommandLine(), under the same
// "CliOptions" context. The two contexts must stay equal, or the translated text is not found and
// the English one is shown.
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
    "                              --device-code, --unit, --since, --until, --outcome, --last)\n"
    "  history show ID [--after]   the configuration before (after) a record, as a profile\n"
    "  history --sync              send the records waiting in the spool to the store\n"
    "  restore --port DEV --from ID  write the configuration the device had before record ID\n"
    "  station-job --init FILE     write a commented example job for programator-station\n"
    "\n"
    "Many devices at once: give --port several times or --ports-from FILE, or --watch a\n"
    "pattern such as '/dev/ttyUSB*' to handle each device as it is plugged in. --vars FILE.csv\n"
    "gives each device its own values: a header row, first column port (a path), serial (the\n"
    "USB adapter's serial number), slot (the USB socket: its name in /dev/serial/by-path) or\n"
    "unit (a unit's code: write --unit CODE takes its row), then profile keys such as\n"
    "slave.PhoneNumber or master.RoutePort[3], code / new_code for the device's access codes,\n"
    "and unit for the device's unit identity. A port may be named by any path that leads to\n"
    "it.\n"
    "\n"
    "Labels: write --label TEMPLATE --printer DEST prints one label for each unit whose blocks\n"
    "were all written and verified (never for a dry run, a failure or a stop). A printer that\n"
    "is off keeps the unit's result; its label is tried again for a minute, and the run waits\n"
    "for it before it ends.\n"
    "\n"
    "Exit status:\n"
    "  0    done, and everything matches\n"
    "  1    the device or file differs, or a read-back after a write differs\n"
    "  2    bad usage, a bad profile, or a file the run is to write that cannot be written;\n"
    "       nothing was sent\n"
    "  3    the port could not be opened, or the device did not answer or answered corrupt\n"
    "  4    every device passed, but a label could not be printed (its unit is named)\n"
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

// Does not return. Callers depend on that: after the checks below, the code goes on to take the
// first positional word and to dereference the command without testing again.
void Usage(const QString &message) {
    throw UsageError{message};
}

} // namespace

std::function<int()> ParseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate("CliOptions", kDescription));
    // With this mode -port is read as --port. In Qt's default mode it would be split into the
    // short options p, o, r and t. It must be set before parse().
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Both options are kept because parse(), unlike process(), does not act on them; they are
    // tested by hand below.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const CommandLineOptions all;
    parser.addOptions(all.InHelpOrder());
    parser.addPositionalArgument(
        QCoreApplication::translate("CliOptions", "command"),
        QCoreApplication::translate("CliOptions",
                                    "ports, read, write, verify, diff, history or restore."));
    parser.addPositionalArgument(
        QCoreApplication::translate("CliOptions", "files"),
        QCoreApplication::translate("CliOptions", "The profile (write, verify) or two (diff)."),
        QCoreApplication::translate("CliOptions", "[files...]"));

    // parse() returns false on an error where process() would print it and exit, so the error text
    // can travel in a UsageError like other bad usage.
    if (!parser.parse(arguments)) {
        Usage(parser.errorText());
    }
    // Asked before the command word is looked at, so --help works with no command or an unknown
    // one. showHelp() and showVersion() end the process and do not come back here.
    if (parser.isSet(help)) {
        parser.showHelp(0);
    }
    if (parser.isSet(version)) {
        parser.showVersion();
    }

    QStringList positional = parser.positionalArguments();
    // takeFirst() needs a list that is not empty, so this test has to come first.
    if (positional.isEmpty()) {
        Usage(QCoreApplication::translate("CliOptions", "No command given; see --help."));
    }
    // Taking the word out leaves just the command's own arguments: for "diff A.json B.json" the
    // word is "diff" and positional holds the two file names.
    const QString word = positional.takeFirst();
    const Command *chosen = CommandNamed(word);
    if (chosen == nullptr) {
        Usage(QCoreApplication::translate("CliOptions", "Unknown command '%1'; see --help.")
                  .arg(word));
    }
    const CommandLine line{parser, all, word, positional};
    // The parser knows the options of all commands at once and so accepts any of them with any
    // command word. The check against the chosen command therefore has to be made here, before
    // Parse() uses the line.
    RefuseOptionsNotTaken(line, *chosen);
    return chosen->Parse(line);
}

bool WantsPdfLabel(const QStringList &arguments) {
    // Set up with the same word mode and options as in ParseCommandLine(), so both read the
    // arguments alike. If an option were left out here, its value could be taken for a positional
    // argument, or the option itself for an error.
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    const CommandLineOptions all;
    parser.addOptions(all.InHelpOrder());
    parser.parse(arguments);
    // When --label is given more than once, value() returns the last one: "--label a.json --label
    // b" gives false. The ending is compared without case, so "Tag.JSON" counts as a layout file.
    return parser.value(all.Label).endsWith(QLatin1String(".json"), Qt::CaseInsensitive);
}
