// The vars reader from any bytes: the CSV reader under it and the whole file's checks. Besides
// "no crash, no other exception than VarsError", with properties:
// - any CSV the reader accepts, written back cell by cell as the reports write CSV (CsvCell,
//   cells joined by commas, each row ended by a line end), reads back as the same rows;
// - each row is named by the line it begins on: from 1, rising, never past the text's lines;
// - a device's row of an accepted vars file is never the header's line.

#include "FuzzChecks.h"
#include "TextTable.h"
#include "Vars.h"

namespace {

QString Written(const QList<QStringList> &rows, const QString &lineEnd) {
    QString text;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &cell : row) {
            cells.append(CsvCell(cell));
        }
        text += cells.join(QLatin1Char(',')) + lineEnd;
    }
    return text;
}

QString Shown(const QList<QStringList> &rows) {
    QStringList shown;
    for (const QStringList &row : rows) {
        shown.append(QLatin1Char('[') + row.join(QStringLiteral("|")) + QLatin1Char(']'));
    }
    return shown.join(QLatin1Char(' '));
}

void CheckWrittenBack(const QList<QStringList> &rows, const QString &lineEnd) {
    QList<QStringList> again;
    try {
        again = ParseCsv(Written(rows, lineEnd));
    } catch (const VarsError &error) {
        fuzz::Fail(QStringLiteral("rows written back were refused (%1): %2")
                       .arg(error.Message, Shown(rows)));
    }
    FUZZ_REQUIRE(
        again == rows,
        QStringLiteral("rows written back read as %1, not %2").arg(Shown(again), Shown(rows)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const QString text = QString::fromUtf8(bytes);
    QList<int> lines;
    try {
        const QList<QStringList> rows = ParseCsv(text, &lines);
        FUZZ_REQUIRE(lines.size() == rows.size(), QStringLiteral("a row without its line"));
        const qsizetype lineCount = text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r')) -
                                    text.count(QStringLiteral("\r\n")) + 1;
        for (qsizetype r = 0; r < lines.size(); ++r) {
            FUZZ_REQUIRE(lines.at(r) >= (r == 0 ? 1 : lines.at(r - 1) + 1) &&
                             lines.at(r) <= lineCount,
                         QStringLiteral("row %1 begins on line %2").arg(r + 1).arg(lines.at(r)));
        }
        CheckWrittenBack(rows, QStringLiteral("\n"));
        CheckWrittenBack(rows, QStringLiteral("\r\n"));
    } catch (const VarsError &) {
    }

    try {
        const VarsTable table = ParseVars(bytes);
        for (auto row = table.Rows.cbegin(); row != table.Rows.cend(); ++row) {
            FUZZ_REQUIRE(row.value().Row >= 2, QStringLiteral("a device's row is the header"));
        }
    } catch (const VarsError &) {
    }
    return 0;
}
