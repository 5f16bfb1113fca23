#include "Unit7.h"

#include "ui_Unit7.h"

TForm7::TForm7(SlaveSettings &settings, QWidget *parent)
    : SettingsDialog(parent), m_ui(std::make_unique<Ui::TForm7>()), m_settings(settings) {
    m_ui->setupUi(this);
    FinishSetup(QPoint(285, 220), m_ui->Button2, m_ui->Button1, m_ui->Button2);
}

// Out of line: Ui::TForm7 is complete only here.
TForm7::~TForm7() = default;

void TForm7::FormActivate() {
    SettingsToControls();
}

void TForm7::SettingsToControls() {
    m_ui->Edit1->setText(m_settings.GprsIp);
    m_ui->Edit2->setText(m_settings.GprsApn);
    m_ui->Edit3->setText(m_settings.GprsUser);
    m_ui->Edit4->setText(m_settings.GprsPassword);
    m_ui->Edit5->setText(m_settings.SimPin);
    m_ui->Edit6->setText(m_settings.PhoneNumber);
}

void TForm7::ControlsToSettings() {
    m_settings.GprsIp = m_ui->Edit1->text();
    m_settings.GprsApn = m_ui->Edit2->text();
    m_settings.GprsUser = m_ui->Edit3->text();
    m_settings.GprsPassword = m_ui->Edit4->text();
    m_settings.SimPin = m_ui->Edit5->text();
    m_settings.PhoneNumber = m_ui->Edit6->text();
}
