#pragma once

// The slave settings records and stored replies that the slave block's tests start from.

#include "link/Frames.h"
#include "slave/SlaveSettings.h"

#include <QString>

// A settings record every layout accepts, with the device's own numbers at zero, so a test
// changes only what it is about.
inline SlaveSettings AcceptedSlaveSettings() {
    SlaveSettings s;
    s.GprsApn = QStringLiteral("internet");
    s.GprsIp = QStringLiteral("10.0.0.1");
    s.SimPin = QStringLiteral("1234");
    s.PhoneNumber = QStringLiteral("+48600100200");
    s.GprsUser = QStringLiteral("user");
    s.GprsPassword = QString();
    s.DriftLength = QStringLiteral("0");
    s.DriftWidth = QStringLiteral("0");
    s.AutosaveTime = QStringLiteral("0");
    s.Odometer = QStringLiteral("0");
    s.PreservedBytes = QStringLiteral("0000");
    s.EncoderVersion = QStringLiteral("FF");
    s.DeviceCode = QStringLiteral("0000");
    return s;
}

// The same texts on a device in service: drift, autosave, odometer, spare bytes and device
// code all set, so a write that loses one of them shows.
inline SlaveSettings InServiceSlaveSettings() {
    SlaveSettings s = AcceptedSlaveSettings();
    s.DriftLength = QStringLiteral("100");
    s.DriftWidth = QStringLiteral("50");
    s.AutosaveTime = QStringLiteral("240");
    s.Odometer = QStringLiteral("8000");
    s.PreservedBytes = QStringLiteral("1234");
    s.DeviceCode = QStringLiteral("0102");
    return s;
}

// A slave reply as the engine stores it: header, block, check digits, CR.
inline QString StoredSlaveReply(const QString &block) {
    const QString body = QStringLiteral("08FF35") + block;
    return body + AppendLrc(body) + QLatin1Char('\r');
}
