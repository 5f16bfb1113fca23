// programator-plainwindow: the yardstick for the launch figure. The port window's content built
// the plainest way: a group box of eight radio buttons and two push buttons, in the program's
// font and style, and nothing else (no serial port, no history, no other window). Launched the
// same way as the program, side by side on one machine in one run, it pays what every window
// with text pays for its fonts and style, so the ratio of the two shows only what the program
// does besides.

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    // The program's look: an 8-point sans font, Fusion, group box captions on the frame line.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setLetterSpacing(QFont::PercentageSpacing, 96);
    QApplication::setFont(font);
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(style);
    }
    app.setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 6px; padding: 0px 2px; }"));

    QDialog window;
    window.setWindowTitle(QStringLiteral(PROGRAMATOR_PLAIN_WINDOW_TITLE));
    window.resize(196, 170);
    auto *group = new QGroupBox(QStringLiteral("Wybierz port"), &window);
    group->setGeometry(8, 8, 97, 145);
    for (int i = 0; i < 8; ++i) {
        auto *radio = new QRadioButton(QStringLiteral("COM %1").arg(i + 1), group);
        radio->setGeometry(8, 18 + 15 * i, 80, 15);
        radio->setChecked(i == 0);
    }
    auto *accept = new QPushButton(QStringLiteral("Akceptuj"), &window);
    accept->setGeometry(114, 13, 75, 17);
    auto *cancel = new QPushButton(QStringLiteral("Anuluj"), &window);
    cancel->setGeometry(114, 53, 75, 17);
    window.show();
    return QApplication::exec();
}
