#pragma once

// The history's spool on the command line: what waits in this station's spools, said on
// standard error, and `history --sync`, which sends it to its store.

#include "history/HistoryLocation.h"

#include <QString>

// What waits in this station's spools: for `identity` (the store in use), and for every other
// store, each named, and in the earlier versions' spool, whose records name no store. Nothing
// is made to say so. `own` says the lines of the store in use too.
void SayWaiting(const QString &identity, bool own);

// Sends what waits for the store at `location`, and only that. Returns the exit status.
int RunSync(const HistoryLocation &location);
