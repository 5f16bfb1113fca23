#include "SlaveFields.h"

namespace {

using S = SlaveSettings;
using Row = FieldRow<S>;

// A text of code page 1250 characters, ended by a 00 byte when shorter than its bytes.
// `limit` is what the device holds and gives back whole; `basic` and `odometer` what a write
// in each layout keeps.
Row Text(const char *key, QString S::*member, int place, int width, int limit, int basic,
         int odometer, bool secret = false) {
    Row row{key, member, FieldKind::Text};
    row.Place = place;
    row.Width = width;
    row.Limit = limit;
    row.Basic = basic;
    row.Odometer = odometer;
    row.Secret = secret;
    return row;
}

// A count, low byte first, in the bytes the odometer layout gives it.
Row OdometerNumber(const char *key, QString S::*member, int place, int width) {
    Row row{key, member, FieldKind::Number};
    row.Place = place;
    row.Width = width;
    row.Largest = (qint64{1} << (8 * width)) - 1;
    row.Unsigned32 = width == 4;
    row.Basic = kNotCarried;
    return row;
}

// Hex digits that the odometer write sends back as the device's own read gave them.
Row DeviceOwn(const char *key, QString S::*member, int place, int width) {
    Row row{key, member, FieldKind::Text};
    row.Place = place;
    row.Width = width;
    row.DeviceOwn = true;
    row.Basic = kNotCarried;
    return row;
}

} // namespace

const BlockInfo &BlockFields<SlaveSettings>::Info() {
    static const BlockInfo info{BlockId::Slave, "slave", FramesOf(BlockId::Slave)};
    return info;
}

const std::vector<FieldRow<SlaveSettings>> &BlockFields<SlaveSettings>::Rows() {
    // Limits: the written width, or less where a read gives back less (the IP is written to
    // 20 bytes but read from 16). The password keeps one byte in the odometer layout; its
    // numbers take the password's place from byte 97 on. Bytes 32-35 and 62-63 are the same
    // on every device and belong to no field.
    static const std::vector<Row> rows = {
        Text("GprsApn", &S::GprsApn, 0, 32, 32, 32, 32),
        Text("GprsIp", &S::GprsIp, 36, 20, 16, 20, 20),
        Text("SimPin", &S::SimPin, 56, 6, 6, 6, 6, true),
        Text("PhoneNumber", &S::PhoneNumber, 64, 16, 16, 16, 16),
        Text("GprsUser", &S::GprsUser, 80, 16, 16, 16, 16),
        Text("GprsPassword", &S::GprsPassword, 96, 16, 16, 16, 1, true),
        OdometerNumber("DriftLength", &S::DriftLength, 97, 3),
        OdometerNumber("DriftWidth", &S::DriftWidth, 100, 3),
        OdometerNumber("AutosaveTime", &S::AutosaveTime, 103, 2),
        OdometerNumber("Odometer", &S::Odometer, 105, 4),
        // Bytes 109-113 are the device's own: the version and device code are its identity,
        // and the two spare bytes have no known meaning. A profile never carries them, and a
        // comparison leaves them out, so two devices written from one profile compare equal.
        DeviceOwn("PreservedBytes", &S::PreservedBytes, 109, 2),
        DeviceOwn("EncoderVersion", &S::EncoderVersion, 111, 1),
        DeviceOwn("DeviceCode", &S::DeviceCode, 112, 2),
    };
    return rows;
}
