#include "Unit8.h"

#include "ui_Unit8.h"

TForm8::TForm8(MasterSettings &settings, QWidget *parent)
    : SettingsDialog(parent), m_ui(std::make_unique<Ui::TForm8>()), m_settings(settings) {
    m_ui->setupUi(this);
    FinishSetup(QPoint(336, 228), m_ui->Button2, m_ui->Button1, m_ui->Button2);
}

// Out of line: Ui::TForm8 is complete only here.
TForm8::~TForm8() = default;

void TForm8::FormActivate() {
    SettingsToControls();
}

void TForm8::SettingsToControls() {
    m_ui->Edit1->setText(m_settings.NetTestInterval);
    m_ui->Edit2->setText(m_settings.NetTestAddress);
}

void TForm8::ControlsToSettings() {
    m_settings.NetTestInterval = m_ui->Edit1->text();
    m_settings.NetTestAddress = m_ui->Edit2->text();
}
