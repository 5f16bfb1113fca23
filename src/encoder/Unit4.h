#pragma once

// Placeholder until the dialog's own controls are built.

#include "EncoderSettings.h"

#include <QDialog>

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(EncoderSettings &settings, QWidget *parent = nullptr);

private:
    EncoderSettings &m_settings;
};
