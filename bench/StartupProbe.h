#pragma once

// Launch of the real program on an X server: the time from starting the process to its port
// selection window being mapped, and the process's peak memory. Nothing is added to the
// program for this; the probe watches the X server's own map notifications.

#include <QString>

struct StartupRun {
    bool ok = false;
    QString error;
    double windowMs = 0; // process start to the window mapped
    double cpuMs = -1;   // processor time the process had used when its window was seen
    qint64 peakKb = 0;   // VmHWM just before the process is closed
};

// False when the probe was built without X support or no X display is set; `why` says which.
bool StartupProbeAvailable(QString *why);

// Starts `program` with QT_QPA_PLATFORM=xcb on $DISPLAY, waits for a top-level window titled
// `title` to be mapped, lets it run `settleMs` more, reads its peak memory and terminates it.
StartupRun MeasureStartup(const QString &program, const QString &title, int settleMs,
                          int timeoutMs);
