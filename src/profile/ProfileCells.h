#pragma once

// Inside the profile code only: the access to one cell of a record through the blocks' field
// rows, which the reader, the writer and the comparison share. The rows say which fields a
// block has and what they are; what is the profile's own business is here: the cell access,
// the keys as a file spells them, and the bytes of one value alone.

#include "ProfileTypes.h"
#include "blocks/BlockCodec.h"
#include "encoder/EncoderFields.h"
#include "master/MasterFields.h"
#include "slave/SlaveFields.h"

#include <QLatin1String>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

namespace ProfileCells {

inline const QString kVersionKey = QStringLiteral("programator-profile");

// The block's key in the file: "encoder", "master", "slave".
template <typename S> QString BlockName() {
    return BlockKey(BlockFields<S>::Info().Id);
}

template <typename S> const std::vector<FieldRow<S>> &Rows() {
    return BlockFields<S>::Rows();
}

// Cell access: `index` is -1 for a plain member, the table position otherwise. Rec may be
// const, so one accessor serves reading and writing.
template <typename Rec, typename S> auto *TextCell(Rec &record, const FieldRow<S> &row, int index) {
    using Result = decltype(&(record.*std::declval<QString S::*>()));
    if (const auto *member = std::get_if<QString S::*>(&row.Member)) {
        return &(record.**member);
    }
    if (const auto *table = std::get_if<std::array<QString, kFieldTableSize> S::*>(&row.Member)) {
        return &(record.**table)[static_cast<size_t>(std::max(index, 0))];
    }
    return Result{nullptr};
}

template <typename Rec, typename S> auto *FlagCell(Rec &record, const FieldRow<S> &row, int index) {
    using Result = decltype(&(record.*std::declval<bool S::*>()));
    if (const auto *member = std::get_if<bool S::*>(&row.Member)) {
        return &(record.**member);
    }
    if (const auto *table = std::get_if<std::array<bool, kFieldTableSize> S::*>(&row.Member)) {
        return &(record.**table)[static_cast<size_t>(std::max(index, 0))];
    }
    return Result{nullptr};
}

template <typename Rec, typename S>
auto *ChoiceCell(Rec &record, const FieldRow<S> &row, int /*index*/) {
    using Result = decltype(&(record.*std::declval<int S::*>()));
    if (const auto *member = std::get_if<int S::*>(&row.Member)) {
        return &(record.**member);
    }
    return Result{nullptr};
}

template <typename S> void CopyCell(S &to, const S &from, const FieldRow<S> &row, int index) {
    switch (row.Kind) {
    case FieldKind::Text:
    case FieldKind::Number:
        *TextCell(to, row, index) = *TextCell(from, row, index);
        break;
    case FieldKind::Flag:
        *FlagCell(to, row, index) = *FlagCell(from, row, index);
        break;
    case FieldKind::Choice:
        *ChoiceCell(to, row, index) = *ChoiceCell(from, row, index);
        break;
    }
}

inline QString CellName(const char *name, int index) {
    const QString member = QString::fromLatin1(name);
    return index < 0 ? member : QStringLiteral("%1[%2]").arg(member).arg(index);
}

// The value as a profile holds it, for listings.
template <typename S> QString CellText(const S &record, const FieldRow<S> &row, int index) {
    switch (row.Kind) {
    case FieldKind::Text:
    case FieldKind::Number:
        return *TextCell(record, row, index);
    case FieldKind::Flag:
        return *FlagCell(record, row, index) ? QStringLiteral("true") : QStringLiteral("false");
    case FieldKind::Choice:
        return QString::number(*ChoiceCell(record, row, index));
    }
    return {};
}

template <typename S> QString FullKey(const FieldRow<S> &row, int index) {
    return BlockName<S>() + QLatin1Char('.') + CellName(row.Key, index);
}

// The layouts whose write carries the field: the encoder and master blocks have one layout.
template <typename S> QList<bool> LayoutsCarrying(const FieldRow<S> &row) {
    QList<bool> layouts;
    if (row.Basic != kNotCarried) {
        layouts.append(false);
    }
    if (row.Odometer != kNotCarried) {
        layouts.append(true);
    }
    return layouts;
}

// ---- One value on its own -------------------------------------------------------------------

// The bytes a write in the layout gives this one cell of `record`, checked on its own: two
// records give the same bytes here exactly when a write sends this field alike. Throws
// ConversionError when a write would refuse the value.
template <typename S>
LineBytes CellBytes(const S &record, const FieldRow<S> &row, int index, bool odometerLayout) {
    return BlockCodec<S>::EncodeCell(record, row, index, odometerLayout);
}

} // namespace ProfileCells
