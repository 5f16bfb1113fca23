#pragma once

// Profiles: a device's configuration as a JSON file, so one device's settings can be kept,
// compared and written to another device. Widget-free; the command line and the programming
// window decide how to show what these functions report.
//
// The file is one UTF-8 JSON object:
//   "programator-profile": 1            the format's version, required
//   "encoder", "master", "slave"        one object per block, each optional
// Inside a block the keys are the settings records' member names. A number field is a JSON
// number, a text field a string, a check box a boolean, a choice its item index in the
// dialog's order; the eight-entry tables (RouteAddress, RoutePort, InputUsed,
// InputNormallyOpen) are arrays of exactly 8. A block may hold any subset of its keys.
//
// What a profile never holds: access codes (they are not part of any record), and the slave's
// PreservedBytes, EncoderVersion and DeviceCode (they belong to the device that was read; a
// profile written to another device must not give it someone else's identity). GprsPassword
// and SimPin are written only when asked for.
//
// The parts, by what they do: ProfileTypes.h (the profile in memory), ProfileReader.h (the file
// read and checked), ProfileWriter.h (blocks from records, the file written), ProfileCompare.h
// (overlay and comparison).

#include "ProfileCompare.h"
#include "ProfileReader.h"
#include "ProfileTypes.h"
#include "ProfileWriter.h"
#include "session/AllBlocks.h"
#include "session/ProgramState.h"

#include <QList>

#include <type_traits>

// A record whole, as a profile holds what was just read from a device. Only the slave block
// depends on the layout of the device it was read from; the others ignore odometerLayout.
template <typename S> ProfileBlock<S> WholeProfileBlock(const S &settings, bool odometerLayout) {
    if constexpr (std::is_same_v<S, EncoderSettings>) {
        return EncoderProfileBlock(settings);
    } else if constexpr (std::is_same_v<S, MasterSettings>) {
        return MasterProfileBlock(settings);
    } else {
        return SlaveProfileBlock(settings, odometerLayout);
    }
}

// What differs between two records as a write would see it; only the slave block's write
// depends on the layout, the others ignore odometerLayout.
template <typename S>
QList<FieldDifference> CompareRecords(const S &before, const S &after, bool odometerLayout) {
    if constexpr (std::is_same_v<S, SlaveSettings>) {
        return Compare(before, after, odometerLayout);
    } else {
        return Compare(before, after);
    }
}

// The same steps for a block handed over by its identity, on the records of a ProgramState.

// Whether the profile holds the block at all.
inline bool ProfileHasBlock(const Profile &profile, BlockId block) {
    return ForBlock(block,
                    [&](auto tag) { return Get<SettingsOf<decltype(tag)>>(profile).has_value(); });
}

// Puts the state's record of `block` whole into the profile, in place of what it held for
// the block.
inline void PutStateBlock(BlockId block, const ProgramState &state, bool odometerLayout,
                          Profile &profile) {
    ForBlock(block, [&](auto tag) {
        using S = SettingsOf<decltype(tag)>;
        Get<S>(profile) = WholeProfileBlock(Get<S>(state), odometerLayout);
    });
}

// Overlays the profile's keys for `block` onto the state's record of it (see Overlay).
inline void OverlayStateBlock(BlockId block, const Profile &profile, ProgramState &state) {
    ForBlock(block, [&](auto tag) { Overlay(profile, Get<SettingsOf<decltype(tag)>>(state)); });
}

// What differs in `block` between two states, as a write in the layout would see it.
inline QList<FieldDifference> CompareStateBlock(BlockId block, const ProgramState &before,
                                                const ProgramState &after, bool odometerLayout) {
    return ForBlock(block, [&](auto tag) {
        using S = SettingsOf<decltype(tag)>;
        return CompareRecords(Get<S>(before), Get<S>(after), odometerLayout);
    });
}
