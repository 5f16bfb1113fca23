// The lock file the serial port takes in /var/lock, timed on its own.

#include "Measurements.h"

#include "Statistics.h"
#include "WindowCommands.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLockFile>
#include <QTest>

namespace {

// The serial port takes a lock file in /var/lock on every opening and removes it on closing;
// the lock is written and flushed to disk. Timed here on its own, it shows how much of the
// opening and closing is this machine's file system rather than the program.
Summary LockFileTimes(int count) {
    std::vector<double> samples;
    const QString path = QStringLiteral("/var/lock/LCK..programator-bench-%1")
                             .arg(QCoreApplication::applicationPid());
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        {
            QLockFile lock(path);
            if (!lock.tryLock(0)) {
                return Summary();
            }
            lock.unlock();
        }
        samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QTest::qWait(5);
    }
    return Summarise(samples);
}

} // namespace

void MeasureLockFile(int count, std::vector<Row> *steps) {
    const Summary lockFile = LockFileTimes(count);
    steps->push_back({QStringLiteral("machine"),
                      QStringLiteral("lock file in /var/lock created and removed"),
                      lockFile.count > 0
                          ? QStringLiteral("%1 (p95 %2)").arg(Ms(lockFile.median), Ms(lockFile.p95))
                          : QStringLiteral("failed"),
                      QStringLiteral("the serial port does this on every opening and closing")});
}
