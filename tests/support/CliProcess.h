#pragma once

// Running a program of ours to its end as a script would, and waiting for a condition while
// the test's own events run: what the command-line tests share.

#include <QByteArray>
#include <QProcess>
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

// A program of ours started and left running, for a test that acts while it runs: a signal as
// Ctrl-C sends it, a device plugged in, its standard error read as it comes. One still running
// when the test ends is killed.
class RunningCli {
public:
    RunningCli(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, const QString &workingDirectory = {});
    ~RunningCli();
    RunningCli(const RunningCli &) = delete;
    RunningCli &operator=(const RunningCli &) = delete;

    // Whether it started within `timeoutMs`.
    bool Started(int timeoutMs = 30000);
    bool Running() const;
    // Its standard error so far, all of it.
    const QByteArray &ErrSoFar();
    // Sends `signal` (SIGINT, SIGTERM) to it.
    void Signal(int signal);
    // Waits for its end (or takes the one it had already): the run as RunToEnd gives it, Err
    // with every line it wrote. Exit is -1 when it crashed or did not end within `timeoutMs`
    // (Err then says so).
    CliRun Finish(int timeoutMs);

private:
    QProcess m_process;
    QByteArray m_err;
};

// A run in a few lines, for the message of a failed check.
QString Describe(const CliRun &run);

// Runs the test's events until `condition` holds; false when `timeoutMs` passed first.
bool WaitFor(const std::function<bool()> &condition, int timeoutMs);
