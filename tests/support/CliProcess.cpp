/*
 * Runs programs for the tests in two ways and gives the outcome of both as a CliRun. RunToEnd()
 * blocks from start to end, while a RunningCli leaves the process going until Finish() collects
 * its exit code and output. WaitFor() fills the time between, running the test's events until
 * something has happened.
 */
#include "CliProcess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>

CliRun RunToEnd(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment, int timeoutMs,
                const QString &workingDirectory) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    CliRun run;
    // Each wait gets the full time, so with 30000 ms the call can take up to about 60 seconds. On
    // failure Exit keeps its -1 and Out stays empty.
    if (!process.waitForStarted(timeoutMs) || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.Err = QFileInfo(program).fileName() + QStringLiteral(" did not finish");
        return run;
    }
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

RunningCli::RunningCli(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment, const QString &workingDirectory) {
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(workingDirectory);
    m_process.start(program, arguments);
}

RunningCli::~RunningCli() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool RunningCli::Started(int timeoutMs) {
    return m_process.waitForStarted(timeoutMs);
}

bool RunningCli::Running() const {
    return m_process.state() == QProcess::Running;
}

const QByteArray &RunningCli::ErrSoFar() {
    // Reading empties the process's buffer, so the bytes are gathered in m_err. Finish() reads
    // through here too, or it would lose whatever a test had already looked at.
    m_err += m_process.readAllStandardError();
    return m_err;
}

void RunningCli::Signal(int signal) {
#ifdef Q_OS_UNIX
    ::kill(static_cast<pid_t>(m_process.processId()), signal);
#else
    Q_UNUSED(signal)
    m_process.terminate();
#endif
}

CliRun RunningCli::Finish(int timeoutMs) {
    CliRun run;
    // A process that ended while the caller's events ran has nothing left to wait for.
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished();
        run.Err = QString::fromUtf8(ErrSoFar()) + QStringLiteral("\n(did not finish)");
        return run;
    }
    run.Exit = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    run.Out = QString::fromUtf8(m_process.readAllStandardOutput());
    run.Err = QString::fromUtf8(ErrSoFar());
    return run;
}

QString Describe(const CliRun &run) {
    // Out and Err go in with one call, so a "%3" inside the program's own output is left as it is.
    return QStringLiteral("exit %1\n--- stdout:\n%2--- stderr:\n%3")
        .arg(run.Exit)
        .arg(run.Out, run.Err);
}

// The condition is tested before the clock, about every 20 ms, so one that already holds succeeds
// even with a timeout of 0, and one that comes true during the last wait still counts.
bool WaitFor(const std::function<bool()> &condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(20);
    }
    return true;
}
