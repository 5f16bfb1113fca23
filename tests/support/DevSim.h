#pragma once

// Runs programator-devsim, the simulated device, on a pseudo-terminal for end-to-end tests,
// and maps COM1 (PROGRAMATOR_COM1) to it so the program's real serial layer talks to it.
//
// The simulator is driven over its standard input with one command per line; every command is
// answered by one line starting with "OK" (or "ERR ..."), which these methods wait for.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class DevSim : public QObject {
    Q_OBJECT
public:
    // `arguments` are extra command-line options of programator-devsim (e.g. "--no-pace",
    // "--version", "20").
    explicit DevSim(const QStringList &arguments = {}, QObject *parent = nullptr);
    ~DevSim() override;

    // Starts the simulator, waits for its port, points PROGRAMATOR_COM1 at it. False on failure.
    bool Start();
    // The stable path of the port (a symlink that survives a simulated hang-up).
    QString PortPath() const { return m_linkPath; }
    // The pseudo-terminal the link points at now; it changes with every simulated hang-up.
    QString DevicePath() const { return m_devicePath; }
    // The directory the port's link is made in; known before Start().
    QString LinkDirectory() const { return m_dir.path(); }
    // Ends the simulator at once, as a tracker pulled from its adapter: no goodbye, the
    // pseudo-terminal goes away.
    void Kill();
    // The simulator's process id, for measuring what it costs; 0 when it is not running.
    qint64 ProcessId() const { return m_process.processId(); }

    // Sends one control command and returns the text after "OK " of its answer (empty but not
    // null for a bare "OK"); a null QString (isNull) when it failed or timed out.
    QString Command(const QString &line);

    // Fault mode for the following requests: none, silent, echo-only, split, together,
    // extra-lines, empty, short, bad-check, garbage, long-line, hangup (about reads), late-echo
    // (a write's echo 30-200 ms late).
    bool SetFault(const QString &mode) {
        return !Command(QStringLiteral("fault ") + mode).isNull();
    }
    // A block as uppercase hex: "encoder" (14 bytes), "master" (56 bytes: reply bytes 3-58),
    // "slave" (128 bytes).
    QString Block(const QString &name) { return Command(QStringLiteral("get ") + name); }
    bool SetBlock(const QString &name, const QString &hex) {
        return !Command(QStringLiteral("set ") + name + QLatin1Char(' ') + hex).isNull();
    }
    // The device's access code of a unit: "encoder" or "gprs".
    QString Code(const QString &unit) { return Command(QStringLiteral("getcode ") + unit); }
    bool SetCode(const QString &unit, const QString &code) {
        return !Command(QStringLiteral("code ") + unit + QLatin1Char(' ') + code).isNull();
    }
    // Every line the device received since the last ClearReceived(), one entry each:
    // "<ms since start> <kind> <length> <applied|rejected|answered|ignored>" where kind is
    // encoder-read, master-read, slave-read, encoder-write, master-write, slave-write-1,
    // slave-write-2 or unknown, and length counts the line's characters without its CR.
    QStringList Received();
    // Those of them that are writes (encoder-write, master-write, slave-write-1/2).
    QStringList Writes();
    // For each of those lines, the port's settings when its CR reached the device, e.g.
    // "9600 8N1 none" (speed, data bits, parity, stop bits, flow control: none, rtscts,
    // xonxoff or rtscts+xonxoff).
    QStringList LineSettings();
    bool ClearReceived() { return !Command(QStringLiteral("clear")).isNull(); }

private:
    // The next line of the simulator's output that `wanted` accepts (earlier ones are
    // dropped); a null QByteArray after `timeoutMs` or when the simulator ended.
    QByteArray NextLine(const std::function<bool(const QByteArray &)> &wanted, int timeoutMs);

    QProcess m_process;
    QTemporaryDir m_dir;
    QString m_linkPath;
    QStringList m_arguments;
    QByteArray m_output;
    QString m_devicePath;
};
