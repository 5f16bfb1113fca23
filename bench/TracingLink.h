#pragma once

// The real serial link with a clock on every call and every arrival, to split a read's time
// into its steps: opening, sending, the reply on the line, closing and what follows; and a
// write's into sending and waiting for the bytes to leave.

#include "link/QtSerialLink.h"

#include <QElapsedTimer>

#include <vector>

class TracingLink : public SerialLink {
    Q_OBJECT
public:
    enum class Step {
        OpenBegin,
        OpenEnd,
        SendBegin,
        SendEnd,
        DrainBegin,
        DrainEnd,
        Arrival,
        CloseBegin,
        CloseEnd
    };
    struct Event {
        Step step;
        qint64 ns;
        QByteArray bytes; // arrivals and sends only
    };

    explicit TracingLink(const QElapsedTimer &clock, QObject *parent = nullptr);

    bool Open(const QString &device, QString *reason) override;
    OpenFailure LastOpenFailure() const override { return m_inner.LastOpenFailure(); }
    void Close() override;
    bool IsOpen() const override { return m_inner.IsOpen(); }
    bool Send(const QByteArray &bytes) override;
    bool Drain(QDeadlineTimer deadline) override;
    void DiscardInput() override { m_inner.DiscardInput(); }
    void SetRts(bool on) override { m_inner.SetRts(on); }

    std::vector<Event> &Events() { return m_events; }

private:
    void Note(Step step, const QByteArray &bytes = QByteArray());

    const QElapsedTimer &m_clock;
    QtSerialLink m_inner;
    std::vector<Event> m_events;
};
