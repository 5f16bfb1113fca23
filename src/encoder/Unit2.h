#pragma once

// "Baza": the two base stations on the RS485 bus: their addresses, how often a message is
// repeated, and what the messages carry.

#include "EncoderSettings.h"

#include <QDialog>

class QButtonGroup;
class QShowEvent;

namespace Ui {
class TForm2;
}

class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(EncoderSettings &settings, QWidget *parent = nullptr);
    ~TForm2() override;

    // Fills the controls from the record; runs each time the dialog is shown.
    void FormActivate();
    void Button1Click(); // "Akceptuj": copies the controls back and closes
    void Button2Click(); // "Anuluj": closes without copying

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui::TForm2 *m_ui;
    EncoderSettings &m_settings;
    QButtonGroup *m_content1;
    QButtonGroup *m_content2;
    bool m_shownBefore = false;
};
