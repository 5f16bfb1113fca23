/*
 * Turns SIGINT and SIGTERM into a flag that any thread can poll and a callback run by the event
 * loop. The signal handler sets the flag and sends one byte through a socket pair; a notifier at
 * the other end reads the bytes and reports the running count. A separate atomic counter tracks
 * the slave writes under way.
 */
#include "Stopping.h"

#include <atomic>
#include <memory>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

std::atomic<bool> g_stop{false};
std::atomic<int> g_slaveWrites{0};

#ifdef Q_OS_UNIX
int g_signalPipe[2] = {-1, -1};

void OnSignal(int /*signal*/) {
    // Only what is safe in a signal handler: a lock-free flag and one byte for the event loop.
    g_stop.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(g_signalPipe[0], &byte, 1);
}
#endif

} // namespace

bool StopRequested() {
    return g_stop.load();
}

void RequestStop() {
    g_stop.store(true);
}

SlaveWriteInFlight::SlaveWriteInFlight() {
    ++g_slaveWrites;
}

SlaveWriteInFlight::~SlaveWriteInFlight() {
    --g_slaveWrites;
}

int SlaveWritesInFlight() {
    return g_slaveWrites.load();
}

bool InstallStopHandlers(QObject *context, const std::function<void(int count)> &signalled) {
#ifdef Q_OS_UNIX
    static_assert(std::atomic<bool>::is_always_lock_free);
    // The pair must exist before the handlers are installed, since OnSignal writes to it.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        return false;
    }
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, context);
    auto count = std::make_shared<int>(0);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [signalled, count] {
        char bytes[16];
        const ssize_t got = ::read(g_signalPipe[1], bytes, sizeof bytes);
        // Signals that came close together may be read at once: three waiting bytes give counts 1,
        // 2 and 3. A failed read returns -1 and reports nothing.
        for (ssize_t i = 0; i < got; ++i) {
            signalled(++*count);
        }
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return true;
#else
    Q_UNUSED(context)
    Q_UNUSED(signalled)
    return true;
#endif
}
