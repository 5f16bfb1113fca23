#pragma once

// Tables as the command line prints them: CSV cells for scripts and report files, and columns
// aligned for people (the summary of a batch, the history's listing).

#include <QList>
#include <QString>
#include <QStringList>

// A CSV cell: as it is, or quoted (its quotes doubled) when it holds a comma, a quote, a line
// feed or a carriage return, any of which would split the cell or its row for a reader.
QString CsvCell(const QString &text);

// Columns as wide as their widest cell and two spaces more; the last column as it is, and no
// spaces at a line's end. The widths are measured first, row by row, so that a long listing
// can be measured and printed from two passes over the store without holding its rows.
class AlignedColumns {
public:
    // Measures the header, whose width every column has at least.
    explicit AlignedColumns(const QStringList &header);
    void Measure(const QStringList &row);
    QString Line(const QStringList &row) const;

private:
    QList<qsizetype> m_widths;
};

// A table held whole: the header and rows, aligned.
QStringList AlignedLines(const QStringList &header, const QList<QStringList> &rows);
