/*
 * Turns figures into text and prints them as a four-column table. The small formatters build cell
 * strings that callers put into rows, and the printer pads those cells and writes them to one
 * shared output stream. Widths are settled over the headings and all rows before the first line
 * goes out.
 */
#include "Table.h"

#include "Statistics.h"

#include <algorithm>

QTextStream &Out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &Err() {
    static QTextStream stream(stderr);
    return stream;
}

void PrintTable(const std::vector<Row> &rows, const QStringList &headings) {
    int widths[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c) {
        // value() gives an empty string past the end, so a short heading list leaves blank
        // headings.
        widths[c] = static_cast<int>(headings.value(c).size());
    }
    for (const Row &row : rows) {
        const QString cells[4] = {row.figure, row.budget, row.result, row.within};
        for (int c = 0; c < 4; ++c) {
            widths[c] = std::max(widths[c], static_cast<int>(cells[c].size()));
        }
    }
    const auto line = [&](const QString(&cells)[4]) {
        Out() << "| ";
        for (int c = 0; c < 4; ++c) {
            Out() << cells[c].leftJustified(widths[c]) << (c < 3 ? " | " : " |\n");
        }
    };
    line({headings.value(0), headings.value(1), headings.value(2), headings.value(3)});
    Out() << "|";
    for (int c = 0; c < 4; ++c) {
        // The two extra dashes stand under the spaces around a cell: width 6 gives 8 dashes.
        Out() << QString(widths[c] + 2, QLatin1Char('-')) << "|";
    }
    Out() << '\n';
    for (const Row &row : rows) {
        line({row.figure, row.budget, row.result, row.within});
    }
    Out().flush();
}

QString YesNo(bool ok) {
    return ok ? QStringLiteral("yes") : QStringLiteral("no");
}

QString Ms(double value, int decimals) {
    return QString::number(value, 'f', decimals) + QStringLiteral(" ms");
}

QString Spread(const Summary &summary, const QString &between) {
    // One arg() call fills all four places together, so a percent sign in `between` is not taken
    // for a place marker.
    return QStringLiteral("%1 (%2%3%4)")
        .arg(Ms(summary.median, 1), QString::number(summary.min, 'f', 1), between,
             QString::number(summary.max, 'f', 1));
}
