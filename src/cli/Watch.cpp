#include "Watch.h"

#include "link/PortNaming.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <glob.h>
#endif

QStringList MatchingPaths(const QString &pattern) {
    QStringList paths;
#ifdef Q_OS_UNIX
    glob_t found = {};
    // The pattern is matched, never run: glob(3) does no command or variable expansion.
    if (::glob(QFile::encodeName(pattern).constData(), 0, nullptr, &found) == 0) {
        for (size_t i = 0; i < found.gl_pathc; ++i) {
            paths.append(QFile::decodeName(found.gl_pathv[i]));
        }
    }
    ::globfree(&found);
#else
    const QFileInfo info(pattern);
    const QDir dir = info.dir();
    for (const QString &name :
         dir.entryList({info.fileName()}, QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        paths.append(dir.filePath(name));
    }
#endif
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [](const QString &path) { return !QFileInfo::exists(path); }),
                paths.end());
    std::sort(paths.begin(), paths.end());
    // A pattern may match several names of one device (its kernel name and its links in
    // /dev/serial): the device is handled once, under the first of them.
    QStringList devices;
    QStringList onePerDevice;
    for (const QString &path : std::as_const(paths)) {
        const QString device = ResolvedPortPath(path);
        if (!devices.contains(device)) {
            devices.append(device);
            onePerDevice.append(path);
        }
    }
    return onePerDevice;
}

QStringList ArrivalTracker::Arrivals(const QStringList &present) {
    // A path seen gone may come again, unless its job is still running: then it is the same
    // device dropping out under that job, which reports it.
    for (auto it = m_handled.begin(); it != m_handled.end();) {
        if (present.contains(*it)) {
            ++it;
        } else if (m_busy.contains(*it)) {
            m_goneWhileBusy.insert(*it);
            ++it;
        } else {
            it = m_handled.erase(it);
        }
    }
    QStringList arrivals;
    for (const QString &path : present) {
        if (!m_handled.contains(path)) {
            m_handled.insert(path);
            m_busy.insert(path);
            arrivals.append(path);
        }
    }
    return arrivals;
}

void ArrivalTracker::Finished(const QString &path) {
    m_busy.remove(path);
    // Unplugged under its job: whatever is there now is a device plugged in since.
    if (m_goneWhileBusy.remove(path)) {
        m_handled.remove(path);
    }
}
