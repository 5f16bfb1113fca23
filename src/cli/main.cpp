// programator-cli: the device session of the window, on the command line. Reads, writes with
// read-back verification, verifies and compares device configurations kept as profiles.

#include "CommandLine.h"
#include "Language.h"
#include "Output.h"

#include <QCoreApplication>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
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
