#include "HistoryColumns.h"
#include "HistoryFilters.h"
#include "HistoryStore.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QVariant>

// Reading records back: the listings and their filters, one record by its id, and what the
// store can say of itself.

namespace {

QString Sorted(bool newestFirst) {
    return newestFirst ? QStringLiteral(" ORDER BY recorded_at DESC, run DESC, seq DESC")
                       : QStringLiteral(" ORDER BY recorded_at, run, seq");
}

// The columns a listing reads, or a whole record's, as the SELECT names them.
QString ColumnNames(bool whole) {
    static const QString listed = HistoryColumns().join(QStringLiteral(", "));
    static const QString all = [] {
        QStringList names;
        for (const HistoryColumn *column : HistoryWholeColumns()) {
            names.append(column->NameText());
        }
        return names.join(QStringLiteral(", "));
    }();
    return whole ? all : listed;
}

} // namespace

const QStringList &HistoryColumns() {
    static const QStringList names = [] {
        QStringList listed;
        for (const HistoryColumn *column : HistoryListedColumns()) {
            listed.append(column->NameText());
        }
        return listed;
    }();
    return names;
}

QString HistoryStore::SelectSql(const HistoryFilter &filter, bool whole,
                                QVariantList &values) const {
    // Fixed fragments only; every value is bound.
    QStringList conditions;
    QStringList ports = QStringList{filter.Port} + filter.PortAliases;
    ports.removeAll(QString());
    ports.removeDuplicates();
    if (!ports.isEmpty()) {
        // The port's few rows first, then its records by their index; asked of the joined
        // columns, SQLite would rather read every record in time order.
        const QString marks = QStringList(ports.size(), QStringLiteral("?")).join(QLatin1Char(','));
        conditions.append(
            QStringLiteral(
                "port_id IN (SELECT id FROM history_ports WHERE port IN (%1) OR port_name IN (%1))")
                .arg(marks));
        for (int pass = 0; pass < 2; ++pass) {
            for (const QString &port : std::as_const(ports)) {
                values << port;
            }
        }
    }
    if (!filter.Phone.isEmpty()) {
        conditions.append(QStringLiteral("phone = ?"));
        values << filter.Phone;
    }
    if (!filter.DeviceCode.isEmpty()) {
        conditions.append(QStringLiteral("device_code = ?"));
        values << filter.DeviceCode;
    }
    if (!filter.Station.isEmpty()) {
        conditions.append(QStringLiteral("station = ?"));
        values << filter.Station;
    }
    if (!filter.Run.isEmpty()) {
        conditions.append(QStringLiteral("run = ?"));
        values << filter.Run;
    }
    // The index of units holds only the records that have one.
    if (!filter.Unit.isEmpty()) {
        conditions.append(QStringLiteral("unit = ? AND unit <> ''"));
        values << filter.Unit;
    }
    if (!filter.Job.isEmpty()) {
        conditions.append(QStringLiteral("job = ?"));
        values << filter.Job;
    }
    if (filter.Outcome) {
        conditions.append(QStringLiteral("outcome = ?"));
        values << HistoryOutcomeName(*filter.Outcome);
    }
    if (filter.Since.isValid()) {
        conditions.append(QStringLiteral("recorded_at >= ?"));
        values << HistoryTimeText(filter.Since);
    }
    if (filter.Until.isValid()) {
        conditions.append(QStringLiteral("recorded_at < ?"));
        values << HistoryTimeText(filter.Until);
    }
    // Only the columns asked for: a listing never reads a configuration's text.
    QString sql =
        QStringLiteral("SELECT ") + ColumnNames(whole) + QStringLiteral(" FROM history_records");
    if (!conditions.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    if (filter.Last > 0) {
        values << filter.Last;
        return QStringLiteral("SELECT * FROM (") + sql + Sorted(true) +
               QStringLiteral(" LIMIT ?) AS newest") + Sorted(false);
    }
    sql += Sorted(false);
    if (filter.First > 0) {
        values << filter.First;
        sql += QStringLiteral(" LIMIT ?");
    }
    return sql;
}

QSqlQuery HistoryStore::Select(const HistoryFilter &filter, bool whole) {
    QSqlQuery query(m_db);
    // Row by row as the database gives them: a query that may go back holds every row read.
    query.setForwardOnly(true);
    QVariantList values;
    const QString sql = SelectSql(filter, whole, values);
    if (!query.prepare(sql)) {
        m_error = QStringLiteral("%1: %2").arg(m_location.Describe(), query.lastError().text());
        return query;
    }
    for (const QVariant &value : values) {
        query.addBindValue(value);
    }
    Exec(query, QCoreApplication::translate("HistoryStore", "listing the records"));
    return query;
}

QSqlQuery HistoryStore::Listing(const HistoryFilter &filter) {
    return Select(filter, false);
}

bool HistoryStore::Scan(const HistoryFilter &filter,
                        const std::function<bool(const HistoryRecord &)> &each) {
    m_error.clear();
    QSqlQuery query = Select(filter, false);
    if (!query.isActive()) {
        return false;
    }
    while (query.next()) {
        HistoryRecord record = RecordFrom(query, false);
        if (!each(record)) {
            break;
        }
    }
    if (query.lastError().isValid()) {
        m_error = QCoreApplication::translate("HistoryStore", "%1: %2 failed (%3)")
                      .arg(m_location.Describe(),
                           QCoreApplication::translate("HistoryStore", "listing the records"),
                           query.lastError().text());
        return false;
    }
    return true;
}

bool HistoryStore::BeginReading() {
    if (!IsOpen() || !m_db.transaction()) {
        return false;
    }
    if (m_location.Type == HistoryLocation::Kind::Postgres) {
        // SQLite reads one snapshot in a transaction as it is; PostgreSQL is asked to.
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"))) {
            m_db.rollback();
            return false;
        }
    }
    return true;
}

void HistoryStore::EndReading() {
    if (IsOpen()) {
        m_db.rollback();
    }
}

HistoryRecord HistoryStore::RecordFrom(const QSqlQuery &query, bool whole) const {
    HistoryRecord record;
    const QList<const HistoryColumn *> &columns =
        whole ? HistoryWholeColumns() : HistoryListedColumns();
    for (qsizetype c = 0; c < columns.size(); ++c) {
        columns.at(c)->Read(record, query.value(static_cast<int>(c)));
    }
    return record;
}

QList<HistoryRecord> HistoryStore::Find(const HistoryFilter &filter) {
    QList<HistoryRecord> records;
    QSqlQuery query = Select(filter, true);
    if (!query.isActive()) {
        return records;
    }
    while (query.next()) {
        records.append(RecordFrom(query, true));
    }
    return records;
}

std::optional<HistoryRecord> HistoryStore::Get(const QString &id) {
    const std::optional<QString> prefix = RecordIdPrefix(id);
    if (!prefix) {
        m_error = QCoreApplication::translate("HistoryStore", "no record %1").arg(id);
        return std::nullopt;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT ") + ColumnNames(true) +
                  QStringLiteral(" FROM history_records WHERE id LIKE ? ORDER BY id LIMIT 2"));
    query.addBindValue(*prefix + QLatin1Char('%'));
    if (!Exec(query, QCoreApplication::translate("HistoryStore", "finding the record"))) {
        return std::nullopt;
    }
    if (!query.next()) {
        m_error = QCoreApplication::translate("HistoryStore", "no record %1").arg(id);
        return std::nullopt;
    }
    HistoryRecord record = RecordFrom(query, true);
    if (query.next()) {
        m_error = QCoreApplication::translate(
                      "HistoryStore", "more than one record begins with %1; give more of the id")
                      .arg(id);
        return std::nullopt;
    }
    return record;
}

qint64 HistoryStore::Count() {
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM history_entries")) || !query.next()) {
        return -1;
    }
    return query.value(0).toLongLong();
}

QStringList HistoryStore::RecordedPorts() {
    // The ports' own table holds each port once, however many records came through it.
    QSqlQuery query(m_db);
    QStringList ports;
    if (!query.exec(QStringLiteral("SELECT DISTINCT port FROM history_ports ORDER BY port"))) {
        return ports;
    }
    while (query.next()) {
        ports.append(query.value(0).toString());
    }
    return ports;
}

// An attempt is one device job at one unit: its records are made within a minute or so of each
// other. Counting the attempts that ended from a time on reads their records from this long
// before it, so that one that began before that time and failed there is still counted failed.
constexpr qint64 kAttemptSpanSeconds = 3600;

// Of the records of attempts (print records left out), per attempt: when it ended, and how many
// of its records are not Verified. A job's are found by their time, a unit's by the index of
// units, which leaves out every record of none: its condition is written out so that both
// databases see they may use it.
const char *const kAttemptsSql =
    "SELECT attempt, MAX(recorded_at) AS ended, "
    "SUM(CASE WHEN outcome = 'verified' THEN 0 ELSE 1 END) AS faults "
    "FROM history_entries WHERE %1 AND attempt <> '' AND action <> 'print' GROUP BY attempt";

HistoryUnitCounts HistoryStore::CountUnits(const QString &job, const QDateTime &since) {
    m_error.clear();
    HistoryUnitCounts counts;
    if (job.isEmpty()) {
        return counts;
    }
    QString where = QStringLiteral("job = ?");
    QString ended;
    QVariantList values = {job};
    if (since.isValid()) {
        where += QStringLiteral(" AND recorded_at >= ?");
        values << HistoryTimeText(since.addSecs(-kAttemptSpanSeconds));
        ended = QStringLiteral(" HAVING MAX(recorded_at) >= ?");
        values << HistoryTimeText(since);
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT SUM(CASE WHEN faults = 0 THEN 1 ELSE 0 END), "
                                 "SUM(CASE WHEN faults = 0 THEN 0 ELSE 1 END), MIN(ended), "
                                 "MAX(ended) FROM (") +
                  QString::fromLatin1(kAttemptsSql).arg(where) + ended +
                  QStringLiteral(") AS attempts"));
    for (const QVariant &value : std::as_const(values)) {
        query.addBindValue(value);
    }
    if (!Exec(query, QCoreApplication::translate("HistoryStore", "counting the units")) ||
        !query.next()) {
        return counts;
    }
    // No attempt at all: the sums are NULL.
    counts.Passed = query.value(0).toLongLong();
    counts.Failed = query.value(1).toLongLong();
    if (counts.Total() > 0) {
        counts.First = HistoryTimeFromText(query.value(2).toString());
        counts.Last = HistoryTimeFromText(query.value(3).toString());
    }
    return counts;
}

std::optional<QDateTime> HistoryStore::LastPass(const QString &unit) {
    m_error.clear();
    if (unit.isEmpty()) {
        return std::nullopt;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT MAX(ended) FROM (") +
                  QString::fromLatin1(kAttemptsSql).arg(QStringLiteral("unit = ? AND unit <> ''")) +
                  QStringLiteral(") AS attempts WHERE faults = 0"));
    query.addBindValue(unit);
    if (!Exec(query, QCoreApplication::translate("HistoryStore", "finding the unit's last pass")) ||
        !query.next() || query.value(0).isNull()) {
        return std::nullopt;
    }
    return HistoryTimeFromText(query.value(0).toString());
}
