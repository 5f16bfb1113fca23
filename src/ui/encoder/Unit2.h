#pragma once

// "Baza": the two base stations on the RS485 bus: their addresses, how often a message is
// repeated, and what the messages carry.

#include "encoder/EncoderSettings.h"

#include "ui/SettingsDialog.h"

#include <memory>

class QButtonGroup;

namespace Ui {
class TForm2;
}

class TForm2 : public SettingsDialog {
    Q_OBJECT
public:
    explicit TForm2(EncoderSettings &settings, QWidget *parent = nullptr);
    ~TForm2() override;

    // Fills the controls from the record; runs each time the dialog is shown.
    void FormActivate() override;
    // Copies the controls back into the record; runs when the user accepts.
    void ControlsToSettings() override;

private:
    std::unique_ptr<Ui::TForm2> m_ui;
    EncoderSettings &m_settings;
    QButtonGroup *m_content1;
    QButtonGroup *m_content2;
};
