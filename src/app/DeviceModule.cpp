#include "DeviceLibrary.h"

#include <QtGlobal>

// The one symbol the module shows; everything else in it stays inside.
extern "C" Q_DECL_EXPORT DeviceLibrary *ProgramatorDeviceLibrary() {
    return &LinkedDevices();
}
