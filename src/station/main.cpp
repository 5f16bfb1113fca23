// programator-station: the operator's window over a production job's slots.

#include "StationMain.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("programator-station"));
    QApplication::setApplicationVersion(QStringLiteral(PROGRAMATOR_VERSION));
    return RunStation(QApplication::arguments());
}
