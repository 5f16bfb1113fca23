/*
 * Writes through QSaveFile, which swaps its temporary file into place at commit() and drops it on
 * an early return.
 */
#include "FileSave.h"

#include <QSaveFile>

bool SaveFileWhole(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // Access is narrowed while the file is still empty.
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
