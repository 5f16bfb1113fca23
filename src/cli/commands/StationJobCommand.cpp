/*
 * Creates a new file holding the example job text. ParseOptions insists on --init and carries its
 * value over, and Run creates the file, writes the text and returns an exit code. Messages go
 * through PrintErr, the one for success included.
 */
#include "commands/StationJobCommand.h"

#include "Output.h"
#include "StationJob.h"

#include <QCoreApplication>
#include <QFile>

StationJobOptions StationJobCommand::ParseOptions(const CommandLine &line) const {
    TakeFiles(line, 0);
    if (!line.Parser.isSet(line.Options.Init)) {
        throw UsageError{
            QCoreApplication::translate("CliOptions", "station-job needs --init FILE.")};
    }
    StationJobOptions options;
    options.InitFile = line.Parser.value(line.Options.Init);
    return options;
}

int StationJobCommand::Run(const StationJobOptions &options) const {
    QFile file(options.InitFile);
    // NewOnly: a job someone has already edited is never replaced by the example.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        PrintErr(
            file.exists()
                ? QCoreApplication::translate("Commands", "%1 exists already; it is left as it is.")
                      .arg(options.InitFile)
                : QCoreApplication::translate("Commands", "%1: cannot be written (%2).")
                      .arg(options.InitFile, file.errorString()));
        return kExitUsage;
    }
    const QByteArray example = StationJobExample();
    // QFile buffers its writes, so a full disk may show only at the flush; a short write counts as
    // a failure too.
    if (file.write(example) != example.size() || !file.flush()) {
        PrintErr(QCoreApplication::translate("Commands", "%1: cannot be written (%2).")
                     .arg(options.InitFile, file.errorString()));
        // A partial file left behind would make the next run stop at NewOnly, as if it were a job
        // someone had edited.
        file.close();
        file.remove();
        return kExitUsage;
    }
    file.close();
    PrintErr(QCoreApplication::translate(
                 "Commands", "%1 written: an example job for programator-station; edit it.")
                 .arg(options.InitFile));
    return kExitOk;
}
