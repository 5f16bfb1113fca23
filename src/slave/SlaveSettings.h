#pragma once

// The GPRS slave block in memory between a read and a write: texts as the dialogs show them.

#include <QString>

struct SlaveSettings {
    QString GprsApn;
    QString GprsIp;
    QString SimPin;
    QString PhoneNumber;
    QString GprsUser;
    QString GprsPassword;
    QString DriftLength;
    QString DriftWidth;
    QString AutosaveTime;
    QString Odometer;
    QString PreservedBytes;
    QString EncoderVersion;
    QString DeviceCode;

    bool operator==(const SlaveSettings &other) const;
    bool operator!=(const SlaveSettings &other) const { return !(*this == other); }
};
