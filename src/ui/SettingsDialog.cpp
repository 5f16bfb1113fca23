#include "SettingsDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

void FitCaption(QWidget *caption) {
    const int wanted = caption->sizeHint().width();
    if (wanted > caption->width()) {
        caption->resize(wanted, caption->height());
    }
}

void FitCaptions(QWidget &window) {
    const auto widen = FitCaption;
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (!label->wordWrap()) {
            widen(label);
        }
    }
    for (QCheckBox *box : window.findChildren<QCheckBox *>()) {
        widen(box);
    }
    for (QRadioButton *button : window.findChildren<QRadioButton *>()) {
        widen(button);
    }
}

void PlaceWindow(QWidget &window, const QPoint &position) {
    window.setFixedSize(window.size());
    window.move(position);
    FitCaptions(window);
    // No button is a default button: Enter in a field must never start a command or close a
    // window behind the user's back.
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

SettingsDialog::SettingsDialog(QWidget *parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void SettingsDialog::FinishSetup(const QPoint &position, QWidget *firstFocus,
                                 QAbstractButton *acceptButton, QAbstractButton *cancelButton) {
    connect(acceptButton, &QAbstractButton::clicked, this, &SettingsDialog::Button1Click);
    connect(cancelButton, &QAbstractButton::clicked, this, &SettingsDialog::Button2Click);
    PlaceWindow(*this, position);
    // The first opening starts here; later openings keep wherever the user left off.
    if (firstFocus != nullptr) {
        firstFocus->setFocus();
    }
}

void SettingsDialog::Button1Click() {
    ControlsToSettings();
    accept();
}

void SettingsDialog::Button2Click() {
    reject();
}

void SettingsDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A window restored by the system is not a new opening: keep what the user has typed.
    if (!event->spontaneous()) {
        FormActivate();
    }
}

void SettingsDialog::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
