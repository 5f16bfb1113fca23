#pragma once

// Saving a file whole or not at all, for every file the tool writes (profiles, reports).

#include <QByteArray>
#include <QString>

// Writes `bytes` to `path` through a temporary file that replaces the old one only once it is
// complete, so a failed save never leaves half a file behind. With `ownerOnly` the file is
// readable by its owner alone from its first byte. False with `error` set when it could not be
// written.
bool SaveFileWhole(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *error);
