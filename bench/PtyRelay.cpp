/*
 * Relays bytes between a new pseudo-terminal and a device port while noting when they arrive.
 * Start() opens and configures both ends, then launches a thread in Pass(), which polls the master
 * and the device, stamps what it reads with WallNowMs() and forwards it through WriteAll(). The
 * three moments are shared with the calling thread under m_mutex; 0 in them means nothing has been
 * seen since the start or the last Reset().
 */
#include "PtyRelay.h"

#include "LabelListener.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Raw mode keeps the terminal layer from echoing, translating or line-buffering the bytes, so they
// pass unchanged.
bool MakeRaw(int fd) {
    termios settings = {};
    if (::tcgetattr(fd, &settings) != 0) {
        return false;
    }
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B9600);
    ::cfsetospeed(&settings, B9600);
    // CLOCAL ignores the modem control lines and CREAD enables receiving.
    settings.c_cflag |= CLOCAL | CREAD;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Writes all of `bytes` to a non-blocking descriptor, waiting while it is full.
void WriteAll(int fd, const char *bytes, ssize_t length) {
    // A write may take only part of the data, so the pointer and length advance by what was
    // accepted: 300 of 4096 bytes written leaves 3796 for the next turn.
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, static_cast<size_t>(length));
        if (written > 0) {
            bytes += written;
            length -= written;
            continue;
        }
        // EAGAIN and EINTR lead to a wait of up to 100 ms and another try; on other errors the
        // rest of this chunk is dropped and the relay carries on.
        if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        }
        pollfd out = {fd, POLLOUT, 0};
        ::poll(&out, 1, 100);
    }
}

} // namespace

// The join comes first because Pass() uses the descriptors until it stops. Those still at -1 were
// not opened and are skipped, which also covers a Start() that failed halfway.
PtyRelay::~PtyRelay() {
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    for (const int fd : {m_master, m_slave, m_device}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

bool PtyRelay::Start(const QString &devicePort) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        return false;
    }
    const char *name = ::ptsname(m_master);
    if (name == nullptr) {
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Non-blocking like the master, which is why WriteAll() has to deal with a full descriptor.
    m_device =
        ::open(devicePort.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0 || m_device < 0 || !MakeRaw(m_slave) || !MakeRaw(m_device)) {
        return false;
    }
    m_thread = std::thread([this] { Pass(); });
    return true;
}

double PtyRelay::FirstFromProgramMs() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_firstFromProgram;
}

double PtyRelay::LastFromDeviceMs() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastFromDevice;
}

double PtyRelay::LastEitherWayMs() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastEitherWay;
}

// After this, the next chunk from the program counts as the first again.
void PtyRelay::Reset() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_firstFromProgram = 0;
    m_lastFromDevice = 0;
    m_lastEitherWay = 0;
}

void PtyRelay::Pass() {
    char buffer[4096];
    while (!m_stop) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_device, POLLIN, 0}};
        // A short poll so that the destructor is not kept waiting.
        if (::poll(fds, 2, 50) <= 0) {
            continue;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got > 0) {
                // Stamped before forwarding, so time spent waiting in WriteAll() is not included.
                // The lock is released before that call too, so readers of the moments are not
                // held up by a slow line.
                const double now = WallNowMs();
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    // Only the first chunk after a reset sets this, while the two "last" moments
                    // are overwritten by each later chunk.
                    if (m_firstFromProgram == 0) {
                        m_firstFromProgram = now;
                    }
                    m_lastEitherWay = now;
                }
                WriteAll(m_device, buffer, got);
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            const ssize_t got = ::read(m_device, buffer, sizeof buffer);
            if (got > 0) {
                const double now = WallNowMs();
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_lastFromDevice = now;
                    m_lastEitherWay = now;
                }
                WriteAll(m_master, buffer, got);
            }
        }
        // A side that hung up (the simulator ended) would wake every poll at once.
        if (((fds[0].revents | fds[1].revents) & (POLLHUP | POLLERR)) != 0 &&
            ((fds[0].revents | fds[1].revents) & POLLIN) == 0) {
            ::usleep(20000);
        }
    }
}
