#include "Unit3.h"

#include "ui_Unit3.h"

#include <QButtonGroup>

TForm3::TForm3(EncoderSettings &settings, QWidget *parent)
    : SettingsDialog(parent), m_ui(std::make_unique<Ui::TForm3>()), m_settings(settings),
      m_mode(new QButtonGroup(this)) {
    m_ui->setupUi(this);
    m_mode->addButton(m_ui->RadioGroup1Item0, 0);
    m_mode->addButton(m_ui->RadioGroup1Item1, 1);
    FinishSetup(QPoint(373, 301), m_ui->Button2, m_ui->Button1, m_ui->Button2);
}

// Out of line: Ui::TForm3 is complete only here.
TForm3::~TForm3() = default;

void TForm3::FormActivate() {
    // -1 selects nothing; the device code 2 has no item of its own and shows as the last one.
    if (m_settings.GpsMode < 0) {
        m_mode->setExclusive(false);
        m_ui->RadioGroup1Item0->setChecked(false);
        m_ui->RadioGroup1Item1->setChecked(false);
        m_mode->setExclusive(true);
    } else {
        m_mode->button(qMin(m_settings.GpsMode, 1))->setChecked(true);
    }
}

void TForm3::ControlsToSettings() {
    m_settings.GpsMode = m_mode->checkedId();
}
