#pragma once

// "RS485->GPRS": routing of the eight RS485 bus addresses to an IP address and a port.
// The texts are edited as typed; they are examined only when the master block is written.

#include "master/MasterSettings.h"

#include "ui/SettingsDialog.h"

#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class TForm6;
}

class TForm6 : public SettingsDialog {
    Q_OBJECT
public:
    explicit TForm6(MasterSettings &settings, QWidget *parent = nullptr);
    ~TForm6() override;

    void FormActivate() override;
    void SettingsToControls();
    void ControlsToSettings() override;

private:
    std::unique_ptr<Ui::TForm6> m_ui;
    MasterSettings &m_settings;
    // Row i: the address and port fields of RS485 address 0x0i.
    std::array<QLineEdit *, 8> m_addressFields{};
    std::array<QLineEdit *, 8> m_portFields{};
};
