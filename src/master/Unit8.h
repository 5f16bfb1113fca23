#pragma once

// Placeholder until the dialog's own controls are built.

#include "MasterSettings.h"

#include <QDialog>

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(MasterSettings &settings, QWidget *parent = nullptr);

private:
    MasterSettings &m_settings;
};
