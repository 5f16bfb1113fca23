#include "MasterFields.h"

namespace {

using S = MasterSettings;
using Row = FieldRow<S>;

template <typename M>
Row Field(const char *key, M S::*member, FieldKind kind, int place, int width, qint64 largest = 0) {
    Row row{key, member, kind};
    row.Place = place;
    row.Width = width;
    row.Largest = largest;
    return row;
}

} // namespace

const BlockInfo &BlockFields<MasterSettings>::Info() {
    static const BlockInfo info{BlockId::Master, "master", FramesOf(BlockId::Master)};
    return info;
}

const std::vector<FieldRow<MasterSettings>> &BlockFields<MasterSettings>::Rows() {
    // An address is four bytes, first part first; a port two bytes, low byte first. The
    // eight routes' addresses follow one another, then their ports.
    static const std::vector<Row> rows = {
        Field("NetTestInterval", &S::NetTestInterval, FieldKind::Number, 0, 1, 255),
        Field("NetTestAddress", &S::NetTestAddress, FieldKind::Text, 1, 4),
        Field("RouteAddress", &S::RouteAddress, FieldKind::Text, 5, 4),
        Field("RoutePort", &S::RoutePort, FieldKind::Number, 37, 2, 65535),
    };
    return rows;
}
