/*
 * Quotes single CSV cells and pads table columns for reading. AlignedColumns works in two passes:
 * Measure widens the columns row by row, then Line pads each row to those widths, so rows should
 * be measured before the first line is made.
 */
#include "TextTable.h"

#include <algorithm>

QString CsvCell(const QString &text) {
    // One look at each character: a listing writes millions of cells.
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r');
    });
    if (plain) {
        return text;
    }
    // For example, 5" pipe, long becomes "5"" pipe, long".
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

AlignedColumns::AlignedColumns(const QStringList &header) : m_widths(header.size(), 0) {
    Measure(header);
}

void AlignedColumns::Measure(const QStringList &row) {
    // Cells beyond the header's columns are not measured.
    for (qsizetype c = 0; c < row.size() && c < m_widths.size(); ++c) {
        m_widths[c] = std::max(m_widths[c], row.at(c).size());
    }
}

QString AlignedColumns::Line(const QStringList &row) const {
    QString line;
    for (qsizetype c = 0; c < row.size(); ++c) {
        // With a widest cell of 7 characters, each cell is padded to 9.
        line += c + 1 < row.size() ? row.at(c).leftJustified(m_widths.value(c) + 2) : row.at(c);
    }
    return line.trimmed();
}

QStringList AlignedLines(const QStringList &header, const QList<QStringList> &rows) {
    AlignedColumns columns(header);
    for (const QStringList &row : rows) {
        columns.Measure(row);
    }
    QStringList lines{columns.Line(header)};
    for (const QStringList &row : rows) {
        lines.append(columns.Line(row));
    }
    return lines;
}
