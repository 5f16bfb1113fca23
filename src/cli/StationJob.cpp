#include "StationJob.h"

#include "link/PortNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

[[noreturn]] void Fail(StationJobError::Kind kind, const QString &detail = {}, int slot = -1) {
    throw StationJobError{kind, detail, slot};
}

QString FilePath(const QString &folder, const QString &path) {
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
}

// A file the job names, from the folder. A path with a control character in it, or one whose
// cleaning leaves it ending in a blank ("a /"), is no file anyone meant, and the job could not
// even be written again to name it.
QString JobFilePath(const QString &folder, const QString &text, const QString &key) {
    const QString path = FilePath(folder, text);
    const bool control = std::any_of(
        path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x20 || c == QChar(0x7f); });
    if (control || path != path.trimmed()) {
        Fail(StationJobError::Kind::WrongType, key);
    }
    return path;
}

// A required text: present, a string, not blank.
QString RequiredText(const QJsonObject &object, const QString &key, int slot = -1) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        Fail(StationJobError::Kind::Missing, key, slot);
    }
    if (!value.isString()) {
        Fail(StationJobError::Kind::WrongType, key, slot);
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty()) {
        Fail(StationJobError::Kind::Missing, key, slot);
    }
    return text;
}

// An optional text: absent (null) or a non-blank string.
QString OptionalText(const QJsonObject &object, const QString &key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isString() || value.toString().trimmed().isEmpty()) {
        Fail(StationJobError::Kind::WrongType, key);
    }
    return value.toString().trimmed();
}

void RefuseUnknownKeys(const QJsonObject &object, const QStringList &known, const QString &prefix,
                       int slot = -1) {
    for (const QString &key : object.keys()) {
        if (!known.contains(key)) {
            Fail(StationJobError::Kind::UnknownKey, prefix + key, slot);
        }
    }
}

// A slot's port: a bare name is a link in the by-path folder, the stable name of a USB socket.
QString SlotPath(const QString &port, const QString &folder, const QString &serialDir) {
    if (!port.contains(QLatin1Char('/'))) {
        return serialDir + QStringLiteral("/by-path/") + port;
    }
    return FilePath(folder, port);
}

} // namespace

QByteArray WithoutCommentLines(const QByteArray &text) {
    QList<QByteArray> lines = text.split('\n');
    // The JSON reader takes a line break inside a string as part of it, so a line that starts
    // inside a string is the string's, whatever it holds: only lines that start outside one
    // can be comments. Quotes inside a comment are the comment's.
    bool inString = false;
    for (QByteArray &line : lines) {
        if (!inString && line.trimmed().startsWith("//")) {
            line.clear();
            continue;
        }
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (inString && line.at(i) == '\\') {
                ++i;
            } else if (line.at(i) == '"') {
                inString = !inString;
            }
        }
    }
    return lines.join('\n');
}

StationJob ParseStationJob(const QByteArray &text, const QString &folder,
                           const QString &serialDir) {
    QJsonParseError error{};
    const QByteArray json = WithoutCommentLines(text);
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        // The line the fault is on, as an editor shows it. The offset is one into the text
        // without its comments, which is shorter than the file but has the same lines.
        const int line = static_cast<int>(json.left(error.offset).count('\n')) + 1;
        throw StationJobError{StationJobError::Kind::NotJson,
                              QString::number(line) + QStringLiteral(": ") + error.errorString(),
                              -1, line};
    }
    if (!document.isObject()) {
        Fail(StationJobError::Kind::NotJson);
    }
    const QJsonObject object = document.object();
    RefuseUnknownKeys(object,
                      {QStringLiteral("name"), QStringLiteral("profile"), QStringLiteral("vars"),
                       QStringLiteral("slots"), QStringLiteral("label"), QStringLiteral("history")},
                      {});

    StationJob job;
    job.Name = RequiredText(object, QStringLiteral("name"));
    job.Profile = JobFilePath(folder, RequiredText(object, QStringLiteral("profile")),
                              QStringLiteral("profile"));
    const QString vars = OptionalText(object, QStringLiteral("vars"));
    if (!vars.isEmpty()) {
        job.Vars = JobFilePath(folder, vars, QStringLiteral("vars"));
    }
    // "history": kept as written; a file path in it is the store's own business, as with
    // --history, except that a relative file is taken from the job's folder.
    const QString history = OptionalText(object, QStringLiteral("history"));
    if (!history.isEmpty()) {
        const bool plain = !history.contains(QStringLiteral("://")) &&
                           history.compare(QLatin1String("off"), Qt::CaseInsensitive) != 0;
        job.History = plain ? JobFilePath(folder, history, QStringLiteral("history")) : history;
    }

    const QJsonValue slots = object.value(QStringLiteral("slots"));
    if (slots.isUndefined() || slots.isNull()) {
        Fail(StationJobError::Kind::Missing, QStringLiteral("slots"));
    }
    if (!slots.isArray()) {
        Fail(StationJobError::Kind::WrongType, QStringLiteral("slots"));
    }
    if (slots.toArray().isEmpty()) {
        Fail(StationJobError::Kind::NoSlots);
    }
    QSet<QString> labels;
    QSet<QString> devices;
    int index = 0;
    for (const QJsonValue &entry : slots.toArray()) {
        if (!entry.isObject()) {
            Fail(StationJobError::Kind::WrongType, QStringLiteral("slots"), index);
        }
        const QJsonObject slotObject = entry.toObject();
        RefuseUnknownKeys(slotObject, {QStringLiteral("label"), QStringLiteral("port")},
                          QStringLiteral("slots."), index);
        StationSlot slot;
        slot.Label = RequiredText(slotObject, QStringLiteral("label"), index);
        slot.Port = RequiredText(slotObject, QStringLiteral("port"), index);
        slot.Path = SlotPath(slot.Port, folder, serialDir);
        if (labels.contains(slot.Label)) {
            Fail(StationJobError::Kind::DuplicateLabel, slot.Label, index);
        }
        // Two names of one device (a by-path link and its kernel name) are one port.
        const QString device = ResolvedPortPath(slot.Path);
        if (devices.contains(device)) {
            Fail(StationJobError::Kind::DuplicatePort, slot.Port, index);
        }
        labels.insert(slot.Label);
        devices.insert(device);
        job.Slots.append(slot);
        ++index;
    }

    const QJsonValue label = object.value(QStringLiteral("label"));
    if (!label.isUndefined() && !label.isNull()) {
        if (!label.isObject()) {
            Fail(StationJobError::Kind::WrongType, QStringLiteral("label"));
        }
        const QJsonObject labelObject = label.toObject();
        RefuseUnknownKeys(labelObject, {QStringLiteral("template"), QStringLiteral("printer")},
                          QStringLiteral("label."));
        StationLabel station;
        station.Template =
            JobFilePath(folder, RequiredText(labelObject, QStringLiteral("template")),
                        QStringLiteral("template"));
        station.Printer = RequiredText(labelObject, QStringLiteral("printer"));
        job.Label = station;
    }
    return job;
}

StationJob LoadStationJob(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(StationJobError::Kind::Unreadable, file.errorString());
    }
    StationJob job =
        ParseStationJob(file.readAll(), QFileInfo(path).absolutePath(), SerialLinksDirectory());
    job.File = path;
    return job;
}

QByteArray StationJobExample() {
    return QByteArrayLiteral(
        "// A production job for programator-station. Lines starting with // are comments.\n"
        "// Relative paths are taken from this file's folder.\n"
        "{\n"
        "    // Shown in the window's title and kept with every history record of the job.\n"
        "    \"name\": \"Fleet A\",\n"
        "\n"
        "    // The profile every unit gets (programator-cli read -o writes one).\n"
        "    \"profile\": \"fleet-a.json\",\n"
        "\n"
        "    // Optional: per-unit values. With \"unit\" as its first column, the code the\n"
        "    // operator scans picks the unit's row (telephone number, SIM PIN, new code...):\n"
        "    //   unit,slave.PhoneNumber,slave.SimPin\n"
        "    //   A-0001,48500100200,1234\n"
        "    \"vars\": \"fleet-a-units.csv\",\n"
        "\n"
        "    // The fixture's sockets, in the order a scanned code fills them. A port is a name\n"
        "    // in /dev/serial/by-path (it stays the same for a socket whatever is plugged in),\n"
        "    // or a path.\n"
        "    \"slots\": [\n"
        "        { \"label\": \"1\", \"port\": \"pci-0000:00:14.0-usb-0:1.1:1.0-port0\" },\n"
        "        { \"label\": \"2\", \"port\": \"pci-0000:00:14.0-usb-0:1.2:1.0-port0\" },\n"
        "        { \"label\": \"3\", \"port\": \"pci-0000:00:14.0-usb-0:1.3:1.0-port0\" },\n"
        "        { \"label\": \"4\", \"port\": \"pci-0000:00:14.0-usb-0:1.4:1.0-port0\" }\n"
        "    ],\n"
        "\n"
        "    // Optional: a label after every verified unit. The template is a .zpl text or a\n"
        "    // .json layout with {unit}, {phone}, {device_code}, {time}, {station}, {operator},\n"
        "    // {job}, {sha256} and {records}. The printer: file:PATH (a file or a folder),\n"
        "    // socket://HOST:9100 (a raw network printer) or cups:QUEUE.\n"
        "    \"label\": { \"template\": \"unit-label.zpl\", \"printer\": "
        "\"socket://192.168.1.50:9100\" },\n"
        "\n"
        "    // Optional: the history store, as --history takes it: a file,\n"
        "    // postgresql://user@host/dbname, or off. Without it: PROGRAMATOR_HISTORY, else the\n"
        "    // default file.\n"
        "    \"history\": \"postgresql://station@historyhost/programator\"\n"
        "}\n");
}
