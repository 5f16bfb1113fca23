#pragma once

// One row per field of a settings record: everything about the field but its edit box. Each
// block lists its rows once, in its own folder (EncoderFields, MasterFields, SlaveFields); the
// block codec, profiles, captions, secrecy and the trace read them instead of spelling a field
// again.

#include "link/Blocks.h"
#include "link/FieldError.h"
#include "link/Frames.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// The eight-entry tables of the records (RouteAddress, RoutePort, InputUsed, InputNormallyOpen).
inline constexpr int kFieldTableSize = 8;

// How a field's value looks outside the device. A Number lives in the record as a decimal
// text (and in a profile as a JSON number); a Choice is a dialog's item index.
enum class FieldKind { Text, Number, Flag, Choice };

// Where the value is kept in the record: a text, a choice, a check box, or a table of eight.
template <typename S>
using FieldMember =
    std::variant<QString S::*, int S::*, bool S::*, std::array<QString, kFieldTableSize> S::*,
                 std::array<bool, kFieldTableSize> S::*>;

// How the field's value is spelled in the block's bytes. A table's entries follow one another,
// each spelled alike.
enum class FieldEncoding {
    // Code page 1250 characters, one a byte, ended by a 00 byte when shorter than the width
    // and blanks (20) after it.
    Text1250,
    // An unsigned count, low byte first, taking 0..Largest; outside that the standard range
    // refusal.
    Count,
    // An unsigned count, low byte first, taking whatever its bytes hold (four bytes reach past
    // signed 32 bits), refused with the device's own words for a count.
    FullCount,
    // Seconds as quarter-seconds: the count times four in one byte.
    Quarters,
    // Four bytes, first part first, dotted decimal in the record.
    Ipv4,
    // `Bits` bits of the byte from `FirstBit`: a flag, a choice through its codes, or a table
    // of flags with entry n at bit FirstBit + n.
    Bits,
    // "0x" and the byte's two hex digits, which go on the line as they were typed.
    BusAddress,
    // The device's own bytes as their hex digits, which a write sends back as the read gave
    // them.
    AsRead,
};

// The device's codes for a choice kept in bits: the item index each code stands for, -1 for a
// code without an item. A write sends the code of the item, or that of item 0 for an index
// without a code of its own.
struct ChoiceCodes {
    std::array<int, 4> ItemOfCode;

    int ItemOf(int code) const {
        return code >= 0 && code < 4 ? ItemOfCode[static_cast<size_t>(code)] : -1;
    }
    int CodeOf(int item) const {
        for (size_t code = 0; code < ItemOfCode.size(); ++code) {
            if (item >= 0 && ItemOfCode[code] == item) {
                return static_cast<int>(code);
            }
        }
        return item == 0 ? 0 : CodeOf(0);
    }
};

// How a table's entries are named in the windows: by the input its bit stands for, or by the
// routing dialog's row.
enum class EntryCaption { None, InputBit, RouteRow };

// Every count `width` bytes can hold.
constexpr qint64 LargestInWidth(int width) {
    return (qint64{1} << (8 * width)) - 1;
}

// A layout's write does not carry the field (RowLayouts::Basic / Odometer).
inline constexpr int kNotCarried = -1;
// A layout's write carries the field whole.
inline constexpr int kWhole = 0;

template <typename S> struct FieldRow {
    // The member name, which is also the key of the field in a profile and in FieldId.
    const char *Key;
    FieldMember<S> Member;
    FieldKind Kind;
    // Choices: the item indices a record can hold. -1 is "no item chosen", which a read gives
    // for a code the dialog has no item for.
    int Lowest = 0;
    int Highest = 0;
    // Slave texts: the longest text the device holds and gives back whole; -1 for no limit of
    // its own.
    int Limit = -1;
    // Numbers: the largest value the field's bytes take (the smallest is always 0).
    qint64 Largest = 0;
    // Numbers the device keeps in four unsigned bytes: they go on past signed 32 bits up to
    // 4294967295, so whatever a device holds can be kept and written back.
    bool Unsigned32 = false;
    // Never quoted back, not in an error, not in the log, not in a trace; left out of a
    // profile unless asked for.
    bool Secret = false;
    // Bytes that belong to the device read, not to its configuration: never in a profile.
    bool DeviceOwn = false;
    // Which slave layouts carry it: kNotCarried, kWhole, or the number of characters a write
    // in that layout keeps. The encoder and master blocks have one layout, the basic one.
    int Basic = kWhole;
    int Odometer = kWhole;
    // Its place in the block: the first byte, counted from 0 at the block's first byte (see
    // BlockFrames::ReplyBlockFirstByte), and its width in bytes. A table's entries follow one
    // another, each `Width` bytes wide.
    int Place = 0;
    int Width = 0;
    // A field that takes only some bits of its byte: the lowest bit and how many. A table of
    // flags has one bit per entry, entry n at bit FirstBit + n. -1 for a field of whole bytes.
    int FirstBit = -1;
    int Bits = 0;
    // How its value is spelled in the bytes, and for a choice in bits, the device's codes.
    FieldEncoding Encoding = FieldEncoding::Count;
    const ChoiceCodes *Codes = nullptr;
    // Where a damaged reply names the first field it cannot read: fields are read in rising
    // order of this rank, then in row order.
    int ReadRank = 0;
    // How the windows name it (UTF-8): its dialog's caption and control. A table's entries are
    // named by `Entries` from the caption of their column.
    const char *Caption = nullptr;
    EntryCaption Entries = EntryCaption::None;
};

template <typename S> bool IsTableRow(const FieldRow<S> &row) {
    return std::holds_alternative<std::array<QString, kFieldTableSize> S::*>(row.Member) ||
           std::holds_alternative<std::array<bool, kFieldTableSize> S::*>(row.Member);
}

// The cells of a row: -1 for a field of one value, each entry's index for a table.
template <typename S> QList<int> CellIndices(const FieldRow<S> &row) {
    if (!IsTableRow(row)) {
        return {-1};
    }
    QList<int> indices;
    for (int i = 0; i < kFieldTableSize; ++i) {
        indices.append(i);
    }
    return indices;
}

// Whether the write of a layout carries the field (odometerLayout is false for the encoder and
// master blocks).
template <typename S> bool RowCarried(const FieldRow<S> &row, bool odometerLayout) {
    return (odometerLayout ? row.Odometer : row.Basic) != kNotCarried;
}

// The width a write in the layout gives the field: the row's width, or what the layout keeps.
template <typename S> int RowWidth(const FieldRow<S> &row, bool odometerLayout) {
    const int kept = odometerLayout ? row.Odometer : row.Basic;
    return kept > 0 ? kept : row.Width;
}

// What names a block everywhere but on the line's bytes.
struct BlockInfo {
    // Its key in files and on the command line is BlockKey(Id).
    BlockId Id;
    // The unit of the device the block configures, as the trace names it: "encoder/GPS",
    // "master", "slave".
    const char *Unit;
    // Its frame headers and lengths.
    const BlockFrames &Frames;
    // Bytes that are the same on every device and belong to no field: (first byte, digits).
    // Every other byte no field carries is 00 in a write.
    std::vector<std::pair<int, const char *>> FixedBytes = {};
    // Whether a read block is in the odometer layout, which keeps some fields shorter; none
    // for a block with one layout.
    bool (*OdometerRead)(const LineBytes &block) = nullptr;
};

// The description of a block: specialised beside each settings record, with
//   static const BlockInfo &Info();
//   static const std::vector<FieldRow<S>> &Rows();
template <typename S> struct BlockFields;

// The row of `member`, or nullptr.
template <typename S, typename M> const FieldRow<S> *FindRow(M S::*member) {
    for (const FieldRow<S> &row : BlockFields<S>::Rows()) {
        if (const auto *held = std::get_if<M S::*>(&row.Member);
            held != nullptr && *held == member) {
            return &row;
        }
    }
    return nullptr;
}

// The row whose key is `key`, or nullptr.
template <typename S> const FieldRow<S> *FindRow(const QString &key) {
    for (const FieldRow<S> &row : BlockFields<S>::Rows()) {
        if (key == QLatin1String(row.Key)) {
            return &row;
        }
    }
    return nullptr;
}

// The GPRS password, the SIM PIN and every access code: their values are never quoted back,
// not in an error, not in the log. True for an access code of any block and for a field of
// block S whose row is marked secret.
template <typename S> bool IsSecretFieldOf(const FieldId &field) {
    if (IsAccessCodeField(field)) {
        return true;
    }
    if (field.Block != BlockFields<S>::Info().Id) {
        return false;
    }
    const FieldRow<S> *row = FindRow<S>(field.Name);
    return row != nullptr && row->Secret;
}

// The identity of a row's field (of one entry of a table) for refusals.
template <typename S> FieldId RowField(const FieldRow<S> &row, int index = -1) {
    return FieldId{BlockFields<S>::Info().Id, QLatin1String(row.Key), index};
}

// Two records hold the same value in every field. A record is its rows: a member without one
// would reach neither the device nor a profile.
template <typename S> bool SameFields(const S &a, const S &b) {
    for (const FieldRow<S> &row : BlockFields<S>::Rows()) {
        if (!std::visit([&a, &b](auto member) { return a.*member == b.*member; }, row.Member)) {
            return false;
        }
    }
    return true;
}

// The row of `member`; every member of a record has one, and a test holds that true.
template <typename S, typename M> const FieldRow<S> &RowOf(M S::*member) {
    const FieldRow<S> *row = FindRow<S>(member);
    if (row == nullptr) {
        qFatal("A settings member has no field row.");
    }
    return *row;
}
