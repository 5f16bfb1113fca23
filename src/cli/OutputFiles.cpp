#include "OutputFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// The n-th name to try: the name itself, then "-2", "-3"... before its extension.
QString Numbered(const QString &name, int n) {
    if (n == 1) {
        return name;
    }
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    return info.completeBaseName() + QStringLiteral("-%1").arg(n) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

bool Taken(const QString &path) {
    const QFileInfo info(path);
    // A link whose target is gone still holds its name.
    return info.exists() || info.isSymLink();
}

} // namespace

QString ProfileFileName(const QString &port, const QDateTime &readAt) {
    QString name = QFileInfo(port).fileName();
    if (name.isEmpty()) {
        name = QStringLiteral("port");
    }
    return name + QLatin1Char('-') +
           readAt.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")) +
           QStringLiteral(".json");
}

QString SaveNewFile(const QString &directory, const QString &name, const QByteArray &bytes,
                    bool secrets, QString *error) {
    const QDir target(directory);
    // Written whole under a hidden name first, then given its own name, which a rename never
    // takes from a file already there.
    QTemporaryFile file(target.filePath(QLatin1Char('.') + name + QStringLiteral(".XXXXXX")));
    if (!file.open()) {
        *error = file.errorString();
        return {};
    }
    // The temporary file starts readable by its owner alone; a profile without secrets is
    // readable like any other saved file.
    if (!secrets && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        *error = file.errorString();
        return {};
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        return {};
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        *error = QCoreApplication::translate("OutputFiles", "the file could not be synced to disk");
        return {};
    }
#endif
    for (int n = 1; n <= 1000; ++n) {
        const QString path = target.filePath(Numbered(name, n));
        if (Taken(path)) {
            continue;
        }
        if (file.rename(path)) {
            file.setAutoRemove(false);
            return path;
        }
        // Taken between the look and the rename, by another program: try the next name.
        if (!Taken(path)) {
            *error = file.errorString();
            return {};
        }
    }
    *error = QCoreApplication::translate("OutputFiles", "no free name for %1").arg(name);
    return {};
}

bool CanSaveFile(const QString &path, QString *error) {
    if (QFileInfo(path).isDir()) {
        *error = QCoreApplication::translate("OutputFiles", "it is a directory");
        return false;
    }
    // Opened the way the save will open it, and given up: nothing is left behind.
    QSaveFile probe(path);
    if (!probe.open(QIODevice::WriteOnly)) {
        *error = probe.errorString();
        return false;
    }
    probe.cancelWriting();
    return true;
}

bool CanCreateFilesIn(const QString &directory, QString *error) {
    const QFileInfo info(directory);
    if (!info.isDir()) {
        *error = info.exists() ? QCoreApplication::translate("OutputFiles", "not a directory")
                               : QCoreApplication::translate("OutputFiles", "no such directory");
        return false;
    }
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".programator-XXXXXX")));
    if (!probe.open()) {
        *error = probe.errorString();
        return false;
    }
    return true;
}

bool CanAppendTo(const QString &path, QString *error) {
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!CanCreateFilesIn(info.absolutePath(), error)) {
            *error = info.absolutePath() + QStringLiteral(": ") + *error;
            return false;
        }
        return true;
    }
    if (info.isDir()) {
        *error = QCoreApplication::translate("OutputFiles", "it is a directory");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = file.errorString();
        return false;
    }
    return true;
}
