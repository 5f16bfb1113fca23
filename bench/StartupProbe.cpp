/*
 * Measures how long a program takes to show its window by spawning it and watching map
 * notifications on the X display. MeasureStartup first connects and selects root-window events,
 * then starts the child, so an early mapping is not missed. It matches each mapped window by its
 * title, notes elapsed and processor time, and after a settling delay reads peak memory from
 * /proc. The child must still be alive for those /proc reads, so it is ended last. Without
 * PROGRAMATOR_BENCH_XCB, stubs with the same signatures report that the probe is unavailable.
 */
#include "StartupProbe.h"

#include <QDir>
#include <QFile>

#ifdef PROGRAMATOR_BENCH_XCB

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Disconnects on each return from MeasureStartup. xcb_connect hands back an object even when it
// fails, and that object has to be released with xcb_disconnect too.
struct XcbConnection {
    xcb_connection_t *connection = nullptr;
    ~XcbConnection() {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }
};

xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    // XCB replies are malloc'd and belong to the caller, hence the std::free deleter. A failed
    // request gives a null reply, which becomes XCB_ATOM_NONE.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The window's title: _NET_WM_NAME (UTF-8) when set, else WM_NAME.
QString WindowTitle(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t netWmName,
                    xcb_atom_t utf8) {
    const auto property = [&](xcb_atom_t name, xcb_atom_t type) -> QByteArray {
        // The length is counted in 4-byte units, so 1024 reads at most 4096 bytes of the title.
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection, 0, window, name, type, 0, 1024);
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection, cookie, nullptr), &std::free);
        // A missing property comes back with format 0 and a vanished window with no reply; both
        // count as an empty title.
        if (!reply || reply->format != 8) {
            return QByteArray();
        }
        return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                          xcb_get_property_value_length(reply.get()));
    };
    if (netWmName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE) {
        const QByteArray text = property(netWmName, utf8);
        if (!text.isEmpty()) {
            return QString::fromUtf8(text);
        }
    }
    return QString::fromLatin1(property(XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

// Finds the peak resident size by its label: "VmHWM:    51234 kB" loses its 6-character label, is
// trimmed to "51234 kB", and yields 51234. Returns -1 when the process is gone or the line is
// absent.
qint64 PeakMemoryKb(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// Processor time the process has used so far, all its threads, in ms; -1 when unreadable. A
// loaded machine stretches the wall time of a launch but hardly its processor time.
double CpuMsSoFar(pid_t pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty()) {
        return -1;
    }
    qint64 ns = 0;
    for (const QString &thread : threads) {
        QFile schedstat(tasks.filePath(thread + QStringLiteral("/schedstat")));
        if (!schedstat.open(QIODevice::ReadOnly)) {
            continue; // a thread that has just ended
        }
        // The first field of schedstat is the time spent on a processor in nanoseconds, so 2500000
        // adds 2.5 ms to the result.
        ns += schedstat.readAll().split(' ').value(0).toLongLong();
    }
    return static_cast<double>(ns) / 1e6;
}

// Asks the child to end, polls for about 2 s (200 waits of 10 ms), then kills it. Both ways reap
// it, so no zombie stays behind. The pid must not have been reaped already, as the number could
// then belong to another process.
void EndChild(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        ::usleep(10 * 1000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

QString ReadLog(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // Keeps the last 2000 bytes, so a long log still shows what was written just before the end.
    return QString::fromLocal8Bit(file.readAll().right(2000));
}

} // namespace

// Checks the variable only and makes no connection; `why` is written only when the result is
// false.
bool StartupProbeAvailable(QString *why) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        *why = QStringLiteral("no X display (DISPLAY is not set)");
        return false;
    }
    return true;
}

StartupRun MeasureStartup(const QString &program, const QString &title, int settleMs,
                          int timeoutMs) {
    StartupRun run;
    XcbConnection x;
    int screenNumber = 0;
    // A display that has only just announced itself may refuse the first connections.
    for (int attempt = 0; attempt < 40; ++attempt) {
        x.connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(x.connection) == 0) {
            break;
        }
        xcb_disconnect(x.connection);
        x.connection = nullptr;
        ::usleep(50 * 1000);
    }
    // After 40 refused attempts, about 2 s of pauses, one more is made and kept, so its error code
    // can be reported below.
    if (x.connection == nullptr) {
        x.connection = xcb_connect(nullptr, &screenNumber);
    }
    if (const int failure = xcb_connection_has_error(x.connection); failure != 0) {
        run.error = QStringLiteral("cannot connect to the X display %1 (xcb error %2)")
                        .arg(qEnvironmentVariable("DISPLAY"))
                        .arg(failure);
        return run;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x.connection));
    // Walks to the screen that the display name selects; "rem" stops the walk at the last one.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_window_t root = screens.data->root;
    // Selecting this on the root reports the mapping of its direct children, whichever client owns
    // them.
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.connection, root, XCB_CW_EVENT_MASK, &rootMask);
    const xcb_atom_t netWmName = InternAtom(x.connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = InternAtom(x.connection, "UTF8_STRING");
    // The atoms' round trips also guarantee the event selection is in force before the start.

    std::vector<std::string> environment;
    // The inherited platform setting is dropped because a lookup normally takes the first of two
    // equal names, which would hide the one appended below. The 16 characters compared include the
    // "=".
    for (char **entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0) {
            environment.emplace_back(*entry);
        }
    }
    environment.emplace_back("QT_QPA_PLATFORM=xcb");
    // These pointers refer into the strings of `environment`, which must not change again before
    // the spawn.
    std::vector<char *> envp;
    for (std::string &entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string path = QFile::encodeName(program).toStdString();
    char *argv[] = {path.data(), nullptr};

    const QString logPath =
        QStringLiteral("/tmp/programator-bench-startup-%1.log").arg(QString::number(::getpid()));
    const QByteArray logPathBytes = QFile::encodeName(logPath);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The child's error output is kept so that it can be quoted if the program ends early.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPathBytes.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);

    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    // posix_spawn returns the error number itself rather than setting errno.
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.error = QStringLiteral("cannot start %1: %2")
                        .arg(program, QString::fromLocal8Bit(std::strerror(spawned)));
        return run;
    }

    // Windows mapped under another title first (none are expected) are watched for a title
    // change, so a title set after mapping is still caught.
    std::set<xcb_window_t> mappedOthers;
    const uint32_t propertyMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    const Clock::time_point deadline = start + std::chrono::milliseconds(timeoutMs);
    bool found = false;
    bool exited = false;
    while (!found && !exited) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            run.error = QStringLiteral("no window \"%1\" within %2 ms").arg(title).arg(timeoutMs);
            break;
        }
        // Waits at most about 50 ms, so the child's exit and the deadline are checked regularly
        // even without events. The added 1 keeps a remainder under a millisecond from becoming a
        // zero wait and a busy loop: 0.4 gives 1.
        pollfd fd{xcb_get_file_descriptor(x.connection), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(std::min(50.0, MsBetween(now, deadline)) + 1));
        while (xcb_generic_event_t *event = xcb_poll_for_event(x.connection)) {
            const Clock::time_point seen = Clock::now();
            // The top bit marks events sent by another client; masking it turns 0x93 into 0x13, a
            // map notification.
            const auto type = static_cast<uint8_t>(event->response_type & 0x7f);
            xcb_window_t window = XCB_WINDOW_NONE;
            if (type == XCB_MAP_NOTIFY) {
                window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            } else if (type == XCB_PROPERTY_NOTIFY) {
                window = reinterpret_cast<xcb_property_notify_event_t *>(event)->window;
                if (mappedOthers.count(window) == 0) {
                    window = XCB_WINDOW_NONE;
                }
            }
            std::free(event);
            // Once the window is found, the remaining events are only drained and freed.
            if (window == XCB_WINDOW_NONE || found) {
                continue;
            }
            // Read before the title's round trip, while the process has done little more than
            // map its window.
            const double cpuSeen = CpuMsSoFar(pid);
            if (WindowTitle(x.connection, window, netWmName, utf8) == title) {
                run.windowMs = MsBetween(start, seen);
                run.cpuMs = cpuSeen;
                found = true;
            } else if (type == XCB_MAP_NOTIFY) {
                mappedOthers.insert(window);
                xcb_change_window_attributes(x.connection, window, XCB_CW_EVENT_MASK,
                                             &propertyMask);
                // Polling for events does not send buffered requests, so the new selection is
                // pushed out here.
                xcb_flush(x.connection);
            }
        }
        if (xcb_connection_has_error(x.connection) != 0) {
            run.error = QStringLiteral("the X connection broke");
            break;
        }
        // This call also reaps the child, so `exited` must keep EndChild from signalling that pid
        // later.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            exited = true;
            run.error = QStringLiteral("the program ended before its window appeared: %1")
                            .arg(ReadLog(logPath).trimmed());
        }
    }
    if (found) {
        ::usleep(static_cast<useconds_t>(settleMs) * 1000);
        // Has to come before EndChild, since the figure disappears with the process. A reading of
        // -1 or 0 makes the run fail, though the window time stays filled in.
        run.peakKb = PeakMemoryKb(pid);
        run.ok = run.peakKb > 0;
        if (!run.ok) {
            run.error = QStringLiteral("cannot read the peak memory of process %1").arg(pid);
        }
    }
    // A timeout or a broken connection also arrives here with the child still running.
    if (!exited) {
        EndChild(pid);
    }
    QFile::remove(logPath);
    return run;
}

#else

bool StartupProbeAvailable(QString *why) {
    *why = QStringLiteral("built without xcb (install libxcb1-dev and reconfigure)");
    return false;
}

// `ok` keeps its default of false, so callers see a failed run.
StartupRun MeasureStartup(const QString &, const QString &, int, int) {
    StartupRun run;
    run.error = QStringLiteral("built without xcb");
    return run;
}

#endif
