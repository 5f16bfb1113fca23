// programator-cli: the device session of the window, on the command line. Reads, writes with
// read-back verification, verifies and compares device configurations kept as profiles.

#include "CommandLine.h"
#include "Language.h"
#include "Output.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

int main(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    // A PDF label is painted with Qt GUI, which needs its application object; every other run
    // starts without it, and with no display. Offscreen paints without one.
    std::unique_ptr<QCoreApplication> app;
    if (WantsPdfLabel(arguments)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("programator-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PROGRAMATOR_VERSION));
    InstallCliLanguage();
    std::function<int()> run;
    try {
        run = ParseCommandLine(QCoreApplication::arguments());
    } catch (const UsageError &error) {
        PrintErr(QStringLiteral("programator-cli: ") + error.Message);
        return kExitUsage;
    }
    return run();
}
