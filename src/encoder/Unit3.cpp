#include "Unit3.h"

TForm3::TForm3(EncoderSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("GPS"));
}
