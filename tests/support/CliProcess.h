#pragma once

// Running a program of ours to its end as a script would, and waiting for a condition while
// the test's own events run: what the command-line tests share.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// What a finished run left for its caller.
struct CliRun {
    int Exit = -1; // -1: it crashed, did not start or did not finish
    QString Out;
    QString Err;
};

// Runs `program` with `arguments` in `environment` (and `workingDirectory`, when given) until
// it ends. A program that does not start or end within `timeoutMs` is killed; its run then
// says so on Err.
CliRun RunToEnd(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment, int timeoutMs,
                const QString &workingDirectory = {});

// A run in a few lines, for the message of a failed check.
QString Describe(const CliRun &run);

// Runs the test's events until `condition` holds; false when `timeoutMs` passed first.
bool WaitFor(const std::function<bool()> &condition, int timeoutMs);
