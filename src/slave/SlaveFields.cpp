#include "SlaveFields.h"

namespace {

using S = SlaveSettings;
using Row = FieldRow<S>;

// A text of code page 1250 characters, ended by a 00 byte when shorter than its bytes.
// `limit` is what the device holds and gives back whole; `basic` and `odometer` what a write
// in each layout keeps. `readRank`: a damaged reply names the PIN first, then the telephone
// number, the IP, the APN, the user name and the password, as the slave read has always
// checked them.
Row TextRow(const char *key, QString S::*member, int place, int width, int limit, int basic,
            int odometer, int readRank, const char *caption, bool secret = false) {
    Row row{key, member, FieldKind::Text};
    row.Place = place;
    row.Width = width;
    row.Limit = limit;
    row.Basic = basic;
    row.Odometer = odometer;
    row.Secret = secret;
    row.Encoding = FieldEncoding::Text1250;
    row.ReadRank = readRank;
    row.Caption = caption;
    return row;
}

// A count, low byte first, in the bytes the odometer layout gives it: every count those bytes
// hold, so whatever a device keeps (an erased one's FF FF FF FF too) goes back out as read.
Row OdometerNumber(const char *key, QString S::*member, int place, int width, const char *caption) {
    Row row{key, member, FieldKind::Number};
    row.Place = place;
    row.Width = width;
    row.Largest = LargestInWidth(width);
    row.Unsigned32 = width == 4;
    row.Basic = kNotCarried;
    row.Encoding = FieldEncoding::FullCount;
    row.Caption = caption;
    return row;
}

// Hex digits that the odometer write sends back as the device's own read gave them.
Row DeviceOwn(const char *key, QString S::*member, int place, int width, const char *caption) {
    Row row{key, member, FieldKind::Text};
    row.Place = place;
    row.Width = width;
    row.DeviceOwn = true;
    row.Basic = kNotCarried;
    row.Encoding = FieldEncoding::AsRead;
    row.Caption = caption;
    return row;
}

// The caption "Wersja: FF" selects the odometer layout exactly: a version byte read as "ff"
// does not.
bool ReadInOdometerLayout(const LineBytes &block) {
    return block.Digits(RowOf(&S::EncoderVersion).Place) == QLatin1String("FF");
}

} // namespace

const BlockInfo &BlockFields<SlaveSettings>::Info() {
    // Block bytes 32-35 and 62-63 are the same on every device and belong to no field.
    static const BlockInfo info{BlockId::Slave,
                                "slave",
                                FramesOf(BlockId::Slave),
                                {{32, "C0A81542"}, {62, "01FF"}},
                                &ReadInOdometerLayout};
    return info;
}

const std::vector<FieldRow<SlaveSettings>> &BlockFields<SlaveSettings>::Rows() {
    // Limits: the written width, or less where a read gives back less (the IP is written to
    // 20 bytes but read from 16). The password keeps one byte in the odometer layout; its
    // numbers take the password's place from byte 97 on.
    static const std::vector<Row> rows = {
        TextRow("GprsApn", &S::GprsApn, 0, 32, 32, 32, 32, 4, "Sieć GPRS: APN"),
        TextRow("GprsIp", &S::GprsIp, 36, 20, 16, 20, 20, 3, "Sieć GPRS: IP"),
        TextRow("SimPin", &S::SimPin, 56, 6, 6, 6, 6, 1, "Sieć GPRS: PIN", true),
        TextRow("PhoneNumber", &S::PhoneNumber, 64, 16, 16, 16, 16, 2, "Sieć GPRS: Telefon"),
        TextRow("GprsUser", &S::GprsUser, 80, 16, 16, 16, 16, 5, "Sieć GPRS: Użytkownik"),
        TextRow("GprsPassword", &S::GprsPassword, 96, 16, 16, 16, 1, 6, "Sieć GPRS: Hasło", true),
        OdometerNumber("DriftLength", &S::DriftLength, 97, 3,
                       "Licznik km: Dryft - długość (* 1,2m)"),
        OdometerNumber("DriftWidth", &S::DriftWidth, 100, 3,
                       "Licznik km: Dryft - szerokość (* 1,8m)"),
        OdometerNumber("AutosaveTime", &S::AutosaveTime, 103, 2,
                       "Licznik km: Czas automatycznego zapisu [*1/4s]"),
        OdometerNumber("Odometer", &S::Odometer, 105, 4, "Licznik km: Licznik kilometrów [*1/8m]"),
        // Bytes 109-113 are the device's own: the version and device code are its identity,
        // and the two spare bytes have no known meaning. A profile never carries them, and a
        // comparison leaves them out, so two devices written from one profile compare equal.
        // No dialog shows them: they come back from the last read unchanged.
        DeviceOwn("PreservedBytes", &S::PreservedBytes, 109, 2,
                  "Odczyt slave: bajty zachowane (109-110)"),
        DeviceOwn("EncoderVersion", &S::EncoderVersion, 111, 1, "Odczyt slave: wersja"),
        DeviceOwn("DeviceCode", &S::DeviceCode, 112, 2, "Odczyt slave: kod urządzenia"),
    };
    return rows;
}
