// The history store on a real PostgreSQL server that the test starts in a temporary folder and
// stops: the same schema as on SQLite, a store of the first schema migrated in place (or left
// as it was when that cannot be done), a newer schema refused and kept, many connections meeting
// an empty database at once, many writers at once, and the spool while the server is down.

#include "PostgresServer.h"
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"

#include "ProductionRecords.h"
#include "VersionOneStore.h"
#include "VersionTwoStore.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Only the station is the caller's choice. Run gets a fresh UUID on each call, so two writers of
// one test stay separate runs even though operator, version and frontend are the same.
HistoryRun TestRun(const QString &station) {
    HistoryRun run;
    run.Station = station;
    run.Operator = QStringLiteral("technik");
    run.ToolVersion = QStringLiteral("3.4");
    run.Frontend = QStringLiteral("cli");
    run.Run = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return run;
}

// Gives a verified write of the slave block with the current UTC time. Id and Sequence are not set
// here, so a test that looks a record up by Id, or compares Sequence, sets them itself.
HistoryRecord Sample(const QString &phone) {
    HistoryRecord record;
    record.Time = QDateTime::currentDateTimeUtc();
    // The quote and the semicolon would end the value and begin another statement if the text were
    // pasted into the SQL. The round trip test expects this port back unchanged.
    record.Port = QStringLiteral("/dev/ttyUSB0\"; DROP TABLE history_records; --");
    record.Phone = phone;
    record.Block = BlockId::Slave;
    record.Action = HistoryAction::Write;
    record.Outcome = HistoryOutcome::Verified;
    record.Reason = QStringLiteral("it's fine");
    // The old value holds a single quote and the new one letters outside ASCII, so both quoting
    // and text encoding have to survive the way to the server and back.
    record.Changed = {
        {QStringLiteral("slave.GprsApn"), QStringLiteral("a'b"), QStringLiteral("zażółć")}};
    // The closing newline counts: Before and After are later compared byte for byte, so a store
    // that trimmed or reformatted the JSON would fail.
    record.Before = QByteArrayLiteral("{\"programator-profile\": 1}\n");
    record.After = QByteArrayLiteral("{\"programator-profile\": 1, \"slave\": {}}\n");
    // Has to come after Before and After are filled in, since the hashes belong to those texts. A
    // test that changes either text later must hash again.
    HashConfigurations(record);
    return record;
}

} // namespace

// The tests share one server and keep apart by database: each calls Database() with a name of its
// own, so rows of one test never show up in the counts of another. Qt Test runs the slots in the
// order declared here, so serverDownSpoolsAndNextRecordDeliversEachOnce must leave the server
// running again for the slot after it.
class HistoryPostgresTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void freshDatabaseGetsSchemaAndRecordsRoundTrip();
    void newerSchemaIsRefusedAndKept();
    void versionOneStoreIsMigratedInPlace();
    void failedMigrationLeavesTheStoreAsItWas();
    void versionTwoStoreIsMigratedInPlace();
    // Qt Test pairs this slot with the test by the _data suffix and runs the test once for each
    // row, so the two names must change together.
    void schemaIsOneMadeOrMigrated_data();
    void schemaIsOneMadeOrMigrated();
    void connectionsMeetingAnEmptyDatabaseMakeOneSchema();
    void writersAtOnceLoseAndDoubleNothing();
    void serverDownSpoolsAndNextRecordDeliversEachOnce();
    void unitsAreCountedOnTheServer();

private:
    HistoryLocation Database(const QString &name);
    // Both Make functions return the error text, empty on success, and the caller checks it. The
    // extra SQL runs after the old store is complete and can spoil it on purpose.
    QString MakeVersionOne(const HistoryLocation &location, const QString &extra = QString());
    QString MakeVersionTwo(const HistoryLocation &location);
    // Made in initTestCase and gone after cleanupTestCase; the slots in between use it without a
    // null check.
    std::unique_ptr<PostgresServer> m_server;
};

// A failed check here makes Qt Test skip the test slots, so they need not ask whether the server
// came up.
void HistoryPostgresTest::initTestCase() {
    m_server = std::make_unique<PostgresServer>();
    QVERIFY2(m_server->Start(), qPrintable(m_server->ErrorText()));
}

void HistoryPostgresTest::cleanupTestCase() {
    m_server.reset();
}

// A failed creation is only warned about, because the QVERIFY macros leave with a plain return and
// cannot be used in a function that returns a value. The location is returned all the same, and
// the caller notices when it tries to open the store.
HistoryLocation HistoryPostgresTest::Database(const QString &name) {
    if (!m_server->CreateDatabase(name)) {
        qWarning("%s", qPrintable(m_server->ErrorText()));
    }
    return ParseHistoryLocation(m_server->Url(name));
}

// Works with two stores in turn: the first meets an empty database, makes the schema and inserts,
// the second opens what is there and reads. What is compared has therefore been through the server
// and is not left over in the first object.
void HistoryPostgresTest::freshDatabaseGetsSchemaAndRecordsRoundTrip() {
    const HistoryLocation location = Database(QStringLiteral("roundtrip"));
    QCOMPARE(location.Type, HistoryLocation::Kind::Postgres);
    // The phone with quotes is used twice, as a value to insert and later as a filter, so both
    // statements have to carry it as plain data.
    HistoryRecord record = Sample(QStringLiteral("+48600100200' OR '1'='1"));
    // A fixed Id, so that the lookup by its first characters further down has a known answer.
    record.Id = QStringLiteral("c0ffee00-0000-4000-8000-000000000001");
    record.Sequence = 3;
    record.CodeSent = true;
    {
        HistoryStore store;
        QCOMPARE(store.Open(location), HistoryStore::OpenResult::Opened);
        // SchemaVersion tells what Open found, not what it left behind: 0 for an empty database,
        // though the schema exists by now. The second store below finds kHistorySchemaVersion, and
        // the migration tests find 1 and 2.
        QCOMPARE(store.SchemaVersion(), 0);
        // The same record twice in one batch is no error, and the second copy is dropped by its
        // Id: the count below is 1, not 2.
        QVERIFY2(store.Insert({record, record}), qPrintable(store.Error()));
    }
    // Asked of the server directly, because the store that made the schema still reports the
    // version it found.
    QCOMPARE(
        m_server
            ->Sql(QStringLiteral("roundtrip"), QStringLiteral("SELECT version FROM history_schema"))
            .trimmed(),
        QString::number(kHistorySchemaVersion));
    const QString indexes = m_server->Sql(
        QStringLiteral("roundtrip"),
        QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = 'history_entries' "
                       "ORDER BY indexname"));
    // Only the names are looked for here; the full definitions are compared in
    // schemaIsOneMadeOrMigrated.
    for (const char *index :
         {"history_entries_phone", "history_entries_port", "history_entries_time"}) {
        QVERIFY2(indexes.contains(QLatin1String(index)), qPrintable(indexes));
    }
    HistoryStore store;
    QCOMPARE(store.Open(location), HistoryStore::OpenResult::Opened);
    QCOMPARE(store.SchemaVersion(), kHistorySchemaVersion);
    QCOMPARE(store.Count(), qint64(1));
    HistoryFilter filter;
    filter.Phone = record.Phone;
    const QList<HistoryRecord> found = store.Find(filter);
    QCOMPARE(found.size(), 1);
    // Before, After and Sequence are compared once more on their own below, so that the test does
    // not depend on how the JSON form shows them.
    QCOMPARE(HistoryRecordJson(found.constFirst()), HistoryRecordJson(record));
    QCOMPARE(found.constFirst().Before, record.Before);
    QCOMPARE(found.constFirst().After, record.After);
    QCOMPARE(found.constFirst().Sequence, 3);
    // Get accepts the beginning of an Id: six characters are enough here, as the store holds a
    // single record.
    QCOMPARE(store.Get(QStringLiteral("c0ffee"))->Id, record.Id);
    // The ports the records came through, walked along the port index, and a port asked for by
    // another of its names.
    QCOMPARE(store.RecordedPorts(), QStringList{record.Port});
    // Neither Port nor the first alias matches a record, so the one hit can come only from the
    // second alias. Port and its aliases are alternatives, not conditions that must all hold.
    HistoryFilter byAlias;
    byAlias.Port = QStringLiteral("/dev/elsewhere");
    byAlias.PortAliases = {QStringLiteral("/dev/other"), record.Port};
    QCOMPARE(store.Find(byAlias).size(), 1);
}

// Makes an ordinary store with one record, then raises its version by hand to one above what this
// program knows. Open must answer Refused and leave both the version and the record alone.
void HistoryPostgresTest::newerSchemaIsRefusedAndKept() {
    const HistoryLocation location = Database(QStringLiteral("newer"));
    {
        HistoryStore store;
        QCOMPARE(store.Open(location), HistoryStore::OpenResult::Opened);
        QVERIFY(store.Insert({Sample(QStringLiteral("1"))}));
    }
    const QString newer = QString::number(kHistorySchemaVersion + 1);
    // The check is for null and not for empty: an UPDATE returns no rows, so empty output must not
    // be taken for a failed statement.
    QVERIFY(!m_server
                 ->Sql(QStringLiteral("newer"),
                       QStringLiteral("UPDATE history_schema SET version = ") + newer)
                 .isNull());
    HistoryStore store;
    QCOMPARE(store.Open(location), HistoryStore::OpenResult::Refused);
    QVERIFY2(store.Error().contains(QLatin1String("newer")), qPrintable(store.Error()));
    // The message has to name the store by its URL, so that the user knows which one was refused.
    QVERIFY2(store.Error().contains(m_server->Url(QStringLiteral("newer"))),
             qPrintable(store.Error()));
    // Columns come back joined by a bar: the raised version, then the single record. A version
    // written back or a row dropped during the refusal would change this text.
    QCOMPARE(
        m_server
            ->Sql(QStringLiteral("newer"), QStringLiteral("SELECT version, (SELECT COUNT(*) FROM "
                                                          "history_records) FROM history_schema"))
            .trimmed(),
        newer + QStringLiteral("|1"));
}

// Builds the old store over a plain Qt connection and not through HistoryStore, which would bring
// the schema up to date on opening. The steps stop at the first error: the extra SQL runs only
// once the store has been made.
QString HistoryPostgresTest::MakeVersionOne(const HistoryLocation &location, const QString &extra) {
    QString error;
    {
        // The inner block ends the life of the connection and query objects before removeDatabase,
        // which Qt requires: removing a connection still in use gives a warning and leaves those
        // objects broken.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("v1"));
        db.setHostName(location.Host);
        db.setPort(location.Port);
        db.setUserName(location.User);
        db.setDatabaseName(location.Database);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            error = MakeVersionOneStore(db, VersionOneRecords());
            if (error.isEmpty() && !extra.isEmpty()) {
                QSqlQuery query(db);
                if (!query.exec(extra)) {
                    error = query.lastError().text();
                }
            }
            db.close();
        }
    }
    // The name is used again by each call, for instance once per row of schemaIsOneMadeOrMigrated,
    // so the connection must be gone from Qt's list before the next one.
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));
    return error;
}

// The same course as MakeVersionOne, with the same rule on scope and removal, under a connection
// name of its own.
QString HistoryPostgresTest::MakeVersionTwo(const HistoryLocation &location) {
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("v2"));
        db.setHostName(location.Host);
        db.setPort(location.Port);
        db.setUserName(location.User);
        db.setDatabaseName(location.Database);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            error = MakeVersionTwoStore(db, false, VersionTwoRecords());
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v2"));
    return error;
}

// A shared server's store of the first schema is brought to this one where it is: every record
// comes back as it went in, its configurations' texts included, and each text is kept once.
void HistoryPostgresTest::versionOneStoreIsMigratedInPlace() {
    const HistoryLocation location = Database(QStringLiteral("versionone"));
    const QString error = MakeVersionOne(location);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<HistoryRecord> records = VersionOneRecords();
    {
        HistoryStore store;
        // Opening is what migrates; there is no separate call. The 1 below shows that an old store
        // was really found, so the rest of the test does not pass on a fresh schema.
        QCOMPARE(store.Open(location), HistoryStore::OpenResult::Opened);
        QCOMPARE(store.SchemaVersion(), 1);
        // Taken by copy because HashConfigurations fills in the record, and the hashes must be
        // there before the JSON is compared with that of the migrated record.
        for (HistoryRecord expected : records) {
            HashConfigurations(expected);
            const std::optional<HistoryRecord> back = store.Get(expected.Id);
            QVERIFY2(back.has_value(), qPrintable(store.Error()));
            QCOMPARE(HistoryRecordJson(*back), HistoryRecordJson(expected));
            QCOMPARE(back->Before, expected.Before);
            QCOMPARE(back->After, expected.After);
        }
        QStringList ids;
        // An empty filter asks for the whole store. The order counts too: the Ids must come in the
        // order in which VersionOneRecords lists them.
        QVERIFY(store.Scan({}, [&](const HistoryRecord &record) {
            ids.append(record.Id);
            return true;
        }));
        // Comes before the loop so that a short list fails here and is not indexed past its end.
        QCOMPARE(ids.size(), records.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            QCOMPARE(ids.at(i), records.at(i).Id);
        }
        // A new record beside the migrated ones meets their configurations, and adds none.
        HistoryRecord fresh = records.constFirst();
        // Only the Id differs from the first record, so run, port and configurations are ones the
        // store already holds.
        fresh.Id = QStringLiteral("0e0e0e0e-0000-4000-8000-0000000000ff");
        int added = 0;
        // One new record and one already stored: added counts only rows really made, so it is 1
        // for a batch of two.
        QVERIFY2(store.Insert({fresh, records.constFirst()}, &added), qPrintable(store.Error()));
        QCOMPARE(added, 1);
    }
    // The expected text is version, configurations, records, kind of relation. With five old
    // records it would end in 3|6|VIEW: still three configurations after the extra record, one
    // record more, and history_records now a view.
    QCOMPARE(m_server
                 ->Sql(QStringLiteral("versionone"),
                       QStringLiteral("SELECT (SELECT version FROM history_schema), "
                                      "(SELECT COUNT(*) FROM history_configurations), "
                                      "(SELECT COUNT(*) FROM history_records), "
                                      "(SELECT table_type FROM information_schema.tables WHERE "
                                      "table_name = 'history_records')"))
                 .trimmed(),
             QStringLiteral("%1|3|%2|VIEW").arg(kHistorySchemaVersion).arg(records.size() + 1));
}

// A shared server's store of the second schema is brought to this one where it is: its records
// come back as they went in, of no unit, job or attempt; a production line's records go in
// beside them, each shared row met again rather than made twice.
void HistoryPostgresTest::versionTwoStoreIsMigratedInPlace() {
    const HistoryLocation location = Database(QStringLiteral("versiontwo"));
    const QString error = MakeVersionTwo(location);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<HistoryRecord> records = VersionTwoRecords();
    {
        HistoryStore store;
        QCOMPARE(store.Open(location), HistoryStore::OpenResult::Opened);
        QCOMPARE(store.SchemaVersion(), 2);
        for (const HistoryRecord &expected : records) {
            const std::optional<HistoryRecord> back = store.Get(expected.Id);
            QVERIFY2(back.has_value(), qPrintable(store.Error()));
            QCOMPARE(HistoryRecordJson(*back), HistoryRecordJson(expected));
            QCOMPARE(back->Before, expected.Before);
            QCOMPARE(back->After, expected.After);
            // Records older than these three fields must read as empty, which is also what the
            // count of blank entries at the end of the test relies on.
            QVERIFY(back->Unit.isEmpty() && back->Job.isEmpty() && back->Attempt.isEmpty());
        }
        // A record of the old runs again: its run, port and configurations are found, not
        // made anew (the numbering of the shared rows goes on past those of version 2).
        HistoryRecord again = records.constFirst();
        // A known content under a new Id, with a unit that none of the other records inserted here
        // has, so the search by unit below finds exactly this one.
        again.Id = QStringLiteral("0e0e0e0e-0000-4000-8000-0000000000ff");
        again.Unit = QStringLiteral("U7");
        QVERIFY2(store.Insert({again}), qPrintable(store.Error()));
        QVERIFY2(store.Insert(ProductionRecords()), qPrintable(store.Error()));
        HistoryFilter byUnit;
        byUnit.Unit = QStringLiteral("U7");
        QCOMPARE(store.Find(byUnit).size(), 1);
        // Six is the 3 passed and 3 failed units that unitsAreCountedOnTheServer expects for the
        // same job, so the migrated records add nothing to the count.
        QCOMPARE(store.CountUnits(QStringLiteral("linia-1"), {}).Total(), qint64(6));
    }
    // The last number counts entries with no unit, job or attempt. The migrated records all
    // qualify and the one of U7 does not, so the 2 added to their number come from
    // ProductionRecords.
    QCOMPARE(m_server
                 ->Sql(QStringLiteral("versiontwo"),
                       QStringLiteral("SELECT (SELECT version FROM history_schema), "
                                      "(SELECT COUNT(*) FROM history_configurations), "
                                      "(SELECT COUNT(*) FROM history_runs), "
                                      "(SELECT COUNT(*) FROM history_entries WHERE unit = '' AND "
                                      "job = '' AND attempt = '')"))
                 .trimmed(),
             QStringLiteral("%1|3|7|%2").arg(kHistorySchemaVersion).arg(records.size() + 2));
}

// Puts a table in the way whose name the present schema needs for its own, so the migration fails
// at the server. One snapshot text, taken before and after, then shows whether anything was left
// half done.
void HistoryPostgresTest::failedMigrationLeavesTheStoreAsItWas() {
    const HistoryLocation location = Database(QStringLiteral("failedmigration"));
    const QString error =
        MakeVersionOne(location, QStringLiteral("CREATE TABLE history_ports (x TEXT)"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Version, number of records and the sorted table names in one line. A table created by the
    // failed attempt and not rolled back would lengthen the list even if the records were
    // untouched.
    const QString tables = QStringLiteral(
        "SELECT (SELECT version FROM history_schema), (SELECT COUNT(*) FROM history_records), "
        "(SELECT string_agg(table_name, ',' ORDER BY table_name) FROM information_schema.tables "
        "WHERE table_schema = current_schema())");
    const QString before = m_server->Sql(QStringLiteral("failedmigration"), tables).trimmed();
    // Checks the starting point first: the first schema has only two tables, and history_ports is
    // the one added above. Without this, two equally wrong snapshots would agree.
    QCOMPARE(before, QStringLiteral("1|%1|history_ports,history_records,history_schema")
                         .arg(VersionOneRecords().size()));
    HistoryStore store;
    // Any result other than Opened will do; what matters is the error, which must name the table
    // in the way, and the unchanged snapshot.
    QVERIFY(store.Open(location) != HistoryStore::OpenResult::Opened);
    QVERIFY2(store.Error().contains(QLatin1String("history_ports")), qPrintable(store.Error()));
    QCOMPARE(m_server->Sql(QStringLiteral("failedmigration"), tables).trimmed(), before);
}

// Each row is one table or the view, with the exact text PostgreSQL gives for it. A change of
// schema has to be entered here, and the test then demands it of a new database and of both
// migrations alike.
void HistoryPostgresTest::schemaIsOneMadeOrMigrated_data() {
    QTest::addColumn<QString>("relation");
    // Its columns (name, type, nullable, default) in order; its indexes; its references.
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("indexes");
    QTest::addColumn<QString>("references");
    // The row's name also becomes part of three database names, such as made_configurations and
    // from_two_configurations, so it must be unique and fit in a database name. A dash stands for
    // a column without a default.
    QTest::newRow("configurations")
        << QStringLiteral("history_configurations")
        << QStringLiteral("id bigint NO -, sha256 text NO -, profile text NO -")
        << QStringLiteral(
               "CREATE UNIQUE INDEX history_configurations_pkey ON public.history_configurations "
               "USING btree (id); CREATE UNIQUE INDEX history_configurations_sha256_key ON "
               "public.history_configurations USING btree (sha256)")
        << QString();
    // The name of the long unique index is cut by PostgreSQL, which keeps identifiers to 63 bytes:
    // with the whole word frontend it would have 64, so one letter is missing.
    QTest::newRow("runs")
        << QStringLiteral("history_runs")
        << QStringLiteral("id bigint NO -, run text NO -, station text NO -, operator_name text NO "
                          "-, tool_version text NO -, frontend text NO -")
        << QStringLiteral("CREATE UNIQUE INDEX history_runs_pkey ON public.history_runs USING "
                          "btree (id); CREATE UNIQUE INDEX "
                          "history_runs_run_station_operator_name_tool_version_fronten_key ON "
                          "public.history_runs USING btree (run, station, operator_name, "
                          "tool_version, frontend)")
        << QString();
    // The three columns are unique only together: the same port with another adapter serial is a
    // row of its own.
    QTest::newRow("ports")
        << QStringLiteral("history_ports")
        << QStringLiteral(
               "id bigint NO -, port text NO -, port_name text NO -, adapter_serial text NO -")
        << QStringLiteral(
               "CREATE UNIQUE INDEX history_ports_pkey ON public.history_ports USING btree (id); "
               "CREATE UNIQUE INDEX history_ports_port_port_name_adapter_serial_key ON "
               "public.history_ports USING btree (port, port_name, adapter_serial)")
        << QString();
    // The order of columns is compared as well. PostgreSQL puts a column added to an existing
    // table at its end, so a new column placed in the middle of the fresh schema could not match a
    // table altered in place. Only before_id and after_id may be null, for an entry without that
    // configuration. The index on unit leaves out entries with an empty unit.
    QTest::newRow("entries")
        << QStringLiteral("history_entries")
        << QStringLiteral(
               "id text NO -, recorded_at text NO -, seq integer NO -, run_id bigint NO -, port_id "
               "bigint NO -, phone text NO -, device_code text NO -, version_byte text NO -, block "
               "text NO -, action text NO -, outcome text NO -, reason text NO -, reason_code text "
               "NO ''::text, changed text NO -, before_id bigint YES -, after_id bigint YES -, "
               "code_sent integer NO -, unit text NO ''::text, job text NO ''::text, attempt text "
               "NO ''::text")
        << QStringLiteral(
               "CREATE INDEX history_entries_phone ON public.history_entries USING btree (phone); "
               "CREATE UNIQUE INDEX history_entries_pkey ON public.history_entries USING btree "
               "(id); CREATE INDEX history_entries_port ON public.history_entries USING btree "
               "(port_id); CREATE INDEX history_entries_time ON public.history_entries USING btree "
               "(recorded_at); CREATE INDEX history_entries_unit ON public.history_entries USING "
               "btree (unit) WHERE (unit <> ''::text)")
        << QStringLiteral(
               "FOREIGN KEY (after_id) REFERENCES history_configurations(id); FOREIGN KEY "
               "(before_id) REFERENCES history_configurations(id); FOREIGN KEY (port_id) "
               "REFERENCES history_ports(id); FOREIGN KEY (run_id) REFERENCES history_runs(id)");
    // PostgreSQL reports the columns of a view as nullable and without defaults, whatever the
    // tables beneath say, hence YES and a dash throughout. A view has no indexes or foreign keys,
    // so both texts are empty.
    QTest::newRow("view")
        << QStringLiteral("history_records")
        << QStringLiteral(
               "id text YES -, recorded_at text YES -, seq integer YES -, station text YES -, "
               "operator_name text YES -, tool_version text YES -, frontend text YES -, run text "
               "YES -, port text YES -, port_name text YES -, adapter_serial text YES -, phone "
               "text YES -, device_code text YES -, version_byte text YES -, block text YES -, "
               "action text YES -, outcome text YES -, reason text YES -, reason_code text YES -, "
               "changed text YES -, before_sha256 text YES -, after_sha256 text YES -, "
               "before_profile text YES -, after_profile text YES -, code_sent integer YES -, "
               "unit text YES -, job text YES -, attempt text YES -, port_id bigint YES -")
        << QString() << QString();
}

// A database given the schema now and one of the first schema brought up to date hold the same
// tables and view, with the same columns in the same order, and the same indexes, keys and
// references.
void HistoryPostgresTest::schemaIsOneMadeOrMigrated() {
    QFETCH(QString, relation);
    QFETCH(QString, columns);
    QFETCH(QString, indexes);
    QFETCH(QString, references);
    // Three databases for each row: one made fresh, one migrated from the first schema and one
    // from the second. The names carry the row's tag because the server keeps the databases of
    // earlier rows.
    const QString made = QStringLiteral("made_") + QString::fromLatin1(QTest::currentDataTag());
    const QString migrated =
        QStringLiteral("migrated_") + QString::fromLatin1(QTest::currentDataTag());
    {
        HistoryStore store;
        QCOMPARE(store.Open(Database(made)), HistoryStore::OpenResult::Opened);
    }
    const HistoryLocation old = Database(migrated);
    const QString error = MakeVersionOne(old);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    {
        HistoryStore store;
        QCOMPARE(store.Open(old), HistoryStore::OpenResult::Opened);
        QCOMPARE(store.SchemaVersion(), 1);
    }
    const QString fromTwo =
        QStringLiteral("from_two_") + QString::fromLatin1(QTest::currentDataTag());
    const HistoryLocation second = Database(fromTwo);
    const QString secondError = MakeVersionTwo(second);
    QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
    {
        HistoryStore store;
        QCOMPARE(store.Open(second), HistoryStore::OpenResult::Opened);
        QCOMPARE(store.SchemaVersion(), 2);
    }
    // One line of three aggregated texts. Each aggregate has its own ORDER BY, without which the
    // server could list the parts in a different order each time. An aggregate over no rows is
    // null and prints as nothing, which matches the empty expected texts. The arg call fills in
    // all three places of the relation's name.
    const QString shape =
        QStringLiteral(
            "SELECT (SELECT string_agg(column_name || ' ' || data_type || ' ' || is_nullable || "
            "' ' || COALESCE(column_default, '-'), ', ' ORDER BY ordinal_position) FROM "
            "information_schema.columns WHERE table_schema = current_schema() AND table_name = "
            "'%1'), (SELECT string_agg(indexdef, '; ' ORDER BY indexname) FROM pg_indexes WHERE "
            "schemaname = current_schema() AND tablename = '%1'), (SELECT "
            "string_agg(pg_get_constraintdef(oid), '; ' ORDER BY conname) FROM pg_constraint "
            "WHERE conrelid = '%1'::regclass AND contype = 'f')")
            .arg(relation);
    // A part with nothing in it keeps its bar: the text for configurations ends in one bar, that
    // for the view in two.
    for (const QString &database : {made, migrated, fromTwo}) {
        QCOMPARE(m_server->Sql(database, shape).trimmed(),
                 QStringList({columns, indexes, references}).join(QLatin1Char('|')));
    }
}

// Stations starting at once on an empty database: one of them makes the schema, the others
// find it; none fails and nothing is made twice.
void HistoryPostgresTest::connectionsMeetingAnEmptyDatabaseMakeOneSchema() {
    const HistoryLocation location = Database(QStringLiteral("race"));
    constexpr int kConnections = 8;
    std::atomic<int> opened{0};
    // Holds the threads back until all have been started. Otherwise the first could finish the
    // schema before the last one exists, and nothing would meet at the empty database.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kConnections; ++i) {
        // Locals are captured by reference, which holds because the threads are joined before the
        // function goes on. Each thread makes its own store, since a Qt database connection may be
        // used only in the thread that created it.
        threads.emplace_back([&] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            HistoryStore store;
            // Successes are counted and compared after the join: a failed QCOMPARE in here would
            // leave only the lambda, not the test.
            if (store.Open(location) == HistoryStore::OpenResult::Opened) {
                ++opened;
            } else {
                qWarning("%s", qPrintable(store.Error()));
            }
        });
    }
    go = true;
    for (std::thread &thread : threads) {
        thread.join();
    }
    QCOMPARE(opened.load(), kConnections);
    // One row in history_schema means one maker; a second one adding its own row would make the
    // count 2.
    QCOMPARE(m_server
                 ->Sql(QStringLiteral("race"),
                       QStringLiteral("SELECT COUNT(*), MAX(version) FROM history_schema"))
                 .trimmed(),
             QStringLiteral("1|%1").arg(kHistorySchemaVersion));
}

void HistoryPostgresTest::writersAtOnceLoseAndDoubleNothing() {
    const HistoryLocation location = Database(QStringLiteral("writers"));
    // Declared before the writers, so it is destroyed after them and their spool folder outlives
    // them.
    QTemporaryDir spools;
    constexpr int kWriters = 4;
    constexpr int kEach = 200;
    std::vector<std::unique_ptr<HistoryWriter>> writers;
    for (int w = 0; w < kWriters; ++w) {
        // Each writer has its own spool path and station; the database is all they share.
        writers.push_back(std::make_unique<HistoryWriter>(
            location, spools.filePath(QStringLiteral("spool%1").arg(w)),
            TestRun(QStringLiteral("station-%1").arg(w))));
        writers.back()->Start();
    }
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        // w is captured by value because the loop goes on changing it while the thread runs; the
        // writers may be shared by reference, as each thread touches only its own.
        threads.emplace_back([&, w] {
            for (int i = 0; i < kEach; ++i) {
                writers[static_cast<size_t>(w)]->Record(Sample(QString::number(i)));
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (auto &writer : writers) {
        const HistoryWriterSummary summary = writer->Finish();
        // Nothing may go to the spool here: writers getting in each other's way must wait or try
        // again, not treat the server as unreachable.
        QCOMPARE(summary.Stored, kEach);
        QCOMPARE(summary.Spooled, 0);
        QVERIFY2(summary.Problem.isEmpty(), qPrintable(summary.Problem));
    }
    // Four writers of 200 records give 800|800|4. The phones 0 to 199 repeat in each writer, so it
    // is the Id that tells the records apart.
    QCOMPARE(m_server
                 ->Sql(QStringLiteral("writers"),
                       QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT id), "
                                      "COUNT(DISTINCT station) FROM history_records"))
                 .trimmed(),
             QStringLiteral("%1|%1|%2").arg(kWriters * kEach).arg(kWriters));
}

// Follows one writer through three stages, server up, down and up again, and after each compares
// what the server holds with what waits in the spool.
void HistoryPostgresTest::serverDownSpoolsAndNextRecordDeliversEachOnce() {
    const HistoryLocation location = Database(QStringLiteral("down"));
    QTemporaryDir dir;
    const QString spools = dir.filePath(QStringLiteral("spool"));
    const auto count = [&] {
        return m_server
            ->Sql(QStringLiteral("down"), QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT id) FROM "
                                                         "history_records"))
            .trimmed();
    };
    // A spool that cannot be opened counts as 0, so that the check also works before any spool has
    // been made.
    const auto spooled = [&] {
        HistoryStore spool;
        return OpenSpool(spool, spools, HistoryStoreIdentity(location), false) ==
                       HistoryStore::OpenResult::Opened
                   ? spool.Count()
                   : qint64(0);
    };

    HistoryWriter writer(location, spools, TestRun(QStringLiteral("s")));
    QString problem;
    // Set before Start, so that no problem can come up unheard. Only the latest text is kept.
    writer.SetProblemHandler([&](const QString &text) { problem = text; });
    writer.Start();
    writer.Record(Sample(QStringLiteral("1")));
    writer.Record(Sample(QStringLiteral("2")));
    // The counts below are read straight away, so the writer must be done with the records first;
    // Flush is what waits for that.
    writer.Flush();
    QCOMPARE(count(), QStringLiteral("2|2"));
    QCOMPARE(spooled(), qint64(0));

    QVERIFY2(m_server->Stop(), qPrintable(m_server->ErrorText()));
    // Flushing after each record makes each one meet the stopped server by itself, so the spool is
    // added to three times and not filled in one batch.
    for (int i = 0; i < 3; ++i) {
        writer.Record(Sample(QStringLiteral("down")));
        writer.Flush();
    }
    QCOMPARE(spooled(), qint64(3));
    QVERIFY(!problem.isEmpty());

    // The writer still has the location from the beginning, so the server must come back at the
    // same address and with the same data.
    QVERIFY2(m_server->Start(), qPrintable(m_server->ErrorText()));
    // The next record takes the waiting ones with it.
    writer.Record(Sample(QStringLiteral("back")));
    writer.Flush();
    // Two from before the stop, three from the spool and the new one make 6. The distinct count
    // beside it shows that none was delivered twice.
    QCOMPARE(count(), QStringLiteral("6|6"));
    QCOMPARE(spooled(), qint64(0));
    const HistoryWriterSummary summary = writer.Finish();
    // Stored counts only records that went straight to the server: the first two and the last. The
    // other three count as Spooled and again as Resent, so the sum of Stored and Resent is the 6
    // found on the server.
    QCOMPARE(summary.Stored, 3);
    QCOMPARE(summary.Spooled, 3);
    QCOMPARE(summary.Resent, 3);
    QCOMPARE(summary.Lost, 0);
    QCOMPARE(summary.Waiting, qint64(0));
}

// A station's counters and its question about a scanned unit, asked of a shared server: the
// same answers as from a file (the cases of the SQLite test, the server's own SQL).
void HistoryPostgresTest::unitsAreCountedOnTheServer() {
    const HistoryLocation location = Database(QStringLiteral("units"));
    {
        HistoryStore store;
        QCOMPARE(store.Open(location), HistoryStore::OpenResult::Opened);
        QVERIFY2(store.Insert(ProductionRecords()), qPrintable(store.Error()));
    }
    // Another connection, as a station started again.
    HistoryStore store;
    QCOMPARE(store.Open(location), HistoryStore::OpenResult::Opened);
    // One question and its expected answer. A null Since asks without a lower limit; a null First
    // or Last expects an invalid time, as there is nothing to date.
    struct Count {
        const char *Job;
        const char *Since;
        qint64 Passed;
        qint64 Failed;
        const char *First;
        const char *Last;
    };
    // First and Last cover only what lies within the limit: from 10:00 on, linia-1 has 2 failed
    // units and First moves from 08:00:02 to 10:00:00.500. From 11:00 on nothing is left, which
    // gives zeros and no times. An empty job is not a wildcard and counts nothing.
    const Count counts[] = {
        {"linia-1", nullptr, 3, 3, "08:00:02.000", "10:00:02.000"},
        {"linia-1", "10:00:00.000", 0, 2, "10:00:00.500", "10:00:02.000"},
        {"linia-1", "11:00:00.000", 0, 0, nullptr, nullptr},
        {"linia-2", nullptr, 1, 0, "11:00:02.000", "11:00:02.000"},
        {"", nullptr, 0, 0, nullptr, nullptr},
    };
    for (const Count &expected : counts) {
        const HistoryUnitCounts got = store.CountUnits(
            QLatin1String(expected.Job),
            expected.Since != nullptr ? ProductionTime(expected.Since) : QDateTime());
        // Checked before the numbers, because zeros are a proper answer for some cases and a
        // failed query must not pass for one.
        QVERIFY2(store.Error().isEmpty(), qPrintable(store.Error()));
        const QString where = QStringLiteral("%1 from %2")
                                  .arg(QLatin1String(expected.Job), QLatin1String(expected.Since));
        QVERIFY2(got.Passed == expected.Passed && got.Failed == expected.Failed, qPrintable(where));
        QVERIFY2(got.First ==
                     (expected.First != nullptr ? ProductionTime(expected.First) : QDateTime()),
                 qPrintable(where));
        QVERIFY2(got.Last ==
                     (expected.Last != nullptr ? ProductionTime(expected.Last) : QDateTime()),
                 qPrintable(where));
    }
    // A unit's records through the index of units, as `history --unit` and LastPass ask (the
    // few rows here would be read whole otherwise: the planner is told not to).
    const QString plan = m_server->Sql(
        QStringLiteral("units"),
        QStringLiteral("SET enable_seqscan = off; EXPLAIN SELECT id FROM history_records WHERE "
                       "unit = 'U1' AND unit <> ''"));
    // The setting lasts only for its session, so it goes in the same call as the EXPLAIN. The
    // query repeats unit <> '', the condition under which that index holds an entry at all. The
    // plan names the index of the table beneath, although the question is put to the view.
    QVERIFY2(plan.contains(QLatin1String("history_entries_unit")), qPrintable(plan));
    // The end of the last pass expected for each unit; null means that no pass is to be found.
    const std::pair<const char *, const char *> passes[] = {
        {"U2", "09:30:02.000"}, {"U1", "11:00:02.000"}, {"U4", "10:30:00.000"},
        {"U5", nullptr},        {"U9", nullptr},
    };
    for (const auto &[unit, ended] : passes) {
        const std::optional<QDateTime> got = store.LastPass(QLatin1String(unit));
        QVERIFY2(store.Error().isEmpty(), qPrintable(store.Error()));
        // The error was ruled out just above, so an empty result here means no pass and not a
        // failed query. The time is then compared only where there is one.
        QVERIFY2(got.has_value() == (ended != nullptr), unit);
        if (got) {
            QCOMPARE(*got, ProductionTime(ended));
        }
    }
}

// The guiless main runs the tests under QCoreApplication, so no display is needed. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(HistoryPostgresTest)
#include "tst_historypg.moc"
