#pragma once

// The labels on their way to one printer. Submit hands a label over and returns at once; the
// queue sends the labels in the order they came, one at a time, on the main thread's event
// loop, and never blocks it. A printer that is off or refuses keeps the label waiting: it is
// tried again every RetryInterval until RetryFor has passed since it was submitted, and only
// then given up. Each label ends exactly once, Printed or GaveUp; none is lost or sent twice
// by the queue.
//
// A label counts as printed when
//   file:   every byte was written and the file closed;
//   socket: every byte was written and the connection closed cleanly;
//   cups:   `lp` took it (exit status 0).
//
// A write to a file cannot be taken back once it started: one that blocks (a printer's device
// node while the printer is off) runs on a thread, and past the try's timeout its label is said
// to wait, but it is not given up while the write goes on.
//
// A queue destroyed while labels are pending drops them: a front end waits for Pending() to
// reach 0 (every label printed or given up) before it ends.

#include "PrinterDestination.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>
#include <memory>

class QTimer;

class LabelQueue : public QObject {
    Q_OBJECT
public:
    // `fileSuffix`: the suffix of a label's file in a folder ("zpl" or "pdf", see
    // LabelTemplate::FileSuffix); cups sends ZPL raw, past the server's filters.
    LabelQueue(const PrinterDestination &destination, const QString &fileSuffix,
               QObject *parent = nullptr);
    ~LabelQueue() override;

    // Hands one label over: `name` is the unit (or the port when there is no unit), for the
    // file name in a folder and the job's title at a print server. Returns the label's id, which
    // the signals carry. Never emits from within.
    QString Submit(const QString &name, const QByteArray &bytes);

    // Labels neither printed nor given up yet.
    int Pending() const;

    const PrinterDestination &Destination() const { return m_destination; }

    // How long a label is retried (at least; default 60 s), how long between tries (default
    // 2 s), and how long one try may take before it counts as failed (default 10 s). Tests
    // shorten them.
    void SetRetryFor(std::chrono::milliseconds retryFor) { m_retryFor = retryFor; }
    void SetRetryInterval(std::chrono::milliseconds interval) { m_retryInterval = interval; }
    void SetAttemptTimeout(std::chrono::milliseconds timeout) { m_attemptTimeout = timeout; }
    std::chrono::milliseconds RetryFor() const { return m_retryFor; }

Q_SIGNALS:
    // The label reached the printer.
    void Printed(const QString &id);
    // A try failed and the label waits for the next one; `reason` is the printer's or the
    // system's words. Emitted when a label starts waiting and when the reason changes.
    void Waiting(const QString &id, const QString &reason);
    // RetryFor has passed and the last try failed: the label will not be printed.
    void GaveUp(const QString &id, const QString &reason);

private:
    struct Label {
        QString Id;
        QString Name;
        QByteArray Bytes;
        QElapsedTimer Since;
        QString LastReason;
    };
    class Attempt;

    void StartNext();
    void AttemptEnded(bool printed, const QString &reason);
    void SayWaiting(const QString &reason);

    PrinterDestination m_destination;
    QString m_fileSuffix;
    std::deque<Label> m_labels;
    std::unique_ptr<Attempt> m_attempt;
    QTimer *m_retryTimer = nullptr;
    std::chrono::milliseconds m_retryFor{60000};
    std::chrono::milliseconds m_retryInterval{2000};
    std::chrono::milliseconds m_attemptTimeout{10000};
    quint64 m_nextId = 1;
};
