#include "Application.h"
#include "Unit9.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstring>

namespace {

// --help and --version are answered before any window exists, so they work on a console
// without a display (and the manual page can be made from them). Every other argument goes to
// QApplication as it always did, Qt's own options (-platform, -style...) included.
bool AsksForHelpOrVersion(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(argv[i], option) == 0) {
                return true;
            }
        }
    }
    return false;
}

int AnswerHelpOrVersion(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("programator"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROGRAMATOR_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Configures a vehicle tracking device over a serial line: reads its three configuration\n"
        "blocks (encoder/GPS, GPRS master, GPRS slave), edits them in dialogs and writes them\n"
        "back with an access code. It starts with the port window; the programming window\n"
        "follows.\n"
        "\n"
        "Environment:\n"
        "  PROGRAMATOR_COM<n>        the device that COM<n> opens (default /dev/ttyS<n-1>)\n"
        "  PROGRAMATOR_FACTORY_CODE  the factory default access code, 8 hex digits\n"
        "                            (default 52617384)\n"
        "  PROGRAMATOR_HISTORY       where the reads and writes are recorded: an SQLite\n"
        "                            file, postgresql://user@host[:port]/dbname, or off\n"
        "                            (default history.sqlite in the user's data folder)"));
    parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    // Errors are not ours to report: the other arguments may well be Qt's own options, which
    // a window start would take.
    parser.parse(QCoreApplication::arguments());
    if (parser.isSet(versionOption)) {
        parser.showVersion();
    }
    parser.showHelp(0);
}

} // namespace

int main(int argc, char *argv[]) {
    if (AsksForHelpOrVersion(argc, argv)) {
        return AnswerHelpOrVersion(argc, argv);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Programator"));
    ApplyLookAndFeel(app);
    Programator programator;
    programator.ShowPortWindow();
    return QApplication::exec();
}
