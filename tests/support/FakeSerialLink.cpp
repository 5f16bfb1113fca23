/*
 * Plays the serial port in memory: calls are recorded in public fields, and the fail flags and
 * hooks let a test steer each outcome.
 */
#include "FakeSerialLink.h"

#include <QTimer>

bool FakeSerialLink::Open(const QString &device, QString *reason) {
    ++openCount;
    lastDevice = device;
    if (failOpen) {
        if (reason != nullptr) {
            *reason = failReason;
        }
        return false;
    }
    m_open = true;
    if (onOpen) {
        onOpen();
    }
    return true;
}

// A closed link records nothing. With failSend set, the bytes are still recorded and answered;
// only the result changes. onSend runs before m_answer is read, so it can choose the answer to
// this very send.
bool FakeSerialLink::Send(const QByteArray &bytes) {
    if (!m_open) {
        return false;
    }
    sent += bytes;
    sends.append(bytes);
    if (onSend) {
        onSend(bytes);
    }
    if (!m_answer.isEmpty()) {
        FeedLater(m_answer);
    }
    return !failSend;
}

bool FakeSerialLink::Drain(QDeadlineTimer deadline) {
    if (!m_open) {
        return false;
    }
    ++drains;
    lastDrainMs = deadline.remainingTime();
    if (onDrain) {
        onDrain();
    }
    return !failDrain;
}

void FakeSerialLink::SetRts(bool on) {
    if (m_open) {
        rts.append(on);
    }
}

void FakeSerialLink::FeedLater(const QList<QByteArray> &chunks, int delayMs) {
    int at = 0;
    for (const QByteArray &chunk : chunks) {
        QTimer::singleShot(at, this, [this, chunk] { Feed(chunk); });
        at += delayMs;
    }
}

void FakeSerialLink::HangUp() {
    // Closed first, so a handler of Lost() already finds IsOpen() false.
    m_open = false;
    Q_EMIT Lost();
}
