// The history store on real SQLite files: the schema it makes and how it is used, a store of
// the first schema migrated in place, the permissions of a store it makes, a file that
// is not its own refused and left byte for byte as it was, every field of a record back as it
// went in (quotes and SQL in values reaching the file as data), the filters of a listing, the
// writer's queue and spool, and no secret anywhere in the file's bytes.

#include "history/HistoryFilters.h"
#include "history/HistoryLocation.h"
#include "history/HistoryRecorder.h"
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"

#include "ProductionRecords.h"
#include "SlaveFixtures.h"
#include "VersionOneStore.h"
#include "VersionTwoStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// Runs statements on an SQLite file through a connection of its own, as another program would.
bool RawSql(const QString &path, const QStringList &statements, QStringList *rows = nullptr) {
    static std::atomic<int> counter{0};
    const QString name = QStringLiteral("raw-%1").arg(counter++);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            if (!ok || !query.exec(statement)) {
                qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
                ok = false;
                break;
            }
            while (rows != nullptr && query.next()) {
                QStringList columns;
                for (int i = 0; i < query.record().count(); ++i) {
                    columns.append(query.value(i).toString());
                }
                rows->append(columns.join(QLatin1Char('|')));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QByteArray FileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

HistoryLocation SqliteAt(const QString &path) {
    HistoryLocation location;
    location.Path = path;
    return location;
}

HistoryRun TestRun() {
    HistoryRun run;
    run.Station = QStringLiteral("stanowisko-1");
    run.Operator = QStringLiteral("technik");
    run.ToolVersion = QStringLiteral("3.4");
    run.Frontend = QStringLiteral("cli");
    run.Run = QStringLiteral("00000000-0000-4000-8000-00000000aaaa");
    return run;
}

// A record that fills every field, with texts that would break a query built by pasting.
HistoryRecord FullRecord(const QString &id) {
    HistoryRecord record;
    record.Id = id;
    record.Time =
        QDateTime::fromString(QStringLiteral("2024-03-05T10:11:12.345Z"), Qt::ISODateWithMs);
    record.Sequence = 7;
    record.Station = QStringLiteral("warsztat-2");
    record.Operator = QStringLiteral("o'brien");
    record.ToolVersion = QStringLiteral("3.4");
    record.Frontend = QStringLiteral("window");
    record.Run = QStringLiteral("run-\"1\"");
    record.Port = QStringLiteral("/dev/ttyUSB0'; DROP TABLE history_records; --");
    record.PortName = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00");
    record.AdapterSerial = QStringLiteral("A50285BI");
    record.Phone = QStringLiteral("+48600100200' OR '1'='1");
    record.DeviceCode = QStringLiteral("5678");
    record.VersionByte = QStringLiteral("FF");
    record.Block = BlockId::Master;
    record.Action = HistoryAction::Restore;
    record.Outcome = HistoryOutcome::Differs;
    record.Reason = QStringLiteral("reads back differently:\nmaster.RoutePort[3] \"x\" → 'y'");
    record.ReasonCode = QStringLiteral("differs");
    record.Changed = {
        {QStringLiteral("master.NetTestAddress"), QStringLiteral("10.0.0.1"),
         QStringLiteral("10.0.0.2")},
        {QStringLiteral("slave.SimPin"), QStringLiteral("***"), QStringLiteral("***")}};
    record.Before = QByteArrayLiteral("{\n    \"programator-profile\": 1,\n    \"master\": "
                                      "{\"NetTestAddress\": \"10.0.0.1\"}\n}\n");
    record.After = QStringLiteral("{\"programator-profile\": 1, \"slave\": {\"GprsApn\": "
                                  "\"zażółć.gęślą\"}}\n")
                       .toUtf8();
    HashConfigurations(record);
    record.CodeSent = true;
    record.Unit = QStringLiteral("SN-0042'");
    record.Job = QStringLiteral("linia \"A\"");
    record.Attempt = QStringLiteral("7d2c4f6e-0000-4000-8000-000000000001");
    return record;
}

// A small history: three devices on two ports over three days.
QList<HistoryRecord> Fixture() {
    const auto make = [](const char *id, const char *time, const char *port, const char *phone,
                         const char *code, HistoryOutcome outcome) {
        HistoryRecord record;
        record.Id = QLatin1String(id);
        record.Time = QDateTime::fromString(QLatin1String(time), Qt::ISODateWithMs);
        record.Run = QStringLiteral("r");
        record.Port = QLatin1String(port);
        record.PortName = QStringLiteral("/dev/serial/by-id/") + QFileInfo(record.Port).fileName();
        record.Phone = QLatin1String(phone);
        record.DeviceCode = QLatin1String(code);
        record.Outcome = outcome;
        return record;
    };
    return {
        make("a1", "2024-03-01T08:00:00.000Z", "/dev/ttyUSB0", "+48600000001", "1111",
             HistoryOutcome::Verified),
        make("a2", "2024-03-01T08:00:05.000Z", "/dev/ttyUSB0", "+48600000001", "1111",
             HistoryOutcome::Differs),
        make("b1", "2024-03-02T09:00:00.000Z", "/dev/ttyUSB1", "+48600000002", "2222",
             HistoryOutcome::Failed),
        make("c1", "2024-03-03T10:00:00.000Z", "/dev/ttyUSB1", "+48600000003", "3333",
             HistoryOutcome::Verified),
        make("a3", "2024-03-03T23:59:59.999Z", "/dev/ttyUSB0", "+48600000001", "1111",
             HistoryOutcome::Read),
    };
}

// A store of the second schema in a file of its own, holding VersionTwoRecords().
bool MakeVersionTwoFile(const QString &path) {
    QString error;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v2"));
        db.setDatabaseName(path);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            error = MakeVersionTwoStore(db, true, VersionTwoRecords());
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v2"));
    if (!error.isEmpty()) {
        qWarning("%s", qPrintable(error));
    }
    return error.isEmpty();
}

QStringList Ids(const QList<HistoryRecord> &records) {
    QStringList ids;
    for (const HistoryRecord &record : records) {
        ids.append(record.Id);
    }
    return ids;
}

} // namespace

class HistoryStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void newFileGetsSchemaOwnerOnlyAndWal();
    void emptyFileIsMigrated();
    void madeSchemaIsOwnerOnly_data();
    void madeSchemaIsOwnerOnly();
    void versionOneStoreIsMigratedInPlace();
    void failedMigrationLeavesTheStoreAsItWas();
    void versionTwoStoreIsMigratedInPlace();
    void repeatedTextsAreStoredOnce();
    void refusedFileIsLeftAsItWas_data();
    void refusedFileIsLeftAsItWas();
    void missingFileIsNotMadeWhenOnlyReading();
    void recordRoundTripKeepsEveryField();
    void scriptsSeeTheseColumnsInThisOrder();
    void scriptsSeeEachColumnsValue_data();
    void scriptsSeeEachColumnsValue();
    void schemaIsOneMadeOrMigrated_data();
    void schemaIsOneMadeOrMigrated();
    void sameIdIsStoredOnce();
    void filtersSelectTheirRecords_data();
    void filtersSelectTheirRecords();
    void questionsUseTheirIndex_data();
    void questionsUseTheirIndex();
    void getFindsByIdPrefix();
    void portIsFoundByAnyOfItsNames();
    void printRecordIsOfNoBlock();
    void unitAndJobSelectTheirRecords_data();
    void unitAndJobSelectTheirRecords();
    void countUnits_data();
    void countUnits();
    void countsSurviveARestart();
    void lastPass_data();
    void lastPass();

    void locationFromSetting_data();
    void locationFromSetting();
    void urlWithPasswordIsRefusedWithoutRepeatingIt();
    void commandLineWinsOverEnvironment();
    void defaultFolderIsSharedByWindowAndCommandLine();
    void storeIdentityIsOneForEachStore_data();
    void storeIdentityIsOneForEachStore();
    void serverDescriptionReadsBack_data();
    void serverDescriptionReadsBack();

    void writerStoresEveryRecordFromManyThreads();
    void refusedStoreSpoolsAndSyncDeliversOnce();
    void spooledRecordGoesOnlyToItsStore();
    void recordInStoreAndSpoolIsDeliveredOnce();
    void recorderStampsIdentityOnEarlierRecords();
    void noSecretInTheFileBytes();

private:
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void HistoryStoreTest::initTestCase() {
    // Nothing of these tests lands in the user's own data folder.
    QStandardPaths::setTestModeEnabled(true);
}

void HistoryStoreTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void HistoryStoreTest::newFileGetsSchemaOwnerOnlyAndWal() {
    const QString path = Path(QStringLiteral("sub/folder/history.sqlite"));
    {
        HistoryStore store;
        QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
        QCOMPARE(store.Count(), qint64(0));
    }
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
    QStringList rows;
    QVERIFY(RawSql(path,
                   {QStringLiteral("SELECT version FROM history_schema"),
                    QStringLiteral("PRAGMA journal_mode")},
                   &rows));
    QCOMPARE(rows, (QStringList{QString::number(kHistorySchemaVersion), QStringLiteral("wal")}));
}

void HistoryStoreTest::emptyFileIsMigrated() {
    const QString path = Path(QStringLiteral("empty.sqlite"));
    QVERIFY(QFile(path).open(QIODevice::WriteOnly));
    QCOMPARE(QFileInfo(path).size(), qint64(0));
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    // It held no schema; now it holds this program's.
    QCOMPARE(store.SchemaVersion(), 0);
    QVERIFY(store.Insert({FullRecord(QStringLiteral("11111111-0000-4000-8000-000000000001"))}));
    QCOMPARE(store.Count(), qint64(1));
    store.Close();
    HistoryStore again;
    QCOMPARE(again.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    QCOMPARE(again.SchemaVersion(), kHistorySchemaVersion);
}

void HistoryStoreTest::madeSchemaIsOwnerOnly_data() {
    QTest::addColumn<int>("existing");
    // -1: no file; else an empty file with these permissions.
    QTest::newRow("new file") << -1;
    QTest::newRow("empty file, 0644") << 0644;
    QTest::newRow("empty file, 0666") << 0666;
    QTest::newRow("empty file, 0600") << 0600;
}

// Whenever this program makes a store's schema, no other user of the machine can read its
// records: not in the file, not in the log or its index beside it.
void HistoryStoreTest::madeSchemaIsOwnerOnly() {
    QFETCH(int, existing);
    const QString path = Path(QStringLiteral("e2.sqlite"));
    if (existing >= 0) {
        QVERIFY(QFile(path).open(QIODevice::WriteOnly));
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(existing)), 0);
    }
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    QVERIFY(store.Insert({FullRecord(QStringLiteral("e2e2e2e2-0000-4000-8000-000000000001"))}));
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        struct stat info = {};
        QVERIFY2(::stat(QFile::encodeName(path + suffix).constData(), &info) == 0,
                 qPrintable(suffix));
        QVERIFY2(
            (info.st_mode & 0777) == 0600,
            qPrintable(QStringLiteral("%1: %2").arg(path + suffix).arg(info.st_mode & 0777, 0, 8)));
    }
}

// A workshop's store of the first schema is brought to this one where it is: every record
// comes back as it went in, its configurations' texts included, and each text is kept once.
void HistoryStoreTest::versionOneStoreIsMigratedInPlace() {
    const QString path = Path(QStringLiteral("v1.sqlite"));
    const QList<HistoryRecord> records = VersionOneRecords();
    QString error;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        error = MakeVersionOneStore(db, records);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));
    QVERIFY2(error.isEmpty(), qPrintable(error));

    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    QCOMPARE(store.SchemaVersion(), 1);
    QCOMPARE(store.Count(), qint64(records.size()));
    for (HistoryRecord expected : records) {
        // The record that came without its configuration's hash has it now.
        HashConfigurations(expected);
        const std::optional<HistoryRecord> back = store.Get(expected.Id);
        QVERIFY2(back.has_value(), qPrintable(store.Error()));
        QCOMPARE(HistoryRecordJson(*back), HistoryRecordJson(expected));
        QCOMPARE(back->Before, expected.Before);
        QCOMPARE(back->After, expected.After);
        QCOMPARE(back->Sequence, expected.Sequence);
    }
    QCOMPARE(Ids(store.Find({})), Ids(records));
    store.Close();
    QStringList rows;
    QVERIFY(
        RawSql(path,
               {QStringLiteral("SELECT version FROM history_schema"),
                QStringLiteral("SELECT COUNT(*) FROM history_configurations"),
                QStringLiteral("SELECT COUNT(*) FROM history_runs"),
                QStringLiteral("SELECT COUNT(*) FROM history_ports"),
                QStringLiteral("SELECT type FROM sqlite_master WHERE name = 'history_records'")},
               &rows));
    QCOMPARE(rows, (QStringList{QString::number(kHistorySchemaVersion), QStringLiteral("3"),
                                QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("view")}));
    HistoryStore again;
    QCOMPARE(again.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    QCOMPARE(again.SchemaVersion(), kHistorySchemaVersion);
}

// A migration that cannot be finished (here a table of its next version is there already)
// leaves the store exactly as it was, still of the first schema, its records where they were.
void HistoryStoreTest::failedMigrationLeavesTheStoreAsItWas() {
    const QString path = Path(QStringLiteral("v1.sqlite"));
    QString error;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        error = MakeVersionOneStore(db, VersionOneRecords());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE history_ports (x TEXT)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QByteArray before = FileBytes(path);

    HistoryStore store;
    QVERIFY(store.Open(SqliteAt(path)) != HistoryStore::OpenResult::Opened);
    QVERIFY2(store.Error().contains(QLatin1String("history_ports")), qPrintable(store.Error()));
    QCOMPARE(FileBytes(path), before);
    QStringList rows;
    QVERIFY(
        RawSql(path,
               {QStringLiteral("SELECT version FROM history_schema"),
                QStringLiteral("SELECT COUNT(*) FROM history_records"),
                QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                               "('history_configurations', 'history_runs', 'history_entries')")},
               &rows));
    QCOMPARE(rows, (QStringList{QStringLiteral("1"), QString::number(VersionOneRecords().size()),
                                QStringLiteral("0")}));
}

// A store of the second schema is brought to this one where it is: every record comes back as
// it went in, with no unit, job or attempt; records of a production line go in beside them and
// are found by their unit.
void HistoryStoreTest::versionTwoStoreIsMigratedInPlace() {
    const QString path = Path(QStringLiteral("v2.sqlite"));
    QVERIFY(MakeVersionTwoFile(path));
    const QList<HistoryRecord> records = VersionTwoRecords();
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    QCOMPARE(store.SchemaVersion(), 2);
    QCOMPARE(store.Count(), qint64(records.size()));
    for (const HistoryRecord &expected : records) {
        const std::optional<HistoryRecord> back = store.Get(expected.Id);
        QVERIFY2(back.has_value(), qPrintable(store.Error()));
        QCOMPARE(HistoryRecordJson(*back), HistoryRecordJson(expected));
        QCOMPARE(back->Before, expected.Before);
        QCOMPARE(back->After, expected.After);
        QCOMPARE(back->Sequence, expected.Sequence);
        QCOMPARE(back->ReasonCode, expected.ReasonCode);
        QVERIFY(back->Unit.isEmpty() && back->Job.isEmpty() && back->Attempt.isEmpty());
    }
    QCOMPARE(Ids(store.Find({})), Ids(records));
    const QList<HistoryRecord> production = ProductionRecords();
    QVERIFY2(store.Insert(production), qPrintable(store.Error()));
    HistoryFilter byUnit;
    byUnit.Unit = QStringLiteral("U3");
    QCOMPARE(Ids(store.Find(byUnit)), (QStringList{"A3-0", "A3-1", "A3-2", "A3-print"}));
    QCOMPARE(store.CountUnits(QStringLiteral("linia-1"), {}).Total(), qint64(6));
    store.Close();
    QStringList rows;
    QVERIFY(RawSql(path,
                   {QStringLiteral("SELECT version FROM history_schema"),
                    QStringLiteral("SELECT COUNT(*) FROM history_entries WHERE unit = '' AND "
                                   "job = '' AND attempt = ''")},
                   &rows));
    // The window's two records of the production line have none either.
    QCOMPARE(rows, (QStringList{QString::number(kHistorySchemaVersion),
                                QString::number(records.size() + 2)}));
    HistoryStore again;
    QCOMPARE(again.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    QCOMPARE(again.SchemaVersion(), kHistorySchemaVersion);
    QCOMPARE(again.Count(), qint64(records.size() + production.size()));
}

// A batch writes one configuration to many trackers through a few ports: the texts are stored
// once, each record refers to them, and a listing gives the hashes without the texts.
void HistoryStoreTest::repeatedTextsAreStoredOnce() {
    const QString path = Path(QStringLiteral("h.sqlite"));
    const QByteArray first = QByteArrayLiteral("{\"programator-profile\": 1, \"master\": {}}\n");
    const QByteArray second = QByteArrayLiteral("{\"programator-profile\": 1, \"slave\": {}}\n");
    QList<HistoryRecord> records;
    for (int i = 0; i < 60; ++i) {
        HistoryRecord record = FullRecord(
            QStringLiteral("5e5e5e5e-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
        record.Time = record.Time.addSecs(i);
        record.Run = QStringLiteral("run-%1").arg(i / 30);
        record.Port = QStringLiteral("/dev/ttyUSB%1").arg(i % 3);
        record.Before = i % 2 == 0 ? first : second;
        record.After = i % 2 == 0 ? second : first;
        HashConfigurations(record);
        records.append(record);
    }
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    // In two transactions, so that the second meets what the first made.
    QVERIFY2(store.Insert(records.mid(0, 25)), qPrintable(store.Error()));
    QVERIFY2(store.Insert(records.mid(25)), qPrintable(store.Error()));
    QStringList rows;
    QVERIFY(RawSql(path,
                   {QStringLiteral("SELECT COUNT(*) FROM history_configurations"),
                    QStringLiteral("SELECT COUNT(*) FROM history_runs"),
                    QStringLiteral("SELECT COUNT(*) FROM history_ports"),
                    QStringLiteral("SELECT COUNT(*) FROM history_entries")},
                   &rows));
    QCOMPARE(rows, (QStringList{"2", "2", "3", "60"}));
    QCOMPARE(store.Get(records.at(7).Id)->Before, second);
    QCOMPARE(store.Get(records.at(7).Id)->After, first);
    QList<HistoryRecord> listed;
    QVERIFY(store.Scan({}, [&](const HistoryRecord &record) {
        listed.append(record);
        return true;
    }));
    QCOMPARE(Ids(listed), Ids(records));
    for (qsizetype i = 0; i < listed.size(); ++i) {
        QVERIFY(listed.at(i).Before.isEmpty());
        QVERIFY(listed.at(i).After.isEmpty());
        QCOMPARE(HistoryRecordJson(listed.at(i)), HistoryRecordJson(records.at(i)));
    }
}

void HistoryStoreTest::refusedFileIsLeftAsItWas_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // A store of this program, then changed as a newer program (or damage) would leave it.
    const QStringList ours = {
        QStringLiteral("CREATE TABLE history_schema (version INTEGER NOT NULL)"),
        QStringLiteral("INSERT INTO history_schema (version) VALUES (1)"),
        QStringLiteral("CREATE TABLE history_records (id TEXT PRIMARY KEY)"),
    };
    QTest::newRow("newer schema")
        << (ours + QStringList{QStringLiteral("UPDATE history_schema SET version = %1")
                                   .arg(kHistorySchemaVersion + 1)})
        << QByteArray() << QStringLiteral("newer");
    QTest::newRow("version table with two rows")
        << (ours + QStringList{QStringLiteral("INSERT INTO history_schema (version) VALUES (1)")})
        << QByteArray() << QStringLiteral("not a history store");
    QTest::newRow("records table missing")
        << (ours + QStringList{QStringLiteral("DROP TABLE history_records")}) << QByteArray()
        << QStringLiteral("not a history store");
    QTest::newRow("another program's database")
        << QStringList{QStringLiteral("CREATE TABLE customers (name TEXT)"),
                       QStringLiteral("INSERT INTO customers VALUES ('Kowalski')")}
        << QByteArray() << QStringLiteral("not a history store");
    // Nothing of another program is ever taken for an empty store, not even a file that holds
    // no table.
    QTest::newRow("only a view") << QStringList{QStringLiteral("CREATE VIEW v AS SELECT 1 AS x")}
                                 << QByteArray() << QStringLiteral("not a history store");
    QTest::newRow("a view and its trigger")
        << QStringList{QStringLiteral("CREATE VIEW v AS SELECT 1 AS x"),
                       QStringLiteral("CREATE TRIGGER t INSTEAD OF INSERT ON v BEGIN SELECT 1; "
                                      "END")}
        << QByteArray() << QStringLiteral("not a history store");
    QTest::newRow("a table named like ours, no version")
        << QStringList{QStringLiteral("CREATE TABLE history_records (x TEXT)")} << QByteArray()
        << QStringLiteral("not a history store");
    QTest::newRow("text file") << QStringList()
                               << QByteArray("id,phone\n1,+48600100200\n").repeated(200)
                               << QStringLiteral("not a history store");
    QByteArray damaged(8192, '\x5a');
    damaged.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    QTest::newRow("damaged SQLite header")
        << QStringList() << damaged << QStringLiteral("not a history store");
}

void HistoryStoreTest::refusedFileIsLeftAsItWas() {
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString path = Path(QStringLiteral("other.sqlite"));
    if (statements.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    } else {
        QVERIFY(RawSql(path, statements));
    }
    const QByteArray before = FileBytes(path);
    QVERIFY(!before.isEmpty());

    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Refused);
    QVERIFY2(store.Error().contains(message), qPrintable(store.Error()));
    QVERIFY2(store.Error().contains(path), qPrintable(store.Error()));
    QVERIFY(!store.IsOpen());
    QCOMPARE(FileBytes(path), before);
    // Not even a write-ahead log was started beside it.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));

    // The writer gives up on it for good and keeps its records elsewhere.
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Refused);
    QCOMPARE(FileBytes(path), before);
}

void HistoryStoreTest::missingFileIsNotMadeWhenOnlyReading() {
    const QString path = Path(QStringLiteral("none/history.sqlite"));
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path), false), HistoryStore::OpenResult::Missing);
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
}

void HistoryStoreTest::recordRoundTripKeepsEveryField() {
    const QString path = Path(QStringLiteral("h.sqlite"));
    const HistoryRecord record = FullRecord(QStringLiteral("0f1e2d3c-0000-4000-8000-000000000001"));
    HistoryRecord other = FullRecord(QStringLiteral("0f1e2d3c-0000-4000-8000-000000000002"));
    other.Phone = QStringLiteral("+48600100200");
    other.Port = QStringLiteral("/dev/ttyUSB0");
    {
        HistoryStore store;
        QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
        QVERIFY2(store.Insert({record, other}), qPrintable(store.Error()));
    }
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    // The texts full of quotes reached the file as data: the table is there, and they select
    // exactly their own record.
    QCOMPARE(store.Count(), qint64(2));
    HistoryFilter byPhone;
    byPhone.Phone = record.Phone;
    const QList<HistoryRecord> found = store.Find(byPhone);
    QCOMPARE(found.size(), 1);
    const HistoryRecord &back = found.constFirst();
    QCOMPARE(back.Id, record.Id);
    QCOMPARE(back.Time, record.Time);
    QCOMPARE(back.Time.time().msec(), 345);
    QCOMPARE(back.Sequence, record.Sequence);
    QCOMPARE(back.Station, record.Station);
    QCOMPARE(back.Operator, record.Operator);
    QCOMPARE(back.ToolVersion, record.ToolVersion);
    QCOMPARE(back.Frontend, record.Frontend);
    QCOMPARE(back.Run, record.Run);
    QCOMPARE(back.Port, record.Port);
    QCOMPARE(back.PortName, record.PortName);
    QCOMPARE(back.AdapterSerial, record.AdapterSerial);
    QCOMPARE(back.Phone, record.Phone);
    QCOMPARE(back.DeviceCode, record.DeviceCode);
    QCOMPARE(back.VersionByte, record.VersionByte);
    QCOMPARE(back.Block, record.Block);
    QCOMPARE(back.Action, record.Action);
    QCOMPARE(back.Outcome, record.Outcome);
    QCOMPARE(back.Reason, record.Reason);
    QCOMPARE(back.ReasonCode, record.ReasonCode);
    QCOMPARE(back.Changed, record.Changed);
    QCOMPARE(back.Before, record.Before);
    QCOMPARE(back.After, record.After);
    QCOMPARE(back.BeforeSha256, HistorySha256(record.Before));
    QCOMPARE(back.AfterSha256, HistorySha256(record.After));
    QCOMPARE(back.CodeSent, true);
    QCOMPARE(back.Unit, record.Unit);
    QCOMPARE(back.Job, record.Job);
    QCOMPARE(back.Attempt, record.Attempt);
    QCOMPARE(HistoryRecordJson(back), HistoryRecordJson(record));
}

// What scripts read of a record (`history --csv` and `--json`): these names, in this order, as
// scripts out there expect them.
void HistoryStoreTest::scriptsSeeTheseColumnsInThisOrder() {
    const QStringList expected = {
        QStringLiteral("id"),           QStringLiteral("time"),
        QStringLiteral("station"),      QStringLiteral("operator"),
        QStringLiteral("tool_version"), QStringLiteral("frontend"),
        QStringLiteral("run"),          QStringLiteral("port"),
        QStringLiteral("port_name"),    QStringLiteral("adapter_serial"),
        QStringLiteral("action"),       QStringLiteral("block"),
        QStringLiteral("outcome"),      QStringLiteral("reason"),
        QStringLiteral("reason_code"),  QStringLiteral("changed"),
        QStringLiteral("phone"),        QStringLiteral("device_code"),
        QStringLiteral("version_byte"), QStringLiteral("before_sha256"),
        QStringLiteral("after_sha256"), QStringLiteral("code_sent"),
        QStringLiteral("unit"),         QStringLiteral("job"),
        QStringLiteral("attempt"),
    };
    QStringList names;
    for (const HistoryColumn *column : HistoryScriptColumns()) {
        names.append(QLatin1String(column->Script));
    }
    QCOMPARE(names, expected);
    QStringList sorted = expected;
    sorted.sort();
    QCOMPARE(HistoryRecordJson(FullRecord(QStringLiteral("x"))).keys(), sorted);
    // A listing reads the view's columns in its order, without the configurations' texts.
    QCOMPARE(HistoryColumns(), (QStringList{QStringLiteral("id"),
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
                                            QStringLiteral("reason_code"),
                                            QStringLiteral("changed"),
                                            QStringLiteral("before_sha256"),
                                            QStringLiteral("after_sha256"),
                                            QStringLiteral("code_sent"),
                                            QStringLiteral("unit"),
                                            QStringLiteral("job"),
                                            QStringLiteral("attempt")}));
}

void HistoryStoreTest::scriptsSeeEachColumnsValue_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QJsonValue>("json");
    const HistoryRecord record = FullRecord(QStringLiteral("0f1e2d3c-0000-4000-8000-00000000000a"));
    const auto same = [](const char *name, const QString &value) {
        QTest::newRow(name) << QString::fromLatin1(name) << value << QJsonValue(value);
    };
    same("id", record.Id);
    same("time", QStringLiteral("2024-03-05T10:11:12.345Z"));
    same("station", QStringLiteral("warsztat-2"));
    same("operator", QStringLiteral("o'brien"));
    same("tool_version", QStringLiteral("3.4"));
    same("frontend", QStringLiteral("window"));
    same("run", QStringLiteral("run-\"1\""));
    same("port", record.Port);
    same("port_name", record.PortName);
    same("adapter_serial", QStringLiteral("A50285BI"));
    same("action", QStringLiteral("restore"));
    same("block", QStringLiteral("master"));
    same("outcome", QStringLiteral("differs"));
    // The CSV is for people: the words of the reason's code in the reader's language; the JSON
    // keeps the run's own words.
    QTest::newRow("reason") << QStringLiteral("reason") << HistoryReasonText(HistoryReason::Differs)
                            << QJsonValue(record.Reason);
    same("reason_code", QStringLiteral("differs"));
    QTest::newRow("changed")
        << QStringLiteral("changed")
        << QStringLiteral("master.NetTestAddress: 10.0.0.1 → 10.0.0.2; slave.SimPin: *** → ***")
        << QJsonValue(QJsonArray{
               QJsonObject{{QStringLiteral("key"), QStringLiteral("master.NetTestAddress")},
                           {QStringLiteral("old"), QStringLiteral("10.0.0.1")},
                           {QStringLiteral("new"), QStringLiteral("10.0.0.2")}},
               QJsonObject{{QStringLiteral("key"), QStringLiteral("slave.SimPin")},
                           {QStringLiteral("old"), QStringLiteral("***")},
                           {QStringLiteral("new"), QStringLiteral("***")}}});
    same("phone", record.Phone);
    same("device_code", QStringLiteral("5678"));
    same("version_byte", QStringLiteral("FF"));
    same("before_sha256", HistorySha256(record.Before));
    same("after_sha256", HistorySha256(record.After));
    QTest::newRow("code_sent") << QStringLiteral("code_sent") << QStringLiteral("true")
                               << QJsonValue(true);
    same("unit", QStringLiteral("SN-0042'"));
    same("job", QStringLiteral("linia \"A\""));
    same("attempt", QStringLiteral("7d2c4f6e-0000-4000-8000-000000000001"));
}

void HistoryStoreTest::scriptsSeeEachColumnsValue() {
    QFETCH(QString, name);
    QFETCH(QString, csv);
    QFETCH(QJsonValue, json);
    const HistoryRecord record = FullRecord(QStringLiteral("0f1e2d3c-0000-4000-8000-00000000000a"));
    const QList<const HistoryColumn *> &columns = HistoryScriptColumns();
    const auto column = std::find_if(columns.cbegin(), columns.cend(), [&](const HistoryColumn *c) {
        return name == QLatin1String(c->Script);
    });
    QVERIFY(column != columns.cend());
    QCOMPARE((*column)->CsvText(record), csv);
    QCOMPARE(HistoryRecordJson(record).value(name), json);
}

void HistoryStoreTest::schemaIsOneMadeOrMigrated_data() {
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QStringList>("expected");
    // Each column: name, declared type, NOT NULL, default, place in the primary key.
    QTest::newRow("configurations")
        << QStringLiteral("history_configurations")
        << QStringList{QStringLiteral("id INTEGER 0 - 1, sha256 TEXT 1 - 0, profile TEXT 1 - 0"),
                       QStringLiteral("index sqlite_autoindex_history_configurations_1 1 "
                                      "(sha256)")};
    QTest::newRow("runs") << QStringLiteral("history_runs")
                          << QStringList{QStringLiteral("id INTEGER 0 - 1, run TEXT 1 - 0, station "
                                                        "TEXT 1 - 0, operator_name TEXT 1 - 0, "
                                                        "tool_version TEXT 1 - 0, frontend TEXT 1 "
                                                        "- 0"),
                                         QStringLiteral("index sqlite_autoindex_history_runs_1 1 "
                                                        "(run, station, operator_name, "
                                                        "tool_version, frontend)")};
    QTest::newRow("ports") << QStringLiteral("history_ports")
                           << QStringList{QStringLiteral("id INTEGER 0 - 1, port TEXT 1 - 0, "
                                                         "port_name TEXT 1 - 0, adapter_serial "
                                                         "TEXT 1 - 0"),
                                          QStringLiteral("index sqlite_autoindex_history_ports_1 "
                                                         "1 (port, port_name, adapter_serial)")};
    QTest::newRow("entries")
        << QStringLiteral("history_entries")
        << QStringList{
               QStringLiteral(
                   "id TEXT 1 - 1, recorded_at TEXT 1 - 0, seq INTEGER 1 - 0, run_id BIGINT 1 - "
                   "0, port_id BIGINT 1 - 0, phone TEXT 1 - 0, device_code TEXT 1 - 0, "
                   "version_byte TEXT 1 - 0, block TEXT 1 - 0, action TEXT 1 - 0, outcome TEXT 1 "
                   "- 0, reason TEXT 1 - 0, reason_code TEXT 1 '' 0, changed TEXT 1 - 0, "
                   "before_id BIGINT 0 - 0, after_id BIGINT 0 - 0, code_sent INTEGER 1 - 0, "
                   "unit TEXT 1 '' 0, job TEXT 1 '' 0, attempt TEXT 1 '' 0"),
               QStringLiteral("index history_entries_phone 0 (phone)"),
               QStringLiteral("index history_entries_port 0 (port_id)"),
               QStringLiteral("index history_entries_time 0 (recorded_at)"),
               QStringLiteral("index history_entries_unit 0 (unit)"),
               QStringLiteral("index sqlite_autoindex_history_entries_1 1 (id)"),
               QStringLiteral("references after_id history_configurations (id)"),
               QStringLiteral("references before_id history_configurations (id)"),
               QStringLiteral("references port_id history_ports (id)"),
               QStringLiteral("references run_id history_runs (id)")};
    QTest::newRow("view")
        << QStringLiteral("history_records")
        << QStringList{QStringLiteral(
               "id TEXT 0 - 0, recorded_at TEXT 0 - 0, seq INTEGER 0 - 0, station TEXT 0 - 0, "
               "operator_name TEXT 0 - 0, tool_version TEXT 0 - 0, frontend TEXT 0 - 0, run TEXT "
               "0 - 0, port TEXT 0 - 0, port_name TEXT 0 - 0, adapter_serial TEXT 0 - 0, phone "
               "TEXT 0 - 0, device_code TEXT 0 - 0, version_byte TEXT 0 - 0, block TEXT 0 - 0, "
               "action TEXT 0 - 0, outcome TEXT 0 - 0, reason TEXT 0 - 0, reason_code TEXT 0 - "
               "0, changed TEXT 0 - 0, before_sha256  0 - 0, after_sha256  0 - 0, "
               "before_profile  0 - 0, after_profile  0 - 0, code_sent INTEGER 0 - 0, unit TEXT 0 "
               "- 0, job TEXT 0 - 0, attempt TEXT 0 - 0, port_id BIGINT 0 - 0")};
}

// A store made now and stores of the first and the second schema brought up to date hold the
// same tables, the same view, with the same columns in the same order, and the same indexes and
// references.
void HistoryStoreTest::schemaIsOneMadeOrMigrated() {
    QFETCH(QString, relation);
    QFETCH(QStringList, expected);
    const QString made = Path(QStringLiteral("made.sqlite"));
    const QString migrated = Path(QStringLiteral("migrated.sqlite"));
    const QString fromTwo = Path(QStringLiteral("from-two.sqlite"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(migrated);
        QVERIFY(db.open());
        const QString error = MakeVersionOneStore(db, VersionOneRecords());
        db.close();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));
    QVERIFY(MakeVersionTwoFile(fromTwo));
    for (const QString &path : {made, migrated, fromTwo}) {
        {
            HistoryStore store;
            QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
        }
        QStringList rows;
        QVERIFY(RawSql(
            path,
            {QStringLiteral("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' "
                            "|| ifnull(dflt_value, '-') || ' ' || pk, ', ') FROM "
                            "pragma_table_info('%1')")
                 .arg(relation),
             QStringLiteral("SELECT 'index ' || il.name || ' ' || il.\"unique\" || ' (' || (SELECT "
                            "group_concat(ii.name, ', ') FROM pragma_index_info(il.name) ii) || "
                            "')' FROM pragma_index_list('%1') il ORDER BY il.name")
                 .arg(relation),
             QStringLiteral("SELECT 'references ' || \"from\" || ' ' || \"table\" || ' (' || "
                            "\"to\" || ')' FROM pragma_foreign_key_list('%1') ORDER BY \"from\"")
                 .arg(relation)},
            &rows));
        QCOMPARE(rows, expected);
    }
}

void HistoryStoreTest::sameIdIsStoredOnce() {
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(Path(QStringLiteral("h.sqlite")))),
             HistoryStore::OpenResult::Opened);
    HistoryRecord first = FullRecord(QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001"));
    int added = -1;
    QVERIFY(store.Insert({first}, &added));
    QCOMPARE(added, 1);
    // Sent again, also changed on the way and beside a new one: the stored one stays, and only
    // the new one counts as stored.
    HistoryRecord again = first;
    again.Reason = QStringLiteral("sent again");
    const HistoryRecord fresh = FullRecord(QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002"));
    QVERIFY2(store.Insert({again, fresh}, &added), qPrintable(store.Error()));
    QCOMPARE(added, 1);
    QCOMPARE(store.Count(), qint64(2));
    QCOMPARE(store.Get(first.Id)->Reason, first.Reason);
}

void HistoryStoreTest::filtersSelectTheirRecords_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("since");
    QTest::addColumn<QString>("until");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("ids");

    const QString none;
    QTest::newRow("everything, oldest first") << none << none << none << none << none << none << 0
                                              << 0 << QStringList{"a1", "a2", "b1", "c1", "a3"};
    QTest::newRow("port path") << "/dev/ttyUSB1" << none << none << none << none << none << 0 << 0
                               << QStringList{"b1", "c1"};
    QTest::newRow("port by-id name") << "/dev/serial/by-id/ttyUSB0" << none << none << none << none
                                     << none << 0 << 0 << QStringList{"a1", "a2", "a3"};
    QTest::newRow("phone") << none << "+48600000001" << none << none << none << none << 0 << 0
                           << QStringList{"a1", "a2", "a3"};
    QTest::newRow("device code") << none << none << "2222" << none << none << none << 0 << 0
                                 << QStringList{"b1"};
    QTest::newRow("outcome") << none << none << none << "verified" << none << none << 0 << 0
                             << QStringList{"a1", "c1"};
    QTest::newRow("since, inclusive") << none << none << none << none << "2024-03-02T09:00:00.000Z"
                                      << none << 0 << 0 << QStringList{"b1", "c1", "a3"};
    QTest::newRow("until, exclusive")
        << none << none << none << none << none << "2024-03-02T09:00:00.000Z" << 0 << 0
        << QStringList{"a1", "a2"};
    QTest::newRow("a day, given in another zone")
        << none << none << none << none << "2024-03-03T01:00:00.000+01:00"
        << "2024-03-04T01:00:00.000+01:00" << 0 << 0 << QStringList{"c1", "a3"};
    QTest::newRow("last two, still oldest first")
        << none << none << none << none << none << none << 2 << 0 << QStringList{"c1", "a3"};
    QTest::newRow("last of a phone")
        << none << "+48600000001" << none << none << none << none << 1 << 0 << QStringList{"a3"};
    QTest::newRow("first two") << none << none << none << none << none << none << 0 << 2
                               << QStringList{"a1", "a2"};
    QTest::newRow("everything at once")
        << "/dev/ttyUSB0"
        << "+48600000001"
        << "1111"
        << "differs"
        << "2024-03-01T00:00:00.000Z"
        << "2024-03-02T00:00:00.000Z" << 5 << 0 << QStringList{"a2"};
    // Times as --since and --until read them, past the years the store holds at either end
    // (four digits, in UTC): every record lies on the near side of them.
    QTest::newRow("until, past the year 9999 in UTC")
        << none << none << none << none << none << "9999-12-31T23:59:59.999-14:00" << 0 << 0
        << QStringList{"a1", "a2", "b1", "c1", "a3"};
    QTest::newRow("since, before the year 1 in UTC")
        << none << none << none << none << "0001-01-01T00:00:00+14:00" << none << 0 << 0
        << QStringList{"a1", "a2", "b1", "c1", "a3"};
    QTest::newRow("quotes are data, not SQL")
        << none << "' OR '1'='1" << none << none << none << none << 0 << 0 << QStringList{};
    QTest::newRow("a port that is SQL")
        << "x' OR port LIKE '%" << none << none << none << none << none << 0 << 0 << QStringList{};
}

void HistoryStoreTest::filtersSelectTheirRecords() {
    QFETCH(QString, port);
    QFETCH(QString, phone);
    QFETCH(QString, code);
    QFETCH(QString, outcome);
    QFETCH(QString, since);
    QFETCH(QString, until);
    QFETCH(int, last);
    QFETCH(int, first);
    QFETCH(QStringList, ids);
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(Path(QStringLiteral("h.sqlite")))),
             HistoryStore::OpenResult::Opened);
    QList<HistoryRecord> fixture = Fixture();
    // Stored out of order: the listing sorts by time.
    std::reverse(fixture.begin(), fixture.end());
    QVERIFY2(store.Insert(fixture), qPrintable(store.Error()));
    HistoryFilter filter;
    filter.Port = port;
    filter.Phone = phone;
    filter.DeviceCode = code;
    if (!outcome.isEmpty()) {
        filter.Outcome = HistoryOutcomeFromName(outcome);
        QVERIFY(filter.Outcome.has_value());
    }
    filter.Since = HistoryFilterTime(since, false);
    filter.Until = HistoryFilterTime(until, true);
    filter.Last = last;
    filter.First = first;
    QCOMPARE(Ids(store.Find(filter)), ids);
    QStringList scanned;
    QVERIFY(store.Scan(filter, [&](const HistoryRecord &record) {
        scanned.append(record.Id);
        return true;
    }));
    QCOMPARE(scanned, ids);
    QCOMPARE(store.Count(), qint64(Fixture().size()));
}

void HistoryStoreTest::questionsUseTheirIndex_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("index");
    QTest::newRow("phone") << "phone = '1'"
                           << "history_entries_phone";
    QTest::newRow("port") << "port = '1'"
                          << "history_entries_port";
    QTest::newRow("port or its by-id name")
        << "port_id IN (SELECT id FROM history_ports WHERE port = '1' OR port_name = '1')"
        << "history_entries_port";
    QTest::newRow("time") << "recorded_at >= '2024'"
                          << "history_entries_time";
    // As the filter and the unit's last pass ask: the index holds the records of a unit alone.
    QTest::newRow("unit") << "unit = '1' AND unit <> ''"
                          << "history_entries_unit";
    // A job's records from a time on, as the counters ask: through the times.
    QTest::newRow("job from a time on") << "job = '1' AND recorded_at >= '2024'"
                                        << "history_entries_time";
}

// A million records answer a question by phone in milliseconds only through an index; without
// it every question reads the whole file.
void HistoryStoreTest::questionsUseTheirIndex() {
    QFETCH(QString, where);
    QFETCH(QString, index);
    const QString path = Path(QStringLiteral("h.sqlite"));
    {
        HistoryStore store;
        QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    }
    QStringList plan;
    QVERIFY(RawSql(path,
                   {QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM history_records WHERE ") +
                    where + QStringLiteral(" ORDER BY recorded_at")},
                   &plan));
    QVERIFY2(plan.join(QLatin1Char('\n')).contains(index),
             qPrintable(plan.join(QLatin1Char('\n'))));
}

// `history --port` asks for every name a port's records may be stored under: the records of
// any of them, as their path or their by-id name, and none of another port.
void HistoryStoreTest::portIsFoundByAnyOfItsNames() {
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(Path(QStringLiteral("h.sqlite")))),
             HistoryStore::OpenResult::Opened);
    QCOMPARE(store.RecordedPorts(), QStringList());
    QVERIFY2(store.Insert(Fixture()), qPrintable(store.Error()));
    QCOMPARE(store.RecordedPorts(),
             (QStringList{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB1")}));
    HistoryFilter filter;
    filter.Port = QStringLiteral("/tmp/link-to-ttyUSB1");
    QCOMPARE(Ids(store.Find(filter)), QStringList());
    filter.PortAliases = {QStringLiteral("/dev/pts/7"), QStringLiteral("/dev/ttyUSB1")};
    QCOMPARE(Ids(store.Find(filter)), (QStringList{"b1", "c1"}));
    filter.PortAliases = {QStringLiteral("/dev/serial/by-id/ttyUSB0"),
                          QStringLiteral("/dev/ttyUSB1")};
    QCOMPARE(Ids(store.Find(filter)), (QStringList{"a1", "a2", "b1", "c1", "a3"}));
    filter.Last = 1;
    QCOMPARE(Ids(store.Find(filter)), (QStringList{"a3"}));
}

// A label printed, or not printed in the end, is kept as a record of no block: its block is
// empty in the file, to scripts and in the CSV, whatever Block the record was handed with.
void HistoryStoreTest::printRecordIsOfNoBlock() {
    HistoryRecord written = FullRecord(QStringLiteral("a0000000-0000-4000-8000-000000000001"));
    written.Block = BlockId::Slave;
    const QDateTime later = written.Time.addSecs(5);
    HistoryRecord printed = HistoryPrintRecord(written, later, true);
    printed.Id = QStringLiteral("a0000000-0000-4000-8000-000000000002");
    printed.Block = BlockId::Slave;
    HistoryRecord failed =
        HistoryPrintRecord(written, later.addSecs(60), false, QStringLiteral("connection refused"));
    failed.Id = QStringLiteral("a0000000-0000-4000-8000-000000000003");
    const QString path = Path(QStringLiteral("h.sqlite"));
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    QVERIFY2(store.Insert({written, printed, failed}), qPrintable(store.Error()));
    HistoryFilter byAttempt;
    byAttempt.Unit = written.Unit;
    const QList<HistoryRecord> back = store.Find(byAttempt);
    QCOMPARE(Ids(back), (QStringList{written.Id, printed.Id, failed.Id}));
    QVERIFY(HistoryHasBlock(back.at(0)));
    for (const HistoryRecord &record : {back.at(1), back.at(2)}) {
        QVERIFY(!HistoryHasBlock(record));
        QCOMPARE(record.Action, HistoryAction::Print);
        QCOMPARE(record.Unit, written.Unit);
        QCOMPARE(record.Job, written.Job);
        QCOMPARE(record.Attempt, written.Attempt);
        QCOMPARE(record.Phone, written.Phone);
        QVERIFY(record.Before.isEmpty() && record.After.isEmpty() && record.Changed.isEmpty());
        const QJsonObject json = HistoryRecordJson(record);
        QCOMPARE(json.value(QStringLiteral("block")).toString(), QString());
        QCOMPARE(json.value(QStringLiteral("action")).toString(), QStringLiteral("print"));
        for (const HistoryColumn *column : HistoryScriptColumns()) {
            if (QLatin1String(column->Script) == QLatin1String("block")) {
                QCOMPARE(column->CsvText(record), QString());
            }
        }
    }
    QCOMPARE(back.at(1).Outcome, HistoryOutcome::Printed);
    QVERIFY(back.at(1).ReasonCode.isEmpty());
    QCOMPARE(back.at(2).Outcome, HistoryOutcome::Failed);
    QCOMPARE(back.at(2).ReasonCode, QStringLiteral("printer-failed"));
    QCOMPARE(back.at(2).Reason, QStringLiteral("connection refused"));
    QCOMPARE(HistoryReasonShown(back.at(2)), HistoryReasonText(HistoryReason::PrinterFailed));
    store.Close();
    QStringList rows;
    QVERIFY(RawSql(path,
                   {QStringLiteral("SELECT block || '|' || action || '|' || outcome FROM "
                                   "history_records ORDER BY id")},
                   &rows));
    QCOMPARE(rows,
             (QStringList{QStringLiteral("slave|restore|differs"), QStringLiteral("|print|printed"),
                          QStringLiteral("|print|failed")}));
}

void HistoryStoreTest::unitAndJobSelectTheirRecords_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("since");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("a unit's attempts, failed and passed")
        << "U2" << QString() << QString()
        << QStringList{"A2-0", "A2-1", "A2-2", "A4-0", "A4-1", "A4-2"};
    QTest::newRow("a unit in two jobs, its labels and a reprint")
        << "U1" << QString() << QString()
        << QStringList{"A1-0", "A1-1", "A1-2", "A1-print", "A6-0", "A6-1", "A6-2", "A1-reprint"};
    QTest::newRow("a unit in one job")
        << "U1"
        << "linia-2" << QString() << QStringList{"A6-0", "A6-1", "A6-2"};
    QTest::newRow("a unit given outside a job")
        << "U4" << QString() << QString() << QStringList{"A5-0", "A5-1", "A5-2", "T-0"};
    QTest::newRow("a job from a time on")
        << QString() << "linia-1"
        << "2024-03-05T10:00:00.000Z" << QStringList{"A5-0", "A7-1", "A5-1", "A5-2", "A1-reprint"};
    QTest::newRow("a unit no record has") << "U9" << QString() << QString() << QStringList{};
    QTest::newRow("a unit that is SQL")
        << "' OR unit <> '" << QString() << QString() << QStringList{};
}

// `history --unit` and a job's records: the unit's records, in every job, labels included.
void HistoryStoreTest::unitAndJobSelectTheirRecords() {
    QFETCH(QString, unit);
    QFETCH(QString, job);
    QFETCH(QString, since);
    QFETCH(QStringList, ids);
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(Path(QStringLiteral("h.sqlite")))),
             HistoryStore::OpenResult::Opened);
    QList<HistoryRecord> records = ProductionRecords();
    std::reverse(records.begin(), records.end());
    QVERIFY2(store.Insert(records), qPrintable(store.Error()));
    HistoryFilter filter;
    filter.Unit = unit;
    filter.Job = job;
    filter.Since = QDateTime::fromString(since, Qt::ISODateWithMs);
    QCOMPARE(Ids(store.Find(filter)), ids);
}

void HistoryStoreTest::countUnits_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("since");
    QTest::addColumn<qint64>("passed");
    QTest::addColumn<qint64>("failed");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // A1, A3 (its label not printed), A4 passed; A2, A7, A5 failed. The reprint of A1 at 12:00
    // ends nothing.
    QTest::newRow("a job, all of it")
        << "linia-1" << QString() << qint64(3) << qint64(3) << "08:00:02.000"
        << "10:00:02.000";
    QTest::newRow("from nine on") << "linia-1"
                                  << "2024-03-05T09:00:00.000Z" << qint64(2) << qint64(2)
                                  << "09:00:02.000"
                                  << "10:00:02.000";
    // A7 failed at 09:59:59 and ended at 10:00:00.500: counted, and failed.
    QTest::newRow("an attempt that began before the time and failed there")
        << "linia-1"
        << "2024-03-05T10:00:00.000Z" << qint64(0) << qint64(2) << "10:00:00.500"
        << "10:00:02.000";
    QTest::newRow("an attempt that ended before the time")
        << "linia-1"
        << "2024-03-05T10:00:01.000Z" << qint64(0) << qint64(1) << "10:00:02.000"
        << "10:00:02.000";
    QTest::newRow("inclusive") << "linia-1"
                               << "2024-03-05T10:00:02.000Z" << qint64(0) << qint64(1)
                               << "10:00:02.000"
                               << "10:00:02.000";
    QTest::newRow("a reprint later is no attempt")
        << "linia-1"
        << "2024-03-05T11:00:00.000Z" << qint64(0) << qint64(0) << QString() << QString();
    QTest::newRow("another job") << "linia-2" << QString() << qint64(1) << qint64(0)
                                 << "11:00:02.000"
                                 << "11:00:02.000";
    QTest::newRow("a job no record has")
        << "linia-9" << QString() << qint64(0) << qint64(0) << QString() << QString();
    // The window's records and a technician's have no job.
    QTest::newRow("no job") << QString() << QString() << qint64(0) << qint64(0) << QString()
                            << QString();
}

// A station's counters: the attempts of its job from a time on, each passed when every block of
// it was verified by read-back, whatever became of its labels.
void HistoryStoreTest::countUnits() {
    QFETCH(QString, job);
    QFETCH(QString, since);
    QFETCH(qint64, passed);
    QFETCH(qint64, failed);
    QFETCH(QString, first);
    QFETCH(QString, last);
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(Path(QStringLiteral("h.sqlite")))),
             HistoryStore::OpenResult::Opened);
    QVERIFY2(store.Insert(ProductionRecords()), qPrintable(store.Error()));
    const HistoryUnitCounts counts =
        store.CountUnits(job, QDateTime::fromString(since, Qt::ISODateWithMs));
    QVERIFY2(store.Error().isEmpty(), qPrintable(store.Error()));
    QCOMPARE(counts.Passed, passed);
    QCOMPARE(counts.Failed, failed);
    QCOMPARE(counts.Total(), passed + failed);
    QCOMPARE(counts.First, first.isEmpty() ? QDateTime() : ProductionTime(qPrintable(first)));
    QCOMPARE(counts.Last, last.isEmpty() ? QDateTime() : ProductionTime(qPrintable(last)));
}

// The counters are the file's: a station closed and started again, or another one on the same
// store, counts what every run before it recorded.
void HistoryStoreTest::countsSurviveARestart() {
    const QString path = Path(QStringLiteral("h.sqlite"));
    const QList<HistoryRecord> records = ProductionRecords();
    const auto count = [&path] {
        HistoryStore store;
        if (store.Open(SqliteAt(path)) != HistoryStore::OpenResult::Opened) {
            return std::pair<qint64, qint64>{-1, -1};
        }
        const HistoryUnitCounts counts =
            store.CountUnits(QStringLiteral("linia-1"), ProductionTime("00:00:00.000"));
        return std::pair{counts.Passed, counts.Failed};
    };
    // The first run: A1 and A2.
    {
        HistoryStore store;
        QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
        QVERIFY(store.Insert(records.mid(0, 7)));
    }
    QCOMPARE(count(), (std::pair<qint64, qint64>{1, 1}));
    // The second, through the writer's own connection on its thread, as a station records.
    {
        HistoryWriter writer(SqliteAt(path), Path(QStringLiteral("spool")), TestRun());
        writer.Start();
        for (const HistoryRecord &record : records.mid(7)) {
            writer.Record(record);
        }
        const HistoryWriterSummary summary = writer.Finish();
        QCOMPARE(summary.Stored, int(records.size() - 7));
    }
    QCOMPARE(count(), (std::pair<qint64, qint64>{3, 3}));
}

void HistoryStoreTest::lastPass_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("ended");
    QTest::newRow("failed, then passed") << "U2"
                                         << "09:30:02.000";
    QTest::newRow("passed in two jobs, reprinted later") << "U1"
                                                         << "11:00:02.000";
    QTest::newRow("passed, its label not printed") << "U3"
                                                   << "09:00:02.000";
    QTest::newRow("failed in a job, passed outside one") << "U4"
                                                         << "10:30:00.000";
    QTest::newRow("only failed") << "U5" << QString();
    QTest::newRow("never seen") << "U9" << QString();
    QTest::newRow("no unit") << QString() << QString();
}

// Before a scanned unit is programmed, the station asks whether it passed already.
void HistoryStoreTest::lastPass() {
    QFETCH(QString, unit);
    QFETCH(QString, ended);
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(Path(QStringLiteral("h.sqlite")))),
             HistoryStore::OpenResult::Opened);
    QVERIFY2(store.Insert(ProductionRecords()), qPrintable(store.Error()));
    const std::optional<QDateTime> passed = store.LastPass(unit);
    QVERIFY2(store.Error().isEmpty(), qPrintable(store.Error()));
    QCOMPARE(passed.has_value(), !ended.isEmpty());
    if (passed) {
        QCOMPARE(*passed, ProductionTime(qPrintable(ended)));
    }
}

void HistoryStoreTest::getFindsByIdPrefix() {
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(Path(QStringLiteral("h.sqlite")))),
             HistoryStore::OpenResult::Opened);
    QVERIFY(store.Insert({FullRecord(QStringLiteral("abcd1234-0000-4000-8000-000000000001")),
                          FullRecord(QStringLiteral("abcd5678-0000-4000-8000-000000000002"))}));
    QCOMPARE(store.Get(QStringLiteral("abcd1234-0000-4000-8000-000000000001"))->Id,
             QStringLiteral("abcd1234-0000-4000-8000-000000000001"));
    QCOMPARE(store.Get(QStringLiteral("ABCD5"))->Id,
             QStringLiteral("abcd5678-0000-4000-8000-000000000002"));
    QVERIFY(!store.Get(QStringLiteral("abcd")).has_value());
    QVERIFY2(store.Error().contains(QLatin1String("more than one")), qPrintable(store.Error()));
    QVERIFY(!store.Get(QStringLiteral("ffff")).has_value());
    QVERIFY(store.Error().contains(QLatin1String("no record")));
    // A wildcard is not an id: it must not select a record by LIKE.
    QVERIFY(!store.Get(QStringLiteral("%")).has_value());
    QVERIFY(!store.Get(QStringLiteral("_bcd1234")).has_value());
}

void HistoryStoreTest::locationFromSetting_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("refused");

    const int off = static_cast<int>(HistoryLocation::Kind::Off);
    const int sqlite = static_cast<int>(HistoryLocation::Kind::Sqlite);
    const int postgres = static_cast<int>(HistoryLocation::Kind::Postgres);
    const QString none;
    QTest::newRow("default") << "" << sqlite << DefaultHistoryPath() << none << none << 5432 << none
                             << false;
    QTest::newRow("off") << "off" << off << none << none << none << 5432 << none << false;
    QTest::newRow("file") << "/srv/history/h.sqlite" << sqlite << "/srv/history/h.sqlite" << none
                          << none << 5432 << none << false;
    QTest::newRow("file, untidy") << "/srv//history/../h.sqlite" << sqlite << "/srv/h.sqlite"
                                  << none << none << 5432 << none << false;
    // Shown where the store is named, it must not read as the history turned off.
    QTest::newRow("a file named off")
        << "./off" << sqlite << "./off" << none << none << 5432 << none << false;
    QTest::newRow("server") << "postgresql://anna@db.example:5433/fleet" << postgres << none
                            << "anna"
                            << "db.example" << 5433 << "fleet" << false;
    QTest::newRow("server, default port")
        << "postgresql://anna@10.1.2.3/fleet" << postgres << none << "anna"
        << "10.1.2.3" << 5432 << "fleet" << false;
    QTest::newRow("server, no user") << "postgresql://db.example/fleet" << postgres << none << none
                                     << "db.example" << 5432 << "fleet" << false;
    // An '@' and a ':' after the host belong to the database's name, not to a password.
    QTest::newRow("server, '@' and ':' in the database")
        << "postgresql://anna@db.example:5433/fleet@west:2" << postgres << none << "anna"
        << "db.example" << 5433 << "fleet@west:2" << false;
    QTest::newRow("server, IPv6") << "postgresql://anna@[fd00::5]:5433/fleet" << postgres << none
                                  << "anna"
                                  << "fd00::5" << 5433 << "fleet" << false;
    QTest::newRow("port 0") << "postgresql://anna@db.example:0/fleet" << 0 << none << none << none
                            << 0 << none << true;
    QTest::newRow("no database") << "postgresql://anna@db.example" << 0 << none << none << none << 0
                                 << none << true;
    QTest::newRow("no host") << "postgresql://anna@/fleet" << 0 << none << none << none << 0 << none
                             << true;
    QTest::newRow("options") << "postgresql://anna@db/fleet?sslmode=disable" << 0 << none << none
                             << none << 0 << none << true;
    QTest::newRow("another server")
        << "mysql://anna@db/fleet" << 0 << none << none << none << 0 << none << true;
}

void HistoryStoreTest::locationFromSetting() {
    QFETCH(QString, value);
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(bool, refused);
    try {
        const HistoryLocation location = ParseHistoryLocation(value);
        QVERIFY2(!refused, "accepted");
        QCOMPARE(static_cast<int>(location.Type), kind);
        QCOMPARE(location.Path, path);
        QCOMPARE(location.User, user);
        QCOMPARE(location.Host, host);
        QCOMPARE(location.Port, port);
        QCOMPARE(location.Database, database);
    } catch (const HistoryLocationError &error) {
        QVERIFY2(refused, qPrintable(error.Message));
        QVERIFY(error.Message.contains(QLatin1String("postgresql://user@host")));
    }
}

void HistoryStoreTest::urlWithPasswordIsRefusedWithoutRepeatingIt() {
    for (const QString &value :
         {QStringLiteral("postgresql://anna:Sekret-Hasla@db.example/fleet"),
          QStringLiteral("postgresql://anna:@db.example/fleet"),
          QStringLiteral("postgresql://anna:Sekret-Hasla@db.example:5432"),
          // A password holding a '/' or an '@' leaves no URL that parses; still a password.
          QStringLiteral("postgresql://anna:Sekret/Hasla@db.example/fleet"),
          QStringLiteral("postgresql://anna:Sekret@Hasla@db.example:5432/fleet")}) {
        try {
            ParseHistoryLocation(value);
            QFAIL(qPrintable(QStringLiteral("accepted a password: ") + value));
        } catch (const HistoryLocationError &error) {
            QVERIFY2(error.Message.contains(QLatin1String("password")), qPrintable(error.Message));
            // The kind, for a front end that says it in its own words.
            QCOMPARE(error.Type, HistoryLocationError::Kind::Password);
            QVERIFY(!error.Message.contains(QLatin1String("Sekret")));
            QVERIFY(!error.Message.contains(QLatin1String("anna")));
        }
    }
}

void HistoryStoreTest::commandLineWinsOverEnvironment() {
    qputenv("PROGRAMATOR_HISTORY", "off");
    QVERIFY(HistoryLocationFromEnvironment().IsOff());
    QCOMPARE(HistoryLocationFromEnvironment(QStringLiteral("/tmp/h.sqlite")).Path,
             QStringLiteral("/tmp/h.sqlite"));
    qputenv("PROGRAMATOR_HISTORY", "/tmp/env.sqlite");
    QVERIFY(HistoryLocationFromEnvironment(QStringLiteral("off")).IsOff());
    QCOMPARE(HistoryLocationFromEnvironment().Path, QStringLiteral("/tmp/env.sqlite"));
    qunsetenv("PROGRAMATOR_HISTORY");
    QCOMPARE(HistoryLocationFromEnvironment().Path, DefaultHistoryPath());
}

void HistoryStoreTest::defaultFolderIsSharedByWindowAndCommandLine() {
    const QString saved = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("programator-cli"));
    const QString cli = DefaultHistoryPath();
    QCoreApplication::setApplicationName(QStringLiteral("Programator"));
    const QString window = DefaultHistoryPath();
    QCoreApplication::setApplicationName(saved);
    QCOMPARE(cli, window);
    QVERIFY2(cli.endsWith(QLatin1String("/programator/history.sqlite")), qPrintable(cli));
    QCOMPARE(QFileInfo(DefaultSpoolFolder()).absolutePath(), QFileInfo(cli).absolutePath());
    QCOMPARE(QFileInfo(DefaultSpoolFolder()).fileName(), QStringLiteral("history-spool"));
    QCOMPARE(QFileInfo(LegacySpoolPath()).absolutePath(), QFileInfo(cli).absolutePath());
    QCOMPARE(QFileInfo(LegacySpoolPath()).fileName(), QStringLiteral("history-spool.sqlite"));
}

// One store has one identity however it is named, so that its spooled records find it; two
// stores never share one.
void HistoryStoreTest::storeIdentityIsOneForEachStore_data() {
    QTest::addColumn<QString>("setting");  // %dir: the test's folder, made through a link
    QTest::addColumn<QString>("identity"); // %real: the folder the link leads to
    QTest::newRow("existing file through a link") << "%dir/h.sqlite"
                                                  << "%real/h.sqlite";
    QTest::newRow("file still to be made") << "%dir/new.sqlite"
                                           << "%real/new.sqlite";
    QTest::newRow("file in folders still to be made") << "%dir/a/b/../c/new.sqlite"
                                                      << "%real/a/c/new.sqlite";
    QTest::newRow("a folder named as the store") << "%dir/folder"
                                                 << "%real/folder";
    QTest::newRow("server, default port") << "postgresql://workshop@db.example/programator"
                                          << "postgresql://workshop@db.example:5432/programator";
    QTest::newRow("server, its port") << "postgresql://workshop@127.0.0.1:55432/programator"
                                      << "postgresql://workshop@127.0.0.1:55432/programator";
    QTest::newRow("server, IPv6") << "postgresql://workshop@[FD00:0::5]/programator"
                                  << "postgresql://workshop@[fd00::5]:5432/programator";
}

// What names a server in messages and identifies its store for the spool reads back as that
// same server, whatever the URL needed quoting.
void HistoryStoreTest::serverDescriptionReadsBack_data() {
    QTest::addColumn<QString>("setting");
    QTest::newRow("plain") << "postgresql://anna@db.example:5433/fleet";
    QTest::newRow("IPv6 host") << "postgresql://anna@[::1]/fleet";
    QTest::newRow("'@' in the user's name") << "postgresql://anna%40west@db.example/fleet";
    QTest::newRow("':' in the user's name") << "postgresql://anna%3Awest@db.example/fleet";
    QTest::newRow("'@' and ':' in the database") << "postgresql://db.example:5433/fleet@west:2";
    QTest::newRow("a space in the database") << "postgresql://db.example/fleet%20west";
    QTest::newRow("Polish letters") << "postgresql://łucja@db.example/flota-łódź";
}

void HistoryStoreTest::serverDescriptionReadsBack() {
    QFETCH(QString, setting);
    const HistoryLocation location = ParseHistoryLocation(setting);
    QCOMPARE(location.Type, HistoryLocation::Kind::Postgres);
    HistoryLocation again;
    try {
        again = ParseHistoryLocation(location.Describe());
    } catch (const HistoryLocationError &error) {
        QFAIL(qPrintable(location.Describe() + QStringLiteral(": ") + error.Message));
    }
    QCOMPARE(again.Type, HistoryLocation::Kind::Postgres);
    QCOMPARE(again.User, location.User);
    QCOMPARE(again.Host, location.Host);
    QCOMPARE(again.Port, location.Port);
    QCOMPARE(again.Database, location.Database);
    QCOMPARE(again.Describe(), location.Describe());
}

void HistoryStoreTest::storeIdentityIsOneForEachStore() {
    QFETCH(QString, setting);
    QFETCH(QString, identity);
    const QString real = QFileInfo(Path(QStringLiteral("real"))).absoluteFilePath();
    QVERIFY(QDir().mkpath(real + QStringLiteral("/folder")));
    QVERIFY(QFile::link(real, Path(QStringLiteral("link"))));
    QVERIFY(RawSql(real + QStringLiteral("/h.sqlite"), {QStringLiteral("SELECT 1")}));
    setting.replace(QStringLiteral("%dir"), Path(QStringLiteral("link")));
    identity.replace(QStringLiteral("%real"), QFileInfo(real).canonicalFilePath());
    QCOMPARE(HistoryStoreIdentity(ParseHistoryLocation(setting)), identity);
    if (setting.startsWith(Path(QStringLiteral("link")))) {
        // The same file named from its own folder, relative to the working folder.
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(real));
        const QString relative = QString(setting).mid(Path(QStringLiteral("link/")).size());
        const QString fromHere = HistoryStoreIdentity(ParseHistoryLocation(relative));
        QVERIFY(QDir::setCurrent(saved));
        QCOMPARE(fromHere, identity);
    }
}

void HistoryStoreTest::writerStoresEveryRecordFromManyThreads() {
    const QString path = Path(QStringLiteral("h.sqlite"));
    HistoryWriter writer(SqliteAt(path), Path(QStringLiteral("spool")), TestRun());
    writer.Start();
    constexpr int kThreads = 4;
    constexpr int kEach = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&writer, t] {
            for (int i = 0; i < kEach; ++i) {
                HistoryRecord record;
                record.Port = QStringLiteral("/dev/ttyUSB%1").arg(t);
                record.Reason = QString::number(i);
                writer.Record(record);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    // Finish, not a pause: what was handed over is stored before it returns.
    const HistoryWriterSummary summary = writer.Finish();
    QCOMPARE(summary.Stored, kThreads * kEach);
    QCOMPARE(summary.Spooled, 0);
    QCOMPARE(summary.Lost, 0);
    QVERIFY(summary.Problem.isEmpty());
    QVERIFY(!QFileInfo::exists(Path(QStringLiteral("spool"))));

    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    const QList<HistoryRecord> records = store.Find({});
    QCOMPARE(records.size(), kThreads * kEach);
    QSet<QString> ids;
    QSet<int> sequences;
    for (const HistoryRecord &record : records) {
        ids.insert(record.Id);
        sequences.insert(record.Sequence);
        QCOMPARE(record.Run, TestRun().Run);
        QCOMPARE(record.Station, TestRun().Station);
        QCOMPARE(record.Operator, TestRun().Operator);
        QCOMPARE(record.Frontend, QStringLiteral("cli"));
        QVERIFY(!QUuid::fromString(record.Id).isNull());
    }
    QCOMPARE(ids.size(), kThreads * kEach);
    QCOMPARE(sequences.size(), kThreads * kEach);
}

void HistoryStoreTest::refusedStoreSpoolsAndSyncDeliversOnce() {
    const QString foreign = Path(QStringLiteral("foreign.sqlite"));
    QVERIFY(RawSql(foreign, {QStringLiteral("CREATE TABLE customers (name TEXT)")}));
    const QByteArray foreignBytes = FileBytes(foreign);
    const QString spools = Path(QStringLiteral("spool"));
    const QString identity = HistoryStoreIdentity(SqliteAt(foreign));
    QString problemSeen;
    {
        HistoryWriter writer(SqliteAt(foreign), spools, TestRun());
        writer.SetProblemHandler([&](const QString &problem) { problemSeen = problem; });
        writer.Start();
        for (int i = 0; i < 3; ++i) {
            writer.Record(FullRecord(QString()));
        }
        const HistoryWriterSummary summary = writer.Finish();
        QCOMPARE(summary.Stored, 0);
        QCOMPARE(summary.Spooled, 3);
        QCOMPARE(summary.Lost, 0);
        QCOMPARE(summary.Waiting, qint64(3));
        QCOMPARE(summary.SpoolPath, SpoolPathFor(spools, identity));
        QCOMPARE(summary.Kind, HistoryWriterSummary::ProblemKind::Refused);
        QVERIFY2(summary.Problem.contains(QLatin1String("not a history store")),
                 qPrintable(summary.Problem));
    }
    QCOMPARE(problemSeen.isEmpty(), false);
    QCOMPARE(FileBytes(foreign), foreignBytes);
    // The spool and its folder are the owner's alone.
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(spools).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
    QCOMPARE(::stat(QFile::encodeName(SpoolPathFor(spools, identity)).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);

    HistoryStore spool;
    QCOMPARE(OpenSpool(spool, spools, identity, false), HistoryStore::OpenResult::Opened);
    const QStringList spooled = Ids(spool.Find({}));
    QCOMPARE(spooled.size(), 3);
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(Path(QStringLiteral("good.sqlite")))),
             HistoryStore::OpenResult::Opened);
    QString error;
    QCOMPARE(SyncSpool(store, spool, &error), 3);
    QVERIFY(error.isEmpty());
    QCOMPARE(SyncSpool(store, spool, &error), 0);
    QCOMPARE(spool.Count(), qint64(0));
    QCOMPARE(Ids(store.Find({})), spooled);
}

// Records spooled for one store (a refused file, a server that is down) wait for that store
// alone: another store that takes records, the default one say, never gets them, and neither
// does any store get the records of the earlier versions' spool, which name none; the store
// they were meant for gets them with its next record.
void HistoryStoreTest::spooledRecordGoesOnlyToItsStore() {
    const QString spools = Path(QStringLiteral("spool"));
    const QString meant = Path(QStringLiteral("meant.sqlite"));
    const QString other = Path(QStringLiteral("other.sqlite"));
    const QString legacy = Path(QStringLiteral("history-spool.sqlite"));
    {
        HistoryStore old;
        QCOMPARE(old.Open(SqliteAt(legacy)), HistoryStore::OpenResult::Opened);
        QVERIFY(old.Insert({FullRecord(QStringLiteral("0e0e0e0e-0000-4000-8000-000000000001"))}));
    }
    // The store meant is refused for now: another program's file is where it will be.
    QVERIFY(RawSql(meant, {QStringLiteral("CREATE TABLE customers (name TEXT)")}));
    {
        HistoryWriter writer(SqliteAt(meant), spools, TestRun());
        writer.Start();
        for (int i = 0; i < 3; ++i) {
            writer.Record(FullRecord(QString()));
        }
        QCOMPARE(writer.Finish().Spooled, 3);
    }
    {
        HistoryWriter writer(SqliteAt(other), spools, TestRun());
        writer.Start();
        writer.Record(FullRecord(QString()));
        const HistoryWriterSummary summary = writer.Finish();
        QCOMPARE(summary.Stored, 1);
        QCOMPARE(summary.Resent, 0);
        QCOMPARE(summary.Waiting, qint64(0));
    }
    HistoryStore otherStore;
    QCOMPARE(otherStore.Open(SqliteAt(other), false), HistoryStore::OpenResult::Opened);
    QCOMPARE(otherStore.Count(), qint64(1));
    // What waits, and for which store.
    QList<WaitingSpool> waiting = WaitingSpools(spools, legacy);
    QCOMPARE(waiting.size(), 2);
    QCOMPARE(waiting.at(0).Target, HistoryStoreIdentity(SqliteAt(meant)));
    QCOMPARE(waiting.at(0).Count, qint64(3));
    QCOMPARE(waiting.at(1).Path, legacy);
    QCOMPARE(waiting.at(1).Target, QString());
    QCOMPARE(waiting.at(1).Count, qint64(1));

    // The foreign file gone, the store meant is made there, and its next record takes the
    // three with it.
    QVERIFY(QFile::remove(meant));
    {
        HistoryWriter writer(SqliteAt(meant), spools, TestRun());
        writer.Start();
        writer.Record(FullRecord(QString()));
        const HistoryWriterSummary summary = writer.Finish();
        QCOMPARE(summary.Stored, 1);
        QCOMPARE(summary.Resent, 3);
        QCOMPARE(summary.Waiting, qint64(0));
    }
    HistoryStore meantStore;
    QCOMPARE(meantStore.Open(SqliteAt(meant), false), HistoryStore::OpenResult::Opened);
    QCOMPARE(meantStore.Count(), qint64(4));
    QCOMPARE(otherStore.Count(), qint64(1));
    waiting = WaitingSpools(spools, legacy);
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(waiting.at(0).Path, legacy);
}

// A sync cut off between storing and taking out of the spool leaves a record in both; the next
// sync must not store it twice.
void HistoryStoreTest::recordInStoreAndSpoolIsDeliveredOnce() {
    HistoryStore store;
    HistoryStore spool;
    QCOMPARE(store.Open(SqliteAt(Path(QStringLiteral("h.sqlite")))),
             HistoryStore::OpenResult::Opened);
    QCOMPARE(spool.Open(SqliteAt(Path(QStringLiteral("spool.sqlite")))),
             HistoryStore::OpenResult::Opened);
    const HistoryRecord both = FullRecord(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000001"));
    const HistoryRecord spooledOnly =
        FullRecord(QStringLiteral("b0b0b0b0-0000-4000-8000-000000000002"));
    QVERIFY(store.Insert({both}));
    QVERIFY(spool.Insert({both, spooledOnly}));
    QString error;
    // Both leave the spool; only one was newly stored.
    QCOMPARE(SyncSpool(store, spool, &error), 1);
    QCOMPARE(store.Count(), qint64(2));
    QCOMPARE(spool.Count(), qint64(0));
}

void HistoryStoreTest::recorderStampsIdentityOnEarlierRecords() {
    const QString path = Path(QStringLiteral("h.sqlite"));
    HistoryWriter writer(SqliteAt(path), Path(QStringLiteral("spool")), TestRun());
    writer.Start();
    {
        HistoryRecorder recorder(&writer, QStringLiteral("/dev/ttyUSB3"), QStringLiteral("FT01"));
        HistoryRecord encoder;
        encoder.Block = BlockId::Encoder;
        recorder.Add(encoder);
        ProgramState state;
        state.Slave.PhoneNumber = QStringLiteral("+48600100200");
        state.Slave.DeviceCode = QStringLiteral("5678");
        state.Slave.EncoderVersion = QStringLiteral("FF");
        recorder.NoteIdentity(state);
        HistoryRecord slave;
        slave.Block = BlockId::Slave;
        recorder.Add(slave);
        // Nothing reaches the writer before the device's job ends.
        writer.Flush();
        HistoryStore store;
        QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
        QCOMPARE(store.Count(), qint64(0));
    }
    writer.Finish();
    HistoryStore store;
    QCOMPARE(store.Open(SqliteAt(path)), HistoryStore::OpenResult::Opened);
    const QList<HistoryRecord> records = store.Find({});
    QCOMPARE(records.size(), 2);
    for (const HistoryRecord &record : records) {
        QCOMPARE(record.Phone, QStringLiteral("+48600100200"));
        QCOMPARE(record.DeviceCode, QStringLiteral("5678"));
        QCOMPARE(record.VersionByte, QStringLiteral("FF"));
        QCOMPARE(record.Port, QStringLiteral("/dev/ttyUSB3"));
        QCOMPARE(record.AdapterSerial, QStringLiteral("FT01"));
        QVERIFY(record.Time.isValid());
    }
    QCOMPARE(records.at(0).Block, BlockId::Encoder);
    QCOMPARE(records.at(1).Block, BlockId::Slave);
}

// The PIN and the password of a slave write, before and after, and their hashes: none of them
// may be anywhere in the store's files, the write-ahead log included.
void HistoryStoreTest::noSecretInTheFileBytes() {
    const QString path = Path(QStringLiteral("h.sqlite"));
    ProgramState before;
    before.Slave = InServiceSlaveSettings();
    before.Slave.SimPin = QStringLiteral("907531");
    before.Slave.GprsPassword = QStringLiteral("Stare-Haslo-1");
    ProgramState after = before;
    after.Slave.SimPin = QStringLiteral("864208");
    after.Slave.GprsPassword = QStringLiteral("Nowe-Haslo-2");
    after.Slave.GprsApn = QStringLiteral("fleet.example");
    const QList<FieldDifference> changes = Compare(before.Slave, after.Slave, false);
    QCOMPARE(changes.size(), 3);

    {
        HistoryWriter writer(SqliteAt(path), Path(QStringLiteral("spool")), TestRun());
        writer.Start();
        HistoryRecorder recorder(&writer, QStringLiteral("/dev/ttyUSB0"));
        HistoryRecord record;
        record.Block = BlockId::Slave;
        record.Action = HistoryAction::Write;
        record.Outcome = HistoryOutcome::Verified;
        record.Changed = HistoryChanges(changes);
        record.Before = BlockProfileText(BlockId::Slave, before, false);
        record.After = BlockProfileText(BlockId::Slave, after, false);
        recorder.NoteIdentity(after);
        recorder.Add(record);
        recorder.Flush();
        writer.Finish();
    }
    QByteArray bytes;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        bytes += FileBytes(path + suffix);
    }
    QVERIFY(bytes.contains("fleet.example"));
    QVERIFY(bytes.contains(R"("key":"slave.SimPin","new":"***","old":"***")"));
    for (const QByteArray &secret : {QByteArray("907531"), QByteArray("864208"),
                                     QByteArray("Stare-Haslo-1"), QByteArray("Nowe-Haslo-2")}) {
        QVERIFY2(!bytes.contains(secret), secret.constData());
        const QByteArray digest = QCryptographicHash::hash(secret, QCryptographicHash::Sha256);
        QVERIFY2(!bytes.contains(digest.toHex()), secret.constData());
        QVERIFY2(!bytes.contains(digest), secret.constData());
    }
    // Neither key of a profile written with secrets.
    QVERIFY(!bytes.contains("\"SimPin\": "));
    QVERIFY(!bytes.contains("\"GprsPassword\": "));
}

QTEST_GUILESS_MAIN(HistoryStoreTest)
#include "tst_historystore.moc"
