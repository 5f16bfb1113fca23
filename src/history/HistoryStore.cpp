#include "HistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include <atomic>
#include <vector>

#ifdef PROGRAMATOR_SQLITE3_API
#include <QSqlDriver>
#include <sqlite3.h>
#endif

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString kRecordsTable = QStringLiteral("history_records");
const QString kSchemaTable = QStringLiteral("history_schema");

// Several processes may meet an empty store at once; the first to take this lock creates the
// schema, the others find it made. (PostgreSQL's advisory locks are numbered; any number
// that is ours alone will do.)
constexpr qint64 kSchemaLockKey = 0x50524f47;

// Each step brings the schema from its index to the next version. The statements are the same
// for SQLite and PostgreSQL: plain TEXT and INTEGER columns, times as fixed-width UTC texts
// ("2024-03-05T10:11:12.345Z") that sort as they compare.
const std::vector<QStringList> &Migrations() {
    static const std::vector<QStringList> steps = {
        // 0 -> 1: the first schema.
        {
            QStringLiteral("CREATE TABLE history_records ("
                           "id TEXT NOT NULL PRIMARY KEY, "
                           "recorded_at TEXT NOT NULL, "
                           "seq INTEGER NOT NULL, "
                           "station TEXT NOT NULL, "
                           "operator_name TEXT NOT NULL, "
                           "tool_version TEXT NOT NULL, "
                           "frontend TEXT NOT NULL, "
                           "run TEXT NOT NULL, "
                           "port TEXT NOT NULL, "
                           "port_name TEXT NOT NULL, "
                           "adapter_serial TEXT NOT NULL, "
                           "phone TEXT NOT NULL, "
                           "device_code TEXT NOT NULL, "
                           "version_byte TEXT NOT NULL, "
                           "block TEXT NOT NULL, "
                           "action TEXT NOT NULL, "
                           "outcome TEXT NOT NULL, "
                           "reason TEXT NOT NULL, "
                           "changed TEXT NOT NULL, "
                           "before_profile TEXT NOT NULL, "
                           "after_profile TEXT NOT NULL, "
                           "before_sha256 TEXT NOT NULL, "
                           "after_sha256 TEXT NOT NULL, "
                           "code_sent INTEGER NOT NULL)"),
            // The questions asked of it: by telephone number, by port, by time.
            QStringLiteral(
                "CREATE INDEX history_records_phone ON history_records (phone, recorded_at)"),
            QStringLiteral(
                "CREATE INDEX history_records_port ON history_records (port, recorded_at)"),
            QStringLiteral("CREATE INDEX history_records_time ON history_records (recorded_at)"),
        },
    };
    return steps;
}

// Column names as the listing query returns them; the order is RecordFrom's.
enum Column {
    kId,
    kTime,
    kSeq,
    kStation,
    kOperator,
    kToolVersion,
    kFrontend,
    kRun,
    kPort,
    kPortName,
    kAdapterSerial,
    kPhone,
    kDeviceCode,
    kVersionByte,
    kBlock,
    kAction,
    kOutcome,
    kReason,
    kChanged,
    kBefore,
    kAfter,
    kBeforeSha,
    kAfterSha,
    kCodeSent,
};

const QStringList &ColumnNames() {
    static const QStringList names = {
        QStringLiteral("id"),
        QStringLiteral("recorded_at"),
        QStringLiteral("seq"),
        QStringLiteral("station"),
        QStringLiteral("operator_name"),
        QStringLiteral("tool_version"),
        QStringLiteral("frontend"),
        QStringLiteral("run"),
        QStringLiteral("port"),
        QStringLiteral("port_name"),
        QStringLiteral("adapter_serial"),
        QStringLiteral("phone"),
        QStringLiteral("device_code"),
        QStringLiteral("version_byte"),
        QStringLiteral("block"),
        QStringLiteral("action"),
        QStringLiteral("outcome"),
        QStringLiteral("reason"),
        QStringLiteral("changed"),
        QStringLiteral("before_profile"),
        QStringLiteral("after_profile"),
        QStringLiteral("before_sha256"),
        QStringLiteral("after_sha256"),
        QStringLiteral("code_sent"),
    };
    return names;
}

std::atomic<int> g_connections{0};

BlockId BlockFromKey(const QString &key) {
    if (key == QLatin1String("master")) {
        return BlockId::Master;
    }
    if (key == QLatin1String("slave")) {
        return BlockId::Slave;
    }
    return BlockId::Encoder;
}

// Makes an SQLite file that does not exist yet: owner-only from its first byte, so that no
// other user of the machine ever reads the records.
bool CreateOwnerOnlyFile(const QString &path, QString *error) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error =
            QCoreApplication::translate("HistoryStore", "cannot make the folder %1").arg(folder);
        return false;
    }
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            return true;
        }
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::close(fd);
    return true;
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (file.exists()) {
            return true;
        }
        *error = file.errorString();
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
#endif
}

// The checkpoint SQLite makes when the last connection to a file closes flushes the disk several
// times, at every exit of the command line. Left out, the log is folded into the file by the
// automatic checkpoints and when a store is opened, away from the devices; readers see the
// records either way.
void KeepLogOnClose(const QSqlDatabase &db) {
#ifdef PROGRAMATOR_SQLITE3_API
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return;
    }
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    // Only when the driver runs this very SQLite: a connection of another copy must not reach
    // this one's functions.
    QSqlQuery version(db);
    if (connection == nullptr || !version.exec(QStringLiteral("SELECT sqlite_version()")) ||
        !version.next() || version.value(0).toString() != QLatin1String(sqlite3_libversion())) {
        return;
    }
    sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
#else
    Q_UNUSED(db)
#endif
}

QString Sorted(bool newestFirst) {
    return newestFirst ? QStringLiteral(" ORDER BY recorded_at DESC, run DESC, seq DESC")
                       : QStringLiteral(" ORDER BY recorded_at, run, seq");
}

} // namespace

const QStringList &HistoryColumns() {
    return ColumnNames();
}

HistoryStore::HistoryStore()
    : m_connection(QStringLiteral("programator-history-%1").arg(g_connections.fetch_add(1))) {}

HistoryStore::~HistoryStore() {
    Close();
}

bool HistoryStore::IsOpen() const {
    return m_db.isValid() && m_db.isOpen();
}

void HistoryStore::Close() {
    if (!m_db.isValid()) {
        return;
    }
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

HistoryStore::OpenResult HistoryStore::Fail(OpenResult result, const QString &reason) {
    m_error = QStringLiteral("%1: %2").arg(m_location.Describe(), reason);
    Close();
    return result;
}

bool HistoryStore::Exec(QSqlQuery &query, const QString &what) {
    if (query.exec()) {
        return true;
    }
    m_error = QCoreApplication::translate("HistoryStore", "%1: %2 failed (%3)")
                  .arg(m_location.Describe(), what, query.lastError().text());
    return false;
}

HistoryStore::OpenResult HistoryStore::Open(const HistoryLocation &location, bool create) {
    Close();
    m_location = location;
    m_error.clear();
    m_schemaVersion = 0;
    if (location.IsOff()) {
        return Fail(OpenResult::Unreachable,
                    QCoreApplication::translate("HistoryStore", "the history is off"));
    }
    if (location.Type == HistoryLocation::Kind::Sqlite) {
        if (!QFileInfo::exists(location.Path)) {
            if (!create) {
                m_error = QCoreApplication::translate("HistoryStore", "%1: no such file")
                              .arg(location.Path);
                return OpenResult::Missing;
            }
            QString error;
            if (!CreateOwnerOnlyFile(location.Path, &error)) {
                return Fail(OpenResult::Unreachable,
                            QCoreApplication::translate("HistoryStore", "cannot be created (%1)")
                                .arg(error));
            }
        }
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_db.setDatabaseName(location.Path);
        // Another process may be writing: wait for it rather than fail.
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
        m_db.setHostName(location.Host);
        m_db.setPort(location.Port);
        m_db.setUserName(location.User);
        m_db.setDatabaseName(location.Database);
        // No password here: libpq takes it from its password file or PGPASSWORD. A server
        // that does not answer is given up after a few seconds; the records wait in the spool.
        m_db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    if (!m_db.isValid()) {
        return Fail(OpenResult::Unreachable,
                    QCoreApplication::translate("HistoryStore",
                                                "the Qt SQL driver for it is not installed"));
    }
    if (!m_db.open()) {
        return Fail(OpenResult::Unreachable, m_db.lastError().text());
    }
    const OpenResult prepared = PrepareSchema();
    if (prepared != OpenResult::Opened) {
        return prepared;
    }
    if (location.Type == HistoryLocation::Kind::Sqlite) {
        // Only once the file is known to be ours: a refused file keeps its journal mode. WAL
        // lets the window and the command line record at the same time; NORMAL keeps every
        // committed record through a crash of the program.
        QSqlQuery pragma(m_db);
        pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Once the log has grown, what earlier processes left in it goes into the file now,
        // away from the devices, and the log is emptied. Each process that opens the store
        // reads the whole log, so it is kept short; but not emptied every time, since the first
        // record of an empty log flushes the disk once more.
        constexpr qint64 kLogFoldedFrom = 1024 * 1024;
        if (QFileInfo(location.Path + QStringLiteral("-wal")).size() > kLogFoldedFrom) {
            pragma.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        KeepLogOnClose(m_db);
    }
    return OpenResult::Opened;
}

HistoryStore::OpenResult HistoryStore::PrepareSchema() {
    const bool sqlite = m_location.Type == HistoryLocation::Kind::Sqlite;
    QSqlQuery query(m_db);
    // Everything from here to the commit under one lock: two processes meeting an empty store
    // create the schema once. Nothing is written before the store is known to be ours, and a
    // refusal rolls back.
    if (!query.exec(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))) {
        const QString text = query.lastError().text();
        // SQLite reads the file's header here: a file that is not a database fails now, with
        // SQLite's own code for it (SQLITE_NOTADB), whatever words its message has.
        return sqlite && query.lastError().nativeErrorCode() == QLatin1String("26")
                   ? Fail(OpenResult::Refused,
                          QCoreApplication::translate(
                              "HistoryStore", "not a history store (not an SQLite database, or "
                                              "damaged); left as it is"))
                   : Fail(OpenResult::Unreachable, text);
    }
    const auto refuse = [&](const QString &reason) {
        query.exec(QStringLiteral("ROLLBACK"));
        return Fail(OpenResult::Refused,
                    reason + QCoreApplication::translate("HistoryStore", "; left as it is"));
    };
    const auto unreachable = [&](const QString &reason) {
        query.exec(QStringLiteral("ROLLBACK"));
        return Fail(OpenResult::Unreachable, reason);
    };
    if (!sqlite) {
        query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
        query.addBindValue(kSchemaLockKey);
        if (!query.exec()) {
            return unreachable(query.lastError().text());
        }
    }

    if (!query.exec(sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
                           : QStringLiteral("SELECT table_name FROM information_schema.tables "
                                            "WHERE table_schema = current_schema()"))) {
        const QString text = query.lastError().text();
        return sqlite ? refuse(QCoreApplication::translate("HistoryStore",
                                                           "not a history store (damaged: %1)")
                                   .arg(text))
                      : unreachable(text);
    }
    QStringList tables;
    while (query.next()) {
        const QString name = query.value(0).toString();
        if (!name.startsWith(QLatin1String("sqlite_"))) {
            tables.append(name);
        }
    }

    int version = 0;
    if (tables.contains(kSchemaTable)) {
        if (!query.exec(QStringLiteral("SELECT version FROM history_schema"))) {
            return refuse(QCoreApplication::translate(
                "HistoryStore", "not a history store (its schema version cannot be "
                                "read)"));
        }
        int rows = 0;
        while (query.next()) {
            version = query.value(0).toInt();
            ++rows;
        }
        if (rows != 1) {
            return refuse(QCoreApplication::translate(
                "HistoryStore", "not a history store (its schema version is damaged)"));
        }
        if (version > kHistorySchemaVersion) {
            return refuse(QCoreApplication::translate(
                              "HistoryStore", "holds history schema version %1, newer than this "
                                              "program's %2; update the program")
                              .arg(version)
                              .arg(kHistorySchemaVersion));
        }
        if (version < 0 || (version > 0 && !tables.contains(kRecordsTable))) {
            return refuse(QCoreApplication::translate(
                "HistoryStore", "not a history store (its records table is missing)"));
        }
    } else if (tables.contains(kRecordsTable) || (sqlite && !tables.isEmpty())) {
        // Someone else's database: nothing of ours is added to it.
        return refuse(QCoreApplication::translate("HistoryStore",
                                                  "not a history store (it holds other tables: %1)")
                          .arg(tables.join(QStringLiteral(", "))));
    }
    m_schemaVersion = version;
    if (!tables.contains(kSchemaTable)) {
        // A new store: version 0, which the steps below bring up to date.
        if (!query.exec(QStringLiteral("CREATE TABLE history_schema (version INTEGER NOT NULL)")) ||
            !query.exec(QStringLiteral("INSERT INTO history_schema (version) VALUES (0)"))) {
            return unreachable(
                QCoreApplication::translate("HistoryStore", "the schema cannot be made (%1)")
                    .arg(query.lastError().text()));
        }
    }

    const std::vector<QStringList> &steps = Migrations();
    for (int step = version; step < kHistorySchemaVersion; ++step) {
        for (const QString &statement : steps[static_cast<size_t>(step)]) {
            if (!query.exec(statement)) {
                return unreachable(
                    QCoreApplication::translate("HistoryStore", "the schema cannot be made (%1)")
                        .arg(query.lastError().text()));
            }
        }
        query.prepare(QStringLiteral("UPDATE history_schema SET version = ?"));
        query.addBindValue(step + 1);
        if (!query.exec()) {
            return unreachable(query.lastError().text());
        }
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
        return unreachable(query.lastError().text());
    }
    return OpenResult::Opened;
}

bool HistoryStore::Insert(const QList<HistoryRecord> &records) {
    if (!IsOpen()) {
        m_error =
            QCoreApplication::translate("HistoryStore", "%1: not open").arg(m_location.Describe());
        return false;
    }
    if (records.isEmpty()) {
        return true;
    }
    QStringList marks;
    for (qsizetype i = 0; i < ColumnNames().size(); ++i) {
        marks.append(QStringLiteral("?"));
    }
    // A record sent again (from a spool, by two processes at once) meets its id and is a no-op.
    const QString sql =
        QStringLiteral("INSERT INTO history_records (%1) VALUES (%2) "
                       "ON CONFLICT (id) DO NOTHING")
            .arg(ColumnNames().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!m_db.transaction()) {
        m_error = QStringLiteral("%1: %2").arg(m_location.Describe(), m_db.lastError().text());
        return false;
    }
    QSqlQuery query(m_db);
    if (!query.prepare(sql)) {
        m_error = QStringLiteral("%1: %2").arg(m_location.Describe(), query.lastError().text());
        m_db.rollback();
        return false;
    }
    for (const HistoryRecord &record : records) {
        const QVariantList values = {
            record.Id,
            HistoryTimeText(record.Time),
            record.Sequence,
            record.Station,
            record.Operator,
            record.ToolVersion,
            record.Frontend,
            record.Run,
            record.Port,
            record.PortName,
            record.AdapterSerial,
            record.Phone,
            record.DeviceCode,
            record.VersionByte,
            BlockKey(record.Block),
            HistoryActionName(record.Action),
            HistoryOutcomeName(record.Outcome),
            record.Reason,
            QString::fromUtf8(HistoryChangesJson(record.Changed)),
            QString::fromUtf8(record.Before),
            QString::fromUtf8(record.After),
            record.BeforeSha256,
            record.AfterSha256,
            record.CodeSent ? 1 : 0,
        };
        for (const QVariant &value : values) {
            // Every column is NOT NULL: an unknown text is stored empty, never as NULL.
            const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
            query.addBindValue(nullText ? QVariant(QStringLiteral("")) : value);
        }
        if (!Exec(query, QCoreApplication::translate("HistoryStore", "storing a record"))) {
            m_db.rollback();
            return false;
        }
    }
    if (!m_db.commit()) {
        m_error = QStringLiteral("%1: %2").arg(m_location.Describe(), m_db.lastError().text());
        m_db.rollback();
        return false;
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
    query.prepare(QStringLiteral("DELETE FROM history_records WHERE id = ?"));
    for (const QString &id : ids) {
        query.addBindValue(id);
        if (!Exec(query, QCoreApplication::translate("HistoryStore", "removing a record"))) {
            m_db.rollback();
            return false;
        }
    }
    return m_db.commit();
}

QString HistoryStore::SelectSql(const HistoryFilter &filter, QVariantList &values) const {
    // Fixed fragments only; every value is bound.
    QStringList conditions;
    QStringList ports = QStringList{filter.Port} + filter.PortAliases;
    ports.removeAll(QString());
    ports.removeDuplicates();
    if (!ports.isEmpty()) {
        const QString marks = QStringList(ports.size(), QStringLiteral("?")).join(QLatin1Char(','));
        conditions.append(QStringLiteral("(port IN (%1) OR port_name IN (%1))").arg(marks));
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
    QString sql = QStringLiteral("SELECT ") + ColumnNames().join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM history_records");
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

QSqlQuery HistoryStore::Listing(const HistoryFilter &filter) {
    QSqlQuery query(m_db);
    QVariantList values;
    const QString sql = SelectSql(filter, values);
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

HistoryRecord HistoryStore::RecordFrom(const QSqlQuery &query) const {
    HistoryRecord record;
    const auto text = [&](Column column) { return query.value(column).toString(); };
    record.Id = text(kId);
    record.Time = HistoryTimeFromText(text(kTime));
    record.Sequence = query.value(kSeq).toInt();
    record.Station = text(kStation);
    record.Operator = text(kOperator);
    record.ToolVersion = text(kToolVersion);
    record.Frontend = text(kFrontend);
    record.Run = text(kRun);
    record.Port = text(kPort);
    record.PortName = text(kPortName);
    record.AdapterSerial = text(kAdapterSerial);
    record.Phone = text(kPhone);
    record.DeviceCode = text(kDeviceCode);
    record.VersionByte = text(kVersionByte);
    record.Block = BlockFromKey(text(kBlock));
    record.Action = HistoryActionFromName(text(kAction)).value_or(HistoryAction::Read);
    record.Outcome = HistoryOutcomeFromName(text(kOutcome)).value_or(HistoryOutcome::Failed);
    record.Reason = text(kReason);
    record.Changed = HistoryChangesFromJson(text(kChanged).toUtf8());
    record.Before = text(kBefore).toUtf8();
    record.After = text(kAfter).toUtf8();
    record.BeforeSha256 = text(kBeforeSha);
    record.AfterSha256 = text(kAfterSha);
    record.CodeSent = query.value(kCodeSent).toInt() != 0;
    return record;
}

QList<HistoryRecord> HistoryStore::Find(const HistoryFilter &filter) {
    QList<HistoryRecord> records;
    QSqlQuery query = Listing(filter);
    if (!query.isActive()) {
        return records;
    }
    while (query.next()) {
        records.append(RecordFrom(query));
    }
    return records;
}

std::optional<HistoryRecord> HistoryStore::Get(const QString &id) {
    const QString prefix = id.trimmed().toLower();
    // Ids are UUIDs: a prefix of hex digits and dashes, so that LIKE sees no wildcard.
    static const QRegularExpression idPattern(QStringLiteral("^[0-9a-f-]{1,36}$"));
    if (!idPattern.match(prefix).hasMatch()) {
        m_error = QCoreApplication::translate("HistoryStore", "no record %1").arg(id);
        return std::nullopt;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT ") + ColumnNames().join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM history_records WHERE id LIKE ? ORDER BY id LIMIT 2"));
    query.addBindValue(prefix + QLatin1Char('%'));
    if (!Exec(query, QCoreApplication::translate("HistoryStore", "finding the record"))) {
        return std::nullopt;
    }
    if (!query.next()) {
        m_error = QCoreApplication::translate("HistoryStore", "no record %1").arg(id);
        return std::nullopt;
    }
    HistoryRecord record = RecordFrom(query);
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
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM history_records")) || !query.next()) {
        return -1;
    }
    return query.value(0).toLongLong();
}

QStringList HistoryStore::RecordedPorts() {
    // One step of the port index per distinct port rather than a walk over every record: a
    // production line's million records come through a few dozen ports.
    QSqlQuery query(m_db);
    QStringList ports;
    if (!query.exec(QStringLiteral(
            "WITH RECURSIVE ports(port) AS (SELECT MIN(port) FROM history_records UNION ALL "
            "SELECT (SELECT MIN(port) FROM history_records WHERE port > ports.port) FROM ports "
            "WHERE ports.port IS NOT NULL) SELECT port FROM ports WHERE port IS NOT NULL"))) {
        return ports;
    }
    while (query.next()) {
        ports.append(query.value(0).toString());
    }
    return ports;
}
