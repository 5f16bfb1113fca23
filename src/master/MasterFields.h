#pragma once

// The GPRS master block described once: one row per field of MasterSettings, and the block.

#include "MasterSettings.h"
#include "blocks/FieldRow.h"

template <> struct BlockFields<MasterSettings> {
    static const BlockInfo &Info();
    static const std::vector<FieldRow<MasterSettings>> &Rows();
};
