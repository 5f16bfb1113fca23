#pragma once

// "Pakiet informacyjny": how often, in minutes, the device sends its information packet with
// the engine on and with the engine off.

#include "encoder/EncoderSettings.h"

#include "ui/SettingsDialog.h"

#include <memory>

namespace Ui {
class TForm5;
}

class TForm5 : public SettingsDialog {
    Q_OBJECT
public:
    explicit TForm5(EncoderSettings &settings, QWidget *parent = nullptr);
    ~TForm5() override;

    // Fills the controls from the record; runs each time the dialog is shown.
    void FormActivate() override;
    // Copies the controls back into the record; runs when the user accepts.
    void ControlsToSettings() override;

private:
    std::unique_ptr<Ui::TForm5> m_ui;
    EncoderSettings &m_settings;
};
