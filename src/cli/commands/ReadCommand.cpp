/*
 * Settles where the profiles go and stores each one as its device finishes. PrepareOwn first has
 * CheckOutput try the destination, then puts a Keep callback into the plan; that callback passes a
 * device's result to SaveReadProfile. Both functions tell apart the same three destinations:
 * standard output, a directory and a single file.
 */
#include "commands/ReadCommand.h"

#include "OutputFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

bool ProfilesToStandardOutput(const ReadOptions &options) {
    return options.OutputFile.isEmpty() || options.OutputFile == QLatin1String("-");
}

// Only a whole read is kept: a device that failed or was stopped part-way leaves no file.
int SaveReadProfile(const ReadOptions &options, bool intoDirectory, DeviceResult &result) {
    // The return value speaks only of the saving, so skipping it is kExitOk; the device's own
    // failure stays in result.Exit.
    if (result.Exit != kExitOk || result.Stopped) {
        return kExitOk;
    }
    const QByteArray profileBytes = ProfileToJson(result.ReadProfile, options.IncludeSecrets);
    const QString &path = options.OutputFile;
    if (ProfilesToStandardOutput(options)) {
        // With --json the profile is part of the device's object.
        if (!options.Device.Json) {
            // Written by size, byte for byte, and flushed at once so that a finished profile does
            // not wait in the buffer for the next device.
            std::fwrite(profileBytes.constData(), 1, static_cast<size_t>(profileBytes.size()),
                        stdout);
            std::fflush(stdout);
        }
        return kExitOk;
    }
    QString error;
    if (intoDirectory) {
        // Named after the port and the time, and never over another file: the next tracker
        // on the same adapter keeps its own.
        const QString name = ProfileFileName(result.Port, QDateTime::currentDateTimeUtc());
        // An empty return means failure, so the message has to build the path from the directory
        // and the intended name.
        result.SavedFile = SaveNewFile(path, name, profileBytes, options.IncludeSecrets, &error);
        if (result.SavedFile.isEmpty()) {
            PrintErr(QCoreApplication::translate("Commands", "%1: cannot be written (%2).")
                         .arg(QDir(path).filePath(name), error));
            return kExitUsage;
        }
        return kExitOk;
    }
    if (!SaveProfileFile(path, profileBytes, options.IncludeSecrets, &error)) {
        PrintErr(QCoreApplication::translate("Commands", "%1: cannot be written (%2).")
                     .arg(path, error));
        return kExitUsage;
    }
    // Set only once the save has succeeded; a failed one returns above and names no file in the
    // result.
    result.SavedFile = path;
    return kExitOk;
}

// The profiles' file or directory is tried before anything is sent.
void CheckOutput(const ReadOptions &options) {
    if (ProfilesToStandardOutput(options)) {
        return;
    }
    const auto refuse = [](const QString &path, const QString &error) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate("Commands", "%1: cannot be written (%2).")
                              .arg(path, error)};
    };
    QString error;
    // The order matters: a directory can take any number of devices, so it is accepted before
    // ports are counted. Two ports with -o a.json, where that is no directory, are refused by the
    // next branch; one port without --watch goes on to CanSaveFile.
    if (QFileInfo(options.OutputFile).isDir()) {
        if (!CanCreateFilesIn(options.OutputFile, &error)) {
            refuse(options.OutputFile, error);
        }
    } else if (options.Device.Ports.Ports.size() > 1 ||
               !options.Device.Batch.WatchPattern.isEmpty()) {
        throw FileFailure{kExitUsage,
                          QCoreApplication::translate(
                              "Commands", "Reading several ports, or watching for them, needs "
                                          "-o DIR, an existing directory: one profile per "
                                          "device.")};
    } else if (!CanSaveFile(options.OutputFile, &error)) {
        refuse(options.OutputFile, error);
    }
}

} // namespace

ReadOptions ReadCommand::ParseOptions(const CommandLine &line) const {
    ReadOptions options;
    QStringList files;
    options.Device = TakeDeviceRunOptions(line, *this, &files);
    options.OutputFile = line.Parser.value(line.Options.Output);
    options.IncludeSecrets = line.Parser.isSet(line.Options.Secrets);
    return options;
}

void ReadCommand::PrepareOwn(const ReadOptions &options, BatchPlan &plan) const {
    // Throws FileFailure for an unusable destination, before the plan is changed.
    CheckOutput(options);
    plan.ShowSecrets = options.IncludeSecrets;
    // Decided once for the whole run, so each device's profile is stored the same way.
    const bool intoDirectory =
        !ProfilesToStandardOutput(options) && QFileInfo(options.OutputFile).isDir();
    // `options` is captured by reference and must outlive each call of Keep; `intoDirectory` is a
    // local and is therefore copied.
    plan.Keep = [&options, intoDirectory](DeviceResult &result) {
        return SaveReadProfile(options, intoDirectory, result);
    };
}
