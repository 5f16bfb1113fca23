#pragma once

// "GPS": switches the GPS receiver off or on.

#include "EncoderSettings.h"

#include <QDialog>

class QButtonGroup;
class QShowEvent;

namespace Ui {
class TForm3;
}

class TForm3 : public QDialog {
    Q_OBJECT
public:
    explicit TForm3(EncoderSettings &settings, QWidget *parent = nullptr);
    ~TForm3() override;

    // Fills the controls from the record; runs each time the dialog is shown.
    void FormActivate();
    void Button1Click(); // "Akceptuj": copies the controls back and closes
    void Button2Click(); // "Anuluj": closes without copying

protected:
    void showEvent(QShowEvent *event) override;

private:
    Ui::TForm3 *m_ui;
    EncoderSettings &m_settings;
    QButtonGroup *m_mode;
    bool m_shownBefore = false;
};
