#pragma once

// How results reach the user: short human lines or one JSON object per device on standard
// output, messages on standard error, and a live progress line only on a terminal.

#include "DeviceJob.h"

#include <QString>

// One line to standard output or standard error, written whole.
void PrintOut(const QString &line);
void PrintErr(const QString &line);

QString BlockName(BlockId block);

// A block's status word ("verified", "skipped"...) and a device's result word ("ok",
// "failed"...) as people read them, in the run's language; --json and reports keep the words.
QString StatusText(const QString &status);
QString ResultWordText(const QString &result);
// A step of a block ("read", "write", "verify") as people read it.
QString StepText(const QString &step);

// A difference as "key: old → new", secrets as ***.
QString DifferenceText(const FieldDifference &difference);

// The human lines of one device's result, each prefixed with the port.
QStringList HumanLines(const DeviceResult &result, JobKind kind);
// One JSON object (a single line) for one device's result.
QByteArray JsonResult(const DeviceResult &result, JobKind kind, bool includeSecrets);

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

// One live line per device on a terminal, redrawn in place with cursor movements; other output
// first takes the lines away and then draws them again below itself.
class LiveLines {
public:
    LiveLines();
    bool Enabled() const { return m_enabled; }
    void Set(const QString &port, const QString &text);
    void Remove(const QString &port);
    // Takes the lines off the screen, for output that is to stay.
    void Hide();
    void Draw();

private:
    bool m_enabled = false;
    int m_drawn = 0;
    QStringList m_ports;
    QStringList m_texts;
};
