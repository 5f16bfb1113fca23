#include "HistoryStore.h"

// The store's connection: opening an SQLite file (made owner-only) or a PostgreSQL database,
// its journal and checkpoints, and closing it. The schema, storing and reading records are each
// in a file of their own (HistorySchema, HistoryStoreInsert, HistoryStoreListing).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QVariant>

#include <atomic>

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

std::atomic<int> g_connections{0};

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

// A store's file and the companions SQLite keeps beside it.
QStringList StoreFiles(const QString &path) {
    return {path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
            path + QStringLiteral("-shm")};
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

} // namespace

HistoryStore::HistoryStore()
    : m_connection(QStringLiteral("programator-history-%1").arg(g_connections.fetch_add(1))) {}

HistoryStore::~HistoryStore() {
    Close();
}

bool HistoryStore::IsOpen() const {
    return m_db.isValid() && m_db.isOpen();
}

void HistoryStore::Close() {
    m_keys.clear();
    if (!m_db.isValid()) {
        return;
    }
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

HistoryStore::OpenResult HistoryStore::PrepareSchema() {
    const HistorySchemaOutcome outcome = PrepareHistorySchema(
        m_db, m_location.Type == HistoryLocation::Kind::Sqlite, [this] { return MakeOwnerOnly(); });
    if (outcome.Version.has_value()) {
        m_schemaVersion = *outcome.Version;
    }
    switch (outcome.Outcome) {
    case HistorySchemaOutcome::Result::Ready:
        break;
    case HistorySchemaOutcome::Result::Refused:
        return Fail(OpenResult::Refused, outcome.Reason);
    case HistorySchemaOutcome::Result::Unreachable:
        return Fail(OpenResult::Unreachable, outcome.Reason);
    }
    return OpenResult::Opened;
}

HistoryStore::OpenResult HistoryStore::Fail(OpenResult result, const QString &reason) {
    m_error = QStringLiteral("%1: %2").arg(m_location.Describe(), reason);
    Close();
    return result;
}

// A store whose schema this program made holds records no other user of the machine may read:
// the file and whatever SQLite keeps beside it are its owner's alone, though the file was there
// before (an empty file, made with the user's usual permissions) or a companion was. SQLite
// gives the companions it makes later the file's own permissions.
bool HistoryStore::MakeOwnerOnly() {
    if (m_location.Type != HistoryLocation::Kind::Sqlite) {
        return true;
    }
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString &file : StoreFiles(m_location.Path)) {
        if (QFileInfo::exists(file) && QFile::permissions(file) != ownerOnly &&
            !QFile::setPermissions(file, ownerOnly) && file == m_location.Path) {
            return false;
        }
    }
    return true;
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
        if (m_schemaVersion == 0) {
            // The log and its index, made just now.
            MakeOwnerOnly();
        }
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
