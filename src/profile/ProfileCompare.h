#pragma once

// Putting a profile over a record read from a device, and listing what differs between two
// records as a write would see it.

#include "ProfileTypes.h"

#include <QList>
#include <QString>

// Overlays the keys the profile holds for a block onto a record just read from the device;
// every other member keeps the device's value. A profile without that block changes nothing.
void Overlay(const Profile &profile, EncoderSettings &settings);
void Overlay(const Profile &profile, MasterSettings &settings);
void Overlay(const Profile &profile, SlaveSettings &settings);

// One field that differs between two records. Key is the full key ("encoder.GpsMode",
// "master.RoutePort[3]"); the texts are the values as a profile holds them (numbers and
// indices in decimal, check boxes "true"/"false"). Secret is set for GprsPassword and SimPin:
// the caller must not show their texts.
struct FieldDifference {
    QString Key;
    QString Old;
    QString New;
    bool Secret = false;

    bool operator==(const FieldDifference &other) const {
        return Key == other.Key && Old == other.Old && New == other.New && Secret == other.Secret;
    }
};

// The fields whose bytes in a write would differ, in the record's member order, one entry per
// table element. Two texts that a write turns into the same bytes ("010" and "10", choice -1
// and item 0, two PINs that agree in the six characters written) are equal; a text the codec
// would refuse is compared as it stands.
QList<FieldDifference> Compare(const EncoderSettings &before, const EncoderSettings &after);
QList<FieldDifference> Compare(const MasterSettings &before, const MasterSettings &after);
// Only what a write in the given layout carries and a profile can change: the six texts (the
// password's first character alone in the odometer layout), and in the odometer layout the
// four numbers. PreservedBytes, EncoderVersion and DeviceCode are left out: each device keeps
// its own.
QList<FieldDifference> Compare(const SlaveSettings &before, const SlaveSettings &after,
                               bool odometerLayout);
