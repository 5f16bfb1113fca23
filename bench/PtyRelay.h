#pragma once

// A pseudo-terminal put between a program under measurement and a simulated device, so the
// moments bytes cross the line can be noted from outside the program: its first byte sent, and
// the last byte the device answered. The program opens SlavePath() (or a link to it the
// benchmark makes when the "device appears"); every byte is passed on at once both ways, from
// its own thread, and the relay keeps the slave side open itself so that the program's opening
// and closing never hang the line up.

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

class PtyRelay {
public:
    PtyRelay() = default;
    PtyRelay(const PtyRelay &) = delete;
    PtyRelay &operator=(const PtyRelay &) = delete;
    ~PtyRelay();

    // Opens a new pseudo-terminal and the device's port (both raw, 9600 8N1) and starts
    // passing bytes; false when one cannot be opened.
    bool Start(const QString &devicePort);
    // The pseudo-terminal's slave: what the program opens.
    QString SlavePath() const { return m_slavePath; }

    // Wall-clock milliseconds since the epoch (WallNowMs()); 0 while nothing came.
    double FirstFromProgramMs() const;
    double LastFromDeviceMs() const;
    // The last byte either way: a device is silent while the program sends a long frame.
    double LastEitherWayMs() const;
    // Forgets the moments noted so far, for the next unit.
    void Reset();

private:
    void Pass();

    int m_master = -1;
    int m_slave = -1;
    int m_device = -1;
    QString m_slavePath;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    double m_firstFromProgram = 0;
    double m_lastFromDevice = 0;
    double m_lastEitherWay = 0;
};
