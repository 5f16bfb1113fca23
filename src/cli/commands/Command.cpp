/*
 * Turns the word on the command line into one of a fixed set of command objects, and reads the
 * input files that commands work from. Failures to read and failures to parse both leave as
 * FileFailure with kExitUsage and a message ready to print, so a caller can report either in the
 * same way.
 */
#include "commands/Command.h"

#include "commands/DiffCommand.h"
#include "commands/HistoryCommand.h"
#include "commands/PortsCommand.h"
#include "commands/ReadCommand.h"
#include "commands/RestoreCommand.h"
#include "commands/StationJobCommand.h"
#include "commands/VerifyCommand.h"
#include "commands/WriteCommand.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// A command can be found only if it is listed here. The objects are static because the function
// that CommandWith::Parse returns keeps a pointer to its command and is run later.
const QList<const Command *> &AllCommands() {
    static const PortsCommand ports;
    static const ReadCommand read;
    static const WriteCommand write;
    static const VerifyCommand verify;
    static const DiffCommand diff;
    static const HistoryCommand history;
    static const RestoreCommand restore;
    static const StationJobCommand stationJob;
    static const QList<const Command *> commands{&ports, &read,    &write,   &verify,
                                                 &diff,  &history, &restore, &stationJob};
    return commands;
}

} // namespace

const Command *CommandNamed(const QString &name) {
    for (const Command *command : AllCommands()) {
        if (command->Name() == name) {
            return command;
        }
    }
    return nullptr;
}

QByteArray ReadWholeFile(const QString &path) {
    QFile file(path);
    // Tested before the isFile() check, which would look for a file called "-"; such a file can
    // still be given as "./-".
    if (path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            throw FileFailure{
                kExitUsage, QCoreApplication::translate("Commands", "Cannot read standard input.")};
        }
        return file.readAll();
    }
    if (!QFileInfo(path).isFile()) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("Commands", "%1: no such file.").arg(path)};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("Commands", "%1: cannot be read (%2).")
                              .arg(path, file.errorString())};
    }
    return file.readAll();
}

Profile LoadProfile(const QString &path) {
    const QByteArray bytes = ReadWholeFile(path);
    try {
        return ProfileFromJson(bytes);
    } catch (const ProfileError &error) {
        // Only a parse error gets the path put in front here; a FileFailure from ReadWholeFile
        // passes through with its own text.
        throw FileFailure{kExitUsage, path + QStringLiteral(": ") + error.Message()};
    }
}
