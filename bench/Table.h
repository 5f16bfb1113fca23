#pragma once

// What every benchmark prints: its own streams, and the table of figure, budget, result and
// verdict with columns as wide as their longest cell.

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <vector>

QTextStream &Out();
QTextStream &Err();

struct Row {
    QString figure;
    QString budget;
    QString result;
    QString within; // "yes", "no", or why there is no verdict
};

// The headings first, a rule, then one line per row; flushed at the end.
void PrintTable(const std::vector<Row> &rows, const QStringList &headings);

QString YesNo(bool ok);

struct Summary;

// Milliseconds with `decimals` places and the unit.
QString Ms(double value, int decimals);

// The median, then the smallest and the largest sample joined by `between`:
// "12.3 ms (11.9-14.0)".
QString Spread(const Summary &summary, const QString &between);
