/*
 * Helpers for timing a program from outside: run it and collect its result, write two differing
 * JSON profiles for it, and read a process's CPU time from /proc. WriteChangedProfiles() stores
 * what ChangedProfile() builds for variants 0 and 1.
 */
#include "ProgramRuns.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

ProgramRun RunProgram(const QString &program, const QStringList &arguments,
                      const QProcessEnvironment &env, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(env);
    ProgramRun run;
    QElapsedTimer clock;
    run.started = QDateTime::currentDateTime();
    clock.start();
    process.start(program, arguments);
    // This is also false when the program could not be started. Either way the result keeps its
    // defaults (exit -1, wallMs 0, empty output) and only `started` is set.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // The time is taken before the output is collected, so that copying is not counted.
    run.wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // An exit code means nothing after a crash, so -1 stands in for it.
    run.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Variant 0 gives 7, 40 and bench0.apn; variant 1 gives 8, 41 and bench1.apn, so the two differ in
// every block.
QByteArray ChangedProfile(int variant) {
    return QJsonDocument(
               QJsonObject{{QStringLiteral("programator-profile"), 1},
                           {QStringLiteral("encoder"),
                            QJsonObject{{QStringLiteral("Base1InputRepeats"), 7 + variant}}},
                           {QStringLiteral("master"),
                            QJsonObject{{QStringLiteral("NetTestInterval"), 40 + variant}}},
                           {QStringLiteral("slave"),
                            QJsonObject{{QStringLiteral("GprsApn"),
                                         QStringLiteral("bench%1.apn").arg(variant)}}}})
        .toJson();
}

std::optional<std::array<QString, 2>> WriteChangedProfiles(const QTemporaryDir &dir) {
    const std::array<QString, 2> paths{dir.filePath(QStringLiteral("a.json")),
                                       dir.filePath(QStringLiteral("b.json"))};
    for (int variant = 0; variant < 2; ++variant) {
        QFile file(paths[variant]);
        if (!file.open(QIODevice::WriteOnly) || file.write(ChangedProfile(variant)) < 0) {
            return std::nullopt;
        }
    }
    return paths;
}

// utime + stime of a process so far, in ms.
double ProcessCpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) {
        return 0;
    }
    // The list starts at the process state, the third field of the stat line, so indexes 11 and 12
    // are its fields 14 and 15, utime and stime. With 100 ticks a second, 150 + 50 ticks make 2000
    // ms.
    const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}
