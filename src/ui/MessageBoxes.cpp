/*
 * Each box is built on the stack, given an object name and run with exec(), which blocks until the
 * user closes it. The overload for a refusal only turns the error into text and passes it on, so
 * both error forms raise the same box. Only the question returns a result.
 */
#include "MessageBoxes.h"

#include "ui/FieldCaptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

void ShowErrorBox(QWidget *parent, const QString &message) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Programator"), message, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

void ShowErrorBox(QWidget *parent, const ConversionError &error) {
    ShowErrorBox(parent, ErrorBoxText(error));
}

void ShowPortBusyBox(QWidget *parent, const QString &reason) {
    // The beep comes first because exec() blocks: placed after it, the sound would wait until the
    // box was closed.
    QApplication::beep();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Błąd"),
                    QStringLiteral("Wybrany port jest zajęty"), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("PortBusyBox"));
    box.setInformativeText(reason);
    box.exec();
}

void ShowMessage(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Programator"), text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

bool AskYesNo(QWidget *parent, const QString &text, const QString &objectName) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Programator"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(objectName);
    // Relabelling leaves the button's result code alone, so exec() still answers Yes or No.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Tak"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Nie"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
