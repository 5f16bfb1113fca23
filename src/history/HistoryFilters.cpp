#include "HistoryFilters.h"

#include <QDate>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace {

QDateTime Typed(const QString &text, bool untilEndOfDay) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid() && text.size() == 10) {
        return date.addDays(untilEndOfDay ? 1 : 0).startOfDay();
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

QDateTime HistoryFilterTime(const QString &text, bool untilEndOfDay) {
    const QDateTime time = Typed(text, untilEndOfDay);
    if (!time.isValid()) {
        return time;
    }
    // The store keeps and compares times as text with a year of four digits, in UTC. A time
    // typed past the last such year (the end of 9999 as --until, a zone west of UTC) or before
    // the first (a zone east of it) would be compared as text of another shape, and pick the
    // wrong records; taken as the last or first time the store can hold, it picks the records
    // the time means: all of them on that side.
    static const QDateTime first(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc());
    return std::clamp(time, first, last);
}

std::optional<QString> RecordIdPrefix(const QString &id) {
    const QString prefix = id.trimmed().toLower();
    static const QRegularExpression idPattern(QStringLiteral("^[0-9a-f-]{1,36}$"));
    if (!idPattern.match(prefix).hasMatch()) {
        return std::nullopt;
    }
    return prefix;
}
