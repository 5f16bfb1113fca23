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

// Whether the value of `field`, of any block, is never quoted back: IsSecretFieldOf of its block.
bool IsSecretField(const FieldId &field);
