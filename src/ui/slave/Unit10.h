#pragma once

// "Licznik km": the odometer settings of version FF devices (drift length and width, autosave
// time, odometer reading), each shown live in metres, minutes or kilometres.

#include "slave/SlaveSettings.h"

#include "ui/SettingsDialog.h"

#include <memory>

class QLabel;
class QLineEdit;

namespace Ui {
class TForm10;
}

class TForm10 : public SettingsDialog {
    Q_OBJECT
public:
    explicit TForm10(SlaveSettings &settings, QWidget *parent = nullptr);
    ~TForm10() override;

    void FormActivate() override;
    void SettingsToControls();
    void ControlsToSettings() override;
    // Recompute one result label from its edit field.
    void Edit1Change(); // drift length -> metres
    void Edit4Change(); // drift width -> metres
    void Edit2Change(); // autosave time -> minutes
    void Edit3Change(); // odometer -> kilometres

private:
    // The field's integer, or false after the standard error box; the label then stays.
    bool ReadInteger(const QLineEdit *edit, qint32 &value);
    // The same for the odometer, whose four unsigned bytes reach past signed 32 bits.
    bool ReadWideInteger(const QLineEdit *edit, qint64 &value);

    std::unique_ptr<Ui::TForm10> m_ui;
    SlaveSettings &m_settings;
};
