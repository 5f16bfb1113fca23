#include "DeviceLibrary.h"

// Alone in its file, so that the window program, which defines its own (DevicesLoaded.cpp),
// never takes this one from the archive.
DeviceLibrary &Devices() {
    return LinkedDevices();
}
