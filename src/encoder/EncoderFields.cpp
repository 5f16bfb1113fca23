#include "EncoderFields.h"

const ChoiceCodes kMessageContentCodes = {{2, -1, 1, 0}};
const ChoiceCodes kGpsModeCodes = {{0, 1, -1, 2}};

namespace {

using S = EncoderSettings;
using Row = FieldRow<S>;

// A count of one byte.
Row Count(const char *key, QString S::*member, int place, const char *caption) {
    Row row{key, member, FieldKind::Number};
    row.Largest = 255;
    row.Place = place;
    row.Width = 1;
    row.Caption = caption;
    return row;
}

// Seconds in quarter-second units: 0..63 s is what one byte holds.
Row Seconds(const char *key, QString S::*member, int place, const char *caption) {
    Row row = Count(key, member, place, caption);
    row.Largest = 63;
    row.Encoding = FieldEncoding::Quarters;
    return row;
}

// A bus address, "0x" and the byte's two hex digits.
Row Address(const char *key, QString S::*member, int place, const char *caption) {
    Row row{key, member, FieldKind::Text};
    row.Place = place;
    row.Width = 1;
    row.Encoding = FieldEncoding::BusAddress;
    row.Caption = caption;
    return row;
}

// Bits of the byte of codes (payload byte 11) or of a byte of input flags.
template <typename M>
Row Bits(const char *key, M S::*member, FieldKind kind, int place, int firstBit, int bits,
         const char *caption) {
    Row row{key, member, kind};
    row.Place = place;
    row.Width = 1;
    row.FirstBit = firstBit;
    row.Bits = bits;
    row.Encoding = FieldEncoding::Bits;
    row.Caption = caption;
    return row;
}

Row Choice(const char *key, int S::*member, int firstBit, const ChoiceCodes &codes,
           const char *caption) {
    Row row = Bits(key, member, FieldKind::Choice, 11, firstBit, 2, caption);
    row.Lowest = -1;
    row.Highest = 2;
    row.Codes = &codes;
    return row;
}

// Entry n of a table of input flags is bit n of its byte; the windows name it by its input.
Row Inputs(const char *key, std::array<bool, 8> S::*member, int place, const char *column) {
    Row row = Bits(key, member, FieldKind::Flag, place, 0, 1, column);
    row.Entries = EntryCaption::InputBit;
    return row;
}

} // namespace

const BlockInfo &BlockFields<EncoderSettings>::Info() {
    static const BlockInfo info{BlockId::Encoder, "encoder/GPS", FramesOf(BlockId::Encoder)};
    return info;
}

const std::vector<FieldRow<EncoderSettings>> &BlockFields<EncoderSettings>::Rows() {
    // In the record's member order, which is the order of a profile's keys.
    static const std::vector<Row> rows = {
        Address("Base1Address", &S::Base1Address, 3, "Baza nr 1 – Adres (RS485)"),
        Count("Base1InputRepeats", &S::Base1InputRepeats, 1, "Baza nr 1 – Pobudzenie wejść"),
        Count("Base1TestRepeats", &S::Base1TestRepeats, 2, "Baza nr 1 – Komunikat testowy"),
        Seconds("Base1RepeatInterval", &S::Base1RepeatInterval, 0, "Baza nr 1 – Powtarzanie co"),
        Address("Base2Address", &S::Base2Address, 7, "Baza nr 2 – Adres (RS485)"),
        Count("Base2InputRepeats", &S::Base2InputRepeats, 5, "Baza nr 2 – Pobudzenie wejść"),
        Count("Base2TestRepeats", &S::Base2TestRepeats, 6, "Baza nr 2 – Komunikat testowy"),
        Seconds("Base2RepeatInterval", &S::Base2RepeatInterval, 4, "Baza nr 2 – Powtarzanie co"),
        // "Dane z GPS", "Dane z kodera", "Dane z GPS i kodera".
        Choice("Base1MessageContent", &S::Base1MessageContent, 2, kMessageContentCodes,
               "Baza nr 1 – Zawartość komunikatu"),
        Choice("Base2MessageContent", &S::Base2MessageContent, 4, kMessageContentCodes,
               "Baza nr 2 – Zawartość komunikatu"),
        // "Wyłącz", "Włącz"; 2 is the device's fourth code, which a read gives and a write
        // sends back, so a profile of such a device must be able to hold it.
        Choice("GpsMode", &S::GpsMode, 0, kGpsModeCodes, "GPS"),
        Seconds("GpsPowerOnTime", &S::GpsPowerOnTime, 10, "GPS – czas włączenia"),
        Inputs("InputUsed", &S::InputUsed, 12, "Używane"),
        Inputs("InputNormallyOpen", &S::InputNormallyOpen, 13, "Typ NO"),
        Bits("Output1PowerOnState", &S::Output1PowerOnState, FieldKind::Flag, 11, 6, 1,
             "Wejścia i wyjścia – Stan po właczeniu zasilania: wyjście 1"),
        Bits("Output2PowerOnState", &S::Output2PowerOnState, FieldKind::Flag, 11, 7, 1,
             "Wejścia i wyjścia – Stan po właczeniu zasilania: wyjście 2"),
        Count("InfoIntervalEngineOn", &S::InfoIntervalEngineOn, 8,
              "Pakiet informacyjny – gdy silnik właczony co"),
        Count("InfoIntervalEngineOff", &S::InfoIntervalEngineOff, 9,
              "Pakiet informacyjny – gdy silnik wyłaczony co"),
    };
    return rows;
}
