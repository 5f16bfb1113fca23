#pragma once

// Placeholder until the dialog's own controls are built.

#include "EncoderSettings.h"

#include <QDialog>

class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(EncoderSettings &settings, QWidget *parent = nullptr);

private:
    EncoderSettings &m_settings;
};
