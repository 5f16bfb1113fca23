#pragma once

// "GPS": switches the GPS receiver off or on.

#include "encoder/EncoderSettings.h"

#include "ui/SettingsDialog.h"

#include <memory>

class QButtonGroup;

namespace Ui {
class TForm3;
}

class TForm3 : public SettingsDialog {
    Q_OBJECT
public:
    explicit TForm3(EncoderSettings &settings, QWidget *parent = nullptr);
    ~TForm3() override;

    // Fills the controls from the record; runs each time the dialog is shown.
    void FormActivate() override;
    // Copies the controls back into the record; runs when the user accepts.
    void ControlsToSettings() override;

private:
    std::unique_ptr<Ui::TForm3> m_ui;
    EncoderSettings &m_settings;
    QButtonGroup *m_mode;
};
