#pragma once

// A scriptable serial link for tests: records what is sent and the RTS line, fails to open on
// demand, and feeds bytes back as if the device had answered.

#include "link/SerialLink.h"

#include <QList>

#include <functional>

class FakeSerialLink : public SerialLink {
    Q_OBJECT
public:
    using SerialLink::SerialLink;

    bool Open(const QString &device, QString *reason) override;
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    bool Send(const QByteArray &bytes) override;
    bool Drain(QDeadlineTimer deadline) override;
    // Fed bytes arrive at once, so nothing is ever pending here; only counted.
    void DiscardInput() override {
        if (m_open) {
            ++discards;
        }
    }
    void SetRts(bool on) override;

    // Delivers bytes as one receive event, right now.
    void Feed(const QByteArray &bytes) { Q_EMIT Received(bytes); }
    // Delivers each chunk as its own receive event from the event loop, `delayMs` apart.
    void FeedLater(const QList<QByteArray> &chunks, int delayMs = 0);
    // The device goes away.
    void HangUp();

    // Answers every send with these chunks (fed later from the event loop).
    void AnswerEachSendWith(const QList<QByteArray> &chunks) { m_answer = chunks; }

    bool failOpen = false;
    QString failReason = QStringLiteral("Urządzenie nie istnieje.");
    bool failSend = false;
    bool failDrain = false;  // the bytes do not leave before the deadline
    int drains = 0;          // drains asked for while open
    qint64 lastDrainMs = -1; // the time the last drain was given
    int openCount = 0;
    int discards = 0; // input discards asked for while open
    QString lastDevice;
    QByteArray sent;         // everything sent, in order
    QList<QByteArray> sends; // one entry per send call
    QList<bool> rts;         // every RTS change while open
    std::function<void(const QByteArray &)> onSend;
    std::function<void()> onDrain;
    std::function<void()> onOpen; // after each successful open

private:
    bool m_open = false;
    QList<QByteArray> m_answer;
};
