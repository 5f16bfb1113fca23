#include "commands/HistoryListing.h"

#include "TextTable.h"
#include "link/PortNaming.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>

#include <array>
#include <cstdio>

namespace {

QString OrDash(const QString &text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The lines of a listing gather here and go out in large writes: a million records are a
// million lines, not a million writes (nor 100,000 of the C library's small ones).
constexpr qsizetype kListingWrite = 64 * 1024;

QByteArray &ListingBuffer() {
    static QByteArray buffer = [] {
        QByteArray bytes;
        bytes.reserve(2 * kListingWrite);
        return bytes;
    }();
    return buffer;
}

void FlushListing() {
    QByteArray &buffer = ListingBuffer();
    std::fwrite(buffer.constData(), 1, static_cast<size_t>(buffer.size()), stdout);
    std::fflush(stdout);
    // Emptied, its room kept.
    buffer.truncate(0);
}

void ListingLine(const QString &line) {
    QByteArray &buffer = ListingBuffer();
    buffer += line.toUtf8();
    buffer += '\n';
    if (buffer.size() >= kListingWrite) {
        FlushListing();
    }
}

QStringList TableHeader() {
    return {QCoreApplication::translate("HistoryCommand", "TIME"),
            QCoreApplication::translate("HistoryCommand", "ID"),
            QCoreApplication::translate("HistoryCommand", "STATION"),
            QCoreApplication::translate("HistoryCommand", "OPERATOR"),
            QCoreApplication::translate("HistoryCommand", "PORT"),
            QCoreApplication::translate("HistoryCommand", "PHONE"),
            QCoreApplication::translate("HistoryCommand", "BLOCK"),
            QCoreApplication::translate("HistoryCommand", "ACTION"),
            QCoreApplication::translate("HistoryCommand", "OUTCOME"),
            QCoreApplication::translate("HistoryCommand", "CHANGES"),
            QCoreApplication::translate("HistoryCommand", "REASON")};
}

QStringList TableRow(const HistoryRecord &record) {
    return {record.Time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            record.Id.left(8), OrDash(record.Station), OrDash(record.Operator), OrDash(record.Port),
            OrDash(record.Phone), HistoryHasBlock(record) ? BlockKey(record.Block) : OrDash({}),
            HistoryActionName(record.Action), HistoryOutcomeName(record.Outcome),
            OrDash(HistoryChangesText(record.Changed)),
            // A reason spans one line of the table, in the reader's language.
            HistoryReasonShown(record).simplified()};
}

// The table is read twice, from one snapshot of the store: once for the columns' widths, once
// to print, so that no more than one record is held at a time.
bool PrintTable(HistoryStore &store, const HistoryFilter &filter, bool missing) {
    AlignedColumns columns(TableHeader());
    const auto measure = [&](const HistoryRecord &record) {
        columns.Measure(TableRow(record));
        return true;
    };
    if (!missing && !store.Scan(filter, measure)) {
        return false;
    }
    ListingLine(columns.Line(TableHeader()));
    return missing || store.Scan(filter, [&](const HistoryRecord &record) {
        ListingLine(columns.Line(TableRow(record)));
        return true;
    });
}

// The columns of --csv: the names of --json, in its order, each with its cell.
bool PrintCsv(HistoryStore &store, const HistoryFilter &filter, bool missing) {
    QStringList names;
    for (const HistoryColumn *column : HistoryScriptColumns()) {
        names.append(QLatin1String(column->Script));
    }
    ListingLine(names.join(QLatin1Char(',')));
    return missing || store.Scan(filter, [](const HistoryRecord &record) {
        QString line;
        line.reserve(512);
        for (const HistoryColumn *column : HistoryScriptColumns()) {
            if (column != HistoryScriptColumns().constFirst()) {
                line += QLatin1Char(',');
            }
            line += CsvCell(column->CsvText(record));
        }
        ListingLine(line);
        return true;
    });
}

bool PrintJson(HistoryStore &store, const HistoryFilter &filter, bool missing) {
    return missing || store.Scan(filter, [](const HistoryRecord &record) {
        ListingLine(QString::fromUtf8(
            QJsonDocument(HistoryRecordJson(record)).toJson(QJsonDocument::Compact)));
        return true;
    });
}

} // namespace

bool PrintListing(HistoryStore &store, const HistoryFilter &filter, ListingForm form,
                  bool missing) {
    bool listed = false;
    switch (form) {
    case ListingForm::Json:
        listed = PrintJson(store, filter, missing);
        break;
    case ListingForm::Csv:
        listed = PrintCsv(store, filter, missing);
        break;
    case ListingForm::Table:
        listed = PrintTable(store, filter, missing);
        break;
    }
    FlushListing();
    return listed;
}

// Every other name the records of the port the user named may be stored under, as the device
// commands take them as one port: the device behind it, and each port of the store that leads
// to that device (a link such as a simulator's d1.tty, or the kernel's name a link leads to).
// A bare name found nowhere now (an adapter unplugged) looks in both its places.
QStringList PortAliases(const QString &given, HistoryStore &store) {
    const QString here = QDir::currentPath();
    const QStringList places = PortNamedNowhere(given, here) ? PortPlaces(given, here)
                                                             : QStringList{PortPathFromUser(given)};
    QStringList devices;
    for (const QString &place : places) {
        devices.append(ResolvedPortPath(place));
    }
    QStringList aliases = places + devices;
    for (const QString &stored : store.RecordedPorts()) {
        if (devices.contains(ResolvedPortPath(stored))) {
            aliases.append(stored);
        }
    }
    aliases.removeDuplicates();
    return aliases;
}
