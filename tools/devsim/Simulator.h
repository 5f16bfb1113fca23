#pragma once

// The simulated device on a pseudo-terminal: the line side (master end of the pty, paced
// output and paced input at 9600 baud) and the control side (commands on stdin, one answer
// line each on stdout).

#include "Device.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <deque>
#include <memory>

class QSocketNotifier;

namespace Sim {

class Simulator : public QObject {
    Q_OBJECT
public:
    Simulator(Device *device, bool pace, const QByteArray &linkPath, QObject *parent = nullptr);
    ~Simulator() override;

    // Opens the first pty, makes the link, prints the PORT line, listens on stdin.
    bool Start(QString *error);
    // Removes the link if it still points at our port.
    void RemoveLink();

Q_SIGNALS:
    void QuitRequested();

private:
    struct Pending {
        Output output;
        qsizetype done = 0;
        // Hang-ups: when the bytes before it had time to arrive; late echoes: when it is due.
        qint64 notBeforeNs = -1;
    };

    bool OpenPort(QString *error);
    void ClosePort();
    bool PointLink(QString *error);
    void AnnouncePort();

    void OnLineReadable();
    void TakePacedInput();
    void StopPacedInput();
    // False when the line is gone and listening stopped.
    bool ReadLine(char *buffer, qsizetype size, qsizetype *got);
    void Consume(char c);
    void HandleLine();
    void NoteLineSettings();
    void Enqueue(const QList<Output> &outputs);
    void Drain(bool fromTimer);
    qint64 WriteSome(const char *data, qsizetype size);
    void HangUp();

    void OnControlReadable();
    void HandleCommand(const QByteArray &line);
    void Answer(const QByteArray &line);

    Device *m_device;
    bool m_pace;
    QByteArray m_linkPath;
    bool m_linkMade = false;

    int m_master = -1;
    int m_slaveKeeper = -1; // keeps the slave side open so the master never reads EIO
    QByteArray m_slavePath;
    std::unique_ptr<QSocketNotifier> m_lineNotifier;
    std::unique_ptr<QSocketNotifier> m_controlNotifier;

    QByteArray m_lineBuffer;
    // Input is taken at the line's pace, so the port holds what a real line would still be
    // carrying; the settings are noted as each line's CR arrives.
    QTimer m_inputTick;
    qint64 m_inputArrivedNs = 0;      // when the last byte taken had fully arrived
    QList<QByteArray> m_lineSettings; // "<speed> <data><parity><stop> <flow>" per line
    qsizetype m_overlong = 0;         // characters of a line that outgrew the buffer, 0 when none
    QByteArray m_controlBuffer;

    std::deque<Pending> m_queue;
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_lineFreeNs = 0; // when the last byte put on the line has "arrived"
    qint64 m_nextSingleNs = 0;
};

} // namespace Sim
