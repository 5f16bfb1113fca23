#pragma once

// The encoder/GPS block described once: one row per field of EncoderSettings, and the block.

#include "EncoderSettings.h"
#include "blocks/FieldRow.h"

template <> struct BlockFields<EncoderSettings> {
    static const BlockInfo &Info();
    static const std::vector<FieldRow<EncoderSettings>> &Rows();
};

// The two-bit codes of byte 12: a base's message content ("11" GPS, "10" encoder, "00" both)
// and the GPS mode ("00" off, "01" on, "11" the device's fourth code).
extern const ChoiceCodes kMessageContentCodes;
extern const ChoiceCodes kGpsModeCodes;
