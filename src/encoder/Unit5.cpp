/*
 * Names and titles a bare dialog; the settings it refers to must outlive it.
 */
#include "Unit5.h"

TForm5::TForm5(EncoderSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Pakiet informacyjny"));
}
