#pragma once

// The files a run writes besides standard output: profiles, the report and traces. Each path
// is tried before the first byte goes to a device, so a run never writes devices and then
// finds it cannot say what it did; and a profile saved into a directory gets a name of its own,
// so one device's read never replaces another's.

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The name of the profile of `port` read at `readAt`: the port's own name and the UTC time,
// "ttyUSB0-20250314T101502Z.json". A tracker plugged in after another on the same adapter
// gets another name.
QString ProfileFileName(const QString &port, const QDateTime &readAt);

// Saves `bytes` as a new file `name` in `directory`, whole or not at all. A name already taken
// is never replaced: the next free of "NAME-2.json", "NAME-3.json"... is taken instead. A file
// holding secrets is readable by its owner alone from its first byte. Returns the path written,
// or an empty string with `error` set.
QString SaveNewFile(const QString &directory, const QString &name, const QByteArray &bytes,
                    bool secrets, QString *error);

// Whether a file could be saved whole at `path` (replacing one there): false with `error` set
// when its directory is missing or closed to us, or it names a directory or a file we may not
// write. Leaves nothing behind.
bool CanSaveFile(const QString &path, QString *error);
// Whether new files can be made in `directory`. Leaves nothing behind.
bool CanCreateFilesIn(const QString &directory, QString *error);
// Whether a trace can be appended to `path`: an existing file we may write, or a new one in a
// directory where we can make it. Leaves nothing behind.
bool CanAppendTo(const QString &path, QString *error);
