/*
 * Sets up the "Baza" dialog around the caller's settings, which must outlive it.
 */
#include "Unit2.h"

TForm2::TForm2(EncoderSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Baza"));
}
