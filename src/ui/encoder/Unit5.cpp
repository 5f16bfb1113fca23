#include "Unit5.h"

#include "ui_Unit5.h"

TForm5::TForm5(EncoderSettings &settings, QWidget *parent)
    : SettingsDialog(parent), m_ui(std::make_unique<Ui::TForm5>()), m_settings(settings) {
    m_ui->setupUi(this);
    FinishSetup(QPoint(333, 281), m_ui->Button2, m_ui->Button1, m_ui->Button2);
}

// Out of line: Ui::TForm5 is complete only here.
TForm5::~TForm5() = default;

void TForm5::FormActivate() {
    m_ui->Edit1->setText(m_settings.InfoIntervalEngineOn);
    m_ui->Edit2->setText(m_settings.InfoIntervalEngineOff);
}

void TForm5::ControlsToSettings() {
    // Stored as typed: the numbers are checked when the block is written.
    m_settings.InfoIntervalEngineOn = m_ui->Edit1->text();
    m_settings.InfoIntervalEngineOff = m_ui->Edit2->text();
}
