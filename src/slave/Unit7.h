#pragma once

// "Sieć GPRS": the GPRS connection parameters of the slave block (IP, APN, user name,
// password, PIN, telephone number), edited between a slave read and a slave write.

#include "SlaveSettings.h"

#include <QDialog>

namespace Ui {
class TForm7;
}

class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(SlaveSettings &settings, QWidget *parent = nullptr);
    ~TForm7() override;

    void FormActivate();
    void SettingsToControls();
    void ControlsToSettings();
    void Button1Click(); // "Akceptuj"
    void Button2Click(); // "Anuluj"

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::TForm7 *m_ui;
    SlaveSettings &m_settings;
};
