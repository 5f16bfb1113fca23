/*
 * Gathers the host, login name and run id that a process's records share, and makes the UUID text
 * used for ids.
 */
#include "HistorySink.h"

#include <QSysInfo>
#include <QUuid>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

QString LoginName() {
#ifdef Q_OS_UNIX
    // The effective user's account entry decides; USER from the environment is read only when no
    // name is found there.
    if (const passwd *entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return qEnvironmentVariable("USER");
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

} // namespace

QString NewHistoryId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

HistoryRun HistoryRun::ForThisProcess(const QString &frontend, const QString &toolVersion) {
    HistoryRun run;
    run.Station = QSysInfo::machineHostName();
    run.Operator = LoginName();
    run.ToolVersion = toolVersion;
    run.Frontend = frontend;
    run.Run = NewHistoryId();
    return run;
}
