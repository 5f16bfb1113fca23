#include "Unit6.h"

TForm6::TForm6(MasterSettings &settings, QWidget *parent) : QDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("RS485->GPRS"));
}
