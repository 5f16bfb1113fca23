#pragma once

// The one codec of every block: a record's fields to the block's bytes and back, by looping
// over the block's rows. A row says where its field lies and how it is spelled (FieldRow); the
// conversions are FieldCodecs'. Nothing here names a field or its order.

#include "FieldCodecs.h"
#include "FieldRow.h"
#include "link/TextHelpers.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

template <typename S> class BlockCodec {
public:
    // Fills `settings` from the block's bytes as a reply carried them. All or nothing: when a
    // field cannot be read, ConversionError is thrown and `settings` is unchanged.
    static void Decode(const LineBytes &block, S &settings) {
        const bool odometer = Info().OdometerRead != nullptr && Info().OdometerRead(block);
        S decoded = settings;
        for (const FieldRow<S> *row : InReadOrder()) {
            for (int index : CellIndices(*row)) {
                DecodeCell(block, *row, index, odometer, decoded);
            }
        }
        settings = decoded;
    }

    // The block's bytes as a write in the layout carries them. Fields are taken in the order
    // of their bytes, so a refusal names the first field of the block that a write cannot
    // take; it carries the field.
    static LineBytes Encode(const S &settings, bool odometerLayout) {
        LineBytes block(QByteArray(Info().Frames.BlockBytes, '\0'));
        for (const auto &[first, digits] : Info().FixedBytes) {
            block.Set(first, LineBytes::FromDigits(QString::fromLatin1(digits)));
        }
        for (const FieldRow<S> *row : InPlaceOrder()) {
            if (!RowCarried(*row, odometerLayout)) {
                continue;
            }
            for (int index : CellIndices(*row)) {
                const LineBytes bytes = EncodeCell(settings, *row, index, odometerLayout);
                const int first = CellPlace(*row, index);
                if (row->Encoding == FieldEncoding::Bits) {
                    // Bits share their byte with other fields.
                    block.Set(first,
                              static_cast<quint8>(block.Bytes().at(first) | bytes.Bytes().at(0)));
                } else {
                    block.Set(first, bytes);
                }
            }
        }
        return block;
    }

    // The bytes one cell (a field, or entry `index` of a table) gives in a write in the layout:
    // for a field in bits, its bits alone in their byte. Two values a write sends alike give
    // the same bytes. Throws the ConversionError a write would throw for the value.
    static LineBytes EncodeCell(const S &settings, const FieldRow<S> &row, int index,
                                bool odometerLayout) {
        const FieldId field = RowField(row, IsTableRow(row) ? index : -1);
        const bool secret = IsSecretFieldOf<S>(field);
        const int width = RowWidth(row, odometerLayout);
        switch (row.Encoding) {
        case FieldEncoding::Text1250: {
            const QString &text = Text(settings, row, index);
            if (KeepsFewer(row, odometerLayout)) {
                // A layout that keeps fewer characters than the field's bytes: the odometer
                // settings take the rest.
                CheckTextLength(
                    text, width, field, secret,
                    QCoreApplication::translate("SlaveCodec", "urządzenie w wersji FF"));
            } else {
                CheckTextLength(text, row.Limit, field, secret);
            }
            return EncodeText1250(text, width, field, secret);
        }
        case FieldEncoding::Count:
            return EncodeCount(
                IntegerInRange(Text(settings, row, index), 0, row.Largest, field, secret), width);
        case FieldEncoding::FullCount:
            return EncodeFullCount(Text(settings, row, index), width, field, secret);
        case FieldEncoding::Quarters:
            return EncodeCount(
                IntegerInRange(Text(settings, row, index), 0, row.Largest, field, secret) * 4,
                width);
        case FieldEncoding::Ipv4:
            return EncodeIpv4(Text(settings, row, index), field, secret);
        case FieldEncoding::BusAddress:
            return EncodeBusAddress(Text(settings, row, index), field);
        case FieldEncoding::AsRead:
            return EncodeAsRead(Text(settings, row, index), width, field);
        case FieldEncoding::Bits:
            return LineBytes(QByteArray(1, static_cast<char>(CellBits(settings, row, index))));
        }
        return LineBytes();
    }

private:
    static const BlockInfo &Info() { return BlockFields<S>::Info(); }

    // A layout whose write keeps fewer characters of a text than the field's bytes (the
    // password in the odometer layout, whose numbers take the rest).
    static bool KeepsFewer(const FieldRow<S> &row, bool odometerLayout) {
        const int kept = odometerLayout ? row.Odometer : row.Basic;
        return kept > 0 && kept < row.Width;
    }

    // A table's entries follow one another; a table of bits keeps all of them in one byte.
    static int CellPlace(const FieldRow<S> &row, int index) {
        return row.Encoding == FieldEncoding::Bits || index < 0 ? row.Place
                                                                : row.Place + index * row.Width;
    }

    static std::vector<const FieldRow<S> *> Sorted(int FieldRow<S>::*key) {
        std::vector<const FieldRow<S> *> rows;
        for (const FieldRow<S> &row : BlockFields<S>::Rows()) {
            rows.push_back(&row);
        }
        std::stable_sort(
            rows.begin(), rows.end(),
            [key](const FieldRow<S> *a, const FieldRow<S> *b) { return a->*key < b->*key; });
        return rows;
    }
    static const std::vector<const FieldRow<S> *> &InReadOrder() {
        static const std::vector<const FieldRow<S> *> rows = Sorted(&FieldRow<S>::ReadRank);
        return rows;
    }
    static const std::vector<const FieldRow<S> *> &InPlaceOrder() {
        static const std::vector<const FieldRow<S> *> rows = Sorted(&FieldRow<S>::Place);
        return rows;
    }

    // The record's cells; a row's member says which of them it is.
    template <typename Rec> static auto &Text(Rec &record, const FieldRow<S> &row, int index) {
        if (const auto *table =
                std::get_if<std::array<QString, kFieldTableSize> S::*>(&row.Member)) {
            return (record.**table)[static_cast<size_t>(std::max(index, 0))];
        }
        return record.*std::get<QString S::*>(row.Member);
    }
    template <typename Rec> static auto &Flag(Rec &record, const FieldRow<S> &row, int index) {
        if (const auto *table = std::get_if<std::array<bool, kFieldTableSize> S::*>(&row.Member)) {
            return (record.**table)[static_cast<size_t>(std::max(index, 0))];
        }
        return record.*std::get<bool S::*>(row.Member);
    }

    // The cell's bits, in their place in the byte.
    static quint8 CellBits(const S &settings, const FieldRow<S> &row, int index) {
        if (std::holds_alternative<int S::*>(row.Member)) {
            const int item = settings.*std::get<int S::*>(row.Member);
            const int code = row.Codes != nullptr ? row.Codes->CodeOf(item) : item;
            return static_cast<quint8>((code & ((1 << row.Bits) - 1)) << row.FirstBit);
        }
        const int bit = row.FirstBit + std::max(index, 0);
        return Flag(settings, row, index) ? static_cast<quint8>(1u << bit) : quint8{0};
    }

    static void DecodeCell(const LineBytes &block, const FieldRow<S> &row, int index, bool odometer,
                           S &decoded) {
        const int first = CellPlace(row, index);
        switch (row.Encoding) {
        case FieldEncoding::Text1250:
            try {
                // No longer than a write takes it, so what was read always goes back out.
                Text(decoded, row, index) = DecodeText1250(
                    block, first, KeepsFewer(row, odometer) ? RowWidth(row, true) : row.Limit);
            } catch (const ConversionError &error) {
                throw ConversionError::DamagedReply(RowField(row), error.Reason());
            }
            return;
        case FieldEncoding::Count:
        case FieldEncoding::FullCount:
            Text(decoded, row, index) = QString::number(DecodeCount(block, first, row.Width));
            return;
        case FieldEncoding::Quarters:
            Text(decoded, row, index) = QString::number(DecodeCount(block, first, 1) / 4);
            return;
        case FieldEncoding::Ipv4:
            Text(decoded, row, index) = DecodeIpv4(block, first);
            return;
        case FieldEncoding::BusAddress:
            Text(decoded, row, index) = QStringLiteral("0x") + block.Digits(first);
            return;
        case FieldEncoding::AsRead:
            Text(decoded, row, index) = block.Digits(first, row.Width);
            return;
        case FieldEncoding::Bits:
            DecodeBits(block, row, index, decoded);
            return;
        }
    }

    static void DecodeBits(const LineBytes &block, const FieldRow<S> &row, int index, S &decoded) {
        if (std::holds_alternative<int S::*>(row.Member)) {
            // A code needs its byte whole: there is no item for a damaged one. The byte is
            // reported as a '$' hex number, as the check digits report theirs.
            if (!block.Intact(row.Place)) {
                throw NotAnIntegerError(QLatin1Char('$') + block.Digits(row.Place));
            }
            const int code = (static_cast<quint8>(block.Bytes().at(row.Place)) >> row.FirstBit) &
                             ((1 << row.Bits) - 1);
            decoded.*std::get<int S::*>(row.Member) =
                row.Codes != nullptr ? row.Codes->ItemOf(code) : code;
            return;
        }
        // A flag of a damaged byte reads as off rather than stopping the read.
        const quint8 byte =
            block.Intact(row.Place) ? static_cast<quint8>(block.Bytes().at(row.Place)) : 0;
        Flag(decoded, row, index) = ((byte >> (row.FirstBit + std::max(index, 0))) & 1) != 0;
    }
};
