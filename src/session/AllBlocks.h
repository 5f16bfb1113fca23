#pragma once

// The three blocks' descriptions together: for code that is handed a block by its identity
// and needs that block's rows.

#include "encoder/EncoderFields.h"
#include "master/MasterFields.h"
#include "slave/SlaveFields.h"

// Stands for a block's settings record S in a call of ForBlock.
template <typename S> struct BlockTag { using Settings = S; };

// Calls f(BlockTag<S>{}) with S the settings record of `block`.
template <typename F> decltype(auto) ForBlock(BlockId block, F &&f) {
    switch (block) {
    case BlockId::Master:
        return f(BlockTag<MasterSettings>{});
    case BlockId::Slave:
        return f(BlockTag<SlaveSettings>{});
    case BlockId::Encoder:
        break;
    }
    return f(BlockTag<EncoderSettings>{});
}

// The access codes a write carries: "CurrentCode" and "NewCode" of their block. They belong to
// no record, so they have no row; they are always secret.
bool IsAccessCodeField(const FieldId &field);
