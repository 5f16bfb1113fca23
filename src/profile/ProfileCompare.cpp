/*
 * Walks a block's field rows cell by cell, either to copy profile values into a record or to list
 * where two records differ. The public Overlay and Compare overloads only pick the block and the
 * layout for the two templates that do the work. Overlaying asks the profile's Keys first and
 * leaves the record alone where a key is missing; comparing encodes each cell as a write would and
 * falls back on its text if that fails.
 */
#include "ProfileCompare.h"

#include "ProfileCells.h"
#include "link/FieldError.h"

using namespace ProfileCells;

namespace {

template <typename S> void OverlayBlock(const std::optional<ProfileBlock<S>> &block, S &settings) {
    if (!block) {
        return;
    }
    for (const FieldRow<S> &field : Rows<S>()) {
        // Keys names whole members, so a table is copied with all its elements or not at all.
        if (!block->Holds(QString::fromLatin1(field.Key))) {
            continue;
        }
        for (const int index : CellIndices(field)) {
            CopyCell(settings, block->Values, field, index);
        }
    }
}

template <typename S>
QList<FieldDifference> CompareBlocks(const S &before, const S &after, bool odometerLayout) {
    QList<FieldDifference> differences;
    for (const FieldRow<S> &field : Rows<S>()) {
        if (field.DeviceOwn || !RowCarried(field, odometerLayout)) {
            continue;
        }
        for (const int index : CellIndices(field)) {
            const QString beforeText = CellText(before, field, index);
            const QString afterText = CellText(after, field, index);
            bool same = false;
            // If either of the two encodings throws, both sides are compared as text, even where
            // the other would encode.
            try {
                same = CellBytes(before, field, index, odometerLayout) ==
                       CellBytes(after, field, index, odometerLayout);
            } catch (const ConversionError &) {
                // A value the write would refuse has no bytes; its text is all there is.
                same = beforeText == afterText;
            }
            if (!same) {
                differences.append({FullKey(field, index), beforeText, afterText, field.Secret});
            }
        }
    }
    return differences;
}

} // namespace

void Overlay(const Profile &profile, EncoderSettings &settings) {
    OverlayBlock(profile.Encoder, settings);
}

void Overlay(const Profile &profile, MasterSettings &settings) {
    OverlayBlock(profile.Master, settings);
}

void Overlay(const Profile &profile, SlaveSettings &settings) {
    OverlayBlock(profile.Slave, settings);
}

QList<FieldDifference> Compare(const EncoderSettings &before, const EncoderSettings &after) {
    return CompareBlocks(before, after, false);
}

QList<FieldDifference> Compare(const MasterSettings &before, const MasterSettings &after) {
    return CompareBlocks(before, after, false);
}

QList<FieldDifference> Compare(const SlaveSettings &before, const SlaveSettings &after,
                               bool odometerLayout) {
    return CompareBlocks(before, after, odometerLayout);
}
