#pragma once

// A raw label printer on 127.0.0.1 for the benchmarks: it takes every connection, reads it to
// its end and notes when it was accepted and when its last byte came, on the wall clock the
// wire trace and the benchmark share. Its own thread, so the moments are noted as they happen,
// whatever the benchmark's event loop is doing.

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

struct ReceivedLabel {
    double acceptedMs = 0; // milliseconds since the epoch, with fractions
    double closedMs = 0;   // the sender closed the connection after its last byte
    QByteArray bytes;
};

class LabelListener {
public:
    LabelListener() = default;
    LabelListener(const LabelListener &) = delete;
    LabelListener &operator=(const LabelListener &) = delete;
    ~LabelListener();

    // Listens on a free port of 127.0.0.1; false when it cannot.
    bool Start();
    int Port() const { return m_port; }
    // The labels received so far, in the order they came.
    std::vector<ReceivedLabel> Labels() const;

private:
    void Serve();

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<ReceivedLabel> m_labels;
};

// Milliseconds since the epoch, with fractions.
double WallNowMs();
