#pragma once

// Stopping a run with Ctrl-C or SIGTERM: no new step starts, a step under way finishes (a
// slave write sends both of its frames or neither), the ports close and the summary follows.

#include <QObject>

#include <functional>

// Set by the first SIGINT or SIGTERM; device jobs look at it before each step.
bool StopRequested();
// For tests and a watch that ends on its own.
void RequestStop();

// Brackets a slave write, which must not be cut off between its frames.
class SlaveWriteInFlight {
public:
    SlaveWriteInFlight();
    ~SlaveWriteInFlight();
    SlaveWriteInFlight(const SlaveWriteInFlight &) = delete;
    SlaveWriteInFlight &operator=(const SlaveWriteInFlight &) = delete;
};
int SlaveWritesInFlight();

// Catches SIGINT and SIGTERM; `signalled` runs on the thread of `context` with the number of
// signals so far. False when the signals cannot be watched.
bool InstallStopHandlers(QObject *context, const std::function<void(int count)> &signalled);
