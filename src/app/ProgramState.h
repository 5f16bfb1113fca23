#pragma once

// Everything the program remembers between commands, created once at start-up and handed to
// the windows by reference. Nothing of it is saved.

#include "encoder/EncoderSettings.h"
#include "master/MasterSettings.h"
#include "slave/SlaveSettings.h"

struct ProgramState {
    EncoderSettings Encoder;
    MasterSettings Master;
    SlaveSettings Slave;
    bool SlaveVersionVerified = false;
    int SlaveFrameNumber = 1;
};
