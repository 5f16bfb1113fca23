/*
 * Reduces each device's block outcomes to one result word, two counts and a first error, then lays
 * them out as a table, CSV or JSON. The three layouts draw on the same helper functions, so their
 * figures agree for a given device. ReportFor picks between the two file formats by the path's
 * extension. Nothing here keeps state: each call works from the results passed in.
 */
#include "Summary.h"

#include "Output.h"
#include "TextTable.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// Decides for both BlocksWritten and FieldsChanged which blocks count, so the two stay consistent.
// A block that differs counts only if it lists changes; one with an empty list adds to neither
// figure.
bool TookWrite(const BlockOutcome &block) {
    return block.Status == QLatin1String("written") || block.Status == QLatin1String("verified") ||
           (block.Status == QLatin1String("differs") && !block.Changes.isEmpty());
}

// One decimal place: 1234 ms becomes "1.2s".
QString Seconds(qint64 ms) {
    return QString::number(static_cast<double>(ms) / 1000.0, 'f', 1) + QLatin1Char('s');
}

} // namespace

// The order of the tests sets which word wins. A device that failed and was also stopped reads
// "failed", and one that was stopped with kExitDiffers reads "stopped". An exit code that matches
// none of the tests reads "ok".
QString ResultText(const DeviceResult &result) {
    if (result.Exit == kExitDevice) {
        return QStringLiteral("failed");
    }
    if (result.Exit == kExitUsage) {
        return QStringLiteral("refused");
    }
    if (result.Stopped || result.Exit == kExitInterrupted) {
        return QStringLiteral("stopped");
    }
    return result.Exit == kExitDiffers ? QStringLiteral("differs") : QStringLiteral("ok");
}

int BlocksWritten(const DeviceResult &result) {
    return static_cast<int>(std::count_if(result.Blocks.cbegin(), result.Blocks.cend(), TookWrite));
}

int FieldsChanged(const DeviceResult &result) {
    int fields = 0;
    for (const BlockOutcome &block : result.Blocks) {
        // Changes listed on a block that took no write are left out: with 3 changes on a written
        // block and 2 on one that was not, the sum is 3.
        if (TookWrite(block)) {
            fields += static_cast<int>(block.Changes.size());
        }
    }
    return fields;
}

// First in the order of the block list. The block's key is put before the error, as the reason
// alone would not tell which block it belongs to. Empty when no block has an error.
QString FirstError(const DeviceResult &result) {
    for (const BlockOutcome &block : result.Blocks) {
        if (!block.Error.isEmpty()) {
            return BlockKey(block.Block) + QStringLiteral(": ") + block.Error;
        }
    }
    return {};
}

QStringList CodeSentBlocks(const DeviceResult &result) {
    QStringList blocks;
    for (const BlockOutcome &block : result.Blocks) {
        if (block.Code == BlockOutcome::NewCode::Sent) {
            blocks.append(BlockKey(block.Block));
        }
    }
    return blocks;
}

QStringList SummaryLines(const QList<DeviceResult> &results) {
    // The table is for people, in the run's language; the report keeps the words of scripts.
    const QStringList header{QCoreApplication::translate("Summary", "PORT"),
                             QCoreApplication::translate("Summary", "SERIAL"),
                             QCoreApplication::translate("Summary", "RESULT"),
                             QCoreApplication::translate("Summary", "BLOCKS"),
                             QCoreApplication::translate("Summary", "FIELDS"),
                             QCoreApplication::translate("Summary", "TIME"),
                             QCoreApplication::translate("Summary", "REASON")};
    QList<QStringList> rows;
    for (const DeviceResult &result : results) {
        // Cells follow the order of the header above. An empty serial shows as a dash here, while
        // both report formats leave it empty.
        rows.append({result.Port, result.Serial.isEmpty() ? QStringLiteral("-") : result.Serial,
                     ResultWordText(ResultText(result)), QString::number(BlocksWritten(result)),
                     QString::number(FieldsChanged(result)), Seconds(result.DurationMs),
                     FirstError(result)});
    }
    return AlignedLines(header, rows);
}

QByteArray ReportCsv(const QList<DeviceResult> &results) {
    QString text = QStringLiteral(
        "port,serial,result,exit,blocks_written,fields_changed,duration_ms,reason,code_sent\n");
    // The cells must keep the order of the header line. Only the port, serial and reason pass
    // through CsvCell, as they carry free text that may hold a comma or a quote. The code_sent
    // blocks are joined with spaces, so several of them stay in one cell.
    for (const DeviceResult &result : results) {
        text += QStringList{CsvCell(result.Port),
                            CsvCell(result.Serial),
                            ResultText(result),
                            QString::number(result.Exit),
                            QString::number(BlocksWritten(result)),
                            QString::number(FieldsChanged(result)),
                            QString::number(result.DurationMs),
                            CsvCell(FirstError(result)),
                            CodeSentBlocks(result).join(QLatin1Char(' '))}
                    .join(QLatin1Char(',')) +
                QLatin1Char('\n');
    }
    return text.toUtf8();
}

QByteArray ReportJson(const QList<DeviceResult> &results) {
    QJsonArray devices;
    for (const DeviceResult &result : results) {
        QJsonObject blocks;
        for (const BlockOutcome &block : result.Blocks) {
            // Keyed by block, so if a key came twice the later status would replace the earlier
            // one.
            blocks.insert(BlockKey(block.Block), block.Status);
        }
        devices.append(QJsonObject{
            {QStringLiteral("port"), result.Port},
            {QStringLiteral("serial"), result.Serial},
            {QStringLiteral("result"), ResultText(result)},
            {QStringLiteral("exit"), result.Exit},
            {QStringLiteral("blocks_written"), BlocksWritten(result)},
            {QStringLiteral("fields_changed"), FieldsChanged(result)},
            {QStringLiteral("duration_ms"), result.DurationMs},
            {QStringLiteral("reason"), FirstError(result)},
            {QStringLiteral("code_sent"), QJsonArray::fromStringList(CodeSentBlocks(result))},
            {QStringLiteral("blocks"), blocks}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("devices"), devices}}).toJson();
}

// The extension is matched without regard to case, so "run.CSV" gives CSV. For another extension
// `bytes` is left untouched.
bool ReportFor(const QString &path, const QList<DeviceResult> &results, QByteArray *bytes) {
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        *bytes = ReportCsv(results);
        return true;
    }
    if (path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive)) {
        *bytes = ReportJson(results);
        return true;
    }
    return false;
}
