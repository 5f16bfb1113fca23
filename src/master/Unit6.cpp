#include "Unit6.h"

#include "ui_Unit6.h"

#include <QKeyEvent>

TForm6::TForm6(MasterSettings &settings, QWidget *parent)
    : QDialog(parent), m_ui(new Ui::TForm6), m_settings(settings) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    move(311, 146);
    // A lowered line one pixel high shows only its shadow edge: a plain line in the shadow
    // colour.
    QPalette bevel = m_ui->Bevel1->palette();
    bevel.setColor(QPalette::WindowText, bevel.color(QPalette::Dark));
    m_ui->Bevel1->setPalette(bevel);
    m_addressFields = {m_ui->Edit1, m_ui->Edit2, m_ui->Edit3, m_ui->Edit4,
                       m_ui->Edit5, m_ui->Edit6, m_ui->Edit7, m_ui->Edit8};
    m_portFields = {m_ui->Edit9,  m_ui->Edit10, m_ui->Edit11, m_ui->Edit12,
                    m_ui->Edit13, m_ui->Edit14, m_ui->Edit15, m_ui->Edit16};
    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TForm6::Button2Click);
    // Until the user moves it, the first opening starts on "Anuluj"; later openings keep
    // whatever field was focused last.
    m_ui->Button2->setFocus();
}

TForm6::~TForm6() {
    delete m_ui;
}

void TForm6::showEvent(QShowEvent *event) {
    FormActivate();
    QDialog::showEvent(event);
}

void TForm6::keyPressEvent(QKeyEvent *event) {
    // Neither button is a cancel button: Escape leaves the dialog open, edits and all.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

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

void TForm6::Button1Click() {
    ControlsToSettings();
    accept();
}

void TForm6::Button2Click() {
    reject();
}
