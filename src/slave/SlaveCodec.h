#pragma once

// The GPRS slave block on the wire: the 128-byte block of the read reply, its two write frames,
// and the version byte that guards the write.

#include "SlaveSettings.h"

#include <QString>

// The caption "Wersja: FF" exactly selects the odometer layout.
bool IsOdometerLayout(const QString &versionCaption);

// Block byte 111 of a stored slave reply as its two characters (fewer for a short reply).
QString SlaveVersionPair(const QString &reply);

// True when the caption equals "Wersja: " followed by the reply's version pair.
bool SlaveVersionMatches(const QString &versionCaption, const QString &reply);

// Fills `settings` and `versionCaption` ("Wersja: " + EncoderVersion) from a stored reply. All
// or nothing: on ConversionError neither is changed.
void DecodeSlaveReply(const QString &reply, SlaveSettings &settings, QString &versionCaption);

// The 256 block digits in the basic or the odometer layout. Throws ConversionError naming the
// field for anything the device could not take as it stands.
QString BuildSlaveBlock(const SlaveSettings &settings, bool odometerLayout);

// Frame 1 or 2 of a block: ":08FF36" + code + "4000"/"4040" + 128 digits + inner check +
// closing check, without the CR (151 characters). The code must be eight hex digits.
QString BuildSlaveFrame(const QString &block, const QString &currentCode, int frameNumber);
