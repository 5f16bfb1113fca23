#include "HistoryColumns.h"
#include "HistoryStore.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QVariant>

#include <algorithm>
#include <map>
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

// One record's row of a shared table: its values in the table's order, and its identity (the
// texts of its key), empty for a configuration that is not known.
struct SharedRow {
    QVariantList Values;
    QString Identity;
};

SharedRow SharedRowOf(const HistoryHomeTable &home, const HistoryRecord &record) {
    SharedRow row;
    bool known = !home.Optional;
    for (const HistoryColumn *column : HistoryHomeColumns(home.Home)) {
        row.Values.append(column->Value(record));
        if (column->Key) {
            const QString text = row.Values.constLast().toString();
            known = known || !text.isEmpty();
            row.Identity += QChar(0x1f) + text;
        }
    }
    if (!known) {
        row.Identity.clear();
    }
    return row;
}

} // namespace

void HistoryStore::ForgetKeys() {
    m_keys.clear();
}

std::optional<qint64> HistoryStore::Intern(const HistoryHomeTable &home, const QVariantList &values,
                                           const QString &identity) {
    const QString cacheKey = QLatin1String(home.Table) + identity;
    if (const auto found = m_keys.constFind(cacheKey); found != m_keys.cend()) {
        return *found;
    }
    const QList<const HistoryColumn *> &columns = HistoryHomeColumns(home.Home);
    QStringList names;
    QStringList keys;
    QStringList conditions;
    QVariantList keyValues;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names.append(columns.at(i)->StoredName());
        if (columns.at(i)->Key) {
            keys.append(names.constLast());
            conditions.append(names.constLast() + QStringLiteral(" = ?"));
            keyValues.append(values.at(i));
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
    // Each record's rows of the shared tables, in the order of the homes.
    std::vector<SharedRow> shared;
    shared.reserve(static_cast<size_t>(records.size()) * homes.Size);
    // The rows the records refer to are made first, in one order (by table, then by their
    // texts): two stations meeting the same new configurations at once wait for each other
    // rather than deadlock.
    std::map<std::pair<QString, QString>, std::pair<const HistoryHomeTable *, const SharedRow *>>
        ordered;
    for (const HistoryRecord &record : records) {
        for (const HistoryHomeTable &home : homes) {
            shared.push_back(SharedRowOf(home, record));
        }
    }
    for (size_t r = 0; r < shared.size(); ++r) {
        const HistoryHomeTable &home = *(homes.begin() + r % homes.Size);
        if (!shared[r].Identity.isEmpty()) {
            ordered.emplace(std::pair{QString(QLatin1String(home.Table)), shared[r].Identity},
                            std::pair{&home, &shared[r]});
        }
    }
    for (const auto &[key, row] : ordered) {
        if (!Intern(*row.first, row.second->Values, row.second->Identity)) {
            return fail();
        }
    }
    int stored = 0;
    for (qsizetype r = 0; r < records.size(); ++r) {
        const HistoryRecord &record = records.at(r);
        const SharedRow *rows = &shared[static_cast<size_t>(r) * homes.Size];
        for (const EntrySlot &slot : EntrySlots()) {
            if (slot.Column != nullptr) {
                query.addBindValue(slot.Column->Value(record));
                continue;
            }
            const SharedRow &row = rows[slot.Home - homes.begin()];
            if (row.Identity.isEmpty()) {
                // None: NULL.
                query.addBindValue(QVariant(QMetaType::fromType<qint64>()));
                continue;
            }
            const std::optional<qint64> id = Intern(*slot.Home, row.Values, row.Identity);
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
