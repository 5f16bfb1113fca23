#include "commands/OptionGroups.h"

#include <QCoreApplication>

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
      Json(QStringLiteral("json"),
           QCoreApplication::translate("CliOptions", "Print one JSON result object per device.")) {}

QList<QCommandLineOption> CommandLineOptions::InHelpOrder() const {
    return {Port, Block, Output,    Secrets, DryRun, NoVerify, Force,
            Json, Trace, PortsFrom, Vars,    Watch,  Report};
}

namespace {

// An option of a group, and the commands that take it as the refusal names them.
struct GroupOption {
    QCommandLineOption CommandLineOptions::*Option;
    OptionGroup Group;
    const char *TakenBy;
};

const GroupOption kDeviceOptions[] = {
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
};

const GroupOption kCommandOptions[] = {
    {&CommandLineOptions::Output, kOutputOptions, "read"},
    {&CommandLineOptions::Secrets, kSecretOptions, "read and restore"},
    {&CommandLineOptions::DryRun, kWriteOptions, "write"},
    {&CommandLineOptions::NoVerify, kWriteOptions, "write"},
    {&CommandLineOptions::Force, kWriteOptions, "write"},
};

template <std::size_t N>
void RefuseNotTaken(const GroupOption (&rules)[N], const QCommandLineParser &parser,
                    const CommandLineOptions &options, const Command &command) {
    for (const GroupOption &rule : rules) {
        const QCommandLineOption &option = options.*rule.Option;
        if ((command.Groups() & rule.Group) == 0 && parser.isSet(option)) {
            throw UsageError{QCoreApplication::translate("CliOptions", "--%1 is only for %2.")
                                 .arg(option.names().constLast(),
                                      QCoreApplication::translate("CliOptions", rule.TakenBy))};
        }
    }
}

} // namespace

void RefuseDeviceOptionsNotTaken(const QCommandLineParser &parser,
                                 const CommandLineOptions &options, const Command &command) {
    RefuseNotTaken(kDeviceOptions, parser, options, command);
}

void RefuseCommandOptionsNotTaken(const QCommandLineParser &parser,
                                  const CommandLineOptions &options, const Command &command) {
    RefuseNotTaken(kCommandOptions, parser, options, command);
}
