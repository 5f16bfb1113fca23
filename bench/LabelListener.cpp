/*
 * Runs a loopback TCP listener that stores what each connection sent, with wall-clock times around
 * it. Start() binds the socket and launches a thread in Serve(), which takes one connection at a
 * time, reads it until it ends or goes quiet, and appends the result to m_labels. Labels() hands
 * out a copy under the same mutex, so a connection still being read is not in it yet.
 */
#include "LabelListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

double WallNowMs() {
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The thread is joined before the socket is closed, because Serve() polls and accepts on that
// descriptor until it sees m_stop.
LabelListener::~LabelListener() {
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

bool LabelListener::Start() {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0) {
        return false;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname() then overwrites `address` with the
    // real one, which becomes m_port.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 64) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
    return true;
}

std::vector<ReceivedLabel> LabelListener::Labels() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_labels;
}

void LabelListener::Serve() {
    while (!m_stop) {
        pollfd waiting = {m_socket, POLLIN, 0};
        // A short poll so that the destructor is not kept waiting.
        if (::poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const int connection = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        ReceivedLabel label;
        label.acceptedMs = WallNowMs();
        char buffer[4096];
        for (;;) {
            pollfd reading = {connection, POLLIN, 0};
            if (::poll(&reading, 1, 5000) <= 0) {
                break; // the sender went quiet without closing; keep what came
            }
            const ssize_t got = ::read(connection, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            label.bytes.append(buffer, static_cast<qsizetype>(got));
        }
        label.closedMs = WallNowMs();
        ::close(connection);
        // Locked only for the append, so Labels() doesn't have to wait while a sender is being
        // read.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_labels.push_back(std::move(label));
    }
}
