#pragma once

// The end of a run over many devices: one row per device (port, adapter serial, result, blocks
// written, fields changed, time) as a table for people, and as CSV or JSON for a report file.

#include "DeviceJob.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// "ok", "differs", "refused", "failed" or "stopped" (the run was stopped before the device
// was done, which includes a block written and not read back).
QString ResultText(const DeviceResult &result);
// Blocks the device took a write for, and the fields those writes changed.
int BlocksWritten(const DeviceResult &result);
int FieldsChanged(const DeviceResult &result);
// The first error of the device, for the reason column.
QString FirstError(const DeviceResult &result);
// The blocks that carried a new access code to the device ("encoder", "master"); a code
// cannot be read back, so this says sent, not verified.
QStringList CodeSentBlocks(const DeviceResult &result);

// The table, header first, columns aligned.
QStringList SummaryLines(const QList<DeviceResult> &results);
QByteArray ReportCsv(const QList<DeviceResult> &results);
QByteArray ReportJson(const QList<DeviceResult> &results);
// The report in the format its file's extension names (.csv or .json); false for another.
bool ReportFor(const QString &path, const QList<DeviceResult> &results, QByteArray *bytes);
