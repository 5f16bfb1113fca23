#pragma once

// Placeholder until the dialog's own controls are built.

#include "SlaveSettings.h"

#include <QDialog>

class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(SlaveSettings &settings, QWidget *parent = nullptr);

private:
    SlaveSettings &m_settings;
};
