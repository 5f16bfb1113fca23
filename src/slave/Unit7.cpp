/*
 * Names and titles the dialog; the caller's settings, held by reference, must outlive it.
 */
#include "Unit7.h"

TForm7::TForm7(SlaveSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("Sieć GPRS"));
}
