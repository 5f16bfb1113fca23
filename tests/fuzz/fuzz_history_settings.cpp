// What a person types to reach the history, from any bytes: the store's setting
// (PROGRAMATOR_HISTORY or --history: "off", a file, a PostgreSQL URL), the times of --since and
// --until, and the start of a record id (`history show`, `restore --from`). Besides "no crash,
// no other exception than HistoryLocationError", with properties:
// - a server's URL that is accepted names a host, a database without a slash and a port a
//   server can listen on, carries no password, and its description (what messages show and
//   what identifies the store for the spool) reads back as the same server;
// - a file's path read back is the same file;
// - an accepted time, printed as the tool prints times, reads back as the same instant, both
//   as a filter and as the store reads it; a day as --until ends where the next day begins as
//   --since, 23 to 25 hours after the day began (unless the day is cut short where the times
//   the store can hold end);
// - an accepted id prefix holds only lowercase hex digits and dashes (never a wildcard of
//   LIKE), is the text as typed less its blanks, and reads back as itself; every beginning of a
//   real id, in either case, is accepted.
//
// Input: one byte of mode (0 a setting, 1 a time, 2 an id; others as mode modulo 3), then the
// text, as UTF-8. Times are read in Poland's zone, where a day can be 23 or 25 hours long.

#include "FuzzChecks.h"
#include "history/HistoryFilters.h"
#include "history/HistoryLocation.h"
#include "history/HistoryRecord.h"

#include <QTimeZone>
#include <QUrl>
#include <QUuid>

namespace {

QString Shown(const HistoryLocation &location) {
    return QStringLiteral("type %1, path '%2', user '%3', host '%4', port %5, database '%6'")
        .arg(int(location.Type))
        .arg(location.Path, location.User, location.Host)
        .arg(location.Port)
        .arg(location.Database);
}

void CheckLocation(const QString &value) {
    HistoryLocation location;
    try {
        location = ParseHistoryLocation(value);
    } catch (const HistoryLocationError &) {
        return;
    }
    switch (location.Type) {
    case HistoryLocation::Kind::Off:
        FUZZ_REQUIRE(value == QLatin1String("off"), QStringLiteral("'%1' is off").arg(value));
        return;
    case HistoryLocation::Kind::Sqlite: {
        if (value.isEmpty()) {
            return;
        }
        HistoryLocation again;
        try {
            again = ParseHistoryLocation(location.Path);
        } catch (const HistoryLocationError &error) {
            fuzz::Fail(
                QStringLiteral("the path '%1' was refused: %2").arg(location.Path, error.Message));
        }
        FUZZ_REQUIRE(
            again.Type == HistoryLocation::Kind::Sqlite && again.Path == location.Path,
            QStringLiteral("the file '%1' read back as %2").arg(location.Path, Shown(again)));
        return;
    }
    case HistoryLocation::Kind::Postgres:
        break;
    }
    FUZZ_REQUIRE(!location.Host.isEmpty() && !location.Database.isEmpty() &&
                     !location.Database.contains(QLatin1Char('/')) && location.Port >= 1 &&
                     location.Port <= 65535,
                 QStringLiteral("'%1' was taken as %2").arg(value, Shown(location)));
    FUZZ_REQUIRE(QUrl(value).password().isEmpty(),
                 QStringLiteral("a URL with a password was taken: %1").arg(Shown(location)));
    const QString described = location.Describe();
    HistoryLocation again;
    try {
        again = ParseHistoryLocation(described);
    } catch (const HistoryLocationError &error) {
        fuzz::Fail(QStringLiteral("'%1' was taken, its description '%2' refused: %3")
                       .arg(value, described, error.Message));
    }
    fuzz::RequireEqual(Shown(again), Shown(location), "a server's description read back");
    fuzz::RequireEqual(HistoryStoreIdentity(again), HistoryStoreIdentity(location),
                       "a server's identity read back");
}

void CheckTime(const QString &text) {
    for (const bool until : {false, true}) {
        const QDateTime time = HistoryFilterTime(text, until);
        if (!time.isValid()) {
            continue;
        }
        const QString printed = HistoryTimeText(time);
        const QDateTime again = HistoryFilterTime(printed, until);
        FUZZ_REQUIRE(again.isValid() && again.toMSecsSinceEpoch() == time.toMSecsSinceEpoch(),
                     QStringLiteral("'%1' printed as '%2' read back as '%3'")
                         .arg(text, printed, HistoryTimeText(again)));
        const QDateTime stored = HistoryTimeFromText(printed);
        FUZZ_REQUIRE(stored.isValid() && stored.toMSecsSinceEpoch() == time.toMSecsSinceEpoch(),
                     QStringLiteral("'%1' printed as '%2' was stored as '%3'")
                         .arg(text, printed, HistoryTimeText(stored)));
    }
    const QDateTime since = HistoryFilterTime(text, false);
    const QDateTime until = HistoryFilterTime(text, true);
    FUZZ_REQUIRE(since.isValid() == until.isValid(),
                 QStringLiteral("'%1' is a time for one side only").arg(text));
    if (!since.isValid() || since == until) {
        return;
    }
    const QDate day = QDate::fromString(text, Qt::ISODate);
    FUZZ_REQUIRE(day.isValid(), QStringLiteral("'%1' reads differently as either side").arg(text));
    const QDateTime next = HistoryFilterTime(day.addDays(1).toString(Qt::ISODate), false);
    FUZZ_REQUIRE(!next.isValid() || next == until,
                 QStringLiteral("the day %1 ends at %2, the next begins at %3")
                     .arg(text, HistoryTimeText(until), HistoryTimeText(next)));
    // A day at either end of what the store can hold is cut short there.
    const QDateTime first(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc());
    FUZZ_REQUIRE(since >= first && until <= last,
                 QStringLiteral("the day %1 is past what the store holds").arg(text));
    if (since == first || until == last) {
        return;
    }
    const qint64 hours = since.secsTo(until);
    FUZZ_REQUIRE(hours >= 23 * 3600 && hours <= 25 * 3600,
                 QStringLiteral("the day %1 lasts %2 s").arg(text).arg(hours));
}

void CheckIdPrefix(const QString &text, const uint8_t *data, size_t size) {
    if (const std::optional<QString> prefix = RecordIdPrefix(text)) {
        FUZZ_REQUIRE(!prefix->isEmpty() && prefix->size() <= 36,
                     QStringLiteral("'%1' is a prefix").arg(*prefix));
        for (const QChar c : *prefix) {
            FUZZ_REQUIRE((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                             (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                             c == QLatin1Char('-'),
                         QStringLiteral("the prefix '%1' holds '%2'").arg(*prefix, c));
        }
        fuzz::RequireEqual(*prefix, text.trimmed().toLower(), "a prefix as typed");
        fuzz::RequireEqual(RecordIdPrefix(*prefix).value_or(QStringLiteral("(refused)")), *prefix,
                           "a prefix read back");
    }
    // An id made from the input's bytes: every beginning of it is a prefix.
    QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(std::min<size_t>(size, 16)));
    raw.resize(16, '\0');
    const QString id = QUuid::fromRfc4122(raw).toString(QUuid::WithoutBraces);
    for (qsizetype n = 1; n <= id.size(); ++n) {
        for (const QString &typed : {id.left(n), id.left(n).toUpper()}) {
            fuzz::RequireEqual(RecordIdPrefix(typed).value_or(QStringLiteral("(refused)")),
                               id.left(n), "the beginning of an id");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    qputenv("TZ", "Europe/Warsaw");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        CheckLocation(text);
        break;
    case 1:
        CheckTime(text);
        break;
    default:
        CheckIdPrefix(text, data + 1, size - 1);
        break;
    }
    return 0;
}
