/*
 * Titles an otherwise empty dialog and keeps a reference to the caller's settings.
 */
#include "Unit4.h"

TForm4::TForm4(EncoderSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Wejścia i wyjścia"));
}
