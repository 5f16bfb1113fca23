#pragma once

// The history's listing: the records a filter finds, row by row from the store to standard
// output, as a table for people, CSV or JSON lines.

#include "history/HistoryStore.h"

#include <QString>
#include <QStringList>

enum class ListingForm { Table, Csv, Json };

// Prints the records of `filter`; `missing`: the store does not exist yet, so only a table's
// or CSV's header is printed. False when the store could not be read (its error says why).
bool PrintListing(HistoryStore &store, const HistoryFilter &filter, ListingForm form, bool missing);

// Every other name the records of the port the user named may be stored under.
QStringList PortAliases(const QString &given, HistoryStore &store);
