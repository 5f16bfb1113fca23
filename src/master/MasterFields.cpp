#include "MasterFields.h"

namespace {

using S = MasterSettings;
using Row = FieldRow<S>;

template <typename M>
Row Field(const char *key, M S::*member, FieldKind kind, FieldEncoding encoding, int place,
          int width, qint64 largest, const char *caption) {
    Row row{key, member, kind};
    row.Place = place;
    row.Width = width;
    row.Largest = largest;
    row.Encoding = encoding;
    row.Caption = caption;
    return row;
}

// A table of the routing dialog, named by its row ("0x03 <---> Port").
template <typename M>
Row Route(const char *key, M S::*member, FieldKind kind, FieldEncoding encoding, int place,
          int width, qint64 largest, const char *column) {
    Row row = Field(key, member, kind, encoding, place, width, largest, column);
    row.Entries = EntryCaption::RouteRow;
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
        Field("NetTestInterval", &S::NetTestInterval, FieldKind::Number, FieldEncoding::Count, 0, 1,
              255, "Test sieci GPRS: Wykonaj co"),
        Field("NetTestAddress", &S::NetTestAddress, FieldKind::Text, FieldEncoding::Ipv4, 1, 4, 0,
              "Test sieci GPRS: Adres IP"),
        Route("RouteAddress", &S::RouteAddress, FieldKind::Text, FieldEncoding::Ipv4, 5, 4, 0,
              "Adres IP"),
        Route("RoutePort", &S::RoutePort, FieldKind::Number, FieldEncoding::Count, 37, 2, 65535,
              "Port"),
    };
    return rows;
}
