#pragma once

// What the window program needs of the serial port and of the history store. Both come with
// libraries (the serial port's, which brings udev, and Qt SQL with SQLite) that the port window
// does not need before it is on the screen, and whose loading made up most of the launch. The
// window program therefore takes them from a module it loads once the port window has been
// painted (DevicesLoaded.cpp, with the module made of DeviceModule.cpp); every other program
// and the tests have them linked in (DevicesLinkedIn.cpp).
//
// Objects made here are used through their interfaces only: the module holds its own copy of
// the classes behind them, so nothing outside may connect to their signals (MakeSerialLink
// hands the link's signals over as callbacks instead) or cast them.

#include "history/HistoryLocation.h"
#include "history/HistoryRecord.h"
#include "history/HistorySink.h"
#include "history/HistoryStore.h"
#include "link/PortNaming.h"
#include "link/SerialLink.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The records a listing of the history found, or why it found none.
struct HistoryLookup {
    HistoryStore::OpenResult Opened = HistoryStore::OpenResult::Unreachable;
    QList<HistoryRecord> Records;
    // Empty unless asked for and the first listing went well.
    QList<HistoryRecord> SessionRecords;
    QString Error;
};

class DeviceLibrary {
public:
    DeviceLibrary() = default;
    virtual ~DeviceLibrary() = default;
    DeviceLibrary(const DeviceLibrary &) = delete;
    DeviceLibrary &operator=(const DeviceLibrary &) = delete;

    // The system's serial port, closed. `received` and `lost` are called where its Received
    // and Lost signals are emitted.
    virtual std::unique_ptr<SerialLink>
    MakeSerialLink(std::function<void(const QByteArray &)> received,
                   std::function<void()> lost) = 0;
    // DetectSerialPorts() of this system.
    virtual QList<DetectedPort> DetectSerialPorts() = 0;
    // A HistoryWriter, not started.
    virtual std::unique_ptr<HistorySink> MakeHistoryWriter(const HistoryLocation &location,
                                                           const QString &spoolFolder,
                                                           const HistoryRun &run) = 0;
    // The records of `filter` and, when `withSession`, of `sessionFilter`, from the store at
    // `location` (never created here) through a connection of the calling thread made for
    // this listing alone.
    virtual HistoryLookup FindHistory(const HistoryLocation &location, const HistoryFilter &filter,
                                      bool withSession, const HistoryFilter &sessionFilter) = 0;
};

// The library this program uses.
DeviceLibrary &Devices();
// The one made of the classes linked into this binary.
DeviceLibrary &LinkedDevices();
