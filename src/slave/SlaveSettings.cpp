#include "SlaveSettings.h"

bool SlaveSettings::operator==(const SlaveSettings &other) const {
    return GprsApn == other.GprsApn && GprsIp == other.GprsIp && SimPin == other.SimPin &&
           PhoneNumber == other.PhoneNumber && GprsUser == other.GprsUser &&
           GprsPassword == other.GprsPassword && DriftLength == other.DriftLength &&
           DriftWidth == other.DriftWidth && AutosaveTime == other.AutosaveTime &&
           Odometer == other.Odometer && PreservedBytes == other.PreservedBytes &&
           EncoderVersion == other.EncoderVersion && DeviceCode == other.DeviceCode;
}
