/*
 * Copies input flags and two output states between an EncoderSettings record and check boxes. Two
 * arrays, filled once the widgets exist, hold the input boxes under the record's own bit numbers,
 * so loading and storing run the same loop in opposite directions.
 */
#include "Unit4.h"

#include "ui_Unit4.h"

namespace {

// Input "6" (the engine) is bit 1 ... input "1" is bit 6.
constexpr size_t kFirstBit = 1;
constexpr size_t kLastBit = 6;

} // namespace

TForm4::TForm4(EncoderSettings &settings, QWidget *parent)
    : SettingsDialog(parent), m_ui(std::make_unique<Ui::TForm4>()), m_settings(settings) {
    m_ui->setupUi(this);
    // The null at the front keeps position equal to bit number: CheckBox2 is bit 1, CheckBox7 bit
    // 6. A loop reaching 0 or 7 would dereference null.
    m_used = {nullptr,         m_ui->CheckBox2, m_ui->CheckBox3, m_ui->CheckBox4,
              m_ui->CheckBox5, m_ui->CheckBox6, m_ui->CheckBox7, nullptr};
    m_normallyOpen = {nullptr,          m_ui->CheckBox10, m_ui->CheckBox11, m_ui->CheckBox12,
                      m_ui->CheckBox13, m_ui->CheckBox14, m_ui->CheckBox15, nullptr};
    FinishSetup(QPoint(373, 221), m_ui->Button2, m_ui->Button1, m_ui->Button2);
}

// Out of line: Ui::TForm4 is complete only here.
TForm4::~TForm4() = default;

void TForm4::FormActivate() {
    for (size_t bit = kFirstBit; bit <= kLastBit; ++bit) {
        m_used[bit]->setChecked(m_settings.InputUsed[bit]);
        m_normallyOpen[bit]->setChecked(m_settings.InputNormallyOpen[bit]);
    }
    m_ui->CheckBox17->setChecked(m_settings.Output1PowerOnState);
    m_ui->CheckBox18->setChecked(m_settings.Output2PowerOnState);
}

void TForm4::ControlsToSettings() {
    for (size_t bit = kFirstBit; bit <= kLastBit; ++bit) {
        // Bits 0 and 7 keep whatever the record already held.
        m_settings.InputUsed[bit] = m_used[bit]->isChecked();
        m_settings.InputNormallyOpen[bit] = m_normallyOpen[bit]->isChecked();
    }
    m_settings.Output1PowerOnState = m_ui->CheckBox17->isChecked();
    m_settings.Output2PowerOnState = m_ui->CheckBox18->isChecked();
}
