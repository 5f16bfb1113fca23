/*
 * Builds one listing from the detected serial ports and the window's port choices, then prints it
 * as tab-separated lines or as a single compact JSON array. PortsTable and PortsJson only turn
 * that listing into text; Run chooses between them and does the printing.
 */
#include "commands/PortsCommand.h"

#include "Output.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The choices are indexes from 0 while the names count from 1, so 0 and 2 give "COM 1" and "COM
// 3". No choices give an empty list: a dash in the table, [] in the JSON.
QStringList ChoicesText(const PortListing &entry) {
    QStringList names;
    for (const int index : entry.choices) {
        names.append(QStringLiteral("COM %1").arg(index + 1));
    }
    return names;
}

} // namespace

QStringList PortsTable(const QList<PortListing> &listing) {
    // Fills an empty cell, so that it still shows between its tabs and the row keeps the header's
    // eight columns.
    const auto orDash = [](const QString &text) {
        return text.isEmpty() ? QStringLiteral("-") : text;
    };
    QStringList lines{
        QStringLiteral("PATH\tDESCRIPTION\tMANUFACTURER\tSERIAL\tVID:PID\tWINDOW\tBY-ID\tBY-PATH")};
    for (const PortListing &entry : listing) {
        const DetectedPort &port = entry.port;
        lines.append(QStringList{port.path, orDash(port.description), orDash(port.manufacturer),
                                 orDash(port.serialNumber), orDash(VidPidText(port)),
                                 orDash(ChoicesText(entry).join(QStringLiteral(", "))),
                                 orDash(port.byId.join(QStringLiteral(", "))),
                                 orDash(port.byPath.join(QStringLiteral(", ")))}
                         .join(QLatin1Char('\t')));
    }
    return lines;
}

QByteArray PortsJson(const QList<PortListing> &listing) {
    QJsonArray array;
    for (const PortListing &entry : listing) {
        const DetectedPort &port = entry.port;
        // Empty values stay empty here, without the table's dash, and names that share one cell
        // there are separate array elements.
        array.append(QJsonObject{
            {QStringLiteral("path"), port.path},
            {QStringLiteral("description"), port.description},
            {QStringLiteral("manufacturer"), port.manufacturer},
            {QStringLiteral("serial"), port.serialNumber},
            {QStringLiteral("vid_pid"), VidPidText(port)},
            {QStringLiteral("usb"), port.usbAdapter},
            {QStringLiteral("window_choices"), QJsonArray::fromStringList(ChoicesText(entry))},
            {QStringLiteral("by_id"), QJsonArray::fromStringList(port.byId)},
            {QStringLiteral("by_path"), QJsonArray::fromStringList(port.byPath)}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

PortsOptions PortsCommand::ParseOptions(const CommandLine &line) const {
    // Called for its check alone, which throws UsageError; the list it returns is not needed.
    TakeFiles(line, Files());
    return {line.Parser.isSet(line.Options.Json)};
}

int PortsCommand::Run(const PortsOptions &options) const {
    const QList<PortListing> listing = ListDetectedPorts(DetectSerialPorts(), DetectPortChoices());
    if (options.Json) {
        PrintOut(QString::fromUtf8(PortsJson(listing)));
        return kExitOk;
    }
    // Comes after the JSON branch, so with --json an empty listing still prints []. Without it not
    // even the header is printed, and finding no port still counts as success.
    if (listing.isEmpty()) {
        PrintErr(QCoreApplication::translate("Commands", "No serial port detected."));
        return kExitOk;
    }
    for (const QString &line : PortsTable(listing)) {
        PrintOut(line);
    }
    return kExitOk;
}
