#include "StationMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

int RunStation(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QApplication::translate("Station", "Stanowisko produkcyjne: programuje urządzenia "
                                           "w gniazdach według pliku zadania."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("JOB"),
                                 QApplication::translate("Station", "Plik zadania (JSON)."));
    parser.process(arguments);
    if (parser.positionalArguments().size() != 1) {
        QMessageBox::critical(nullptr, QApplication::applicationName(),
                              QApplication::translate("Station", "Podaj jeden plik zadania."));
        return 2;
    }
    return 0;
}
