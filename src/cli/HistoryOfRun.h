#pragma once

// The history of a run: the store it records into, and the writer that every device command
// starts before its first device and drains before the process exits.

#include "history/HistoryLocation.h"
#include "history/HistoryWriter.h"

#include <QString>

#include <memory>

// The store a run records into: `store` (--history; null when not given), else
// PROGRAMATOR_HISTORY, else the default file. Throws HistoryLocationError.
HistoryLocation HistoryLocationFor(const QString &store);

// The writer of this run, started; nullptr when the history is off.
std::unique_ptr<HistoryWriter> StartHistoryWriter(const HistoryLocation &location);
// Drains the writer's queue and ends it; when records could not be stored, one warning line on
// standard error says how many wait in the spool and how to send them.
void FinishHistoryWriter(std::unique_ptr<HistoryWriter> &writer);
