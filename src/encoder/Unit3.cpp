#include "Unit3.h"

#include "ui_Unit3.h"

#include <QButtonGroup>
#include <QShowEvent>

TForm3::TForm3(EncoderSettings &settings, QWidget *parent)
    : QDialog(parent), m_ui(new Ui::TForm3), m_settings(settings), m_mode(new QButtonGroup(this)) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    move(373, 301);
    m_mode->addButton(m_ui->RadioGroup1Item0, 0);
    m_mode->addButton(m_ui->RadioGroup1Item1, 1);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
}

TForm3::~TForm3() {
    delete m_ui;
}

void TForm3::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A window restored by the system is not a new opening: keep the user's choice.
    if (event->spontaneous()) {
        return;
    }
    FormActivate();
    if (!m_shownBefore) {
        m_shownBefore = true;
        m_ui->Button2->setFocus();
    }
}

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

void TForm3::Button1Click() {
    m_settings.GpsMode = m_mode->checkedId();
    accept();
}

void TForm3::Button2Click() {
    reject();
}
