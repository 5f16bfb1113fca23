#pragma once

// What a person types to pick records from the history: the times of --since and --until, and
// the start of a record's id (`history show ID`, `restore --from ID`). Kept apart from the
// commands so that every way in reads them alike.

#include <QDateTime>
#include <QString>

#include <optional>

// "2024-03-05" is that day from midnight, local time (the end of it, i.e. the next midnight,
// with `untilEndOfDay`, so that an --until day is included); "2024-03-05T10:00", with seconds,
// milliseconds or a zone as ISO 8601 gives them, is that moment (local time when no zone is
// given). A time before the first or after the last the store can hold (years 1 to 9999, in
// UTC) is taken as that first or last one. An invalid time for any other text.
QDateTime HistoryFilterTime(const QString &text, bool untilEndOfDay);

// The start of a record id as the store looks it up: blanks at its ends dropped, lowercase.
// Nothing for a text that cannot begin an id (ids are UUIDs: hex digits and dashes, at most
// 36), so what is looked up never holds a wildcard of SQL's LIKE.
std::optional<QString> RecordIdPrefix(const QString &id);
