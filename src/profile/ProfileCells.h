#pragma once

// Inside the profile code only: the profile's field table and the access to one cell of a
// record through it, which the reader, the writer and the comparison share.

#include "ProfileTypes.h"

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
inline const QString kEncoderBlock = QStringLiteral("encoder");
inline const QString kMasterBlock = QStringLiteral("master");
inline const QString kSlaveBlock = QStringLiteral("slave");

constexpr int kTableSize = 8;

// How a field looks in the file. A Number lives in the record as a decimal text and in the
// file as a JSON number; a Choice is a dialog's item index.
enum class ValueKind { Text, Number, Flag, Choice };

template <typename S>
using Member = std::variant<QString S::*, int S::*, bool S::*, std::array<QString, kTableSize> S::*,
                            std::array<bool, kTableSize> S::*>;

// What a write in one slave layout does with a field.
constexpr int kNotCarried = -1;
constexpr int kWhole = 0;

template <typename S> struct FieldSpec {
    const char *Name;
    Member<S> Where;
    ValueKind Kind;
    // Choices: the item indices a record can hold. -1 is "no item chosen", which a read
    // gives for a code the dialog has no item for.
    int Lowest = 0;
    int Highest = 0;
    // Slave texts: the longest text the device holds and gives back whole.
    int Limit = -1;
    bool Secret = false;
    // Slave bytes that belong to the device read, not to its configuration.
    bool DeviceOwn = false;
    // Slave: kNotCarried, kWhole, or the number of characters a write in that layout keeps.
    int Basic = kWhole;
    int Odometer = kWhole;
    // Numbers the device keeps in four unsigned bytes: they go on past signed 32 bits up to
    // 4294967295, so whatever a device holds can be kept and written back.
    bool Unsigned32 = false;
};

template <typename S> bool IsTable(const FieldSpec<S> &field) {
    return std::holds_alternative<std::array<QString, kTableSize> S::*>(field.Where) ||
           std::holds_alternative<std::array<bool, kTableSize> S::*>(field.Where);
}

// Cell access: `index` is -1 for a plain member, the table position otherwise. Rec may be
// const, so one accessor serves reading and writing.
template <typename Rec, typename S>
auto *TextCell(Rec &record, const FieldSpec<S> &field, int index) {
    using Result = decltype(&(record.*std::declval<QString S::*>()));
    if (const auto *member = std::get_if<QString S::*>(&field.Where)) {
        return &(record.**member);
    }
    if (const auto *table = std::get_if<std::array<QString, kTableSize> S::*>(&field.Where)) {
        return &(record.**table)[static_cast<size_t>(std::max(index, 0))];
    }
    return Result{nullptr};
}

template <typename Rec, typename S>
auto *FlagCell(Rec &record, const FieldSpec<S> &field, int index) {
    using Result = decltype(&(record.*std::declval<bool S::*>()));
    if (const auto *member = std::get_if<bool S::*>(&field.Where)) {
        return &(record.**member);
    }
    if (const auto *table = std::get_if<std::array<bool, kTableSize> S::*>(&field.Where)) {
        return &(record.**table)[static_cast<size_t>(std::max(index, 0))];
    }
    return Result{nullptr};
}

template <typename Rec, typename S>
auto *ChoiceCell(Rec &record, const FieldSpec<S> &field, int /*index*/) {
    using Result = decltype(&(record.*std::declval<int S::*>()));
    if (const auto *member = std::get_if<int S::*>(&field.Where)) {
        return &(record.**member);
    }
    return Result{nullptr};
}

template <typename S> void CopyCell(S &to, const S &from, const FieldSpec<S> &field, int index) {
    switch (field.Kind) {
    case ValueKind::Text:
    case ValueKind::Number:
        *TextCell(to, field, index) = *TextCell(from, field, index);
        break;
    case ValueKind::Flag:
        *FlagCell(to, field, index) = *FlagCell(from, field, index);
        break;
    case ValueKind::Choice:
        *ChoiceCell(to, field, index) = *ChoiceCell(from, field, index);
        break;
    }
}

template <typename S> QList<int> CellIndices(const FieldSpec<S> &field) {
    if (!IsTable(field)) {
        return {-1};
    }
    QList<int> indices;
    for (int i = 0; i < kTableSize; ++i) {
        indices.append(i);
    }
    return indices;
}

inline QString CellName(const char *name, int index) {
    const QString member = QString::fromLatin1(name);
    return index < 0 ? member : QStringLiteral("%1[%2]").arg(member).arg(index);
}

// The value as a profile holds it, for listings.
template <typename S> QString CellText(const S &record, const FieldSpec<S> &field, int index) {
    switch (field.Kind) {
    case ValueKind::Text:
    case ValueKind::Number:
        return *TextCell(record, field, index);
    case ValueKind::Flag:
        return *FlagCell(record, field, index) ? QStringLiteral("true") : QStringLiteral("false");
    case ValueKind::Choice:
        return QString::number(*ChoiceCell(record, field, index));
    }
    return {};
}

// ---- The three blocks -----------------------------------------------------------------------

// Each block's name, fields, a baseline record and its write's encoding (ProfileCells.cpp).
template <typename S> struct Block;

template <> struct Block<EncoderSettings> {
    using S = EncoderSettings;
    static const QString &Name();
    static const std::vector<FieldSpec<S>> &Fields();
    // A record every codec rule accepts, so that a value set into it is checked on its own.
    static S Baseline();
    static QString Encode(const S &settings, bool odometerLayout);
};

template <> struct Block<MasterSettings> {
    using S = MasterSettings;
    static const QString &Name();
    static const std::vector<FieldSpec<S>> &Fields();
    static S Baseline();
    static QString Encode(const S &settings, bool odometerLayout);
};

template <> struct Block<SlaveSettings> {
    using S = SlaveSettings;
    static const QString &Name();
    static const std::vector<FieldSpec<S>> &Fields();
    static S Baseline();
    static QString Encode(const S &settings, bool odometerLayout);
};

template <typename S> const FieldSpec<S> *FindField(const QString &name) {
    for (const FieldSpec<S> &field : Block<S>::Fields()) {
        if (name == QLatin1String(field.Name)) {
            return &field;
        }
    }
    return nullptr;
}

template <typename S> QString FullKey(const FieldSpec<S> &field, int index) {
    return Block<S>::Name() + QLatin1Char('.') + CellName(field.Name, index);
}

// The layouts whose write carries the field: the encoder and master blocks have one layout.
template <typename S> QList<bool> LayoutsCarrying(const FieldSpec<S> &field) {
    QList<bool> layouts;
    if (field.Basic != kNotCarried) {
        layouts.append(false);
    }
    if (field.Odometer != kNotCarried) {
        layouts.append(true);
    }
    return layouts;
}

template <typename S> bool Carried(const FieldSpec<S> &field, bool odometerLayout) {
    return (odometerLayout ? field.Odometer : field.Basic) != kNotCarried;
}

// The block's bytes with only this cell taken from `record`: the codecs encode every field on
// its own, so two records give the same bytes here exactly when a write sends this field alike.
// Throws ConversionError when the codec refuses the value.
template <typename S>
QString CellBytes(const S &record, const FieldSpec<S> &field, int index, bool odometerLayout) {
    S probe = Block<S>::Baseline();
    CopyCell(probe, record, field, index);
    return Block<S>::Encode(probe, odometerLayout);
}

} // namespace ProfileCells
