#include "Commands.h"

#include "DeviceJob.h"
#include "Output.h"
#include "link/PortNaming.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QSerialPortInfo>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

const QList<BlockId> kAllBlocks = {BlockId::Encoder, BlockId::Master, BlockId::Slave};

struct FileFailure {
    int Exit;
    QString Message;
};

QByteArray ReadWholeFile(const QString &path) {
    QFile file(path);
    if (path == QLatin1String("-")) {
        if (!file.open(stdin, QIODevice::ReadOnly)) {
            throw FileFailure{kExitUsage, QStringLiteral("Cannot read standard input.")};
        }
        return file.readAll();
    }
    if (!QFileInfo(path).isFile()) {
        throw FileFailure{kExitUsage, QStringLiteral("%1: no such file.").arg(path)};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileFailure{kExitUsage,
                          QStringLiteral("%1: cannot be read (%2).").arg(path, file.errorString())};
    }
    return file.readAll();
}

// The whole file, read and checked before any port is opened.
Profile LoadProfile(const QString &path) {
    const QByteArray bytes = ReadWholeFile(path);
    try {
        return ProfileFromJson(bytes);
    } catch (const ProfileError &error) {
        throw FileFailure{kExitUsage, path + QStringLiteral(": ") + error.Message()};
    }
}

bool ProfileHolds(const Profile &profile, BlockId block) {
    switch (block) {
    case BlockId::Encoder:
        return profile.Encoder.has_value();
    case BlockId::Master:
        return profile.Master.has_value();
    case BlockId::Slave:
        break;
    }
    return profile.Slave.has_value();
}

// The blocks a command works on: those asked for (all by default), and for a profile only
// those it holds. Asking for a block the profile does not hold is a mistake worth stopping for.
QList<BlockId> BlocksToHandle(const CliOptions &options, const Profile *profile) {
    QList<BlockId> blocks;
    for (const BlockId block : kAllBlocks) {
        const bool asked = options.Blocks.isEmpty() || options.Blocks.contains(block);
        if (!asked) {
            continue;
        }
        if (profile != nullptr && !ProfileHolds(*profile, block)) {
            if (!options.Blocks.isEmpty()) {
                throw FileFailure{kExitUsage, QStringLiteral("%1: the profile holds no %2 block.")
                                                  .arg(options.Files.value(0), BlockName(block))};
            }
            continue;
        }
        blocks.append(block);
    }
    if (blocks.isEmpty()) {
        throw FileFailure{
            kExitUsage,
            QStringLiteral("%1: the profile holds no block.").arg(options.Files.value(0))};
    }
    return blocks;
}

int Worst(int a, int b) {
    const auto rank = [](int status) {
        return status == kExitDevice    ? 3
               : status == kExitUsage   ? 2
               : status == kExitDiffers ? 1
                                        : 0;
    };
    return rank(a) >= rank(b) ? a : b;
}

} // namespace

int RunPorts(const CliOptions &options) {
    const QList<PortListing> listing = ListDetectedPorts(DetectSerialPorts(), DetectPortChoices());
    const auto choicesText = [](const PortListing &entry) {
        QStringList names;
        for (const int index : entry.choices) {
            names.append(QStringLiteral("COM %1").arg(index + 1));
        }
        return names;
    };
    if (options.Json) {
        QJsonArray array;
        for (const PortListing &entry : listing) {
            const DetectedPort &port = entry.port;
            array.append(QJsonObject{{QStringLiteral("path"), port.path},
                                     {QStringLiteral("description"), port.description},
                                     {QStringLiteral("manufacturer"), port.manufacturer},
                                     {QStringLiteral("serial"), port.serialNumber},
                                     {QStringLiteral("vid_pid"), VidPidText(port)},
                                     {QStringLiteral("usb"), port.usbAdapter},
                                     {QStringLiteral("window_choices"),
                                      QJsonArray::fromStringList(choicesText(entry))}});
        }
        PrintOut(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
        return kExitOk;
    }
    if (listing.isEmpty()) {
        PrintErr(QStringLiteral("No serial port detected."));
        return kExitOk;
    }
    const auto orDash = [](const QString &text) {
        return text.isEmpty() ? QStringLiteral("-") : text;
    };
    PrintOut(QStringLiteral("PATH\tDESCRIPTION\tMANUFACTURER\tSERIAL\tVID:PID\tWINDOW"));
    for (const PortListing &entry : listing) {
        const DetectedPort &port = entry.port;
        PrintOut(QStringList{port.path, orDash(port.description), orDash(port.manufacturer),
                             orDash(port.serialNumber), orDash(VidPidText(port)),
                             orDash(choicesText(entry).join(QStringLiteral(", ")))}
                     .join(QLatin1Char('\t')));
    }
    return kExitOk;
}

int RunDevices(const CliOptions &options) {
    std::unique_ptr<Profile> profile;
    QList<BlockId> blocks;
    try {
        if (options.Command != CliCommand::Read) {
            profile = std::make_unique<Profile>(LoadProfile(options.Files.constFirst()));
        }
        blocks = BlocksToHandle(options, profile.get());
        // A trace that cannot be written is found out before any port is opened.
        for (const QString &port : options.Ports) {
            QFile trace(TraceFileFor(options, port));
            if (!trace.fileName().isEmpty() && !trace.open(QIODevice::Append)) {
                throw FileFailure{kExitUsage, QStringLiteral("%1: cannot be written (%2).")
                                                  .arg(trace.fileName(), trace.errorString())};
            }
        }
    } catch (const FileFailure &failure) {
        PrintErr(failure.Message);
        return failure.Exit;
    }
    if (options.Command == CliCommand::Read && options.Ports.size() > 1 &&
        !options.OutputFile.isEmpty() && !QFileInfo(options.OutputFile).isDir()) {
        PrintErr(QStringLiteral("Reading several ports needs -o DIR (one profile per port)."));
        return kExitUsage;
    }

    // One thread per device, each with its own event loop for its session's waits.
    ProgressLine progressLine;
    QHash<QString, QString> progressTexts;
    const auto redraw = [&] {
        QStringList parts;
        for (const QString &port : options.Ports) {
            if (progressTexts.contains(port)) {
                parts.append(progressTexts.value(port));
            }
        }
        progressLine.Show(parts.join(QStringLiteral(" | ")));
    };
    const ProgressFunction progress = [&](const QString &port, BlockId block, const QString &step,
                                          int done, int total) {
        QString text = port + QLatin1Char(' ') + BlockName(block) + QLatin1Char(' ') + step;
        if (total > 0) {
            const int width = 10;
            const int filled = done * width / total;
            text += QStringLiteral(" [%1%2]").arg(QString(filled, QLatin1Char('#')),
                                                  QString(width - filled, QLatin1Char('.')));
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&, port, text] {
                progressTexts.insert(port, text);
                redraw();
            },
            Qt::QueuedConnection);
    };

    QList<DeviceResult> results;
    QEventLoop loop;
    int running = 0;
    for (const QString &port : options.Ports) {
        QThread *thread = QThread::create([&, port] {
            DeviceResult result = RunDeviceJob(options, profile.get(), blocks, port, progress);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&, result] {
                    progressTexts.remove(result.Port);
                    progressLine.Clear();
                    results.append(result);
                    if (options.Json) {
                        PrintOut(QString::fromUtf8(
                            JsonResult(result, options.Command, options.IncludeSecrets)));
                    } else {
                        const QStringList lines = HumanLines(result, options.Command);
                        for (const QString &line : lines) {
                            if (options.Command == CliCommand::Read) {
                                PrintErr(line);
                            } else {
                                PrintOut(line);
                            }
                        }
                    }
                    redraw();
                },
                Qt::QueuedConnection);
        });
        QObject::connect(thread, &QThread::finished, &loop, [&, thread] {
            thread->deleteLater();
            if (--running == 0) {
                loop.quit();
            }
        });
        ++running;
        thread->start();
    }
    if (running > 0) {
        loop.exec();
    }
    // The last results were queued before their threads finished; deliver them.
    QCoreApplication::processEvents();
    progressLine.Clear();

    int exit = kExitOk;
    for (const DeviceResult &result : results) {
        exit = Worst(exit, result.Exit);
        if (options.Command != CliCommand::Read || result.Exit != kExitOk || options.Json) {
            continue;
        }
        const QByteArray profileBytes = ProfileToJson(result.ReadProfile, options.IncludeSecrets);
        QString path = options.OutputFile;
        if (options.Ports.size() > 1) {
            path = path + QLatin1Char('/') + QFileInfo(result.Port).fileName() +
                   QStringLiteral(".json");
        }
        if (path.isEmpty() || path == QLatin1String("-")) {
            std::fwrite(profileBytes.constData(), 1, static_cast<size_t>(profileBytes.size()),
                        stdout);
            std::fflush(stdout);
            continue;
        }
        QString error;
        if (!SaveProfileFile(path, profileBytes, options.IncludeSecrets, &error)) {
            PrintErr(QStringLiteral("%1: cannot be written (%2).").arg(path, error));
            exit = Worst(exit, kExitUsage);
        }
    }
    return exit;
}

namespace {

// A checked profile file as "block.Field[i]" -> value, so two files compare key by key
// whatever order or spacing they were written in.
QMap<QString, QJsonValue> FlattenProfile(const QByteArray &bytes) {
    QMap<QString, QJsonValue> keys;
    const QJsonObject root = QJsonDocument::fromJson(bytes).object();
    for (auto block = root.begin(); block != root.end(); ++block) {
        if (!block.value().isObject()) {
            continue;
        }
        const QJsonObject fields = block.value().toObject();
        for (auto field = fields.begin(); field != fields.end(); ++field) {
            const QString key = block.key() + QLatin1Char('.') + field.key();
            if (field.value().isArray()) {
                const QJsonArray table = field.value().toArray();
                for (qsizetype i = 0; i < table.size(); ++i) {
                    keys.insert(key + QStringLiteral("[%1]").arg(i), table.at(i));
                }
            } else {
                keys.insert(key, field.value());
            }
        }
    }
    return keys;
}

QString ValueText(const QJsonValue &value) {
    if (value.isUndefined()) {
        return QStringLiteral("(absent)");
    }
    if (value.isString()) {
        return value.toString();
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString::number(value.toDouble(), 'g', 17);
}

} // namespace

int RunDiff(const CliOptions &options) {
    QList<QByteArray> files;
    try {
        for (const QString &path : options.Files) {
            const QByteArray bytes = ReadWholeFile(path);
            try {
                ProfileFromJson(bytes);
            } catch (const ProfileError &error) {
                throw FileFailure{kExitUsage, path + QStringLiteral(": ") + error.Message()};
            }
            files.append(bytes);
        }
    } catch (const FileFailure &failure) {
        PrintErr(failure.Message);
        return failure.Exit;
    }
    const QMap<QString, QJsonValue> a = FlattenProfile(files.at(0));
    const QMap<QString, QJsonValue> b = FlattenProfile(files.at(1));
    QStringList keys = a.keys() + b.keys();
    keys.removeDuplicates();
    keys.removeAll(QStringLiteral("programator-profile"));
    std::sort(keys.begin(), keys.end());
    QList<FieldDifference> differences;
    for (const QString &key : keys) {
        const QJsonValue left = a.value(key, QJsonValue(QJsonValue::Undefined));
        const QJsonValue right = b.value(key, QJsonValue(QJsonValue::Undefined));
        if (left == right) {
            continue;
        }
        const bool secret =
            key.endsWith(QLatin1String(".GprsPassword")) || key.endsWith(QLatin1String(".SimPin"));
        differences.append({key, ValueText(left), ValueText(right), secret});
    }
    if (options.Json) {
        QJsonArray list;
        for (const FieldDifference &d : differences) {
            QJsonObject entry{{QStringLiteral("field"), d.Key}};
            if (d.Secret) {
                entry.insert(QStringLiteral("secret"), true);
            } else {
                entry.insert(QStringLiteral("a"), d.Old);
                entry.insert(QStringLiteral("b"), d.New);
            }
            list.append(entry);
        }
        PrintOut(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("differs"), !differences.isEmpty()},
                                      {QStringLiteral("fields"), list}})
                .toJson(QJsonDocument::Compact)));
    } else {
        for (const FieldDifference &difference : differences) {
            PrintOut(DifferenceText(difference));
        }
    }
    return differences.isEmpty() ? kExitOk : kExitDiffers;
}
