/*
 * Takes the process from its arguments to the event loop: language, command line, job setup, then
 * the window. A wrong argument count or a setup error ends in a message box before any window
 * exists.
 */
#include "StationMain.h"

#include "StationLanguage.h"
#include "StationSetup.h"
#include "StationWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMessageBox>

namespace {

// Blocks until the box is closed, then gives the exit status for a refused start.
int Refuse(const QString &text) {
    QMessageBox box(QMessageBox::Critical,
                    QCoreApplication::translate("Station", "Stanowisko produkcyjne"), text,
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("JobRefusedBox"));
    box.exec();
    return 2;
}

} // namespace

int RunStation(const QStringList &arguments) {
    // Must precede the parser, whose descriptions are translated as they are set.
    InstallStationLanguage();
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "Station",
        "Stanowisko produkcyjne: programuje urządzenia w gniazdach według pliku zadania, "
        "weryfikuje je odczytem i drukuje etykietę każdego dobrego."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("JOB"),
        QCoreApplication::translate("Station",
                                    "Plik zadania (JSON); przykład zapisuje programator-cli "
                                    "station-job --init PLIK."));
    // Ends the process itself for help, version or an unknown option.
    parser.process(arguments);
    if (parser.positionalArguments().size() != 1) {
        return Refuse(QCoreApplication::translate("Station", "Podaj jeden plik zadania."));
    }
    // Declared before the window, so it is destroyed after it.
    std::unique_ptr<StationSetup> setup;
    try {
        setup = PrepareStation(parser.positionalArguments().constFirst());
    } catch (const StationSetupError &error) {
        return Refuse(
            QCoreApplication::translate("Station", "Zadanie %1 nie może być wykonane:\n%2")
                .arg(parser.positionalArguments().constFirst(), StationSetupErrorText(error)));
    }
    StationWindow window(*setup);
    window.resize(1100, 760);
    window.show();
    window.Start();
    return QApplication::exec();
}
