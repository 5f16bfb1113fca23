#include "HistoryColumns.h"
#include "HistoryStore.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

// Storing records: each record's own row, and the rows of runs, ports and configurations that
// many records share, each made once.

namespace {

// A column of history_entries: a record's own value, or the number of a shared row.
struct EntrySlot {
    const HistoryColumn *Column = nullptr;
    const HistoryHomeTable *Home = nullptr;
};

const std::vector<EntrySlot> &EntrySlots() {
    static const std::vector<EntrySlot> slots = [] {
        std::vector<std::pair<int, EntrySlot>> placed;
        for (const HistoryColumn *column : HistoryHomeColumns(HistoryHome::Entry)) {
            placed.push_back({column->Place, EntrySlot{column, nullptr}});
        }
        for (const HistoryHomeTable &home : HistoryHomeTables()) {
            placed.push_back({home.Place, EntrySlot{nullptr, &home}});
        }
        std::sort(placed.begin(), placed.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        std::vector<EntrySlot> ordered;
        for (const auto &[place, slot] : placed) {
            ordered.push_back(slot);
        }
        return ordered;
    }();
    return slots;
}

// A record sent again (from a spool, by two processes at once) meets its id and is a no-op.
const QString &EntryInsertSql() {
    static const QString sql = [] {
        QStringList names;
        for (const EntrySlot &slot : EntrySlots()) {
            names.append(slot.Column != nullptr ? slot.Column->NameText()
                                                : QLatin1String(slot.Home->Reference));
        }
        return QStringLiteral("INSERT INTO history_entries (%1) VALUES (%2) ON CONFLICT (id) DO "
                              "NOTHING")
            .arg(names.join(QStringLiteral(", ")),
                 QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }();
    return sql;
}

// The identity of a record's row of a shared table: the texts of its key; empty for a
// configuration that is not known (the record refers to none).
QString IdentityOf(const HistoryHomeTable &home, const HistoryRecord &record) {
    QString identity;
    bool known = !home.Optional;
    for (const HistoryColumn *column : HistoryHomeColumns(home.Home)) {
        if (column->Key) {
            const QString text = column->Value(record).toString();
            known = known || !text.isEmpty();
            identity += QChar(0x1f) + text;
        }
    }
    return known ? identity : QString();
}

} // namespace

void HistoryStore::ForgetKeys() {
    m_keys.clear();
}

std::optional<qint64> HistoryStore::Intern(const HistoryHomeTable &home,
                                           const HistoryRecord &record, const QString &identity) {
    const QString cacheKey = QLatin1String(home.Table) + identity;
    if (const auto found = m_keys.constFind(cacheKey); found != m_keys.cend()) {
        return *found;
    }
    QStringList names;
    QStringList keys;
    QStringList conditions;
    QVariantList values;
    QVariantList keyValues;
    for (const HistoryColumn *column : HistoryHomeColumns(home.Home)) {
        names.append(column->StoredName());
        values.append(column->Value(record));
        if (column->Key) {
            keys.append(names.constLast());
            conditions.append(names.constLast() + QStringLiteral(" = ?"));
            keyValues.append(values.constLast());
        }
    }
    QSqlQuery insert(m_db);
    insert.prepare(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO NOTHING")
            .arg(QLatin1String(home.Table), names.join(QStringLiteral(", ")),
                 QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")),
                 keys.join(QStringLiteral(", "))));
    for (const QVariant &value : values) {
        insert.addBindValue(value);
    }
    if (!Exec(insert, QCoreApplication::translate("HistoryStore", "storing a record"))) {
        return std::nullopt;
    }
    QSqlQuery select(m_db);
    select.prepare(QStringLiteral("SELECT id FROM %1 WHERE %2")
                       .arg(QLatin1String(home.Table), conditions.join(QStringLiteral(" AND "))));
    for (const QVariant &value : std::as_const(keyValues)) {
        select.addBindValue(value);
    }
    if (!Exec(select, QCoreApplication::translate("HistoryStore", "storing a record")) ||
        !select.next()) {
        return std::nullopt;
    }
    const qint64 id = select.value(0).toLongLong();
    m_keys.insert(cacheKey, id);
    return id;
}

bool HistoryStore::Insert(const QList<HistoryRecord> &records, int *added) {
    if (added != nullptr) {
        *added = 0;
    }
    if (!IsOpen()) {
        m_error =
            QCoreApplication::translate("HistoryStore", "%1: not open").arg(m_location.Describe());
        return false;
    }
    if (records.isEmpty()) {
        return true;
    }
    if (!m_db.transaction()) {
        m_error = QStringLiteral("%1: %2").arg(m_location.Describe(), m_db.lastError().text());
        return false;
    }
    const auto fail = [&] {
        m_db.rollback();
        // Rows made in this transaction are gone with it, and so are their keys.
        ForgetKeys();
        if (added != nullptr) {
            *added = 0;
        }
        return false;
    };
    QSqlQuery query(m_db);
    if (!query.prepare(EntryInsertSql())) {
        m_error = QStringLiteral("%1: %2").arg(m_location.Describe(), query.lastError().text());
        return fail();
    }
    const HistoryHomeList homes = HistoryHomeTables();
    // The rows the records refer to are made first, in one order (by table, then by their
    // texts): two stations meeting the same new configurations at once wait for each other
    // rather than deadlock. Each with the first record holding it: the record's values
    // themselves (a configuration's text) are read again only for a row not made yet.
    std::map<std::pair<QLatin1String, QString>,
             std::pair<const HistoryHomeTable *, const HistoryRecord *>>
        ordered;
    // Each record's identity in each shared table, in the order of the homes; none for a
    // configuration that is not known. A batch's records share a few of them.
    std::vector<const QString *> identities;
    identities.reserve(static_cast<size_t>(records.size()) * homes.Size);
    for (const HistoryRecord &record : records) {
        for (const HistoryHomeTable &home : homes) {
            QString identity = IdentityOf(home, record);
            if (identity.isEmpty()) {
                identities.push_back(nullptr);
                continue;
            }
            const auto row =
                ordered.emplace(std::pair{QLatin1String(home.Table), std::move(identity)},
                                std::pair{&home, &record});
            identities.push_back(&row.first->first.second);
        }
    }
    for (const auto &[key, row] : ordered) {
        if (!Intern(*row.first, *row.second, key.second)) {
            return fail();
        }
    }
    int stored = 0;
    for (qsizetype r = 0; r < records.size(); ++r) {
        const HistoryRecord &record = records.at(r);
        const QString *const *identity = &identities[static_cast<size_t>(r) * homes.Size];
        for (const EntrySlot &slot : EntrySlots()) {
            if (slot.Column != nullptr) {
                query.addBindValue(slot.Column->Value(record));
                continue;
            }
            const QString *rowIdentity = identity[slot.Home - homes.begin()];
            if (rowIdentity == nullptr) {
                // None: NULL.
                query.addBindValue(QVariant(QMetaType::fromType<qint64>()));
                continue;
            }
            const std::optional<qint64> id = Intern(*slot.Home, record, *rowIdentity);
            if (!id) {
                return fail();
            }
            query.addBindValue(*id);
        }
        if (!Exec(query, QCoreApplication::translate("HistoryStore", "storing a record"))) {
            return fail();
        }
        // 1 for a record stored, 0 for one whose id met a stored record.
        stored += std::max(query.numRowsAffected(), 0);
    }
    if (!m_db.commit()) {
        m_error = QStringLiteral("%1: %2").arg(m_location.Describe(), m_db.lastError().text());
        return fail();
    }
    if (added != nullptr) {
        *added = stored;
    }
    return true;
}

bool HistoryStore::Remove(const QStringList &ids) {
    if (!IsOpen()) {
        return false;
    }
    if (!m_db.transaction()) {
        m_error = QStringLiteral("%1: %2").arg(m_location.Describe(), m_db.lastError().text());
        return false;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM history_entries WHERE id = ?"));
    for (const QString &id : ids) {
        query.addBindValue(id);
        if (!Exec(query, QCoreApplication::translate("HistoryStore", "removing a record"))) {
            m_db.rollback();
            return false;
        }
    }
    return m_db.commit();
}
