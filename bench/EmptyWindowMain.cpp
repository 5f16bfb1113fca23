// programator-emptywindow: the yardstick for the launch figure. An empty Qt Widgets window,
// built like the program (same Qt, same build type) and launched the same way, so the launch
// of the port window can be compared with it side by side on one machine in one run.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral(PROGRAMATOR_EMPTY_WINDOW_TITLE));
    // The port window's size, so both draw as much background.
    window.resize(204, 197);
    window.show();
    return QApplication::exec();
}
