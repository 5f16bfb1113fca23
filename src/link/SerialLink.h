#pragma once

// The serial port as the exchanges need it, and nothing more. Production uses QtSerialLink;
// tests use a scriptable fake.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

// Why a port could not be opened, as data: the front ends and the history make their words
// from it, never from the reason's text.
enum class OpenFailure {
    Other,   // the system refused it for another reason, or the link cannot tell
    Missing, // there is no such device
    Denied,  // the user may not use it
    Busy,    // another program holds it
};

class SerialLink : public QObject {
    Q_OBJECT
public:
    explicit SerialLink(QObject *parent = nullptr) : QObject(parent) {}
    ~SerialLink() override;

    // Opens the device at 9600 8N1 without flow control, exclusively, with DTR on and RTS off,
    // and discards whatever was pending in either direction. On failure `reason` says why in
    // words for the technician.
    virtual bool Open(const QString &device, QString *reason) = 0;
    // Why the last Open failed; Other for a link that cannot tell.
    virtual OpenFailure LastOpenFailure() const;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Blocks until the bytes are handed to the driver or 4000 ms pass without progress.
    // False when the port is closed or not every byte could be handed over.
    virtual bool Send(const QByteArray &bytes) = 0;
    // Blocks until every byte sent since the opening has physically left on the line, so
    // that a close (which puts back the port's earlier settings at once) or any change of
    // settings cannot catch the tail of a frame. False when `deadline` passes first or the
    // port failed or was closed with bytes still pending. Never waits beyond `deadline`.
    virtual bool Drain(QDeadlineTimer deadline) = 0;
    // Drops what has arrived and was not handed on yet, as an opening does; bytes already
    // delivered by Received() are the receiver's own. Nothing on a closed port.
    virtual void DiscardInput() = 0;
    // Does nothing on a closed port; a line the device cannot drive (a pseudo-terminal has
    // none) is not an error.
    virtual void SetRts(bool on) = 0;

Q_SIGNALS:
    // Bytes as they arrive, on the thread that owns the link.
    void Received(const QByteArray &bytes);
    // The device went away (unplugged adapter, hang-up). The link has closed itself already.
    void Lost();
};
