#pragma once

// The station's start: its command line (a job file), then the window over the job's slots.

#include <QStringList>

// Runs the station on an existing QApplication; returns the process's exit status.
int RunStation(const QStringList &arguments);
