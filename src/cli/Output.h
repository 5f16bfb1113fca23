#pragma once

// How results reach the user: short human lines or one JSON object per device on standard
// output, messages on standard error, and a live progress line only on a terminal.

#include "DeviceJob.h"

#include <QString>

// One line to standard output or standard error, written whole.
void PrintOut(const QString &line);
void PrintErr(const QString &line);

QString BlockName(BlockId block);

// A difference as "key: old → new", secrets as ***.
QString DifferenceText(const FieldDifference &difference);

// The human lines of one device's result, each prefixed with the port.
QStringList HumanLines(const DeviceResult &result, CliCommand command);
// One JSON object (a single line) for one device's result.
QByteArray JsonResult(const DeviceResult &result, CliCommand command, bool includeSecrets);

// The live line of a terminal: redrawn in place, cleared before other output.
class ProgressLine {
public:
    ProgressLine();
    bool Enabled() const { return m_enabled; }
    void Show(const QString &text);
    void Clear();

private:
    bool m_enabled = false;
    bool m_shown = false;
};
