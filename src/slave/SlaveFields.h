#pragma once

// The GPRS slave block described once: one row per field of SlaveSettings, and the block.

#include "SlaveSettings.h"
#include "blocks/FieldRow.h"

template <> struct BlockFields<SlaveSettings> {
    static const BlockInfo &Info();
    static const std::vector<FieldRow<SlaveSettings>> &Rows();
};
