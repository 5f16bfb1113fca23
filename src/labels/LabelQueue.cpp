#include "LabelQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <functional>

namespace {

// A label's name made into a file name: letters, digits, '-' and '_' kept, anything else
// (a '/', a '.', a space) an underscore, so a unit code or a port cannot climb out of the folder
// or hide the file.
QString SafeFileName(const QString &name) {
    QString safe;
    for (const QChar c : name) {
        safe.append(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')
                        ? c
                        : QLatin1Char('_'));
        if (safe.size() >= 64) {
            break;
        }
    }
    return safe.isEmpty() ? QStringLiteral("label") : safe;
}

QString TimedOut() {
    return QCoreApplication::translate("Labels", "the printer did not answer in time");
}

// Writes one label to a file or into a folder; the error, or nothing when it was written.
QString WriteLabelFile(const QString &path, const QString &suffix, const QString &name,
                       const QByteArray &bytes) {
    if (!QFileInfo(path).isDir()) {
        // A file, or a printer's device node: each label goes after the last. A device or a
        // pipe has no end to seek to.
        QFile file(path);
        const QFileInfo info(path);
        const bool device = info.exists() && !info.isFile();
        if (!file.open(device ? QIODevice::WriteOnly | QIODevice::Unbuffered
                              : QIODevice::WriteOnly | QIODevice::Append)) {
            return file.errorString();
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            return file.errorString();
        }
        file.close();
        return file.error() == QFileDevice::NoError ? QString() : file.errorString();
    }
    // A folder: the label is written whole under a hidden name, then given its own name,
    // which never replaces another file, so a program watching the folder never picks up
    // half a label and no earlier label is lost.
    const QDir folder(path);
    QTemporaryFile file(folder.filePath(QStringLiteral(".label-XXXXXX.partial")));
    if (!file.open()) {
        return file.errorString();
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        return file.errorString();
    }
    const QString base =
        SafeFileName(name) + QLatin1Char('-') +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = folder.filePath(
            base + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QLatin1Char('.') + suffix);
        if (QFileInfo::exists(candidate)) {
            continue;
        }
        if (file.rename(candidate)) {
            file.setAutoRemove(false);
            return QString();
        }
        if (!QFileInfo::exists(candidate)) {
            return file.errorString();
        }
    }
    return QCoreApplication::translate("Labels", "no free file name in %1").arg(path);
}

} // namespace

// One try of one label. It reports once, through `m_done`, and never from within Start.
class LabelQueue::Attempt : public QObject {
public:
    using Done = std::function<void(bool printed, const QString &reason)>;
    using Stalled = std::function<void(const QString &reason)>;

    Attempt(const PrinterDestination &destination, const QString &fileSuffix,
            std::chrono::milliseconds timeout, Done done, Stalled stalled)
        : m_destination(destination), m_fileSuffix(fileSuffix), m_done(std::move(done)),
          m_stalled(std::move(stalled)) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(timeout);
        connect(&m_timer, &QTimer::timeout, this, [this] { TimeOut(); });
    }

    ~Attempt() override {
        // A write still blocked finishes on its own, and its thread then deletes itself.
        if (m_thread) {
            m_thread->disconnect(this);
        }
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }

    void Start(const QString &name, const QByteArray &bytes) {
        m_bytes = bytes;
        switch (m_destination.Type) {
        case PrinterDestination::Kind::File:
            StartFile(name);
            return;
        case PrinterDestination::Kind::Socket:
            StartSocket();
            return;
        case PrinterDestination::Kind::Cups:
            StartLp(name);
            return;
        }
    }

private:
    void Finish(bool printed, const QString &reason) {
        if (m_finished) {
            return;
        }
        m_finished = true;
        m_timer.stop();
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
        }
        m_done(printed, reason);
    }

    void TimeOut() {
        if (m_thread) {
            m_stalled(TimedOut());
            return;
        }
        if (m_process) {
            m_process->disconnect(this);
            m_process->kill();
        }
        Finish(false, TimedOut());
    }

    // A write to a printer's device node may block while the printer is off or out of paper:
    // it runs on a thread of its own. It cannot be taken back once it started, so it is never
    // abandoned: past the timeout the label is said to wait, and the write goes on.
    void StartFile(const QString &name) {
        auto error = std::make_shared<QString>();
        m_thread = QThread::create(
            [error, path = m_destination.Path, suffix = m_fileSuffix, name, bytes = m_bytes] {
                *error = WriteLabelFile(path, suffix, name, bytes);
            });
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        connect(m_thread, &QThread::finished, this, [this, error] {
            m_thread = nullptr;
            Finish(error->isEmpty(), *error);
        });
        m_timer.start();
        m_thread->start();
    }

    void StartSocket() {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, [this] {
            if (m_bytes.isEmpty()) {
                m_socket->disconnectFromHost();
                return;
            }
            m_socket->write(m_bytes);
        });
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 written) {
            m_written += written;
            if (m_written >= m_bytes.size() && m_socket->bytesToWrite() == 0) {
                m_socket->disconnectFromHost();
            }
        });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] {
            if (m_written >= m_bytes.size()) {
                Finish(true, QString());
            } else {
                Finish(false, QCoreApplication::translate(
                                  "Labels", "the printer closed the connection before the "
                                            "whole label was sent"));
            }
        });
        connect(m_socket, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError error) {
                    // The printer closing its end once it has every byte is how a raw printer
                    // may say it is done; our side's close then ends the try.
                    if (error == QAbstractSocket::RemoteHostClosedError &&
                        m_written >= m_bytes.size()) {
                        if (m_socket->state() == QAbstractSocket::UnconnectedState) {
                            Finish(true, QString());
                        }
                        return;
                    }
                    Finish(false, m_socket->errorString());
                });
        m_timer.start();
        m_socket->connectToHost(m_destination.Host, m_destination.Port);
    }

    void StartLp(const QString &name) {
        m_process = new QProcess(this);
        QStringList arguments{QStringLiteral("-d"), m_destination.Queue, QStringLiteral("-t"),
                              name};
        // ZPL is the printer's own language: past the server's filters as it is.
        if (m_fileSuffix == QLatin1String("zpl")) {
            arguments << QStringLiteral("-o") << QStringLiteral("raw");
        }
        // No file after "--": the label comes on standard input.
        arguments << QStringLiteral("--");
        connect(m_process, &QProcess::started, this, [this] {
            m_process->write(m_bytes);
            m_process->closeWriteChannel();
        });
        connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                Finish(false, QStringLiteral("lp: ") + m_process->errorString());
            }
        });
        connect(m_process, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus status) {
                    if (status == QProcess::NormalExit && exitCode == 0) {
                        Finish(true, QString());
                        return;
                    }
                    const QString said = QString::fromLocal8Bit(m_process->readAllStandardError())
                                             .simplified()
                                             .left(200);
                    Finish(false,
                           QCoreApplication::translate("Labels", "lp ended with status %1: %2")
                               .arg(status == QProcess::NormalExit ? exitCode : -1)
                               .arg(said));
                });
        m_timer.start();
        m_process->start(QStringLiteral("lp"), arguments);
    }

    PrinterDestination m_destination;
    QString m_fileSuffix;
    Done m_done;
    Stalled m_stalled;
    QByteArray m_bytes;
    QTimer m_timer;
    QTcpSocket *m_socket = nullptr;
    QProcess *m_process = nullptr;
    QThread *m_thread = nullptr;
    qint64 m_written = 0;
    bool m_finished = false;
};

LabelQueue::LabelQueue(const PrinterDestination &destination, const QString &fileSuffix,
                       QObject *parent)
    : QObject(parent), m_destination(destination), m_fileSuffix(fileSuffix),
      m_retryTimer(new QTimer(this)) {
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, [this] { StartNext(); });
}

LabelQueue::~LabelQueue() = default;

QString LabelQueue::Submit(const QString &name, const QByteArray &bytes) {
    Label label;
    label.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    label.Name = name;
    label.Bytes = bytes;
    label.Since.start();
    m_labels.push_back(label);
    // A new label is tried at once, even while earlier ones wait for the next try: the printer
    // may be back.
    if (!m_attempt) {
        m_retryTimer->stop();
        QTimer::singleShot(0, this, [this] { StartNext(); });
    }
    return label.Id;
}

int LabelQueue::Pending() const {
    return static_cast<int>(m_labels.size());
}

void LabelQueue::StartNext() {
    if (m_attempt || m_labels.empty() || m_retryTimer->isActive()) {
        return;
    }
    const Label &head = m_labels.front();
    m_attempt = std::make_unique<Attempt>(
        m_destination, m_fileSuffix, m_attemptTimeout,
        [this](bool printed, const QString &reason) { AttemptEnded(printed, reason); },
        [this](const QString &reason) { SayWaiting(reason); });
    m_attempt->Start(head.Name, head.Bytes);
}

void LabelQueue::SayWaiting(const QString &reason) {
    QStringList waiting;
    for (Label &label : m_labels) {
        if (label.LastReason != reason) {
            label.LastReason = reason;
            waiting.append(label.Id);
        }
    }
    for (const QString &id : std::as_const(waiting)) {
        Q_EMIT Waiting(id, reason);
    }
}

void LabelQueue::AttemptEnded(bool printed, const QString &reason) {
    // The try may end inside one of its own objects' signals: it goes once control is back in
    // the event loop.
    Attempt *ended = m_attempt.release();
    ended->setParent(this);
    ended->deleteLater();
    if (printed) {
        const QString id = m_labels.front().Id;
        m_labels.pop_front();
        if (!m_labels.empty()) {
            QTimer::singleShot(0, this, [this] { StartNext(); });
        }
        Q_EMIT Printed(id);
        return;
    }
    // The printer failed: every label waits for it, and each whose time is up is given up.
    QStringList gaveUp;
    QStringList waiting;
    for (auto it = m_labels.begin(); it != m_labels.end();) {
        if (std::chrono::milliseconds(it->Since.elapsed()) >= m_retryFor) {
            gaveUp.append(it->Id);
            it = m_labels.erase(it);
            continue;
        }
        if (it->LastReason != reason) {
            it->LastReason = reason;
            waiting.append(it->Id);
        }
        ++it;
    }
    if (!m_labels.empty()) {
        m_retryTimer->start(m_retryInterval);
    }
    for (const QString &id : std::as_const(gaveUp)) {
        Q_EMIT GaveUp(id, reason);
    }
    for (const QString &id : std::as_const(waiting)) {
        Q_EMIT Waiting(id, reason);
    }
}
