#include "Unit6.h"

#include "ui_Unit6.h"

TForm6::TForm6(MasterSettings &settings, QWidget *parent)
    : SettingsDialog(parent), m_ui(std::make_unique<Ui::TForm6>()), m_settings(settings) {
    m_ui->setupUi(this);
    // A lowered line one pixel high shows only its shadow edge: a plain line in the shadow
    // colour.
    QPalette bevel = m_ui->Bevel1->palette();
    bevel.setColor(QPalette::WindowText, bevel.color(QPalette::Dark));
    m_ui->Bevel1->setPalette(bevel);
    m_addressFields = {m_ui->Edit1, m_ui->Edit2, m_ui->Edit3, m_ui->Edit4,
                       m_ui->Edit5, m_ui->Edit6, m_ui->Edit7, m_ui->Edit8};
    m_portFields = {m_ui->Edit9,  m_ui->Edit10, m_ui->Edit11, m_ui->Edit12,
                    m_ui->Edit13, m_ui->Edit14, m_ui->Edit15, m_ui->Edit16};
    FinishSetup(QPoint(311, 146), m_ui->Button2, m_ui->Button1, m_ui->Button2);
}

// Out of line: Ui::TForm6 is complete only here.
TForm6::~TForm6() = default;

void TForm6::FormActivate() {
    SettingsToControls();
}

void TForm6::SettingsToControls() {
    for (std::size_t i = 0; i < m_addressFields.size(); ++i) {
        m_addressFields[i]->setText(m_settings.RouteAddress[i]);
        m_portFields[i]->setText(m_settings.RoutePort[i]);
    }
}

void TForm6::ControlsToSettings() {
    for (std::size_t i = 0; i < m_addressFields.size(); ++i) {
        m_settings.RouteAddress[i] = m_addressFields[i]->text();
        m_settings.RoutePort[i] = m_portFields[i]->text();
    }
}
