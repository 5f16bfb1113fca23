/*
 * Defines the options of the command line and turns the parsed ones into the structures the
 * commands run on. CommandLineOptions holds the options; after parsing, RefuseOptionsNotTaken
 * compares those the user gave with the groups the command declares, and each Take function reads
 * the values of its own options without looking at the groups. A mistake in the input leaves as a
 * thrown UsageError, so callers have no error value to test. The access codes have no option and
 * come from the environment.
 */
#include "commands/OptionGroups.h"

#include "commands/Command.h"
#include "link/Frames.h"
#include "link/PortNaming.h"
#include "link/TextHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringDecoder>

// The texts are translated as the object is built, so a translator has to be installed before
// that. An option with a value name at its end, such as DEV, takes a value; one without it is a
// switch, read with isSet. Where there is a short name it comes first, because
// RefuseOptionsNotTaken prints the last name of the list.
CommandLineOptions::CommandLineOptions()
    : Port({QStringLiteral("p"), QStringLiteral("port")},
           QCoreApplication::translate("CliOptions", "Serial port device, e.g. /dev/ttyUSB0."),
           QStringLiteral("DEV")),
      PortsFrom(QStringLiteral("ports-from"),
                QCoreApplication::translate(
                    "CliOptions", "Also the serial ports listed in FILE, one path per line."),
                QStringLiteral("FILE")),
      Block({QStringLiteral("b"), QStringLiteral("block")},
            QCoreApplication::translate(
                "CliOptions", "Only this block: encoder, master or slave (may be repeated)."),
            QStringLiteral("B")),
      Trace(QStringLiteral("trace"),
            QCoreApplication::translate(
                "CliOptions", "Write every byte on the line, decoded, to FILE (secrets masked)."),
            QStringLiteral("FILE")),
      Vars(QStringLiteral("vars"),
           QCoreApplication::translate(
               "CliOptions", "write, verify: per-device values from a CSV file (see above)."),
           QStringLiteral("FILE")),
      Watch(QStringLiteral("watch"),
            QCoreApplication::translate(
                "CliOptions", "Keep running; handle every new port matching GLOB. Ctrl-C ends."),
            QStringLiteral("GLOB")),
      Report(QStringLiteral("report"),
             QCoreApplication::translate("CliOptions",
                                         "Write one row per device to FILE (.csv or .json)."),
             QStringLiteral("FILE")),
      Output({QStringLiteral("o"), QStringLiteral("output")},
             QCoreApplication::translate(
                 "CliOptions", "read: write the profile to FILE; into a directory, one new file "
                               "per device, named after its port and the UTC time of the read."),
             QStringLiteral("FILE")),
      Secrets(QStringLiteral("include-secrets"),
              QCoreApplication::translate(
                  "CliOptions", "read: also write the GPRS password and SIM PIN to the profile.")),
      DryRun(QStringLiteral("dry-run"),
             QCoreApplication::translate("CliOptions", "write: only read and show the changes.")),
      NoVerify(
          QStringLiteral("no-verify"),
          QCoreApplication::translate("CliOptions", "write: do not read the written blocks back.")),
      Force(QStringLiteral("force"),
            QCoreApplication::translate(
                "CliOptions", "write: write every block, also those the device already holds.")),
      Label(QStringLiteral("label"),
            QCoreApplication::translate(
                "CliOptions", "write: print a label from TEMPLATE (.zpl or a .json layout) for "
                              "each unit whose blocks were all written and verified."),
            QStringLiteral("TEMPLATE")),
      Printer(QStringLiteral("printer"),
              QCoreApplication::translate("CliOptions",
                                          "write: where labels go: file:PATH (a file, or a "
                                          "folder for one file each), socket://HOST:PORT or "
                                          "cups:QUEUE."),
              QStringLiteral("DEST")),
      Json(QStringLiteral("json"),
           QCoreApplication::translate("CliOptions", "Print one JSON result object per device.")),
      History(QStringLiteral("history"),
              QCoreApplication::translate("HistoryCommand",
                                          "The history store: a file, postgresql://user@host[:port]"
                                          "/dbname, or off (wins over PROGRAMATOR_HISTORY)."),
              QStringLiteral("VALUE")),
      Phone(
          QStringLiteral("phone"),
          QCoreApplication::translate("HistoryCommand", "history: the device's telephone number."),
          QStringLiteral("N")),
      DeviceCode(QStringLiteral("device-code"),
                 QCoreApplication::translate("HistoryCommand", "history: the device's code."),
                 QStringLiteral("C")),
      Unit(QStringLiteral("unit"),
           QCoreApplication::translate("CliOptions",
                                       "write: the unit's identity (its scanned code), recorded "
                                       "in the history and put on its label; one device only. "
                                       "history: the records of one unit."),
           QStringLiteral("CODE")),
      Since(QStringLiteral("since"),
            QCoreApplication::translate("HistoryCommand", "history: from this date or time on."),
            QStringLiteral("T")),
      Until(QStringLiteral("until"),
            QCoreApplication::translate("HistoryCommand",
                                        "history: before this time (a date: to its end)."),
            QStringLiteral("T")),
      Outcome(QStringLiteral("outcome"),
              QCoreApplication::translate("HistoryCommand",
                                          "history: read, verified, written, unchanged, differs, "
                                          "failed, refused, stopped or printed."),
              QStringLiteral("O")),
      Last(QStringLiteral("last"),
           QCoreApplication::translate("HistoryCommand", "history: only the newest N records."),
           QStringLiteral("N")),
      Csv(QStringLiteral("csv"),
          QCoreApplication::translate("HistoryCommand", "history: print CSV.")),
      Sync(QStringLiteral("sync"),
           QCoreApplication::translate("HistoryCommand",
                                       "history: send the records waiting in the spool.")),
      After(QStringLiteral("after"),
            QCoreApplication::translate("HistoryCommand",
                                        "history show: the configuration after the record, "
                                        "not before.")),
      From(QStringLiteral("from"),
           QCoreApplication::translate("HistoryCommand",
                                       "restore: the record whose configuration before it is "
                                       "written (one per block; may be repeated)."),
           QStringLiteral("ID")),
      Init(QStringLiteral("init"),
           QCoreApplication::translate("CliOptions",
                                       "station-job: write a commented example job to FILE."),
           QStringLiteral("FILE")) {}

// This order is for the reader of the help and is independent of kGroupOptions. A new option has
// to be added here, and also to that table if only some commands take it.
QList<QCommandLineOption> CommandLineOptions::InHelpOrder() const {
    return {Port,  Block,     Output, Secrets, DryRun, NoVerify, Force, Label,      Printer, Json,
            Trace, PortsFrom, Vars,   Watch,   Report, History,  Phone, DeviceCode, Unit,    Since,
            Until, Outcome,   Last,   Csv,     Sync,   After,    From,  Init};
}

namespace {

// Never returns. The callers rely on it: TakeBlocks, for one, reads its optional right after the
// check that ends here.
void Usage(const QString &message) {
    throw UsageError{message};
}

// An option of a group, and the commands that take it as the refusal names them.
struct GroupOption {
    // A pointer to member, so that the table can be built once without a CommandLineOptions at
    // hand; `line.Options.*rule.Option` then picks the option out of the parsed line's own set.
    QCommandLineOption CommandLineOptions::*Option;
    // Tested as a bit in the command's Groups(); the option is accepted when they share one.
    OptionGroup Group;
    // Source text, not yet translated: QT_TRANSLATE_NOOP only marks it for the translators, and
    // the lookup is made when the refusal is printed. Bare command names are not marked, and a
    // lookup that finds nothing gives them back as they are.
    const char *TakenBy;
};

// In the order they are tried: those of the history, of the devices and the batch, then those
// of one command alone.
const GroupOption kGroupOptions[] = {
    {&CommandLineOptions::History, kHistoryStoreOptions,
     QT_TRANSLATE_NOOP("CliOptions", "read, write, verify, restore and history")},
    {&CommandLineOptions::Phone, kHistoryQueryOptions, "history"},
    {&CommandLineOptions::DeviceCode, kHistoryQueryOptions, "history"},
    {&CommandLineOptions::Unit, kUnitOptions, QT_TRANSLATE_NOOP("CliOptions", "write and history")},
    {&CommandLineOptions::Since, kHistoryQueryOptions, "history"},
    {&CommandLineOptions::Until, kHistoryQueryOptions, "history"},
    {&CommandLineOptions::Outcome, kHistoryQueryOptions, "history"},
    {&CommandLineOptions::Last, kHistoryQueryOptions, "history"},
    {&CommandLineOptions::Csv, kHistoryQueryOptions, "history"},
    {&CommandLineOptions::Sync, kHistoryQueryOptions, "history"},
    {&CommandLineOptions::After, kHistoryQueryOptions, "history"},
    {&CommandLineOptions::From, kRestoreOptions, "restore"},
    {&CommandLineOptions::Init, kStationJobOptions, "station-job"},
    {&CommandLineOptions::Port, kPortOptions,
     QT_TRANSLATE_NOOP("CliOptions", "read, write, verify and history")},
    {&CommandLineOptions::Block, kBlockOptions,
     QT_TRANSLATE_NOOP("CliOptions", "read, write and verify")},
    {&CommandLineOptions::Trace, kTraceOptions,
     QT_TRANSLATE_NOOP("CliOptions", "read, write and verify")},
    {&CommandLineOptions::Watch, kBatchOptions,
     QT_TRANSLATE_NOOP("CliOptions", "read, write and verify")},
    {&CommandLineOptions::Report, kBatchOptions,
     QT_TRANSLATE_NOOP("CliOptions", "read, write and verify")},
    {&CommandLineOptions::Vars, kVarsOptions, QT_TRANSLATE_NOOP("CliOptions", "write and verify")},
    {&CommandLineOptions::Output, kOutputOptions, "read"},
    {&CommandLineOptions::Secrets, kSecretOptions, "read and restore"},
    {&CommandLineOptions::DryRun, kWriteOptions, "write"},
    {&CommandLineOptions::NoVerify, kWriteOptions, "write"},
    {&CommandLineOptions::Force, kWriteOptions, "write"},
    {&CommandLineOptions::Label, kLabelOptions, "write"},
    {&CommandLineOptions::Printer, kLabelOptions, "write"},
};

// An unset variable and one set to nothing both read as empty and take the fallback, which is
// returned without the check on digits.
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
    // Text mode turns the line ends of a Windows file into plain newlines, which the split below
    // counts on.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        Usage(QCoreApplication::translate("CliOptions", "%1: cannot be read (%2).")
                  .arg(path, file.errorString()));
    }
    // The whole file is decoded in a single call, so no state needs to be carried over to a next
    // one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The type has to be QString, not auto: decode returns an object that converts only when it is
    // assigned, and hasError knows of bad bytes only after that.
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError()) {
        Usage(QCoreApplication::translate("CliOptions", "%1: not UTF-8 text.").arg(path));
    }
    QStringList ports;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Blanks around a path are dropped before the test for #, so an indented comment is left
        // out too. A # further on belongs to the path: `/dev/a#1` is kept whole.
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#'))) {
            ports.append(trimmed);
        }
    }
    // A file of blank lines and comments alone is refused, or the run would go on as if
    // --ports-from had not been given.
    if (ports.isEmpty()) {
        Usage(QCoreApplication::translate("CliOptions", "%1: lists no port.").arg(path));
    }
    return ports;
}

} // namespace

// Stops at the first option given that the command does not take, in the order of the table and
// not of the command line. For `history --force`, Groups() has no kWriteOptions, so the user reads
// that --force is only for write. An option without an entry in the table is not refused here.
void RefuseOptionsNotTaken(const CommandLine &line, const Command &command) {
    for (const GroupOption &rule : kGroupOptions) {
        const QCommandLineOption &option = line.Options.*rule.Option;
        if ((command.Groups() & rule.Group) == 0 && line.Parser.isSet(option)) {
            // The last name is the long one: for {p, port} the message says --port, even if the
            // user typed -p.
            Usage(QCoreApplication::translate("CliOptions", "--%1 is only for %2.")
                      .arg(option.names().constLast(),
                           QCoreApplication::translate("CliOptions", rule.TakenBy)));
        }
    }
}

// Given keeps the names as the user wrote them, those of --port first, then those of the file,
// repeats included. Ports has one path for each device, in the order of first mention. With
// mustExist false, a name found nowhere is passed on without complaint.
PortOptions TakePorts(const CommandLine &line, bool mustExist) {
    PortOptions taken;
    taken.Given = line.Parser.values(line.Options.Port);
    if (line.Parser.isSet(line.Options.PortsFrom)) {
        taken.Given += PortsFromFile(line.Parser.value(line.Options.PortsFrom));
    }
    // A bare name that is neither in the working directory nor in /dev: say both places, or
    // the technician who meant /dev/ttyUSB0 reads only of a file in the working directory.
    if (mustExist) {
        // as_const keeps the loop from detaching the list, which would copy it if it were shared.
        for (const QString &name : std::as_const(taken.Given)) {
            if (PortNamedNowhere(name, QDir::currentPath())) {
                const QStringList places = PortPlaces(name, QDir::currentPath());
                // The three texts go in with one arg call: chained calls would also replace a %2
                // that happened to be part of the name. value(i) gives an empty string where the
                // list is shorter, instead of failing.
                Usage(QCoreApplication::translate("CliOptions",
                                                  "No port %1: neither %2 nor %3 exists.")
                          .arg(name, places.value(0), places.value(1)));
            }
        }
    }
    // A port given twice, by the same path or by two names of one device (its kernel name and
    // a link in /dev/serial, say), is one port.
    QStringList devices;
    // `devices` serves only for comparison. If /dev/ttyUSB0 and then a link to it are given, both
    // resolve to the same device: the first is added to Ports and the second is skipped. What is
    // added is the path of the name as given, not the resolved one, so a link given first stays a
    // link.
    for (const QString &path : std::as_const(taken.Given)) {
        const QString device = ResolvedPortPath(path);
        if (!devices.contains(device)) {
            devices.append(device);
            taken.Ports.append(PortPathFromUser(path));
        }
    }
    return taken;
}

// The result is empty when --block is not given. Otherwise the blocks keep the order of first
// mention: slave, encoder, slave gives slave, encoder.
QList<BlockId> TakeBlocks(const CommandLine &line) {
    QList<BlockId> blocks;
    for (const QString &name : line.Parser.values(line.Options.Block)) {
        const std::optional<BlockId> id = BlockFromKey(name);
        if (!id) {
            Usage(QCoreApplication::translate("CliOptions",
                                              "Unknown block '%1': encoder, master or slave.")
                      .arg(name));
        }
        if (!blocks.contains(*id)) {
            blocks.append(*id);
        }
    }
    return blocks;
}

// An option that was not given yields an empty string, and IsBatch takes empty to mean absent. The
// names are passed on as typed; whether a file can be opened is not looked at here.
BatchOptions TakeBatch(const CommandLine &line) {
    BatchOptions taken;
    taken.VarsFile = line.Parser.value(line.Options.Vars);
    taken.WatchPattern = line.Parser.value(line.Options.Watch);
    taken.ReportFile = line.Parser.value(line.Options.Report);
    return taken;
}

WriteFlags TakeWriteFlags(const CommandLine &line) {
    WriteFlags taken;
    taken.DryRun = line.Parser.isSet(line.Options.DryRun);
    // The switch turns verifying off, so the sense is reversed: without --no-verify, Verify is
    // true.
    taken.Verify = !line.Parser.isSet(line.Options.NoVerify);
    taken.Force = line.Parser.isSet(line.Options.Force);
    return taken;
}

LabelOptions TakeLabelOptions(const CommandLine &line) {
    LabelOptions taken;
    // value() is empty both for an option not given and for one given empty; only isSet tells the
    // two apart.
    const bool unit = line.Parser.isSet(line.Options.Unit);
    // Trimmed before the test, so a code of blanks alone is refused like an empty one, and blanks
    // around a scanned code do not become part of the unit's identity.
    taken.Unit = line.Parser.value(line.Options.Unit).trimmed();
    if (unit && taken.Unit.isEmpty()) {
        Usage(QCoreApplication::translate("CliOptions", "--unit needs the unit's code."));
    }
    taken.Template = line.Parser.value(line.Options.Label);
    taken.Printer = line.Parser.value(line.Options.Printer);
    // A label with nowhere to go, or a printer with nothing to print, is a mistake made before
    // the first unit, not found after it.
    if (line.Parser.isSet(line.Options.Label) != line.Parser.isSet(line.Options.Printer)) {
        Usage(QCoreApplication::translate("CliOptions",
                                          "--label and --printer go together: give both."));
    }
    // Past the check above, the two options are either both given or both absent, so asking for
    // --label alone covers --printer too. What is left to catch is an empty value, such as
    // `--label ""`.
    if (line.Parser.isSet(line.Options.Label) &&
        (taken.Template.isEmpty() || taken.Printer.isEmpty())) {
        Usage(QCoreApplication::translate("CliOptions",
                                          "--label needs a template and --printer a destination."));
    }
    return taken;
}

// The current code is taken first because it is the fallback for the new one. With neither
// variable set, both are the factory code; with only PROGRAMATOR_CODE set, both are that code;
// with only PROGRAMATOR_NEW_CODE set, the current one is the factory code and the new one is the
// variable's.
CodeOptions TakeCodes() {
    CodeOptions taken;
    taken.Codes.Current = CodeFromEnvironment("PROGRAMATOR_CODE", FactoryAccessCode());
    taken.Codes.New = CodeFromEnvironment("PROGRAMATOR_NEW_CODE", taken.Codes.Current);
    // Read from the environment again, since the codes cannot tell: New equals Current both when
    // it fell back and when the user gave the same code twice.
    taken.NewCodeGiven = !QProcessEnvironment::systemEnvironment()
                              .value(QStringLiteral("PROGRAMATOR_NEW_CODE"))
                              .isEmpty();
    return taken;
}

// Any one of the four is enough. Ports are counted after TakePorts has merged repeats, so one
// device named twice does not make a batch, while a report file makes one even for a single port.
bool DeviceRunOptions::IsBatch() const {
    return Ports.Ports.size() > 1 || !Batch.WatchPattern.isEmpty() || !Batch.VarsFile.isEmpty() ||
           !Batch.ReportFile.isEmpty();
}

QString TakeHistoryStore(const CommandLine &line) {
    if (!line.Parser.isSet(line.Options.History)) {
        return {};
    }
    // Handed on as typed, `off` included; nothing here checks that it names a usable store.
    return line.Parser.value(line.Options.History);
}

// `files` is the exact number of files the command takes, or negative for as many as the user
// likes.
QStringList TakeFiles(const CommandLine &line, int files) {
    // For a negative `files` the number found becomes the number wanted, so the comparison below
    // cannot fail. With `files` 1 and two names given, it does fail, and the message states the
    // number wanted, 1, not the 2 found.
    const int wanted = files < 0 ? static_cast<int>(line.Positional.size()) : files;
    if (line.Positional.size() != wanted) {
        Usage(
            wanted == 0
                ? QCoreApplication::translate("CliOptions", "%1 takes no file.").arg(line.Word)
                : QCoreApplication::translate("CliOptions", "%1 takes %n file(s).", nullptr, wanted)
                      .arg(line.Word));
    }
    return line.Positional;
}
