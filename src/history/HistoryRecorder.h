#pragma once

// What a front end feeds with one device's outcomes: it collects the records of that device
// (one per block and operation), stamps them with the port and the identity the device has
// shown, and hands them to the process's writer. The command line has one per device job; the
// window one per session with its port.
//
// Records wait here until Flush() (or the recorder's end), so that every record of a device
// carries the telephone number, device code and version byte of its slave block when the run
// read it, also the records of the blocks read before it. A front end flushes when a device's
// job ends, or after each command of the window.

#include "HistoryRecord.h"
#include "HistorySink.h"

#include <QList>
#include <QString>

class HistoryRecorder {
public:
    // `writer` nullptr: the history is off and nothing is recorded. An empty `adapterSerial`
    // is looked up here (AdapterSerialOf).
    HistoryRecorder(HistorySink *writer, const QString &port, const QString &adapterSerial = {});
    ~HistoryRecorder();
    HistoryRecorder(const HistoryRecorder &) = delete;
    HistoryRecorder &operator=(const HistoryRecorder &) = delete;

    bool Enabled() const { return m_writer != nullptr; }

    // The identity the state holds after a slave read that succeeded: the telephone number,
    // the device code and the version byte.
    void NoteIdentity(const ProgramState &state);

    // One block's operation, ended now. The record's block, action, outcome, reason, changes,
    // configurations and CodeSent are the caller's; the port, the identity and the time are
    // filled here.
    void Add(HistoryRecord record);

    // Hands what was added to the writer, with the identity known now.
    void Flush();

private:
    HistorySink *m_writer;
    QString m_port;
    QString m_portName;
    QString m_adapterSerial;
    QString m_phone;
    QString m_deviceCode;
    QString m_versionByte;
    QList<HistoryRecord> m_pending;
};

// The port's stable name: the link in /dev/serial/by-id (else by-path) that leads to the same
// device, or the path itself when it is such a link; empty when there is none.
QString StablePortName(const QString &port);

// The serial number of the USB adapter behind the port, as the kernel gives it in sysfs; empty
// when the port is no USB adapter's or the adapter has none. A few file look-ups, no device
// enumeration, so a device's job can afford it before it opens its port.
QString AdapterSerialOf(const QString &port);
