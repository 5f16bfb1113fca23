#include "Unit10.h"

#include "ui_Unit10.h"

#include "link/TextHelpers.h"
#include "slave/OdometerUnits.h"
#include "ui/MessageBoxes.h"

#include <QLocale>

TForm10::TForm10(SlaveSettings &settings, QWidget *parent)
    : SettingsDialog(parent), m_ui(std::make_unique<Ui::TForm10>()), m_settings(settings) {
    m_ui->setupUi(this);
    // textChanged fires for typing and for SettingsToControls, but not when a text is set to
    // what the field already holds, so reopening with unchanged settings keeps the labels.
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, &TForm10::Edit1Change);
    connect(m_ui->Edit4, &QLineEdit::textChanged, this, &TForm10::Edit4Change);
    connect(m_ui->Edit2, &QLineEdit::textChanged, this, &TForm10::Edit2Change);
    connect(m_ui->Edit3, &QLineEdit::textChanged, this, &TForm10::Edit3Change);
    FinishSetup(QPoint(287, 259), m_ui->Edit1, m_ui->Button1, m_ui->Button2);
}

// Out of line: Ui::TForm10 is complete only here.
TForm10::~TForm10() = default;

void TForm10::FormActivate() {
    SettingsToControls();
}

void TForm10::SettingsToControls() {
    m_ui->Edit1->setText(m_settings.DriftLength);
    m_ui->Edit4->setText(m_settings.DriftWidth);
    m_ui->Edit2->setText(m_settings.AutosaveTime);
    m_ui->Edit3->setText(m_settings.Odometer);
}

void TForm10::ControlsToSettings() {
    m_settings.DriftLength = m_ui->Edit1->text();
    m_settings.DriftWidth = m_ui->Edit4->text();
    m_settings.AutosaveTime = m_ui->Edit2->text();
    m_settings.Odometer = m_ui->Edit3->text();
}

bool TForm10::ReadInteger(const QLineEdit *edit, qint32 &value) {
    try {
        value = IntegerFromText(edit->text());
        return true;
    } catch (const ConversionError &error) {
        ShowErrorBox(this, error);
        return false;
    }
}

bool TForm10::ReadWideInteger(const QLineEdit *edit, qint64 &value) {
    try {
        value = WideIntegerFromText(edit->text());
        return true;
    } catch (const ConversionError &error) {
        ShowErrorBox(this, error);
        return false;
    }
}

void TForm10::Edit1Change() {
    qint32 steps = 0;
    if (ReadInteger(m_ui->Edit1, steps)) {
        m_ui->Label5->setText(DriftLengthText(steps, QLocale()));
        FitCaption(m_ui->Label5);
    }
}

void TForm10::Edit4Change() {
    qint32 steps = 0;
    if (ReadInteger(m_ui->Edit4, steps)) {
        m_ui->Label6->setText(DriftWidthText(steps, QLocale()));
        FitCaption(m_ui->Label6);
    }
}

void TForm10::Edit2Change() {
    qint32 quarterSeconds = 0;
    if (ReadInteger(m_ui->Edit2, quarterSeconds)) {
        m_ui->Label7->setText(AutosaveTimeText(quarterSeconds));
        FitCaption(m_ui->Label7);
    }
}

void TForm10::Edit3Change() {
    qint64 eighthMetres = 0;
    if (ReadWideInteger(m_ui->Edit3, eighthMetres)) {
        m_ui->Label8->setText(OdometerText(eighthMetres));
        FitCaption(m_ui->Label8);
    }
}
