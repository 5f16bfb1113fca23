#pragma once

// What the command line benchmarks share: one run of a program with its output and wall time,
// and the two profiles they write in turns.

#include <QByteArray>
#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QTemporaryDir;

struct ProgramRun {
    int exit = -1; // -1 when it crashed or did not end in time
    QByteArray out;
    QByteArray err;
    double wallMs = 0; // start to exit
    QDateTime started;
};

// utime + stime of a running process so far, in ms; 0 when it cannot be read.
double ProcessCpuMs(qint64 pid);

// Runs `program` to its end, killed after `timeoutMs`.
ProgramRun RunProgram(const QString &program, const QStringList &arguments,
                      const QProcessEnvironment &env, int timeoutMs);

// One field changed in each block; `variant` alternates the values so that every run finds
// all three blocks different from what the device holds.
QByteArray ChangedProfile(int variant);

// The two variants as a.json and b.json in `dir`; nothing when one cannot be written.
std::optional<std::array<QString, 2>> WriteChangedProfiles(const QTemporaryDir &dir);
