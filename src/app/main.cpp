#include "Application.h"
#include "Unit9.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Programator"));
    ApplyLookAndFeel(app);
    Programator programator;
    programator.Form9().show();
    return QApplication::exec();
}
