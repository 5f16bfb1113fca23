#pragma once

// "Wejścia i wyjścia": which of the six inputs are used and which are normally open, and the
// state of the two outputs after power-on.

#include "encoder/EncoderSettings.h"

#include "ui/SettingsDialog.h"

#include <array>
#include <memory>

class QCheckBox;

namespace Ui {
class TForm4;
}

class TForm4 : public SettingsDialog {
    Q_OBJECT
public:
    explicit TForm4(EncoderSettings &settings, QWidget *parent = nullptr);
    ~TForm4() override;

    // Fills the controls from the record; runs each time the dialog is shown.
    void FormActivate() override;
    // Copies the controls back into the record; runs when the user accepts.
    void ControlsToSettings() override;

private:
    std::unique_ptr<Ui::TForm4> m_ui;
    EncoderSettings &m_settings;
    // Indexed by bit number; bits 0 and 7 have no control and are never touched.
    std::array<QCheckBox *, 8> m_used{};
    std::array<QCheckBox *, 8> m_normallyOpen{};
};
