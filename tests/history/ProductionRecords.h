#pragma once

// A production line's morning in the history, for the questions a station asks of it (how many
// units a job passed and failed from a time on; when a unit last passed) on SQLite and on
// PostgreSQL alike. On 2024-03-05, UTC, each attempt writes its blocks a second apart:
//
//   job linia-1  A1 unit U1 08:00  all verified, label printed 08:01 and again at 12:00  PASS
//                A2 unit U2 08:10  master differs                                      FAIL
//                A3 unit U3 09:00  all verified, its label could not be printed         PASS
//                A4 unit U2 09:30  all verified (the unit that failed, again)           PASS
//                A7 unit U5 09:59:59 encoder failed; master verified at 10:00:00.500    FAIL
//                A5 unit U4 10:00  master failed, slave stopped                          FAIL
//   job linia-2  A6 unit U1 11:00  all verified                                         PASS
//   the window   two records of no unit, job or attempt, at 08:30
//   a technician's command line, unit U4 given, an attempt of no job, 10:30, verified   PASS

#include "history/HistoryRecord.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <initializer_list>
#include <utility>

inline QDateTime ProductionTime(const char *clock) {
    return QDateTime::fromString(
        QStringLiteral("2024-03-05T") + QLatin1String(clock) + QLatin1Char('Z'), Qt::ISODateWithMs);
}

inline HistoryRecord ProductionRecord(const QString &id, const QString &job, const QString &unit,
                                      const QString &attempt, const QDateTime &time, BlockId block,
                                      HistoryOutcome outcome) {
    HistoryRecord record;
    record.Id = id;
    record.Time = time;
    record.Station = QStringLiteral("linia");
    record.Operator = QStringLiteral("operator");
    record.ToolVersion = QStringLiteral("3.4");
    record.Frontend = QStringLiteral("station");
    record.Run = QStringLiteral("run-") + job;
    record.Port = QStringLiteral("/dev/ttyUSB0");
    record.Phone = QStringLiteral("+486001002") + unit.right(1);
    record.Block = block;
    record.Action = HistoryAction::Write;
    record.Outcome = outcome;
    record.Unit = unit;
    record.Job = job;
    record.Attempt = attempt;
    return record;
}

// One attempt: a record per block, a second apart from `start`, with these outcomes.
inline QList<HistoryRecord> ProductionAttempt(const QString &name, const QString &job,
                                              const QString &unit, const char *start,
                                              std::initializer_list<HistoryOutcome> outcomes) {
    const BlockId blocks[] = {BlockId::Encoder, BlockId::Master, BlockId::Slave};
    QList<HistoryRecord> records;
    int i = 0;
    for (const HistoryOutcome outcome : outcomes) {
        records.append(ProductionRecord(name + QLatin1Char('-') + QString::number(i), job, unit,
                                        QStringLiteral("attempt-") + name,
                                        ProductionTime(start).addSecs(i), blocks[i % 3], outcome));
        ++i;
    }
    return records;
}

inline HistoryRecord ProductionPrint(const QString &id, const HistoryRecord &of, const char *clock,
                                     bool printed) {
    HistoryRecord record =
        HistoryPrintRecord(of, ProductionTime(clock), printed, QStringLiteral("printer refused"));
    record.Id = id;
    return record;
}

inline QList<HistoryRecord> ProductionRecords() {
    using O = HistoryOutcome;
    const QString one = QStringLiteral("linia-1");
    QList<HistoryRecord> records;
    const QList<HistoryRecord> a1 =
        ProductionAttempt(QStringLiteral("A1"), one, QStringLiteral("U1"), "08:00:00.000",
                          {O::Verified, O::Verified, O::Verified});
    records += a1;
    records += ProductionPrint(QStringLiteral("A1-print"), a1.constLast(), "08:01:00.000", true);
    records += ProductionAttempt(QStringLiteral("A2"), one, QStringLiteral("U2"), "08:10:00.000",
                                 {O::Verified, O::Differs, O::Verified});
    const QList<HistoryRecord> a3 =
        ProductionAttempt(QStringLiteral("A3"), one, QStringLiteral("U3"), "09:00:00.000",
                          {O::Verified, O::Verified, O::Verified});
    records += a3;
    records += ProductionPrint(QStringLiteral("A3-print"), a3.constLast(), "09:01:00.000", false);
    records += ProductionAttempt(QStringLiteral("A4"), one, QStringLiteral("U2"), "09:30:00.000",
                                 {O::Verified, O::Verified, O::Verified});
    QList<HistoryRecord> a7 = ProductionAttempt(QStringLiteral("A7"), one, QStringLiteral("U5"),
                                                "09:59:59.000", {O::Failed, O::Verified});
    a7[1].Time = ProductionTime("10:00:00.500");
    records += a7;
    records += ProductionAttempt(QStringLiteral("A5"), one, QStringLiteral("U4"), "10:00:00.000",
                                 {O::Verified, O::Failed, O::Stopped});
    records +=
        ProductionAttempt(QStringLiteral("A6"), QStringLiteral("linia-2"), QStringLiteral("U1"),
                          "11:00:00.000", {O::Verified, O::Verified, O::Verified});
    records += ProductionPrint(QStringLiteral("A1-reprint"), a1.constLast(), "12:00:00.000", true);
    for (const char *id : {"W-0", "W-1"}) {
        HistoryRecord window =
            ProductionRecord(QLatin1String(id), QString(), QString(), QString(),
                             ProductionTime("08:30:00.000"), BlockId::Master, O::Verified);
        window.Frontend = QStringLiteral("window");
        records += window;
    }
    HistoryRecord technician = ProductionRecord(
        QStringLiteral("T-0"), QString(), QStringLiteral("U4"), QStringLiteral("attempt-T"),
        ProductionTime("10:30:00.000"), BlockId::Master, O::Verified);
    technician.Frontend = QStringLiteral("cli");
    records += technician;
    return records;
}
