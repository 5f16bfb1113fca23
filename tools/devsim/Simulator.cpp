#include "Simulator.h"

#include "DeviceBlocks.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace Sim {

namespace {

// 10 bits per byte (start, 8 data, stop) at 9600 baud.
constexpr qint64 kByteNs = 10LL * 1000 * 1000 * 1000 / 9600;
// Gap between the single bytes of a split reply; longer than a byte's time on the line, so
// the reader sees them one at a time even without pacing.
constexpr qint64 kSingleByteGapNs = 2LL * 1000 * 1000;
// Time the reader gets to take what was sent before the line goes away.
constexpr qint64 kHangUpDelayNs = 100LL * 1000 * 1000;

constexpr qsizetype kMaxLine = 8192;
constexpr qsizetype kMaxControlLine = 64 * 1024;

void Warn(const char *what) {
    std::fprintf(stderr, "programator-devsim: %s\n", what);
}

void WarnErrno(const char *what) {
    std::fprintf(stderr, "programator-devsim: %s: %s\n", what, std::strerror(errno));
}

qint64 SpeedValue(speed_t speed) {
    static const struct {
        speed_t code;
        qint64 baud;
    } speeds[] = {
        {B0, 0},           {B50, 50},         {B75, 75},         {B110, 110},
        {B134, 134},       {B150, 150},       {B200, 200},       {B300, 300},
        {B600, 600},       {B1200, 1200},     {B1800, 1800},     {B2400, 2400},
        {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
        {B57600, 57600},   {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
        {B500000, 500000}, {B576000, 576000}, {B921600, 921600}, {B1000000, 1000000},
    };
    for (const auto &entry : speeds) {
        if (entry.code == speed) {
            return entry.baud;
        }
    }
    return -1;
}

// "9600 8N1 none": speed, data bits, parity and stop bits, flow control.
QByteArray DescribeLineSettings(const termios &settings) {
    QByteArray text = QByteArray::number(SpeedValue(cfgetospeed(&settings)));
    switch (settings.c_cflag & CSIZE) {
    case CS5:
        text += " 5";
        break;
    case CS6:
        text += " 6";
        break;
    case CS7:
        text += " 7";
        break;
    default:
        text += " 8";
        break;
    }
    if ((settings.c_cflag & PARENB) == 0) {
        text += 'N';
    } else {
        text += (settings.c_cflag & PARODD) != 0 ? 'O' : 'E';
    }
    text += (settings.c_cflag & CSTOPB) != 0 ? '2' : '1';
    const bool hardware = (settings.c_cflag & CRTSCTS) != 0;
    const bool software = (settings.c_iflag & (IXON | IXOFF)) != 0;
    if (hardware && software) {
        text += " rtscts+xonxoff";
    } else if (hardware) {
        text += " rtscts";
    } else if (software) {
        text += " xonxoff";
    } else {
        text += " none";
    }
    return text;
}

} // namespace

Simulator::Simulator(Device *device, bool pace, const QByteArray &linkPath, QObject *parent)
    : QObject(parent), m_device(device), m_pace(pace), m_linkPath(linkPath) {
    m_clock.start();
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(1);
    connect(&m_tick, &QTimer::timeout, this, [this] { Drain(true); });
    m_inputTick.setTimerType(Qt::PreciseTimer);
    m_inputTick.setInterval(1);
    connect(&m_inputTick, &QTimer::timeout, this, &Simulator::TakePacedInput);
}

Simulator::~Simulator() {
    ClosePort();
}

bool Simulator::Start(QString *error) {
    if (!OpenPort(error) || !PointLink(error)) {
        return false;
    }
    AnnouncePort();
    m_controlNotifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(m_controlNotifier.get(), &QSocketNotifier::activated, this,
            &Simulator::OnControlReadable);
    return true;
}

bool Simulator::OpenPort(QString *error) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        *error = QStringLiteral("posix_openpt: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    char name[256] = {};
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name)) {
        *error = QStringLiteral("pty set-up: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(master);
        return false;
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);

    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        *error = QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(name),
                                              QString::fromLocal8Bit(strerror(errno)));
        ::close(master);
        return false;
    }
    // Raw from the start: no echo by the line discipline, no CR/LF translation, so whoever
    // opens the port sees exactly the device's bytes even before setting the port up itself.
    termios settings{};
    if (tcgetattr(slave, &settings) == 0) {
        cfmakeraw(&settings);
        cfsetispeed(&settings, B9600);
        cfsetospeed(&settings, B9600);
        tcsetattr(slave, TCSANOW, &settings);
    }

    m_master = master;
    m_slaveKeeper = slave;
    m_slavePath = name;
    m_lineNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
    connect(m_lineNotifier.get(), &QSocketNotifier::activated, this, &Simulator::OnLineReadable);
    return true;
}

void Simulator::ClosePort() {
    StopPacedInput();
    m_lineNotifier.reset();
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
    if (m_slaveKeeper >= 0) {
        ::close(m_slaveKeeper);
        m_slaveKeeper = -1;
    }
}

bool Simulator::PointLink(QString *error) {
    if (m_linkPath.isEmpty()) {
        return true;
    }
    struct stat info {};
    if (!m_linkMade && lstat(m_linkPath.constData(), &info) == 0 && !S_ISLNK(info.st_mode)) {
        *error = QStringLiteral("%1 exists and is not a symbolic link")
                     .arg(QString::fromLocal8Bit(m_linkPath));
        return false;
    }
    // Made under a temporary name and renamed over the old link, so a reader never finds the
    // path missing while it is re-pointed after a hang-up.
    const QByteArray temporary = m_linkPath + ".new" + QByteArray::number(getpid());
    ::unlink(temporary.constData());
    if (::symlink(m_slavePath.constData(), temporary.constData()) != 0 ||
        ::rename(temporary.constData(), m_linkPath.constData()) != 0) {
        *error = QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(m_linkPath),
                                              QString::fromLocal8Bit(strerror(errno)));
        ::unlink(temporary.constData());
        return false;
    }
    m_linkMade = true;
    return true;
}

void Simulator::RemoveLink() {
    if (!m_linkMade) {
        return;
    }
    char target[4096] = {};
    const ssize_t size = ::readlink(m_linkPath.constData(), target, sizeof target - 1);
    if (size > 0 && QByteArray(target, size) == m_slavePath) {
        ::unlink(m_linkPath.constData());
    }
    m_linkMade = false;
}

void Simulator::AnnouncePort() {
    Answer("PORT " + m_slavePath);
}

void Simulator::Answer(const QByteArray &line) {
    const QByteArray text = line + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
}

// --- the line -------------------------------------------------------------------------------

void Simulator::OnLineReadable() {
    if (m_pace) {
        // The first byte is only now on its way: it has arrived one byte's time from now.
        // Until the line falls quiet the timer takes the input, and the notifier, which
        // would fire for as long as anything is unread, rests.
        m_lineNotifier->setEnabled(false);
        m_inputArrivedNs = m_clock.nsecsElapsed();
        m_inputTick.start();
        return;
    }
    char buffer[4096];
    qsizetype got = 0;
    while (ReadLine(buffer, sizeof buffer, &got) && got > 0) {
        for (qsizetype i = 0; i < got; ++i) {
            Consume(buffer[i]);
        }
    }
}

void Simulator::TakePacedInput() {
    const qint64 now = m_clock.nsecsElapsed();
    const qsizetype allowed =
        static_cast<qsizetype>(std::min<qint64>(4096, (now - m_inputArrivedNs) / kByteNs));
    if (allowed <= 0) {
        return;
    }
    char buffer[4096];
    qsizetype got = 0;
    if (!ReadLine(buffer, allowed, &got)) {
        StopPacedInput();
        return;
    }
    // One byte at a time: each CR must see the settings that hold when it arrives.
    for (qsizetype i = 0; i < got && m_master >= 0; ++i) {
        m_inputArrivedNs += kByteNs;
        Consume(buffer[i]);
    }
    if (got < allowed && m_master >= 0) {
        // The line is quiet: wait for the next byte to be announced.
        StopPacedInput();
        m_lineNotifier->setEnabled(true);
    }
}

void Simulator::StopPacedInput() {
    m_inputTick.stop();
}

bool Simulator::ReadLine(char *buffer, qsizetype size, qsizetype *got) {
    *got = 0;
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            return true;
        }
        if (n <= 0) {
            // Cannot happen while we keep the slave side open; stop listening rather than
            // spin on a notifier that keeps firing.
            WarnErrno("reading the pseudo-terminal");
            m_lineNotifier->setEnabled(false);
            return false;
        }
        *got = n;
        return true;
    }
}

void Simulator::Consume(char c) {
    if (c == '\n') {
        return;
    }
    if (c == '\r') {
        NoteLineSettings();
        if (m_overlong > 0) {
            m_device->ReceiveOverlong(m_overlong, m_clock.elapsed());
            m_overlong = 0;
        } else {
            HandleLine();
        }
        m_lineBuffer.clear();
    } else if (m_overlong > 0) {
        ++m_overlong;
    } else if (m_lineBuffer.size() >= kMaxLine) {
        m_overlong = m_lineBuffer.size() + 1;
        m_lineBuffer.clear();
    } else {
        m_lineBuffer.append(c);
    }
}

void Simulator::NoteLineSettings() {
    // On Linux the master end reports the settings its slave end was given: what the program
    // set, or what its closing put back.
    termios settings{};
    if (tcgetattr(m_master, &settings) != 0) {
        m_lineSettings.append("unknown");
        return;
    }
    m_lineSettings.append(DescribeLineSettings(settings));
}

void Simulator::HandleLine() {
    Enqueue(m_device->Receive(m_lineBuffer, m_clock.elapsed()));
}

void Simulator::Enqueue(const QList<Output> &outputs) {
    if (outputs.isEmpty()) {
        return;
    }
    if (m_queue.empty()) {
        // The line was idle: the first byte starts now, not when the last one ended.
        m_lineFreeNs = std::max(m_lineFreeNs, m_clock.nsecsElapsed());
    }
    for (const Output &output : outputs) {
        m_queue.push_back(Pending{output});
    }
    Drain(false);
}

qint64 Simulator::WriteSome(const char *data, qsizetype size) {
    for (;;) {
        const ssize_t n = ::write(m_master, data, static_cast<size_t>(size));
        if (n >= 0) {
            return n;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EAGAIN) {
            return 0;
        }
        WarnErrno("writing the pseudo-terminal");
        return -1;
    }
}

void Simulator::Drain(bool fromTimer) {
    bool blocked = false;
    while (!m_queue.empty() && !blocked) {
        Pending &pending = m_queue.front();
        const QByteArray &bytes = pending.output.bytes;
        const char *rest = bytes.constData() + pending.done;
        const qsizetype left = bytes.size() - pending.done;
        const qint64 now = m_clock.nsecsElapsed();
        qint64 written = 0;

        switch (pending.output.kind) {
        case Output::Paced: {
            qsizetype allowed = left;
            if (m_pace) {
                allowed =
                    static_cast<qsizetype>(std::min<qint64>(left, (now - m_lineFreeNs) / kByteNs));
                if (allowed <= 0) {
                    blocked = true;
                    continue;
                }
            }
            written = WriteSome(rest, allowed);
            if (written > 0 && m_pace) {
                m_lineFreeNs += written * kByteNs;
            }
            break;
        }
        case Output::Echo:
            written = WriteSome(rest, left);
            break;
        case Output::Late:
            if (pending.notBeforeNs < 0) {
                pending.notBeforeNs =
                    now + static_cast<qint64>(pending.output.delayMs) * 1000 * 1000;
            }
            if (now < pending.notBeforeNs) {
                blocked = true;
                continue;
            }
            written = WriteSome(rest, left);
            // The line was held up by it: what follows starts now, not when it was due.
            m_lineFreeNs = std::max(m_lineFreeNs, now);
            break;
        case Output::Whole:
            if (m_pace && now < m_lineFreeNs + left * kByteNs) {
                blocked = true;
                continue;
            }
            written = WriteSome(rest, left);
            if (written > 0 && m_pace) {
                m_lineFreeNs += written * kByteNs;
            }
            break;
        case Output::OneByteAtATime:
            if (now < m_nextSingleNs || (m_pace && now < m_lineFreeNs + kByteNs)) {
                blocked = true;
                continue;
            }
            written = WriteSome(rest, 1);
            if (written > 0) {
                m_nextSingleNs = now + kSingleByteGapNs;
                m_lineFreeNs = now;
            }
            break;
        case Output::HangUp:
            if (pending.notBeforeNs < 0) {
                pending.notBeforeNs = std::max(now, m_lineFreeNs) + kHangUpDelayNs;
            }
            // Only from the timer: a hang-up replaces the notifiers, which must not happen
            // inside one of their own handlers.
            if (!fromTimer || now < pending.notBeforeNs) {
                blocked = true;
                continue;
            }
            HangUp();
            return;
        }

        if (written < 0) {
            m_queue.clear();
            break;
        }
        pending.done += written;
        if (pending.done >= bytes.size()) {
            m_queue.pop_front();
        } else if (written == 0) {
            // The pty holds tens of kilobytes that nobody took: no one is listening, and
            // like on a real line what we say now is lost. Keeping it would only hand stale
            // replies to whoever opens the port next.
            Warn("nobody reads the port; output dropped");
            m_queue.clear();
        } else {
            blocked = true;
        }
    }
    if (m_queue.empty()) {
        m_tick.stop();
    } else if (!m_tick.isActive()) {
        m_tick.start();
    }
}

void Simulator::HangUp() {
    m_queue.clear();
    m_tick.stop();
    ClosePort();
    m_lineBuffer.clear();
    m_overlong = 0;
    QString error;
    if (!OpenPort(&error) || !PointLink(&error)) {
        std::fprintf(stderr, "programator-devsim: no new port after the hang-up: %s\n",
                     qPrintable(error));
        Q_EMIT QuitRequested();
        return;
    }
    AnnouncePort();
}

// --- control --------------------------------------------------------------------------------

void Simulator::OnControlReadable() {
    char buffer[4096];
    // One read per notification: stdin may be a terminal we must not switch to non-blocking.
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (n <= 0) {
        m_controlNotifier->setEnabled(false);
        Q_EMIT QuitRequested();
        return;
    }
    m_controlBuffer.append(buffer, n);
    qsizetype end;
    while ((end = m_controlBuffer.indexOf('\n')) >= 0) {
        QByteArray line = m_controlBuffer.left(end);
        m_controlBuffer.remove(0, end + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        HandleCommand(line);
    }
    if (m_controlBuffer.size() > kMaxControlLine) {
        m_controlBuffer.clear();
        Answer("ERR line too long");
    }
}

void Simulator::HandleCommand(const QByteArray &line) {
    const QList<QByteArray> words = line.simplified().split(' ');
    const QByteArray command = words.value(0);
    const QByteArray name = words.value(1);
    const QByteArray value = words.value(2);
    const qsizetype count = words.size();

    if (command == "fault" && count == 2) {
        Fault fault;
        if (!ParseFault(name, &fault)) {
            Answer("ERR unknown fault mode; one of " + FaultNames());
            return;
        }
        m_device->SetFault(fault);
        Answer("OK");
    } else if (command == "get" && count == 2) {
        const QByteArray *block = m_device->BlockByName(name);
        if (block == nullptr) {
            Answer("ERR unknown block; one of encoder, master, slave");
            return;
        }
        Answer("OK " + block->toHex().toUpper());
    } else if (command == "set" && count == 3) {
        QByteArray *block = m_device->BlockByName(name);
        QByteArray bytes;
        if (block == nullptr) {
            Answer("ERR unknown block; one of encoder, master, slave");
        } else if (!DecodeHex(value, &bytes) || bytes.size() != Device::BlockSize(name)) {
            Answer("ERR the " + name + " block takes " +
                   QByteArray::number(2 * Device::BlockSize(name)) + " hex digits");
        } else {
            *block = bytes;
            Answer("OK");
        }
    } else if (command == "getcode" && count == 2) {
        const QByteArray *code = m_device->CodeByName(name);
        if (code == nullptr) {
            Answer("ERR unknown unit; one of encoder, gprs");
            return;
        }
        Answer("OK " + code->toHex().toUpper());
    } else if (command == "code" && count == 3) {
        QByteArray *code = m_device->CodeByName(name);
        QByteArray bytes;
        if (code == nullptr) {
            Answer("ERR unknown unit; one of encoder, gprs");
        } else if (value.size() != 8 || !DecodeHex(value, &bytes)) {
            Answer("ERR an access code is 8 hex digits");
        } else {
            *code = bytes;
            Answer("OK");
        }
    } else if (command == "received" && count == 1) {
        const QList<QByteArray> entries = m_device->ReceivedEntries();
        Answer(entries.isEmpty() ? QByteArray("OK") : "OK " + entries.join(';'));
    } else if (command == "settings" && count == 1) {
        Answer(m_lineSettings.isEmpty() ? QByteArray("OK") : "OK " + m_lineSettings.join(';'));
    } else if (command == "clear" && count == 1) {
        m_device->ClearReceived();
        m_lineSettings.clear();
        Answer("OK");
    } else if (command == "quit" && count == 1) {
        Answer("OK");
        Q_EMIT QuitRequested();
    } else {
        Answer("ERR unknown command; fault, get, set, getcode, code, received, settings, clear, "
               "quit");
    }
}

} // namespace Sim
