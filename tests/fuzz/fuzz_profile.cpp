// The profile reader from any bytes. Besides "no crash, no other exception than ProfileError",
// with properties:
// - a profile the reader accepts can be written (ProfileToJson never refuses it), and what is
//   written reads back as the same records: the same blocks, the same keys in each, and every
//   cell of every block the same, secrets included;
// - written again, it gives the same bytes (the file of a profile is one text);
// - without the secrets, it still reads, and holds neither GprsPassword nor SimPin.

#include "FuzzChecks.h"
#include "profile/ProfileCells.h"
#include "profile/ProfileReader.h"
#include "profile/ProfileWriter.h"
#include "session/AllBlocks.h"

namespace {

template <typename S>
void RequireSameBlock(const std::optional<ProfileBlock<S>> &read,
                      const std::optional<ProfileBlock<S>> &again) {
    const QString block = ProfileCells::BlockName<S>();
    FUZZ_REQUIRE(read.has_value() == again.has_value(),
                 QStringLiteral("the %1 block came and went").arg(block));
    if (!read) {
        return;
    }
    fuzz::RequireEqual(again->Keys.join(QLatin1Char(',')), read->Keys.join(QLatin1Char(',')),
                       "the keys read back");
    for (const FieldRow<S> &row : ProfileCells::Rows<S>()) {
        for (const int index : CellIndices(row)) {
            fuzz::RequireEqual(ProfileCells::CellText(again->Values, row, index),
                               ProfileCells::CellText(read->Values, row, index),
                               ProfileCells::FullKey(row, index).toUtf8().constData());
        }
    }
}

Profile ReadBack(const QByteArray &written, const char *what) {
    try {
        return ProfileFromJson(written);
    } catch (const ProfileError &error) {
        fuzz::Fail(QStringLiteral("a profile written %1 was refused: %2\n%3")
                       .arg(QString::fromUtf8(what), error.Message(), QString::fromUtf8(written)));
    }
}

QByteArray Written(const Profile &profile, bool secrets) {
    try {
        return ProfileToJson(profile, secrets);
    } catch (const ProfileError &error) {
        fuzz::Fail(
            QStringLiteral("an accepted profile could not be written: %1").arg(error.Message()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    Profile read;
    try {
        read = ProfileFromJson(bytes);
    } catch (const ProfileError &) {
        return 0;
    }

    const QByteArray written = Written(read, true);
    const Profile again = ReadBack(written, "with its secrets");
    ForEachBlock([&](auto tag) {
        using S = SettingsOf<decltype(tag)>;
        RequireSameBlock<S>(Get<S>(read), Get<S>(again));
    });
    FUZZ_REQUIRE(Written(again, true) == written,
                 QStringLiteral("a profile read back was written differently"));

    const Profile bare = ReadBack(Written(read, false), "without its secrets");
    if (bare.Slave) {
        FUZZ_REQUIRE(!bare.Slave->Holds(QStringLiteral("GprsPassword")) &&
                         !bare.Slave->Holds(QStringLiteral("SimPin")),
                     QStringLiteral("a profile written without secrets holds one"));
    }
    return 0;
}
