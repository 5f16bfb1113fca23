/*
 * Names and titles the dialog; the caller's settings, held by reference, must outlive it.
 */
#include "Unit10.h"

TForm10::TForm10(SlaveSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("Licznik km"));
}
