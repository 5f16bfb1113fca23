/*
 * Passes each call on to an inner link and stamps it before and after with the caller's clock,
 * adding to one event list in order. The clock is held by reference, so it must outlive this
 * object.
 */
#include "TracingLink.h"

TracingLink::TracingLink(const QElapsedTimer &clock, QObject *parent)
    : SerialLink(parent), m_clock(clock) {
    connect(&m_inner, &SerialLink::Received, this, [this](const QByteArray &bytes) {
        // Stamped before it is passed on, so the receivers' own work does not count towards the
        // arrival time.
        Note(Step::Arrival, bytes);
        Q_EMIT Received(bytes);
    });
    connect(&m_inner, &SerialLink::Lost, this, [this] { Q_EMIT Lost(); });
}

bool TracingLink::Open(const QString &device, QString *reason) {
    Note(Step::OpenBegin);
    const bool ok = m_inner.Open(device, reason);
    Note(Step::OpenEnd);
    return ok;
}

void TracingLink::Close() {
    Note(Step::CloseBegin);
    m_inner.Close();
    Note(Step::CloseEnd);
}

bool TracingLink::Send(const QByteArray &bytes) {
    Note(Step::SendBegin, bytes);
    const bool ok = m_inner.Send(bytes);
    // Noted on failure too; an end stamp does not mean success.
    Note(Step::SendEnd);
    return ok;
}

bool TracingLink::Drain(QDeadlineTimer deadline) {
    Note(Step::DrainBegin);
    const bool ok = m_inner.Drain(deadline);
    Note(Step::DrainEnd);
    return ok;
}

void TracingLink::Note(Step step, const QByteArray &bytes) {
    m_events.push_back(Event{step, m_clock.nsecsElapsed(), bytes});
}
