/*
 * Supplies the working device library: serial links over Qt, port detection, a history writer and
 * history lookups, all reached through the one object LinkedDevices() returns.
 */
#include "DeviceLibrary.h"

#include "history/HistoryWriter.h"
#include "link/QtSerialLink.h"

#include <QObject>

namespace {

class LinkedDeviceLibrary final : public DeviceLibrary {
public:
    std::unique_ptr<SerialLink> MakeSerialLink(std::function<void(const QByteArray &)> received,
                                               std::function<void()> lost) override {
        auto link = std::make_unique<QtSerialLink>();
        // The link is also the context object, so both connections end with it.
        QObject::connect(link.get(), &SerialLink::Received, link.get(), std::move(received));
        QObject::connect(link.get(), &SerialLink::Lost, link.get(), std::move(lost));
        return link;
    }

    // Without the leading :: this method would call itself without end.
    QList<DetectedPort> DetectSerialPorts() override { return ::DetectSerialPorts(); }

    std::unique_ptr<HistorySink> MakeHistoryWriter(const HistoryLocation &location,
                                                   const QString &spoolFolder,
                                                   const HistoryRun &run) override {
        return std::make_unique<HistoryWriter>(location, spoolFolder, run);
    }

    // Opens a store for this call alone; Opened tells a failed open from a search that found
    // nothing.
    HistoryLookup FindHistory(const HistoryLocation &location, const HistoryFilter &filter,
                              bool withSession, const HistoryFilter &sessionFilter) override {
        HistoryLookup lookup;
        HistoryStore store;
        lookup.Opened = store.Open(location, false);
        if (lookup.Opened == HistoryStore::OpenResult::Opened) {
            lookup.Records = store.Find(filter);
            // An error in the first search skips the second, leaving SessionRecords unfilled.
            if (withSession && store.Error().isEmpty()) {
                lookup.SessionRecords = store.Find(sessionFilter);
            }
        }
        lookup.Error = store.Error();
        return lookup;
    }
};

} // namespace

// Built on the first call and shared by every caller, who must not delete it.
DeviceLibrary &LinkedDevices() {
    static LinkedDeviceLibrary library;
    return library;
}
