#pragma once

// The values a unit's label is filled with, made the same way by every front end that prints
// one (the command line's batch and the station), so a template gives the same label from
// either.

#include "labels/LabelTemplate.h"

#include <QDateTime>
#include <QString>

struct DeviceResult;
struct HistoryRun;

// How {time} is written: the local time to the minute, as the station's clock shows it to the
// person who sticks the label on.
QString LabelTime(const QDateTime &time);

// The label of `result`, a unit that passed. `job` is the station's job name (empty on the
// command line); `run` names the station and the operator, whether or not the history is on;
// `time` is when the unit passed. {records} are the unit's history record ids, separated by
// single spaces. Only the unit's public values go in: a PIN, a password or an access code has
// no member to go to.
LabelValues LabelValuesOf(const DeviceResult &result, const QString &job, const HistoryRun &run,
                          const QDateTime &time);
