#include "EncoderFields.h"

namespace {

using S = EncoderSettings;
using Row = FieldRow<S>;

// A count of one byte.
Row Count(const char *key, QString S::*member, int place) {
    Row row{key, member, FieldKind::Number};
    row.Largest = 255;
    row.Place = place;
    row.Width = 1;
    return row;
}

// Seconds in quarter-second units: 0..63 s is what one byte holds.
Row Seconds(const char *key, QString S::*member, int place) {
    Row row = Count(key, member, place);
    row.Largest = 63;
    return row;
}

// A bus address, "0x" and the byte's two hex digits.
Row Address(const char *key, QString S::*member, int place) {
    Row row{key, member, FieldKind::Text};
    row.Place = place;
    row.Width = 1;
    return row;
}

// Bits of the byte of codes (payload byte 11) or of a byte of input flags.
template <typename M>
Row Bits(const char *key, M S::*member, FieldKind kind, int place, int firstBit, int bits) {
    Row row{key, member, kind};
    row.Place = place;
    row.Width = 1;
    row.FirstBit = firstBit;
    row.Bits = bits;
    return row;
}

Row Choice(const char *key, int S::*member, int firstBit) {
    Row row = Bits(key, member, FieldKind::Choice, 11, firstBit, 2);
    row.Lowest = -1;
    row.Highest = 2;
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
        Address("Base1Address", &S::Base1Address, 3),
        Count("Base1InputRepeats", &S::Base1InputRepeats, 1),
        Count("Base1TestRepeats", &S::Base1TestRepeats, 2),
        Seconds("Base1RepeatInterval", &S::Base1RepeatInterval, 0),
        Address("Base2Address", &S::Base2Address, 7),
        Count("Base2InputRepeats", &S::Base2InputRepeats, 5),
        Count("Base2TestRepeats", &S::Base2TestRepeats, 6),
        Seconds("Base2RepeatInterval", &S::Base2RepeatInterval, 4),
        // "Dane z GPS", "Dane z kodera", "Dane z GPS i kodera".
        Choice("Base1MessageContent", &S::Base1MessageContent, 2),
        Choice("Base2MessageContent", &S::Base2MessageContent, 4),
        // "Wyłącz", "Włącz"; 2 is the device's fourth code, which a read gives and a write
        // sends back, so a profile of such a device must be able to hold it.
        Choice("GpsMode", &S::GpsMode, 0),
        Seconds("GpsPowerOnTime", &S::GpsPowerOnTime, 10),
        // Entry n of a table of input flags is bit n of its byte.
        Bits("InputUsed", &S::InputUsed, FieldKind::Flag, 12, 0, 1),
        Bits("InputNormallyOpen", &S::InputNormallyOpen, FieldKind::Flag, 13, 0, 1),
        Bits("Output1PowerOnState", &S::Output1PowerOnState, FieldKind::Flag, 11, 6, 1),
        Bits("Output2PowerOnState", &S::Output2PowerOnState, FieldKind::Flag, 11, 7, 1),
        Count("InfoIntervalEngineOn", &S::InfoIntervalEngineOn, 8),
        Count("InfoIntervalEngineOff", &S::InfoIntervalEngineOff, 9),
    };
    return rows;
}
