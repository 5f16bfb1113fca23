#include "Unit8.h"

TForm8::TForm8(MasterSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Test"));
}
