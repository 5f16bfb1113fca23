#include "Unit8.h"

#include "ui_Unit8.h"

#include <QKeyEvent>

TForm8::TForm8(MasterSettings &settings, QWidget *parent)
    : QDialog(parent), m_ui(new Ui::TForm8), m_settings(settings) {
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    move(336, 228);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TForm8::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TForm8::Button2Click);
    // Until the user moves it, the first opening starts on "Anuluj"; later openings keep
    // whatever field was focused last.
    m_ui->Button2->setFocus();
}

TForm8::~TForm8() {
    delete m_ui;
}

void TForm8::showEvent(QShowEvent *event) {
    FormActivate();
    QDialog::showEvent(event);
}

void TForm8::keyPressEvent(QKeyEvent *event) {
    // Neither button is a cancel button: Escape leaves the dialog open, edits and all.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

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

void TForm8::Button1Click() {
    ControlsToSettings();
    accept();
}

void TForm8::Button2Click() {
    reject();
}
