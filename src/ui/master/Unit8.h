#pragma once

// "Test": how often the GPRS network test runs and which IP address it uses. The texts are
// edited as typed; they are examined only when the master block is written.

#include "master/MasterSettings.h"

#include "ui/SettingsDialog.h"

#include <memory>

namespace Ui {
class TForm8;
}

class TForm8 : public SettingsDialog {
    Q_OBJECT
public:
    explicit TForm8(MasterSettings &settings, QWidget *parent = nullptr);
    ~TForm8() override;

    void FormActivate() override;
    void SettingsToControls();
    void ControlsToSettings() override;

private:
    std::unique_ptr<Ui::TForm8> m_ui;
    MasterSettings &m_settings;
};
