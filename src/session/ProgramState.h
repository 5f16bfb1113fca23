#pragma once

// Everything one device session remembers between commands: the three settings records, the
// slave's version caption and the state of the slave write. The window creates one at start-up
// and hands it to its dialogs by reference; the command line has one per device. Nothing of it
// is saved.

#include "encoder/EncoderSettings.h"
#include "master/MasterSettings.h"
#include "slave/SlaveSettings.h"

#include <QString>

struct ProgramState {
    EncoderSettings Encoder;
    MasterSettings Master;
    SlaveSettings Slave;
    // "Wersja: " + the version byte of the last slave read; "Wersja:" before any. It decides
    // the slave block's layout and guards the slave write.
    QString SlaveVersionCaption = QStringLiteral("Wersja:");
    bool SlaveVersionVerified = false;
    int SlaveFrameNumber = 1;
};
