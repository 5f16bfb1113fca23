/*
 * Gathers one unit's result, job, station and operator into the flat values a label template
 * takes, with the time already turned to text.
 */
#include "UnitLabel.h"

#include "DeviceJob.h"
#include "history/HistorySink.h"

QString LabelTime(const QDateTime &time) {
    // Seconds are dropped, not rounded: 14:05:59 gives 14:05.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

LabelValues LabelValuesOf(const DeviceResult &result, const QString &job, const HistoryRun &run,
                          const QDateTime &time) {
    LabelValues values;
    values.Unit = result.Unit;
    values.Phone = result.Phone;
    values.DeviceCode = result.DeviceCode;
    values.Time = LabelTime(time);
    values.Station = run.Station;
    values.Operator = run.Operator;
    values.Job = job;
    values.Sha256 = result.Sha256;
    // With no record ids the join gives an empty text.
    values.Records = result.RecordIds.join(QLatin1Char(' '));
    return values;
}
