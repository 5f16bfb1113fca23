// A workshop's shared history on a PostgreSQL server that the test starts itself: programator-cli
// batches against simulated devices, two stations at once, and a server that goes down in the
// middle of a batch. Judged by what the server and each station's spool hold afterwards.

#include "CliProcess.h"
#include "DevSim.h"
#include "PostgresServer.h"
#include "history/HistoryStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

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

private:
    // A station: programator-cli with its own data folder (and so its own spool).
    void StartCli(QProcess &process, const QString &station, const QStringList &arguments);
    bool StartDevices(int count, const QStringList &arguments);
    QStringList PortArguments(int first, int count) const;
    QString SpoolOf(const QString &station) const;
    qint64 Spooled(const QString &station) const;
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

QString HistoryPostgresBatchTest::SpoolOf(const QString &station) const {
    return m_dir->filePath(station + QStringLiteral("/programator/history-spool.sqlite"));
}

qint64 HistoryPostgresBatchTest::Spooled(const QString &station) const {
    HistoryLocation location;
    location.Path = SpoolOf(station);
    HistoryStore spool;
    return spool.Open(location, false) == HistoryStore::OpenResult::Opened ? spool.Count() : 0;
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
    QCOMPARE(Spooled(QStringLiteral("station-a")), qint64(0));
    QCOMPARE(Spooled(QStringLiteral("station-b")), qint64(0));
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
    QCOMPARE(Spooled(station), qint64(kDevices * kBlocks));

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
        QCOMPARE(Spooled(station), qint64(0));
    }
}

QTEST_GUILESS_MAIN(HistoryPostgresBatchTest)
#include "tst_history_pg_e2e.moc"
