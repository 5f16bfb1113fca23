// A workshop's shared history on a PostgreSQL server that the test starts itself: programator-cli
// batches against simulated devices, two stations at once, a server that goes down in the
// middle of a batch, records spooled for one store that must reach that store alone, and
// syncs at once that must count each record once. Judged by what the server, each station's
// own store and its spools hold afterwards, and by what the runs say.

#include "CliProcess.h"
#include "DevSim.h"
#include "PostgresServer.h"
#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>
#include <vector>

namespace {

constexpr int kRunTimeoutMs = 300000;

const QByteArray kProfile =
    QJsonDocument(
        QJsonObject{
            {QStringLiteral("programator-profile"), 1},
            {QStringLiteral("encoder"), QJsonObject{{QStringLiteral("Base1InputRepeats"), 6}}},
            {QStringLiteral("master"), QJsonObject{{QStringLiteral("NetTestInterval"), 33}}},
            {QStringLiteral("slave"),
             QJsonObject{{QStringLiteral("GprsApn"), QStringLiteral("fleet.example")}}}})
        .toJson();
constexpr int kBlocks = 3;

} // namespace

class HistoryPostgresBatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void twoStationsWriteTheirBatchesAtOnce();
    void serverStoppedMidBatchSpoolsAndSyncDeliversEachOnce();
    void spooledBatchGoesOnlyToItsStore_data();
    void spooledBatchGoesOnlyToItsStore();
    void syncsAtOnceCountEachRecordOnce_data();
    void syncsAtOnceCountEachRecordOnce();

private:
    // A station: programator-cli with its own data folder (and so its own spool).
    void StartCli(QProcess &process, const QString &station, const QStringList &arguments);
    bool StartDevices(int count, const QStringList &arguments);
    QStringList PortArguments(int first, int count) const;
    QString DataOf(const QString &station) const {
        return m_dir->filePath(station + QStringLiteral("/programator"));
    }
    // The records waiting in the station's spool for the store `setting` names.
    qint64 Spooled(const QString &station, const QString &setting) const;
    // The records in the station's default store.
    qint64 LocalRecords(const QString &station) const;
    // Runs programator-cli as the station to its end.
    CliRun RunCli(const QString &station, const QStringList &arguments);
    QString Sql(const QString &database, const QString &sql) {
        return m_server->Sql(database, sql).trimmed();
    }

    std::unique_ptr<PostgresServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<DevSim>> m_devices;
    QString m_profile;
};

void HistoryPostgresBatchTest::initTestCase() {
    qunsetenv("PROGRAMATOR_FACTORY_CODE");
    m_server = std::make_unique<PostgresServer>();
    QVERIFY2(m_server->Start(), qPrintable(m_server->ErrorText()));
}

void HistoryPostgresBatchTest::cleanupTestCase() {
    m_devices.clear();
    m_server.reset();
}

void HistoryPostgresBatchTest::init() {
    m_devices.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_profile = m_dir->filePath(QStringLiteral("fleet.json"));
    QFile file(m_profile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(kProfile), kProfile.size());
}

bool HistoryPostgresBatchTest::StartDevices(int count, const QStringList &arguments) {
    for (int i = 0; i < count; ++i) {
        m_devices.push_back(std::make_unique<DevSim>(arguments));
        if (!m_devices.back()->Start()) {
            return false;
        }
    }
    return true;
}

QStringList HistoryPostgresBatchTest::PortArguments(int first, int count) const {
    QStringList arguments;
    for (int i = first; i < first + count; ++i) {
        arguments << QStringLiteral("--port") << m_devices.at(static_cast<size_t>(i))->PortPath();
    }
    return arguments;
}

qint64 HistoryPostgresBatchTest::Spooled(const QString &station, const QString &setting) const {
    HistoryStore spool;
    return OpenSpool(spool, DataOf(station) + QStringLiteral("/history-spool"),
                     HistoryStoreIdentity(ParseHistoryLocation(setting)),
                     false) == HistoryStore::OpenResult::Opened
               ? spool.Count()
               : 0;
}

qint64 HistoryPostgresBatchTest::LocalRecords(const QString &station) const {
    HistoryLocation location;
    location.Path = DataOf(station) + QStringLiteral("/history.sqlite");
    HistoryStore store;
    return store.Open(location, false) == HistoryStore::OpenResult::Opened ? store.Count() : 0;
}

CliRun HistoryPostgresBatchTest::RunCli(const QString &station, const QStringList &arguments) {
    QProcess process;
    StartCli(process, station, arguments);
    CliRun run;
    if (!process.waitForFinished(kRunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.Err = QStringLiteral("(did not end)");
        return run;
    }
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void HistoryPostgresBatchTest::StartCli(QProcess &process, const QString &station,
                                        const QStringList &arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"PROGRAMATOR_CODE", "PROGRAMATOR_NEW_CODE", "PROGRAMATOR_TRACE", "PROGRAMATOR_HISTORY"}) {
        env.remove(QLatin1String(name));
    }
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dir->filePath(station));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PROGRAMATOR_CLI_PATH), arguments);
}

void HistoryPostgresBatchTest::twoStationsWriteTheirBatchesAtOnce() {
    constexpr int kPerStation = 8;
    QVERIFY(StartDevices(2 * kPerStation, {QStringLiteral("--no-pace")}));
    QVERIFY(m_server->CreateDatabase(QStringLiteral("workshop")));
    const QString url = m_server->Url(QStringLiteral("workshop"));
    QProcess first;
    QProcess second;
    StartCli(first, QStringLiteral("station-a"),
             QStringList{QStringLiteral("write"), m_profile, QStringLiteral("--history"), url} +
                 PortArguments(0, kPerStation));
    StartCli(second, QStringLiteral("station-b"),
             QStringList{QStringLiteral("write"), m_profile, QStringLiteral("--history"), url} +
                 PortArguments(kPerStation, kPerStation));
    for (QProcess *cli : {&first, &second}) {
        QVERIFY(cli->waitForFinished(kRunTimeoutMs));
        const QString err = QString::fromUtf8(cli->readAllStandardError());
        QVERIFY2(cli->exitStatus() == QProcess::NormalExit && cli->exitCode() == 0,
                 qPrintable(err));
        QVERIFY2(!err.contains(QLatin1String("History")), qPrintable(err));
    }
    // Every block of every device once: none lost, none doubled, two runs.
    QCOMPARE(Sql(QStringLiteral("workshop"),
                 QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT id), COUNT(DISTINCT run), "
                                "COUNT(DISTINCT port || ' ' || block), "
                                "SUM(CASE WHEN outcome = 'verified' AND action = 'write' "
                                "THEN 1 ELSE 0 END) FROM history_records")),
             QStringLiteral("%1|%1|2|%1|%1").arg(2 * kPerStation * kBlocks));
    // Each device's records belong to the run of the station that wrote it.
    QCOMPARE(Sql(QStringLiteral("workshop"),
                 QStringLiteral("SELECT COUNT(*) FROM (SELECT port FROM history_records GROUP BY "
                                "port HAVING COUNT(DISTINCT run) = 1 AND COUNT(*) = %1) AS ports")
                     .arg(kBlocks)),
             QString::number(2 * kPerStation));
    QCOMPARE(Spooled(QStringLiteral("station-a"), url), qint64(0));
    QCOMPARE(Spooled(QStringLiteral("station-b"), url), qint64(0));
}

void HistoryPostgresBatchTest::serverStoppedMidBatchSpoolsAndSyncDeliversEachOnce() {
    constexpr int kDevices = 8;
    // Paced at 9600 baud: the batch is well under way when the server goes.
    QVERIFY(StartDevices(kDevices, {}));
    QVERIFY(m_server->CreateDatabase(QStringLiteral("outage")));
    const QString url = m_server->Url(QStringLiteral("outage"));
    const QString station = QStringLiteral("station");
    QProcess cli;
    StartCli(cli, station,
             QStringList{QStringLiteral("write"), m_profile, QStringLiteral("--history"), url} +
                 PortArguments(0, kDevices));
    QVERIFY(cli.waitForStarted());
    // The writer has its connection and has made the schema; then the server goes down under
    // it.
    QVERIFY(WaitFor(
        [&] {
            return Sql(QStringLiteral("outage"),
                       QStringLiteral("SELECT (SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                      "datname = 'outage' AND state = 'idle'), (SELECT COUNT(*) "
                                      "FROM information_schema.tables WHERE table_name = "
                                      "'history_records')")) == QLatin1String("1|1");
        },
        30000));
    QVERIFY2(m_server->Stop(), qPrintable(m_server->ErrorText()));
    QVERIFY(cli.state() == QProcess::Running);

    QVERIFY(cli.waitForFinished(kRunTimeoutMs));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    // The batch ended as it would have: every block verified, exit 0.
    QVERIFY2(cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0, qPrintable(err));
    QCOMPARE(out.count(QLatin1String(": verified")), kDevices * kBlocks);
    // One line says how many records wait, and how to send them.
    const QStringList warnings =
        err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("History"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.constFirst().contains(QStringLiteral("%1 records").arg(kDevices * kBlocks)),
             qPrintable(err));
    QVERIFY2(warnings.constFirst().contains(QLatin1String("history --sync")), qPrintable(err));
    QCOMPARE(Spooled(station, url), qint64(kDevices * kBlocks));

    QVERIFY2(m_server->Start(), qPrintable(m_server->ErrorText()));
    QCOMPARE(Sql(QStringLiteral("outage"), QStringLiteral("SELECT COUNT(*) FROM history_records")),
             QStringLiteral("0"));
    for (int round = 0; round < 2; ++round) {
        QProcess sync;
        StartCli(sync, station,
                 {QStringLiteral("history"), QStringLiteral("--sync"), QStringLiteral("--history"),
                  url});
        QVERIFY(sync.waitForFinished(kRunTimeoutMs));
        const QString syncErr = QString::fromUtf8(sync.readAllStandardError());
        QVERIFY2(sync.exitCode() == 0, qPrintable(syncErr));
        // Each record once, the second sync finding nothing left.
        QCOMPARE(Sql(QStringLiteral("outage"),
                     QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT id), "
                                    "COUNT(DISTINCT port || ' ' || block) FROM history_records")),
                 QStringLiteral("%1|%1|%1").arg(kDevices * kBlocks));
        QCOMPARE(Spooled(station, url), qint64(0));
    }
}

void HistoryPostgresBatchTest::spooledBatchGoesOnlyToItsStore_data() {
    QTest::addColumn<bool>("serverDown"); // else: the batch's store is another program's file
    QTest::newRow("server down") << true;
    QTest::newRow("refused file") << false;
}

// A batch whose records wait in the spool (the server down, or a file the tool refuses), then a
// plain run on the station's own default store, then a sync for the server: each record of the
// batch reaches the store it was meant for, once, and never the default store nor the server
// when it was meant for another.
void HistoryPostgresBatchTest::spooledBatchGoesOnlyToItsStore() {
    QFETCH(bool, serverDown);
    constexpr int kBatch = 3;
    constexpr int kRecords = kBatch * kBlocks;
    QVERIFY(StartDevices(kBatch + 1, {QStringLiteral("--no-pace")}));
    const QString database = serverDown ? QStringLiteral("down") : QStringLiteral("refused");
    QVERIFY(m_server->CreateDatabase(database));
    const QString url = m_server->Url(database);
    {
        // The server's store made, so that what it holds can be counted in either case.
        HistoryStore server;
        QCOMPARE(server.Open(ParseHistoryLocation(url)), HistoryStore::OpenResult::Opened);
    }
    const QString foreign = m_dir->filePath(QStringLiteral("customers.sqlite"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(foreign);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE customers (name TEXT)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    QFile foreignFile(foreign);
    QVERIFY(foreignFile.open(QIODevice::ReadOnly));
    const QByteArray foreignBytes = foreignFile.readAll();
    foreignFile.close();
    const QString target = serverDown ? url : foreign;
    const QString station = QStringLiteral("station");

    if (serverDown) {
        QVERIFY2(m_server->Stop(), qPrintable(m_server->ErrorText()));
    }
    const CliRun batch = RunCli(station, QStringList{QStringLiteral("write"), m_profile,
                                                     QStringLiteral("--history"), target} +
                                             PortArguments(1, kBatch));
    QVERIFY2(batch.Exit == 0, qPrintable(Describe(batch)));
    QCOMPARE(batch.Out.count(QLatin1String(": verified")), kRecords);
    QVERIFY2(batch.Err.contains(
                 QStringLiteral("%1 records of this run could not be stored").arg(kRecords)),
             qPrintable(Describe(batch)));
    QCOMPARE(Spooled(station, target), qint64(kRecords));

    // A plain run on the default store: it takes its own record and nothing of the batch's.
    const CliRun local = RunCli(station, {QStringLiteral("read"), QStringLiteral("--port"),
                                          m_devices.front()->PortPath(), QStringLiteral("--block"),
                                          QStringLiteral("encoder")});
    QVERIFY2(local.Exit == 0, qPrintable(Describe(local)));
    QCOMPARE(LocalRecords(station), qint64(1));
    QCOMPARE(Spooled(station, target), qint64(kRecords));
    // `history` on the default store names the store the batch's records wait for.
    const CliRun listing = RunCli(station, {QStringLiteral("history")});
    QCOMPARE(listing.Exit, 0);
    QVERIFY2(listing.Err.contains(QStringLiteral("%1 records wait in the spool for another "
                                                 "store, %2;")
                                      .arg(kRecords)
                                      .arg(HistoryStoreIdentity(ParseHistoryLocation(target)))),
             qPrintable(Describe(listing)));

    if (serverDown) {
        QVERIFY2(m_server->Start(), qPrintable(m_server->ErrorText()));
    }
    for (int round = 0; round < 2; ++round) {
        const CliRun sync = RunCli(station, {QStringLiteral("history"), QStringLiteral("--sync"),
                                             QStringLiteral("--history"), url});
        QVERIFY2(sync.Exit == 0, qPrintable(Describe(sync)));
        if (serverDown) {
            // Sent by the first sync, each once; the second finds nothing waiting.
            QVERIFY2(sync.Err.contains(round == 0
                                           ? QStringLiteral("%1 records sent to").arg(kRecords)
                                           : QStringLiteral("nothing waits in the spool for")),
                     qPrintable(Describe(sync)));
        } else {
            // Nothing waits for the server; the batch's records still wait for their own store,
            // and the sync says so.
            QVERIFY2(sync.Err.contains(QStringLiteral("nothing waits in the spool for")),
                     qPrintable(Describe(sync)));
            QVERIFY2(sync.Err.contains(QStringLiteral("%1 records wait in the spool for another "
                                                      "store")
                                           .arg(kRecords)),
                     qPrintable(Describe(sync)));
        }
        QCOMPARE(Sql(database,
                     QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT id), "
                                    "COUNT(DISTINCT port || ' ' || block) FROM history_records")),
                 serverDown ? QStringLiteral("%1|%1|%1").arg(kRecords) : QStringLiteral("0|0|0"));
        QCOMPARE(Spooled(station, target), serverDown ? qint64(0) : qint64(kRecords));
        QCOMPARE(LocalRecords(station), qint64(1));
    }
    if (!serverDown) {
        // The store they were meant for still refuses them: they wait on, and it is left as it
        // was.
        const CliRun refused = RunCli(station, {QStringLiteral("history"), QStringLiteral("--sync"),
                                                QStringLiteral("--history"), foreign});
        QCOMPARE(refused.Exit, 3);
        QVERIFY2(refused.Err.contains(QStringLiteral("%1 records still wait").arg(kRecords)),
                 qPrintable(Describe(refused)));
        QCOMPARE(Spooled(station, target), qint64(kRecords));
        QVERIFY(foreignFile.open(QIODevice::ReadOnly));
        QCOMPARE(foreignFile.readAll(), foreignBytes);
    }
}

void HistoryPostgresBatchTest::syncsAtOnceCountEachRecordOnce_data() {
    QTest::addColumn<bool>("legacy"); // the records wait in the earlier versions' spool
    QTest::newRow("the store's own spool") << false;
    QTest::newRow("an earlier version's spool") << true;
}

// Three syncs of one station at once: between them they store each record once, and the
// records each says it sent add up to the records there were.
void HistoryPostgresBatchTest::syncsAtOnceCountEachRecordOnce() {
    QFETCH(bool, legacy);
    constexpr int kRecords = 1770;
    constexpr int kSyncs = 3;
    const QString database =
        legacy ? QStringLiteral("at_once_legacy") : QStringLiteral("at_once_own");
    QVERIFY(m_server->CreateDatabase(database));
    const QString url = m_server->Url(database);
    const QString station = QStringLiteral("station");
    {
        HistoryStore spool;
        if (legacy) {
            HistoryLocation location;
            location.Path = DataOf(station) + QStringLiteral("/history-spool.sqlite");
            QCOMPARE(spool.Open(location), HistoryStore::OpenResult::Opened);
        } else {
            QCOMPARE(OpenSpool(spool, DataOf(station) + QStringLiteral("/history-spool"),
                               HistoryStoreIdentity(ParseHistoryLocation(url)), true),
                     HistoryStore::OpenResult::Opened);
        }
        QList<HistoryRecord> records;
        for (int i = 0; i < kRecords; ++i) {
            HistoryRecord record;
            record.Id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            record.Time = QDateTime::currentDateTimeUtc().addMSecs(i);
            record.Sequence = i + 1;
            record.Run = QStringLiteral("spooled");
            record.Port = QStringLiteral("/dev/ttyUSB%1").arg(i % 16);
            records.append(record);
        }
        QVERIFY2(spool.Insert(records), qPrintable(spool.Error()));
    }
    std::vector<std::unique_ptr<QProcess>> syncs;
    for (int i = 0; i < kSyncs; ++i) {
        syncs.push_back(std::make_unique<QProcess>());
        StartCli(*syncs.back(), station,
                 {QStringLiteral("history"), QStringLiteral("--sync"), QStringLiteral("--history"),
                  url});
    }
    static const QRegularExpression sentPattern(QStringLiteral("History: (\\d+) records? sent"));
    int sentInAll = 0;
    QString said;
    for (auto &sync : syncs) {
        QVERIFY(sync->waitForFinished(kRunTimeoutMs));
        const QString err = QString::fromUtf8(sync->readAllStandardError());
        said += err;
        // A sync that found the spool emptied by the others says that nothing waits.
        QVERIFY2(sync->exitCode() == 0, qPrintable(err));
        const QRegularExpressionMatch sent = sentPattern.match(err);
        if (sent.hasMatch()) {
            sentInAll += sent.captured(1).toInt();
        } else {
            QVERIFY2(err.contains(QLatin1String("nothing waits")), qPrintable(err));
        }
    }
    QVERIFY2(sentInAll == kRecords, qPrintable(said));
    QCOMPARE(Sql(database, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT id) FROM "
                                          "history_records")),
             QStringLiteral("%1|%1").arg(kRecords));
}

QTEST_GUILESS_MAIN(HistoryPostgresBatchTest)
#include "tst_history_pg_e2e.moc"
