#pragma once

// The encoder/GPS block described once: one row per field of EncoderSettings, and the block.

#include "EncoderSettings.h"
#include "link/FieldRow.h"

template <> struct BlockFields<EncoderSettings> {
    static const BlockInfo &Info();
    static const std::vector<FieldRow<EncoderSettings>> &Rows();
};
