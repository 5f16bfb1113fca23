#pragma once

// "Sieć GPRS": the GPRS connection parameters of the slave block (IP, APN, user name,
// password, PIN, telephone number), edited between a slave read and a slave write.

#include "slave/SlaveSettings.h"

#include "ui/SettingsDialog.h"

#include <memory>

namespace Ui {
class TForm7;
}

class TForm7 : public SettingsDialog {
    Q_OBJECT
public:
    explicit TForm7(SlaveSettings &settings, QWidget *parent = nullptr);
    ~TForm7() override;

    void FormActivate() override;
    void SettingsToControls();
    void ControlsToSettings() override;

private:
    std::unique_ptr<Ui::TForm7> m_ui;
    SlaveSettings &m_settings;
};
