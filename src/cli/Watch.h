#pragma once

// Watching for devices: the paths matching a pattern such as /dev/ttyUSB*, and which of them
// are new. A path is handled once; it is handled again only after it has gone away and come
// back (a tracker unplugged and the next one plugged in).

#include <QSet>
#include <QString>
#include <QStringList>

// The existing paths matching a shell pattern, sorted, one for each device: of several names
// of one device only the first is kept. A link whose target is gone is left out.
QStringList MatchingPaths(const QString &pattern);

class ArrivalTracker {
public:
    // The paths of `present` to handle now; each is then busy until Finished().
    QStringList Arrivals(const QStringList &present);
    void Finished(const QString &path);
    bool Busy() const { return !m_busy.isEmpty(); }

private:
    // Handled and not yet seen gone.
    QSet<QString> m_handled;
    QSet<QString> m_busy;
    QSet<QString> m_goneWhileBusy;
};
