#pragma once

// The programming window's part of the programming history: the records of its own reads and
// writes, handed to the process's writer (a thread and a connection of its own) after each
// command, and which records its "Historia…" dialog lists.
//
// Nothing here touches the database before Start(), which the program calls once the port
// window has been drawn: the Qt SQL drivers load on the writer's thread then, not before the
// first window. PROGRAMATOR_HISTORY chooses the store (the window has no --history). A store
// that cannot be opened, or a setting that cannot be used, is said once through ProblemFound,
// and the window works on without it.

#include "history/HistoryLocation.h"
#include "history/HistoryRecord.h"
#include "history/HistorySink.h"
#include "history/HistoryStore.h"
#include "session/DeviceSession.h"

#include <QObject>
#include <QString>

#include <memory>

class HistoryRecorder;

// What the window knows of one command on one block. Before: the block as the device held it
// to the window's knowledge (its last read or write), empty when it was never read. After:
// what the device holds now (what was read or written); empty when that is not known, as
// after a failure. A write that was refused sent nothing: the device still holds Before.
struct WindowOperation {
    BlockId Block = BlockId::Encoder;
    HistoryAction Action = HistoryAction::Read;
    QByteArray Before;
    QByteArray After;
    QList<FieldDifference> Changes;
    // The access codes a write carried: the one the device had, and the one it is to take.
    AccessCodes Codes;
};

// The record of one such command: its outcome from the session's result (a read "read", a
// write "written": the window does not read a write back), the reason of a failure or a
// refusal with its code, and the changes of a command that succeeded. The code goes out with
// every encoder and master write; the record says a code was sent only when it differed from
// the device's, as the command line's records do.
HistoryRecord WindowRecord(const WindowOperation &operation, const CommandResult &result);

// The records the dialog lists for one device: those the filter selects (of this station alone
// when its Station is set); and with them, when Run is not empty, the records of that window
// session through the port SessionFilter names (with the same Run): the blocks read before the
// slave, which were recorded before the device's telephone number was known. Each filter holds
// its conditions and its limit together, so that the limit counts only the records listed.
struct DeviceListing {
    HistoryFilter Filter;
    QString Run;
    HistoryFilter SessionFilter;
    // How the device is named in the dialog: "telefon 48600100200", "port /dev/ttyUSB0".
    QString Words;
};

// "1 wpis czeka", "3 wpisy czekają", "5 wpisów czeka": a count of records with its verb.
QString PolishRecordsWait(qint64 count);

// The log's line after a command whose records wait in the spool of the store at `location`:
// how many wait, and why the store did not take them. Empty when none waits.
QString SpoolLine(const HistoryWriterSummary &summary, const HistoryLocation &location);

class WindowHistory : public QObject {
    Q_OBJECT
public:
    // The newest records a listing holds at most: before a slave read the window knows only
    // the port, and through one port pass all the devices a workshop programs.
    static constexpr int kListedRecords = 500;

    // Reads PROGRAMATOR_HISTORY; opens nothing.
    explicit WindowHistory(QObject *parent = nullptr);
    // Hands over what waits, and lets the writer store or spool every record before it goes.
    ~WindowHistory() override;

    // False when the history is off or its setting cannot be used: nothing is recorded or
    // listed then.
    bool Available() const { return m_available; }
    const HistoryLocation &Location() const { return m_location; }

    // Starts the writer, which opens the store on its own thread at once. Once; a setting that
    // cannot be used is reported here instead.
    void Start();

    // One operation on the device behind `port`, ended now. It goes to the writer at the next
    // Flush, with the device's identity known then.
    void Add(const QString &port, HistoryRecord record);
    // After a slave read that succeeded: the telephone number, device code and version byte
    // that this device's records carry from now on, and by which its records are listed.
    void NoteIdentity(const ProgramState &state);
    // Hands the records added so far to the writer; returns at once. When there were any, the
    // writer says how it went, and a line comes through ProblemFound when records wait in the
    // spool or were lost.
    void Flush();
    // Waits until the writer has stored (or spooled) every record handed over, so that a
    // listing made now holds them.
    void WaitForWriter();

    // Which records the "Historia…" dialog lists for the device behind `port`: those of the
    // slave's telephone number once a slave read has shown one, else of its device code (with
    // this session's own records of the device), else those made through this port at this
    // station (through its by-id name at any station, when the adapter has one, as that name
    // is the adapter's own).
    DeviceListing Listing(const QString &port) const;

Q_SIGNALS:
    // One line for the log, on the window's thread: records waiting in the spool, or why the
    // history is not being kept.
    void ProblemFound(const QString &line);

private:
    void Report(const QString &reason);
    void Delivered(const HistoryWriterSummary &summary);

    HistoryLocation m_location;
    bool m_available = false;
    QString m_settingError;
    std::unique_ptr<HistorySink> m_writer;
    std::unique_ptr<HistoryRecorder> m_recorder;
    QString m_recorderPort;
    // Records added since the last Flush.
    bool m_added = false;
    // The records lost that a line has said.
    int m_saidLost = 0;
    // The identity of the device behind m_recorderPort, from its last slave read.
    QString m_phone;
    QString m_deviceCode;
};
