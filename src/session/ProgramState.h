#pragma once

// Everything one device session remembers between commands: the three settings records, the
// slave's version caption and the state of the slave write. The window creates one at start-up
// and hands it to its dialogs by reference; the command line has one per device. Nothing of it
// is saved.

#include "AllBlocks.h"
#include "encoder/EncoderSettings.h"
#include "master/MasterSettings.h"
#include "slave/SlaveSettings.h"

#include <QString>

#include <type_traits>

struct ProgramState {
    EncoderSettings Encoder;
    MasterSettings Master;
    SlaveSettings Slave;
    // "Wersja: " + the version byte of the last slave read; "Wersja:" before any. It decides
    // the slave block's layout and guards the slave write.
    QString SlaveVersionCaption = QStringLiteral("Wersja:");
    bool SlaveVersionVerified = false;
    int SlaveFrameNumber = 1;
};

namespace ProgramStateDetail {

// The member of `state` (a ProgramState, const or not) that holds the record S.
template <typename S, typename State> auto &RecordIn(State &state) {
    if constexpr (std::is_same_v<S, EncoderSettings>) {
        return state.Encoder;
    } else if constexpr (std::is_same_v<S, MasterSettings>) {
        return state.Master;
    } else {
        static_assert(std::is_same_v<S, SlaveSettings>, "not a block's settings record");
        return state.Slave;
    }
}

} // namespace ProgramStateDetail

// The state's record of the block whose settings record is S: Get<MasterSettings>(state) is
// state.Master. With ForEachBlock or ForBlock (AllBlocks.h) it reaches a block's record
// without naming the member.
template <typename S> S &Get(ProgramState &state) {
    return ProgramStateDetail::RecordIn<S>(state);
}
template <typename S> const S &Get(const ProgramState &state) {
    return ProgramStateDetail::RecordIn<S>(state);
}

// Copies the record of `block` from one state to another; the other records stay.
inline void CopyStateBlock(BlockId block, const ProgramState &from, ProgramState &to) {
    ForBlock(block, [&](auto tag) {
        using S = SettingsOf<decltype(tag)>;
        Get<S>(to) = Get<S>(from);
    });
}
