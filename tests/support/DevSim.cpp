/*
 * Starts the simulator process and talks to it in lines of text. Whatever it prints gathers in
 * m_output, and NextLine() alone takes lines out of there, for Start(), which waits for the port
 * announcement, and for Command(), which waits for an answer. The other requests here are built on
 * Command(), so they need a successful Start() first.
 */
#include "DevSim.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kAnswerTimeoutMs = 5000;
constexpr int kQuitTimeoutMs = 3000;

} // namespace

DevSim::DevSim(const QStringList &arguments, QObject *parent)
    : QObject(parent), m_arguments(arguments) {
    // The simulator's complaints belong in the test's output; its stdout is ours to parse.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this,
            [this] { m_output += m_process.readAllStandardOutput(); });
}

// Asks first and forces later: "quit" and the closed input give the simulator 3 seconds to end by
// itself before it is killed.
DevSim::~DevSim() {
    if (m_process.state() == QProcess::NotRunning) {
        return;
    }
    m_process.write("quit\n");
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kQuitTimeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(kQuitTimeoutMs);
    }
}

void DevSim::Kill() {
    m_process.kill();
    m_process.waitForFinished(kQuitTimeoutMs);
}

bool DevSim::Start() {
    if (!m_dir.isValid()) {
        qWarning("DevSim: no temporary directory for the port link");
        return false;
    }
    m_linkPath = m_dir.filePath(QStringLiteral("ttyDEV"));
    m_process.start(QStringLiteral(PROGRAMATOR_DEVSIM_PATH),
                    QStringList{QStringLiteral("--link"), m_linkPath} + m_arguments);
    if (!m_process.waitForStarted(kAnswerTimeoutMs)) {
        qWarning("DevSim: cannot start %s: %s", PROGRAMATOR_DEVSIM_PATH,
                 qPrintable(m_process.errorString()));
        return false;
    }
    const QByteArray line =
        NextLine([](const QByteArray &text) { return text.startsWith("PORT "); }, kAnswerTimeoutMs);
    if (line.isNull()) {
        qWarning("DevSim: the simulator announced no port");
        return false;
    }
    m_devicePath = QString::fromLocal8Bit(line.mid(5));
    // The variable names the link and not the pseudo-terminal behind it, so it stays right when a
    // hang-up brings a new terminal. It is set in the test's own environment, where code in this
    // process reads it.
    qputenv("PROGRAMATOR_COM1", QFile::encodeName(m_linkPath));
    return true;
}

// Callers tell failure from success by isNull(), not isEmpty(). An answer "OK 9600 8N1 none"
// returns "9600 8N1 none", as mid(3) cuts off "OK ".
QString DevSim::Command(const QString &line) {
    if (m_process.state() != QProcess::Running) {
        return QString();
    }
    m_process.write(line.toUtf8() + '\n');
    const QByteArray answer = NextLine(
        [](const QByteArray &text) {
            return text == "OK" || text.startsWith("OK ") || text.startsWith("ERR");
        },
        kAnswerTimeoutMs);
    if (answer.isNull()) {
        // Only the first two words are quoted, so a failed "set master" does not fill the log with
        // its hex block.
        qWarning("DevSim: no answer to \"%s\"", qPrintable(line.section(QLatin1Char(' '), 0, 1)));
        return QString();
    }
    if (answer.startsWith("ERR")) {
        qWarning("DevSim: \"%s\" refused: %s", qPrintable(line.section(QLatin1Char(' '), 0, 1)),
                 answer.constData());
        return QString();
    }
    // A bare "OK" is a success with no text: empty, but not null.
    return answer == "OK" ? QStringLiteral("") : QString::fromUtf8(answer.mid(3));
}

// A failed command gives a null text, which splits into an empty list, the same result as when
// nothing was received.
QStringList DevSim::Received() {
    return Command(QStringLiteral("received")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList DevSim::Writes() {
    QStringList writes;
    for (const QString &entry : Received()) {
        if (entry.contains(QLatin1String("-write"))) {
            writes.append(entry);
        }
    }
    return writes;
}

QStringList DevSim::LineSettings() {
    return Command(QStringLiteral("settings")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QByteArray DevSim::NextLine(const std::function<bool(const QByteArray &)> &wanted, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Take the complete lines in order; PORT lines (a new port after a hang-up) are noted
        // on the way.
        qsizetype end;
        // A line whose end has not arrived yet stays in m_output until a later read completes it.
        while ((end = m_output.indexOf('\n')) >= 0) {
            const QByteArray text = m_output.left(end);
            m_output.remove(0, end + 1);
            if (text.startsWith("PORT ")) {
                m_devicePath = QString::fromLocal8Bit(text.mid(5));
            }
            if (wanted(text)) {
                return text;
            }
        }
        // Tested only after the complete lines are used up, so an answer printed just before the
        // simulator ended is still found.
        if (deadline.hasExpired() || m_process.state() != QProcess::Running) {
            return QByteArray();
        }
        // Wait in an event loop, not in waitForReadyRead(), so the caller's own timers and
        // sockets (the program's serial port among them) keep running meanwhile.
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&m_process, &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        // Each round waits only for what is left: if an unwanted line arrives after 4200 of 5000
        // ms, the next wait is 800 ms. The floor of 1 covers a deadline that ran out since the
        // check above.
        timeout.start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        loop.exec();
    }
}
