// programator-devsim: a simulated tracking device on a pseudo-terminal, for end-to-end tests
// and for trying the program without hardware.

#include "Device.h"
#include "DeviceBlocks.h"
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both ends of one socket pair: the handler writes to element 0 and the event loop watches element
// 1. They are global because a signal handler takes no context argument, and they stay -1 until
// InstallTerminationHandlers fills them.
int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int) {
    // The value is irrelevant, since its arrival alone makes the other end readable.
    const char byte = 1;
    // Nothing else is safe in a signal handler; the event loop picks the byte up.
    [[maybe_unused]] const ssize_t ignored = ::write(g_signalPipe[0], &byte, 1);
}

// Turns SIGTERM and SIGINT into a normal quit of the event loop, so main still runs its code after
// exec(). The socket pair must exist before the handlers are registered, because
// OnTerminationSignal writes to it without checking. On false no handler has been installed.
bool InstallTerminationHandlers(QObject *context, QCoreApplication *app) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        return false;
    }
    // The context object owns the notifier as its QObject parent, so the watch ends when that
    // object is destroyed.
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, context);
    // A signal that comes before exec() is not lost: its byte waits in the socket and activates
    // the notifier once the loop runs. The byte is never read back, as the first activation
    // already ends the loop.
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app] { app->quit(); });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the handler are resumed where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A parent that went away must not kill us mid-way through a control answer; we notice
    // it as end of input and leave cleanly.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

// Reports on stderr, which keeps stdout for the PORT line and the command answers. It returns the
// exit status so that main can write "return Fail(...)".
int Fail(const QString &message) {
    std::fprintf(stderr, "programator-devsim: %s\n", qPrintable(message));
    return 2;
}

// The length is compared before decoding, so "F" fails for two digits without reaching DecodeHex.
// The decoded bytes are thrown away; callers that need them decode again.
bool IsHexOfLength(const QString &text, int digits) {
    QByteArray bytes;
    return text.size() == digits && Sim::DecodeHex(text.toLatin1(), &bytes);
}

// Lines "encoder=<hex>", "master=<hex>", "slave=<hex>"; blank lines and lines starting with
// '#' are skipped.
bool LoadBlocks(const QString &path, Sim::Device *device, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Counts blank and comment lines too, so the number in an error message matches the line in
    // the file.
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) {
            continue;
        }
        // For "slave = FF" this is 6, giving the name "slave" and the hex "FF" after trimming.
        const qsizetype equals = line.indexOf('=');
        const QByteArray name = line.left(equals).trimmed();
        const QByteArray hex = line.mid(equals + 1).trimmed();
        // A line without '=' gives -1 and one starting with '=' gives 0. Both skip the lookup and
        // end in the same error as an unknown name.
        QByteArray *block = equals > 0 ? device->BlockByName(name) : nullptr;
        QByteArray bytes;
        if (block == nullptr) {
            *error =
                QStringLiteral("%1:%2: expected encoder=, master= or slave=").arg(path).arg(number);
            return false;
        }
        // The size is compared in bytes, while the message doubles it because the user counts hex
        // digits.
        if (!Sim::DecodeHex(hex, &bytes) || bytes.size() != Sim::Device::BlockSize(name)) {
            *error = QStringLiteral("%1:%2: the %3 block takes %4 hex digits")
                         .arg(path)
                         .arg(number)
                         .arg(QString::fromLatin1(name))
                         .arg(2 * Sim::Device::BlockSize(name));
            return false;
        }
        *block = bytes;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("programator-devsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated tracking device on a pseudo-terminal (9600 8N1, CR-terminated hex frames).\n"
        "Prints \"PORT <path>\" first; then takes commands on stdin, one per line, each answered\n"
        "by one line \"OK[ <text>]\" or \"ERR <why>\":\n"
        "  fault <mode>              fault mode for the following reads (late-echo: for the\n"
        "                            following writes, each echo 30-200 ms late)\n"
        "  get <encoder|master|slave>          the block as hex\n"
        "  set <encoder|master|slave> <hex>    replace the block\n"
        "  getcode <encoder|gprs>    the unit's access code\n"
        "  code <encoder|gprs> <hex8>          set the unit's access code\n"
        "  received                  \"<ms> <kind> <length> <outcome>\" per received line, "
        "';'-joined\n"
        "  settings                  \"<speed> <data><parity><stop> <flow>\" per received line, "
        "as\n"
        "                            the port was set when its CR arrived, ';'-joined\n"
        "  clear                     forget the received lines and their settings\n"
        "  quit                      exit (so does end of input, SIGTERM and SIGINT)"));
    parser.addHelpOption();
    const QCommandLineOption linkOption(
        QStringLiteral("link"), QStringLiteral("Also make a symbolic link <path> to the port."),
        QStringLiteral("path"));
    const QCommandLineOption noPaceOption(
        QStringLiteral("no-pace"),
        QStringLiteral("Write and read at once instead of at 9600 baud."));
    // The default "none" means value() has text even without --fault, so ParseFault below runs on
    // every start.
    const QCommandLineOption faultOption(QStringLiteral("fault"),
                                         QStringLiteral("Start in fault mode <mode>: %1.")
                                             .arg(QString::fromLatin1(Sim::FaultNames())),
                                         QStringLiteral("mode"), QStringLiteral("none"));
    // Defined by hand because here --version takes a value, whereas Qt's built-in option of that
    // name prints the application version.
    const QCommandLineOption versionOption(
        QStringLiteral("version"),
        QStringLiteral("Slave version byte, two hex digits (default FF, the odometer layout; any "
                       "other value gives the basic layout)."),
        QStringLiteral("XX"), QStringLiteral("FF"));
    const QCommandLineOption encoderCodeOption(
        QStringLiteral("encoder-code"),
        QStringLiteral("Access code of the encoder/GPS unit, 8 hex digits (default the factory "
                       "code)."),
        QStringLiteral("code"));
    const QCommandLineOption gprsCodeOption(
        QStringLiteral("gprs-code"),
        QStringLiteral("Access code of the GPRS module, 8 hex digits (default the factory code)."),
        QStringLiteral("code"));
    const QCommandLineOption loadOption(
        QStringLiteral("load"),
        QStringLiteral("Read blocks from <file>: lines encoder=<hex>, master=<hex>, slave=<hex>."),
        QStringLiteral("file"));
    parser.addOptions({linkOption, noPaceOption, faultOption, versionOption, encoderCodeOption,
                       gprsCodeOption, loadOption});
    // Handles --help and unknown options by ending the program itself, so only the checks below go
    // through Fail.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty()) {
        return Fail(
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    }

    // Declared before the simulator, which keeps working on it through a pointer and is therefore
    // destroyed first.
    Sim::Device device;
    Sim::Fault fault;
    if (!Sim::ParseFault(parser.value(faultOption).toLatin1(), &fault)) {
        return Fail(
            QStringLiteral("--fault takes one of %1").arg(QString::fromLatin1(Sim::FaultNames())));
    }
    device.SetFault(fault);
    const QString version = parser.value(versionOption);
    // Two digits limit the number to 0 through 255, so the cast to quint8 below loses nothing.
    if (!IsHexOfLength(version, 2)) {
        return Fail(QStringLiteral("--version takes two hex digits"));
    }
    *device.BlockByName("slave") =
        Sim::DefaultSlaveBlock(static_cast<quint8>(version.toUInt(nullptr, 16)));
    const QList<std::pair<QCommandLineOption, QByteArray>> codeOptions{
        {encoderCodeOption, "encoder"}, {gprsCodeOption, "gprs"}};
    for (const auto &[option, unit] : codeOptions) {
        if (!parser.isSet(option)) {
            continue;
        }
        QByteArray code;
        // Eight digits decode to the four bytes stored as the code.
        if (!IsHexOfLength(parser.value(option), 8) ||
            !Sim::DecodeHex(parser.value(option).toLatin1(), &code)) {
            return Fail(QStringLiteral("--%1 takes 8 hex digits").arg(option.names().first()));
        }
        *device.CodeByName(unit) = code;
    }
    // Runs after --version has built the slave block, so a slave= line in the file replaces that
    // block, version byte included.
    if (parser.isSet(loadOption)) {
        QString error;
        if (!LoadBlocks(parser.value(loadOption), &device, &error)) {
            return Fail(error);
        }
    }

    Sim::Simulator simulator(&device, !parser.isSet(noPaceOption),
                             QFile::encodeName(parser.value(linkOption)));
    // Queued, so quit() runs from the event loop after the emitting code has returned, and a
    // request made before exec() still takes effect.
    QObject::connect(&simulator, &Sim::Simulator::QuitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Done before Start so that a signal arriving during start-up also leads to an orderly exit.
    if (!InstallTerminationHandlers(&simulator, &app)) {
        return Fail(QStringLiteral("cannot watch for termination signals"));
    }
    QString error;
    if (!simulator.Start(&error)) {
        return Fail(error);
    }
    // The quit command and the termination signals both end here, so the link is removed on either
    // route.
    const int result = app.exec();
    simulator.RemoveLink();
    return result;
}
