#pragma once

// The GPRS master block in memory between a read and a write: texts as the dialogs show them.

#include <QString>

#include <array>

struct MasterSettings {
    QString NetTestInterval;
    QString NetTestAddress;
    std::array<QString, 8> RouteAddress;
    std::array<QString, 8> RoutePort;

    bool operator==(const MasterSettings &other) const;
    bool operator!=(const MasterSettings &other) const { return !(*this == other); }
};
