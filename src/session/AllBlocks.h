#pragma once

// The block registry: the three blocks' descriptions together, for code that works on every
// block in turn, or is handed a block by its identity and needs that block's record type and
// rows. The list below is the one place that names the three settings records side by side;
// the key of a block is BlockKey / BlockFromKey (link/Blocks.h), the record of a block in the
// program's state Get<S>(ProgramState &) and in a profile Get<S>(Profile &).

#include "encoder/EncoderFields.h"
#include "master/MasterFields.h"
#include "slave/SlaveFields.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

// Every block's settings record, in the order of kAllBlocks.
using AllBlockSettings = std::tuple<EncoderSettings, MasterSettings, SlaveSettings>;

// Stands for a block's settings record S in a call of ForEachBlock or ForBlock.
template <typename S> struct BlockTag { using Settings = S; };

// The record a tag stands for: `using S = SettingsOf<decltype(tag)>;` inside a generic lambda.
template <typename Tag> using SettingsOf = typename std::decay_t<Tag>::Settings;

// The identity of the block whose record is S.
template <typename S> BlockId BlockIdOf() {
    return BlockFields<S>::Info().Id;
}

namespace BlockRegistryDetail {

template <typename F, std::size_t... I> void VisitEach(F &f, std::index_sequence<I...>) {
    (f(BlockTag<std::tuple_element_t<I, AllBlockSettings>>{}), ...);
}

// Calls f with the tag of `block` among the records from the I-th on; the last one takes what
// no earlier one matched, so `block` must be a known one.
template <std::size_t I, typename F> decltype(auto) VisitOne(BlockId block, F &f) {
    using S = std::tuple_element_t<I, AllBlockSettings>;
    if constexpr (I + 1 == std::tuple_size_v<AllBlockSettings>) {
        return f(BlockTag<S>{});
    } else {
        if (BlockIdOf<S>() == block) {
            return f(BlockTag<S>{});
        }
        return VisitOne<I + 1>(block, f);
    }
}

} // namespace BlockRegistryDetail

// Calls f(BlockTag<S>{}) once for each block's settings record S, in the order of kAllBlocks
// (the order a device is read and written).
template <typename F> void ForEachBlock(F &&f) {
    BlockRegistryDetail::VisitEach(f,
                                   std::make_index_sequence<std::tuple_size_v<AllBlockSettings>>{});
}

// Calls f(BlockTag<S>{}) with S the settings record of `block` and gives back what f gives.
// A number that names no block (a damaged record, say) is taken as the first block, so every
// call has a record to work on.
template <typename F> decltype(auto) ForBlock(BlockId block, F &&f) {
    const BlockId known = BlockOfKind(static_cast<int>(block)).value_or(kAllBlocks.front());
    return BlockRegistryDetail::VisitOne<0>(known, f);
}

// Whether the value of `field`, of any block, is never quoted back: IsSecretFieldOf of its block.
bool IsSecretField(const FieldId &field);
