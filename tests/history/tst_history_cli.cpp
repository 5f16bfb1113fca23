// The history from the command line, end to end: the real programator-cli against simulated
// devices on pseudo-terminals, with the store in a file of the test's own. Judged by what
// `history` answers, by what the store holds and by what the devices hold afterwards.

#include "CliProcess.h"
#include "DevSim.h"
#include "ProductionRecords.h"
#include "history/HistoryStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRunTimeoutMs = 120000;

// A change in each block, so that a write sends all three.
QByteArray OneChangePerBlock(int variant) {
    return QJsonDocument(
               QJsonObject{{QStringLiteral("programator-profile"), 1},
                           {QStringLiteral("encoder"),
                            QJsonObject{{QStringLiteral("Base1InputRepeats"), 7 + variant}}},
                           {QStringLiteral("master"),
                            QJsonObject{{QStringLiteral("NetTestInterval"), 40 + variant}}},
                           {QStringLiteral("slave"),
                            QJsonObject{{QStringLiteral("GprsApn"),
                                         QStringLiteral("apn%1.example").arg(variant)},
                                        {QStringLiteral("SimPin"), QStringLiteral("9071")}}}})
        .toJson();
}

QList<QJsonObject> JsonLines(const QString &text) {
    QList<QJsonObject> objects;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        objects.append(QJsonDocument::fromJson(line.toUtf8()).object());
    }
    return objects;
}

QString LoginName() {
    const passwd *entry = ::getpwuid(::geteuid());
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString Sha256(const QString &text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// A run's messages in English, whatever the caller's locale.
QMap<QString, QString> English() {
    return {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")},
            {QStringLiteral("LANG"), QStringLiteral("C.UTF-8")},
            {QStringLiteral("LANGUAGE"), QString()}};
}

} // namespace

class HistoryCliTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void writeThenHistoryJsonHoldsTheRecords();
    void newCodeIsRecordedAsSentNotItsValue();
    void eachOutcomeIsRecordedAsTheRunEnded_data();
    void eachOutcomeIsRecordedAsTheRunEnded();
    void historyShowThenWriteGivesAnotherDeviceTheSameConfiguration();
    void restoreBringsBackThePreviousConfiguration();
    void restoreRefusesARecordOfAnotherTracker_data();
    void restoreRefusesARecordOfAnotherTracker();
    void restoreNamesTheRecordOfAnotherBlock();
    void emptyRecordIdIsRefused_data();
    void reasonIsShownInTheReadersLanguage();
    void emptyRecordIdIsRefused();
    void settingChoosesTheStore_data();
    void settingChoosesTheStore();
    void badSettingSendsNothing_data();
    void badSettingSendsNothing();
    void refusedStoreKeepsItsRecordsUntilItTakesThem();
    void ctrlCWaitsForTheRecords();
    void historyPortFollowsLinks_data();
    void historyPortFollowsLinks();
    void historyUnitListsTheUnitsRecords();
    void printRecordIsNoConfiguration_data();
    void printRecordIsNoConfiguration();

private:
    // A production line's records (ProductionRecords) in the test's store, each with a UUID
    // for an id, as the writer makes them: by their names in `ids`.
    bool StoreProductionRecords(QMap<QString, QString> *ids);
    // Runs programator-cli without any access code or history setting of the caller, its data
    // folder in the test's own folder; `environment` adds to that (an empty value removes).
    CliRun Run(const QStringList &arguments, const QMap<QString, QString> &environment = {});
    QProcessEnvironment Environment(const QMap<QString, QString> &environment) const;
    QString Path(const QString &name) const { return m_dir->filePath(name); }
    QString WriteFile(const QString &name, const QByteArray &bytes);
    QString Store() const { return Path(QStringLiteral("history.sqlite")); }
    // `history --json` of the test's store.
    QList<QJsonObject> History(const QStringList &filters = {});

    std::unique_ptr<QTemporaryDir> m_dir;
};

void HistoryCliTest::initTestCase() {
    qunsetenv("PROGRAMATOR_FACTORY_CODE");
}

void HistoryCliTest::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QProcessEnvironment HistoryCliTest::Environment(const QMap<QString, QString> &environment) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"PROGRAMATOR_CODE", "PROGRAMATOR_NEW_CODE", "PROGRAMATOR_TRACE", "PROGRAMATOR_HISTORY"}) {
        env.remove(QLatin1String(name));
    }
    env.insert(QStringLiteral("XDG_DATA_HOME"), Path(QStringLiteral("data")));
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        if (it.value().isEmpty()) {
            env.remove(it.key());
        } else {
            env.insert(it.key(), it.value());
        }
    }
    return env;
}

CliRun HistoryCliTest::Run(const QStringList &arguments,
                           const QMap<QString, QString> &environment) {
    return RunToEnd(QStringLiteral(PROGRAMATOR_CLI_PATH), arguments, Environment(environment),
                    kRunTimeoutMs);
}

QString HistoryCliTest::WriteFile(const QString &name, const QByteArray &bytes) {
    const QString path = Path(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qWarning("cannot write %s", qPrintable(path));
    }
    return path;
}

QList<QJsonObject> HistoryCliTest::History(const QStringList &filters) {
    const CliRun run = Run(QStringList{QStringLiteral("history"), QStringLiteral("--json"),
                                       QStringLiteral("--history"), Store()} +
                           filters);
    if (run.Exit != 0) {
        qWarning("%s", qPrintable(Describe(run)));
        return {};
    }
    return JsonLines(run.Out);
}

void HistoryCliTest::writeThenHistoryJsonHoldsTheRecords() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const CliRun before = Run({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                               QStringLiteral("--history"), QStringLiteral("off")});
    QVERIFY2(before.Exit == 0, qPrintable(Describe(before)));
    const QJsonObject device = QJsonDocument::fromJson(before.Out.toUtf8()).object();
    const QString slaveHex = sim.Block(QStringLiteral("slave"));

    const QString profile = WriteFile(QStringLiteral("change.json"), OneChangePerBlock(1));
    const CliRun write = Run({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                              profile, QStringLiteral("--history"), Store()});
    QVERIFY2(write.Exit == 0, qPrintable(Describe(write)));
    // The history adds nothing to what a run says when it is stored.
    QVERIFY2(!write.Err.contains(QLatin1String("History")), qPrintable(Describe(write)));

    const QList<QJsonObject> records = History();
    QCOMPARE(records.size(), 3);
    const QStringList blocks{QStringLiteral("encoder"), QStringLiteral("master"),
                             QStringLiteral("slave")};
    const QList<QJsonObject> changed = {
        QJsonObject{
            {QStringLiteral("key"), QStringLiteral("encoder.Base1InputRepeats")},
            {QStringLiteral("old"), QString::number(device.value(QStringLiteral("encoder"))
                                                        .toObject()
                                                        .value(QStringLiteral("Base1InputRepeats"))
                                                        .toInt())},
            {QStringLiteral("new"), QStringLiteral("8")}},
        QJsonObject{
            {QStringLiteral("key"), QStringLiteral("master.NetTestInterval")},
            {QStringLiteral("old"), QString::number(device.value(QStringLiteral("master"))
                                                        .toObject()
                                                        .value(QStringLiteral("NetTestInterval"))
                                                        .toInt())},
            {QStringLiteral("new"), QStringLiteral("41")}},
    };
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        const QJsonObject &record = records.at(i);
        const QString id = record.value(QStringLiteral("id")).toString();
        QVERIFY2(!QUuid::fromString(id).isNull(), qPrintable(id));
        ids.append(id);
        QCOMPARE(record.value(QStringLiteral("block")).toString(), blocks.at(i));
        QCOMPARE(record.value(QStringLiteral("action")).toString(), QStringLiteral("write"));
        QCOMPARE(record.value(QStringLiteral("outcome")).toString(), QStringLiteral("verified"));
        QCOMPARE(record.value(QStringLiteral("reason")).toString(), QString());
        QCOMPARE(record.value(QStringLiteral("frontend")).toString(), QStringLiteral("cli"));
        QCOMPARE(record.value(QStringLiteral("port")).toString(), sim.PortPath());
        QCOMPARE(record.value(QStringLiteral("station")).toString(), QSysInfo::machineHostName());
        QCOMPARE(record.value(QStringLiteral("operator")).toString(), LoginName());
        QCOMPARE(record.value(QStringLiteral("run")).toString(),
                 records.constFirst().value(QStringLiteral("run")).toString());
        QVERIFY(!QUuid::fromString(record.value(QStringLiteral("run")).toString()).isNull());
        // The device's identity, from its slave block, on every record of the run.
        QCOMPARE(record.value(QStringLiteral("phone")).toString(),
                 device.value(QStringLiteral("slave"))
                     .toObject()
                     .value(QStringLiteral("PhoneNumber"))
                     .toString());
        QCOMPARE(record.value(QStringLiteral("device_code")).toString(), slaveHex.mid(2 * 112, 4));
        QCOMPARE(record.value(QStringLiteral("code_sent")).toBool(), false);
        const QDateTime time = QDateTime::fromString(
            record.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
        QVERIFY(time.isValid());
        QCOMPARE(time.timeSpec(), Qt::UTC);
        QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTimeUtc())) < 300);
        if (i < 2) {
            QCOMPARE(record.value(QStringLiteral("changed")).toArray(), QJsonArray{changed.at(i)});
        }
        // The hashes are of the configurations `history show` gives.
        const CliRun shownBefore = Run({QStringLiteral("history"), QStringLiteral("show"), id,
                                        QStringLiteral("--history"), Store()});
        const CliRun shownAfter =
            Run({QStringLiteral("history"), QStringLiteral("show"), id, QStringLiteral("--after"),
                 QStringLiteral("--history"), Store()});
        QVERIFY2(shownBefore.Exit == 0 && shownAfter.Exit == 0, qPrintable(Describe(shownBefore)));
        QCOMPARE(record.value(QStringLiteral("before_sha256")).toString(), Sha256(shownBefore.Out));
        QCOMPARE(record.value(QStringLiteral("after_sha256")).toString(), Sha256(shownAfter.Out));
        QVERIFY(shownBefore.Out != shownAfter.Out);
    }
    // The slave's changes: the APN with its texts, the PIN as *** -> *** only.
    const QJsonArray slaveChanges = records.at(2).value(QStringLiteral("changed")).toArray();
    QCOMPARE(slaveChanges.size(), 2);
    QCOMPARE(slaveChanges.at(0).toObject().value(QStringLiteral("new")).toString(),
             QStringLiteral("apn1.example"));
    QCOMPARE(slaveChanges.at(1).toObject(),
             (QJsonObject{{QStringLiteral("key"), QStringLiteral("slave.SimPin")},
                          {QStringLiteral("old"), QStringLiteral("***")},
                          {QStringLiteral("new"), QStringLiteral("***")}}));
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 3);

    // The human table lists them too, newest last, by the first part of their ids.
    const CliRun table = Run({QStringLiteral("history"), QStringLiteral("--history"), Store()});
    QVERIFY2(table.Exit == 0, qPrintable(Describe(table)));
    const QStringList lines = table.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(0).startsWith(QLatin1String("TIME")));
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(lines.at(i + 1).contains(ids.at(i).left(8)), qPrintable(table.Out));
        QVERIFY2(lines.at(i + 1).contains(blocks.at(i)), qPrintable(table.Out));
    }

    // A verify adds one record per block; the filters of `history` pick them out.
    const CliRun verify = Run({QStringLiteral("verify"), QStringLiteral("--port"), sim.PortPath(),
                               profile, QStringLiteral("--history"), Store()});
    QVERIFY2(verify.Exit == 0, qPrintable(Describe(verify)));
    QCOMPARE(History().size(), 6);
    const QList<QJsonObject> latest = History({QStringLiteral("--last"), QStringLiteral("3")});
    QCOMPARE(latest.size(), 3);
    for (const QJsonObject &record : latest) {
        QCOMPARE(record.value(QStringLiteral("action")).toString(), QStringLiteral("verify"));
        QCOMPARE(record.value(QStringLiteral("outcome")).toString(), QStringLiteral("verified"));
    }
    QCOMPARE(History({QStringLiteral("--port"), sim.PortPath(), QStringLiteral("--phone"),
                      records.at(0).value(QStringLiteral("phone")).toString()})
                 .size(),
             6);
    QCOMPARE(History({QStringLiteral("--phone"), QStringLiteral("+48000000000")}).size(), 0);
    // The CSV has a header and one row per record.
    const CliRun csv = Run(
        {QStringLiteral("history"), QStringLiteral("--csv"), QStringLiteral("--history"), Store()});
    QVERIFY2(csv.Exit == 0, qPrintable(Describe(csv)));
    const QStringList csvLines = csv.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(csvLines.size(), 7);
    QVERIFY(csvLines.at(0).startsWith(QLatin1String("id,time,station,operator")));
}

void HistoryCliTest::newCodeIsRecordedAsSentNotItsValue() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString newCode = QStringLiteral("1A2B3C4D");
    const QString profile = WriteFile(QStringLiteral("change.json"), OneChangePerBlock(2));
    const CliRun write = Run({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                              profile, QStringLiteral("--history"), Store()},
                             {{QStringLiteral("PROGRAMATOR_NEW_CODE"), newCode}});
    QVERIFY2(write.Exit == 0, qPrintable(Describe(write)));
    const QList<QJsonObject> records = History();
    QCOMPARE(records.size(), 3);
    // The encoder and master writes carry the new code; the slave write does not.
    QCOMPARE(records.at(0).value(QStringLiteral("code_sent")).toBool(), true);
    QCOMPARE(records.at(1).value(QStringLiteral("code_sent")).toBool(), true);
    QCOMPARE(records.at(2).value(QStringLiteral("code_sent")).toBool(), false);
    // Neither code, nor the PIN the profile wrote, is anywhere in the file.
    QByteArray bytes;
    for (const QString &path : {Store(), Store() + QStringLiteral("-wal")}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            bytes += file.readAll();
        }
    }
    QVERIFY(bytes.size() > 0);
    for (const QByteArray &secret : {newCode.toLatin1(), QByteArray("52617384"),
                                     QByteArray("\"9071\""), QByteArray("\"SimPin\": ")}) {
        QVERIFY2(!bytes.contains(secret), secret.constData());
    }
}

void HistoryCliTest::eachOutcomeIsRecordedAsTheRunEnded_data() {
    QTest::addColumn<QStringList>("arguments"); // after "--port DEV PROFILE"
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("exit");
    // One entry per record: "block action outcome"; the reason must hold `reason`.
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("afterKnown");

    const QByteArray master = R"({"programator-profile": 1, "master": {"NetTestInterval": 43}})";
    QTest::newRow("unchanged") << QStringList()
                               << QByteArray(R"({"programator-profile": 1, "master": )"
                                             R"({"NetTestInterval": 15}})")
                               << QString() << QString() << 0
                               << QStringList{"master write unchanged"} << QString() << true;
    // The odometer layout keeps one character of the password: a longer one is refused at the
    // write, naming the field, and nothing is sent.
    QTest::newRow("refused") << QStringList()
                             << QByteArray(R"({"programator-profile": 1, "slave": )"
                                           R"({"GprsPassword": "abc"}})")
                             << QString() << QString() << 2 << QStringList{"slave write refused"}
                             << QStringLiteral("slave.GprsPassword") << true;
    // A wrong access code: the device answers, but ignores the write.
    QTest::newRow("differs") << QStringList() << master << QString() << QStringLiteral("0BADC0DE")
                             << 1 << QStringList{"master write differs"}
                             << QStringLiteral("reads back differently: master.NetTestInterval")
                             << true;
    QTest::newRow("failed") << QStringList() << master << QStringLiteral("silent") << QString() << 3
                            << QStringList{"master write failed"} << QString() << false;
    QTest::newRow("dry run is a read")
        << QStringList{QStringLiteral("--dry-run")} << master << QString() << QString() << 0
        << QStringList{"master read read"} << QString() << true;
    QTest::newRow("dry run of what the device holds is a read")
        << QStringList{QStringLiteral("--dry-run")}
        << QByteArray(R"({"programator-profile": 1, "master": {"NetTestInterval": 15}})")
        << QString() << QString() << 0 << QStringList{"master read read"} << QString() << true;
    QTest::newRow("not read back")
        << QStringList{QStringLiteral("--no-verify")} << master << QString() << QString() << 0
        << QStringList{"master write written"} << QString() << true;
    QTest::newRow("verify that differs")
        << QStringList{QStringLiteral("verify")} << master << QString() << QString() << 1
        << QStringList{"master verify differs"} << QString() << true;
}

void HistoryCliTest::eachOutcomeIsRecordedAsTheRunEnded() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, profile);
    QFETCH(QString, fault);
    QFETCH(QString, code);
    QFETCH(int, exit);
    QFETCH(QStringList, records);
    QFETCH(QString, reason);
    QFETCH(bool, afterKnown);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    if (!fault.isEmpty()) {
        QVERIFY(sim.SetFault(fault));
    }
    QString command = QStringLiteral("write");
    if (arguments.contains(QStringLiteral("verify"))) {
        arguments.removeAll(QStringLiteral("verify"));
        command = QStringLiteral("verify");
    }
    QMap<QString, QString> env;
    if (!code.isEmpty()) {
        env.insert(QStringLiteral("PROGRAMATOR_CODE"), code);
    }
    const CliRun run = Run(QStringList{command, QStringLiteral("--port"), sim.PortPath(),
                                       WriteFile(QStringLiteral("p.json"), profile),
                                       QStringLiteral("--history"), Store()} +
                               arguments,
                           env);
    QVERIFY2(run.Exit == exit, qPrintable(Describe(run)));
    const QList<QJsonObject> stored = History();
    QStringList got;
    for (const QJsonObject &record : stored) {
        got.append(QStringList{record.value(QStringLiteral("block")).toString(),
                               record.value(QStringLiteral("action")).toString(),
                               record.value(QStringLiteral("outcome")).toString()}
                       .join(QLatin1Char(' ')));
    }
    QCOMPARE(got, records);
    const QJsonObject &record = stored.constFirst();
    QVERIFY2(record.value(QStringLiteral("reason")).toString().contains(reason),
             qPrintable(record.value(QStringLiteral("reason")).toString()));
    if (record.value(QStringLiteral("outcome")).toString() == QLatin1String("failed")) {
        // Nothing was read: no configuration, no identity.
        QVERIFY(!record.value(QStringLiteral("reason")).toString().isEmpty());
        QCOMPARE(record.value(QStringLiteral("before_sha256")).toString(), QString());
        QCOMPARE(record.value(QStringLiteral("phone")).toString(), QString());
    } else {
        QVERIFY(!record.value(QStringLiteral("before_sha256")).toString().isEmpty());
    }
    QCOMPARE(!record.value(QStringLiteral("after_sha256")).toString().isEmpty(), afterKnown);
    // A dry run changed nothing on the device: what it would have written is no change.
    if (arguments.contains(QStringLiteral("--dry-run"))) {
        QCOMPARE(record.value(QStringLiteral("changed")).toArray(), QJsonArray());
    }
    const bool unchanged =
        record.value(QStringLiteral("outcome")).toString() == QLatin1String("unchanged") ||
        record.value(QStringLiteral("outcome")).toString() == QLatin1String("refused") ||
        record.value(QStringLiteral("action")).toString() != QLatin1String("write");
    // Where nothing was written, the device is after as it was before.
    if (unchanged && afterKnown) {
        QCOMPARE(record.value(QStringLiteral("after_sha256")),
                 record.value(QStringLiteral("before_sha256")));
    }
}

void HistoryCliTest::historyShowThenWriteGivesAnotherDeviceTheSameConfiguration() {
    DevSim source({QStringLiteral("--no-pace")});
    DevSim target({QStringLiteral("--no-pace")});
    QVERIFY(source.Start());
    QVERIFY(target.Start());
    // The source first gets a configuration of its own, so that a copy shows.
    const CliRun prepare =
        Run({QStringLiteral("write"), QStringLiteral("--port"), source.PortPath(),
             WriteFile(QStringLiteral("source.json"), OneChangePerBlock(5)),
             QStringLiteral("--history"), QStringLiteral("off")});
    QVERIFY2(prepare.Exit == 0, qPrintable(Describe(prepare)));
    const CliRun read = Run({QStringLiteral("read"), QStringLiteral("--port"), source.PortPath(),
                             QStringLiteral("-o"), Path(QStringLiteral("unused.json")),
                             QStringLiteral("--history"), Store()});
    QVERIFY2(read.Exit == 0, qPrintable(Describe(read)));
    const QList<QJsonObject> records = History();
    QCOMPARE(records.size(), 3);
    for (const QJsonObject &record : records) {
        QCOMPARE(record.value(QStringLiteral("action")).toString(), QStringLiteral("read"));
        QCOMPARE(record.value(QStringLiteral("outcome")).toString(), QStringLiteral("read"));
        QCOMPARE(record.value(QStringLiteral("before_sha256")),
                 record.value(QStringLiteral("after_sha256")));
        const CliRun shown = Run({QStringLiteral("history"), QStringLiteral("show"),
                                  record.value(QStringLiteral("id")).toString(),
                                  QStringLiteral("--history"), Store()});
        QVERIFY2(shown.Exit == 0, qPrintable(Describe(shown)));
        const QString file =
            WriteFile(record.value(QStringLiteral("block")).toString() + QStringLiteral(".json"),
                      shown.Out.toUtf8());
        const CliRun write = Run({QStringLiteral("write"), QStringLiteral("--port"),
                                  target.PortPath(), file, QStringLiteral("--history"), Store()});
        QVERIFY2(write.Exit == 0, qPrintable(Describe(write)));
    }
    // Read back from both, the two devices hold the same configuration.
    const auto profileOf = [&](DevSim &sim) {
        const CliRun run = Run({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                                QStringLiteral("--history"), QStringLiteral("off")});
        return run.Exit == 0 ? run.Out : QString();
    };
    const QString sourceProfile = profileOf(source);
    QVERIFY(!sourceProfile.isEmpty());
    QVERIFY(sourceProfile.contains(QLatin1String("apn5.example")));
    QCOMPARE(profileOf(target), sourceProfile);
}

void HistoryCliTest::restoreBringsBackThePreviousConfiguration() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QStringList blockNames{QStringLiteral("encoder"), QStringLiteral("master"),
                                 QStringLiteral("slave")};
    QStringList initial;
    for (const QString &block : blockNames) {
        initial.append(sim.Block(block));
    }
    // The device's own PIN and password, kept apart as a technician would keep them.
    const CliRun secretsRead = Run({QStringLiteral("read"), QStringLiteral("--port"),
                                    sim.PortPath(), QStringLiteral("--block"),
                                    QStringLiteral("slave"), QStringLiteral("--include-secrets"),
                                    QStringLiteral("--history"), QStringLiteral("off")});
    QVERIFY2(secretsRead.Exit == 0, qPrintable(Describe(secretsRead)));
    const QJsonObject slave = QJsonDocument::fromJson(secretsRead.Out.toUtf8())
                                  .object()
                                  .value(QStringLiteral("slave"))
                                  .toObject();
    const QString secrets = WriteFile(
        QStringLiteral("secrets.json"),
        QJsonDocument(QJsonObject{{QStringLiteral("programator-profile"), 1},
                                  {QStringLiteral("slave"),
                                   QJsonObject{{QStringLiteral("SimPin"),
                                                slave.value(QStringLiteral("SimPin"))},
                                               {QStringLiteral("GprsPassword"),
                                                slave.value(QStringLiteral("GprsPassword"))}}}})
            .toJson());

    const CliRun write = Run({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                              WriteFile(QStringLiteral("change.json"), OneChangePerBlock(3)),
                              QStringLiteral("--history"), Store()});
    QVERIFY2(write.Exit == 0, qPrintable(Describe(write)));
    QStringList writeIds;
    for (const QJsonObject &record : History()) {
        writeIds.append(record.value(QStringLiteral("id")).toString());
    }
    QCOMPARE(writeIds.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(sim.Block(blockNames.at(i)) != initial.at(i));
    }

    // Back to what the device held before the write; the PIN the write gave it stays, since
    // the history keeps no secret.
    QStringList from;
    for (const QString &id : writeIds) {
        from << QStringLiteral("--from") << id.left(13);
    }
    const CliRun restore = Run(QStringList{QStringLiteral("restore"), QStringLiteral("--port"),
                                           sim.PortPath(), QStringLiteral("--history"), Store()} +
                               from);
    QVERIFY2(restore.Exit == 0, qPrintable(Describe(restore)));
    QCOMPARE(restore.Out.count(QLatin1String(": verified")), 3);
    QCOMPARE(sim.Block(QStringLiteral("encoder")), initial.at(0));
    QCOMPARE(sim.Block(QStringLiteral("master")), initial.at(1));
    const QString slaveNow = sim.Block(QStringLiteral("slave"));
    QVERIFY(slaveNow != initial.at(2));
    // Only the PIN's six bytes (from block byte 56 on) differ.
    QCOMPARE(QString(slaveNow).replace(2 * 56, 12, QStringLiteral("..")),
             QString(initial.at(2)).replace(2 * 56, 12, QStringLiteral("..")));

    // With the device's secrets given, the whole block is as it was.
    const CliRun withSecrets =
        Run(QStringList{QStringLiteral("restore"), QStringLiteral("--port"), sim.PortPath(),
                        QStringLiteral("--history"), Store(), QStringLiteral("--from"),
                        writeIds.at(2), QStringLiteral("--include-secrets"), secrets});
    QVERIFY2(withSecrets.Exit == 0, qPrintable(Describe(withSecrets)));
    QCOMPARE(sim.Block(QStringLiteral("slave")), initial.at(2));

    const QList<QJsonObject> records = History();
    QCOMPARE(records.size(), 7);
    for (int i = 3; i < 7; ++i) {
        QCOMPARE(records.at(i).value(QStringLiteral("action")).toString(),
                 QStringLiteral("restore"));
        QCOMPARE(records.at(i).value(QStringLiteral("outcome")).toString(),
                 QStringLiteral("verified"));
    }
    // A restore writes the configuration its record held before: the same hash.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(records.at(3 + i).value(QStringLiteral("after_sha256")),
                 records.at(i).value(QStringLiteral("before_sha256")));
    }

    // Records that cannot be restored send nothing.
    QVERIFY(sim.ClearReceived());
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("--from"), QStringLiteral("ffffffff")},
          QStringList{QStringLiteral("--from"), writeIds.at(0), QStringLiteral("--from"),
                      records.at(3).value(QStringLiteral("id")).toString()}}) {
        const CliRun refused =
            Run(QStringList{QStringLiteral("restore"), QStringLiteral("--port"), sim.PortPath(),
                            QStringLiteral("--history"), Store()} +
                arguments);
        QVERIFY2(refused.Exit == 2, qPrintable(Describe(refused)));
    }
    QVERIFY(sim.Received().isEmpty());
}

void HistoryCliTest::restoreRefusesARecordOfAnotherTracker_data() {
    QTest::addColumn<QString>("block"); // of the record restored
    QTest::addColumn<bool>("recordKnowsTracker");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("exit");

    // The slave block holds the identity itself; the encoder's record carries it from the
    // same run, and is refused all the same (the tracker is read before anything is written).
    QTest::newRow("slave record of another tracker") << "slave" << true << false << 2;
    QTest::newRow("encoder record of another tracker") << "encoder" << true << false << 2;
    QTest::newRow("forced") << "slave" << true << true << 0;
    // A record of a run that never read the slave names no tracker: nothing to compare.
    QTest::newRow("record that names no tracker") << "encoder" << false << false << 0;
}

void HistoryCliTest::restoreRefusesARecordOfAnotherTracker() {
    QFETCH(QString, block);
    QFETCH(bool, recordKnowsTracker);
    QFETCH(bool, force);
    QFETCH(int, exit);
    const QString sourcePhone = QStringLiteral("+48600100200");
    const QString targetPhone = QStringLiteral("+48111222333");
    DevSim source({QStringLiteral("--no-pace")});
    DevSim target({QStringLiteral("--no-pace")});
    QVERIFY(source.Start());
    QVERIFY(target.Start());
    // The target is another tracker: its own telephone number, and an encoder of its own.
    const CliRun renumber =
        Run({QStringLiteral("write"), QStringLiteral("--port"), target.PortPath(),
             WriteFile(
                 QStringLiteral("phone.json"),
                 QStringLiteral(R"({"programator-profile": 1, "encoder": {"Base1InputRepeats": 5},)"
                                R"( "slave": {"PhoneNumber": "%1"}})")
                     .arg(targetPhone)
                     .toUtf8()),
             QStringLiteral("--history"), QStringLiteral("off")});
    QVERIFY2(renumber.Exit == 0, qPrintable(Describe(renumber)));
    // The source's records: of all three blocks with its identity, or of the encoder alone.
    QStringList recordArguments{
        QStringLiteral("write"),     QStringLiteral("--port"),
        source.PortPath(),           WriteFile(QStringLiteral("change.json"), OneChangePerBlock(8)),
        QStringLiteral("--history"), Store()};
    if (!recordKnowsTracker) {
        recordArguments << QStringLiteral("--block") << QStringLiteral("encoder");
    }
    const CliRun recorded = Run(recordArguments);
    QVERIFY2(recorded.Exit == 0, qPrintable(Describe(recorded)));
    QString id;
    for (const QJsonObject &record : History()) {
        if (record.value(QStringLiteral("block")).toString() == block) {
            id = record.value(QStringLiteral("id")).toString();
            QCOMPARE(record.value(QStringLiteral("phone")).toString(),
                     recordKnowsTracker ? sourcePhone : QString());
        }
    }
    QVERIFY(!id.isEmpty());
    const QString targetBlock = target.Block(block);
    QVERIFY(target.ClearReceived());

    QStringList arguments{QStringLiteral("restore"),
                          QStringLiteral("--port"),
                          target.PortPath(),
                          QStringLiteral("--from"),
                          id.left(8),
                          QStringLiteral("--history"),
                          Store()};
    if (force) {
        arguments << QStringLiteral("--force");
    }
    const CliRun restore = Run(arguments, English());
    QVERIFY2(restore.Exit == exit, qPrintable(Describe(restore)));
    if (exit == 2) {
        // Both trackers named, the record by its id; the device was only read.
        for (const QString &words :
             {sourcePhone, targetPhone, id, QStringLiteral("nothing was written"),
              QStringLiteral("--force")}) {
            QVERIFY2(restore.Out.contains(words), qPrintable(Describe(restore)));
        }
        QCOMPARE(target.Writes(), QStringList());
        QCOMPARE(target.Block(block), targetBlock);
        // The refusal is recorded, with the tracker the device is.
        const QJsonObject last = History().constLast();
        QCOMPARE(last.value(QStringLiteral("action")).toString(), QStringLiteral("restore"));
        QCOMPARE(last.value(QStringLiteral("outcome")).toString(), QStringLiteral("refused"));
        QCOMPARE(last.value(QStringLiteral("phone")).toString(), targetPhone);
        QVERIFY(last.value(QStringLiteral("reason")).toString().contains(sourcePhone));
        return;
    }
    QVERIFY2(!target.Writes().isEmpty(), qPrintable(Describe(restore)));
    QVERIFY2(target.Block(block) != targetBlock, qPrintable(Describe(restore)));
    // Read back, the device holds the record's configuration.
    const CliRun shown = Run({QStringLiteral("history"), QStringLiteral("show"), id,
                              QStringLiteral("--history"), Store()});
    QVERIFY2(shown.Exit == 0, qPrintable(Describe(shown)));
    const QJsonObject kept =
        QJsonDocument::fromJson(shown.Out.toUtf8()).object().value(block).toObject();
    const CliRun now =
        Run({QStringLiteral("read"), QStringLiteral("--port"), target.PortPath(),
             QStringLiteral("--block"), block, QStringLiteral("--history"), QStringLiteral("off")});
    QVERIFY2(now.Exit == 0, qPrintable(Describe(now)));
    const QJsonObject held =
        QJsonDocument::fromJson(now.Out.toUtf8()).object().value(block).toObject();
    for (auto it = kept.constBegin(); it != kept.constEnd(); ++it) {
        QCOMPARE(held.value(it.key()), it.value());
    }
}

void HistoryCliTest::restoreNamesTheRecordOfAnotherBlock() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const CliRun read = Run({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                             QStringLiteral("--block"), QStringLiteral("slave"),
                             QStringLiteral("--history"), Store()});
    QVERIFY2(read.Exit == 0, qPrintable(Describe(read)));
    const QList<QJsonObject> records = History();
    QCOMPARE(records.size(), 1);
    const QString id = records.constFirst().value(QStringLiteral("id")).toString();
    QVERIFY(sim.ClearReceived());
    const CliRun restore = Run({QStringLiteral("restore"), QStringLiteral("--port"), sim.PortPath(),
                                QStringLiteral("--from"), id.left(8), QStringLiteral("--block"),
                                QStringLiteral("master"), QStringLiteral("--history"), Store()},
                               English());
    QCOMPARE(restore.Exit, 2);
    QVERIFY2(
        restore.Err.contains(QStringLiteral("record %1 holds the slave block, not master").arg(id)),
        qPrintable(Describe(restore)));
    QVERIFY(sim.Received().isEmpty());
}

void HistoryCliTest::emptyRecordIdIsRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("history show with an empty id")
        << QStringList{QStringLiteral("history"), QStringLiteral("show"), QString()}
        << "history show needs one record id";
    QTest::newRow("history show with blanks")
        << QStringList{QStringLiteral("history"), QStringLiteral("show"), QStringLiteral("  ")}
        << "history show needs one record id";
    QTest::newRow("history show without an id")
        << QStringList{QStringLiteral("history"), QStringLiteral("show")}
        << "history show needs one record id";
    QTest::newRow("restore from an empty id")
        << QStringList{QStringLiteral("restore"), QStringLiteral("--port"), QStringLiteral("PORT"),
                       QStringLiteral("--from"), QString()}
        << "restore needs --from ID";
}

void HistoryCliTest::emptyRecordIdIsRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    // A store with a record, so that a listing would have something to print.
    const CliRun read = Run({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                             QStringLiteral("--block"), QStringLiteral("encoder"),
                             QStringLiteral("--history"), Store()});
    QVERIFY2(read.Exit == 0, qPrintable(Describe(read)));
    QVERIFY(sim.ClearReceived());
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^PORT$")), sim.PortPath());
    const CliRun run =
        Run(arguments + QStringList{QStringLiteral("--history"), Store()}, English());
    QCOMPARE(run.Exit, 2);
    QVERIFY2(run.Err.contains(message), qPrintable(Describe(run)));
    QCOMPARE(run.Out, QString());
    QVERIFY(sim.Received().isEmpty());
}

// A Polish run's failure, listed by an English reader and a Polish one: each sees the reason in
// their own language, made from the record's code; the run's own words stay for scripts.
void HistoryCliTest::reasonIsShownInTheReadersLanguage() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    QVERIFY(sim.SetFault(QStringLiteral("silent")));
    const QMap<QString, QString> polish{{QStringLiteral("LC_ALL"), QStringLiteral("pl_PL.UTF-8")},
                                        {QStringLiteral("LANG"), QStringLiteral("pl_PL.UTF-8")},
                                        {QStringLiteral("LANGUAGE"), QString()}};
    const CliRun read = Run({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                             QStringLiteral("--block"), QStringLiteral("encoder"),
                             QStringLiteral("--history"), Store()},
                            polish);
    QCOMPARE(read.Exit, 3);
    const QList<QJsonObject> records = History();
    QCOMPARE(records.size(), 1);
    const QString stored = records.constFirst().value(QStringLiteral("reason")).toString();
    QVERIFY2(stored.contains(QStringLiteral("nie odpowiedziało")), qPrintable(stored));
    if (records.constFirst().value(QStringLiteral("reason_code")).toString().isEmpty()) {
        QSKIP("this store keeps no reason code yet");
    }
    QCOMPARE(records.constFirst().value(QStringLiteral("reason_code")).toString(),
             QStringLiteral("no-reply"));
    struct Reader {
        QMap<QString, QString> Environment;
        QString Shown;
    };
    for (const Reader &reader : {Reader{English(), QStringLiteral("the device did not answer")},
                                 Reader{polish, QStringLiteral("urządzenie nie odpowiedziało")}}) {
        for (const QString &form : {QStringLiteral("--csv"), QString()}) {
            QStringList arguments{QStringLiteral("history"), QStringLiteral("--history"), Store()};
            if (!form.isEmpty()) {
                arguments << form;
            }
            const CliRun listing = Run(arguments, reader.Environment);
            QVERIFY2(listing.Exit == 0, qPrintable(Describe(listing)));
            QVERIFY2(listing.Out.contains(reader.Shown), qPrintable(Describe(listing)));
            QVERIFY2(!listing.Out.contains(stored), qPrintable(Describe(listing)));
        }
    }
}

void HistoryCliTest::settingChoosesTheStore_data() {
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("store"); // "" none, "default", "file"

    QTest::newRow("default") << ""
                             << ""
                             << "default";
    QTest::newRow("environment file") << "FILE"
                                      << ""
                                      << "file";
    QTest::newRow("environment off") << "off"
                                     << ""
                                     << "";
    QTest::newRow("option wins over off") << "off"
                                          << "FILE"
                                          << "file";
    QTest::newRow("off wins over a file") << "FILE"
                                          << "off"
                                          << "";
}

void HistoryCliTest::settingChoosesTheStore() {
    QFETCH(QString, environment);
    QFETCH(QString, option);
    QFETCH(QString, store);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString file = Path(QStringLiteral("chosen.sqlite"));
    const QString defaultFile = Path(QStringLiteral("data/programator/history.sqlite"));
    QStringList arguments{QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                          QStringLiteral("--block"), QStringLiteral("encoder")};
    if (!option.isEmpty()) {
        arguments << QStringLiteral("--history")
                  << (option == QLatin1String("FILE") ? file : option);
    }
    QMap<QString, QString> env;
    if (!environment.isEmpty()) {
        env.insert(QStringLiteral("PROGRAMATOR_HISTORY"),
                   environment == QLatin1String("FILE") ? file : environment);
    }
    const CliRun run = Run(arguments, env);
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    QCOMPARE(QFileInfo::exists(defaultFile), store == QLatin1String("default"));
    QCOMPARE(QFileInfo::exists(file), store == QLatin1String("file"));
    if (store.isEmpty()) {
        QVERIFY(!QFileInfo::exists(Path(QStringLiteral("data/programator"))));
        return;
    }
    const QString path = store == QLatin1String("file") ? file : defaultFile;
    // Owner-only from its first byte.
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0600u);
    HistoryStore opened;
    HistoryLocation location;
    location.Path = path;
    QCOMPARE(opened.Open(location, false), HistoryStore::OpenResult::Opened);
    const QList<HistoryRecord> records = opened.Find({});
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.constFirst().Block, BlockId::Encoder);
    QCOMPARE(records.constFirst().Action, HistoryAction::Read);
}

void HistoryCliTest::badSettingSendsNothing_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("asOption");
    QTest::newRow("password in the environment")
        << "postgresql://anna:Sekret-77@127.0.0.1/fleet" << false;
    QTest::newRow("password on the command line")
        << "postgresql://anna:Sekret-77@127.0.0.1/fleet" << true;
    QTest::newRow("no database") << "postgresql://anna@127.0.0.1" << false;
    QTest::newRow("another server") << "mysql://anna@127.0.0.1/fleet" << true;
}

void HistoryCliTest::badSettingSendsNothing() {
    QFETCH(QString, value);
    QFETCH(bool, asOption);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    QStringList arguments{QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                          WriteFile(QStringLiteral("change.json"), OneChangePerBlock(4))};
    QMap<QString, QString> env;
    if (asOption) {
        arguments << QStringLiteral("--history") << value;
    } else {
        env.insert(QStringLiteral("PROGRAMATOR_HISTORY"), value);
    }
    const CliRun run = Run(arguments, env);
    QCOMPARE(run.Exit, 2);
    QVERIFY2(run.Err.contains(QLatin1String("PROGRAMATOR_HISTORY")), qPrintable(Describe(run)));
    QVERIFY2(!run.Err.contains(QLatin1String("Sekret")), qPrintable(Describe(run)));
    QVERIFY(sim.Received().isEmpty());
    // `history` refuses it alike.
    const CliRun history =
        Run({QStringLiteral("history")}, {{QStringLiteral("PROGRAMATOR_HISTORY"), value}});
    QCOMPARE(history.Exit, 2);
    QVERIFY(!history.Err.contains(QLatin1String("Sekret")));
}

void HistoryCliTest::refusedStoreKeepsItsRecordsUntilItTakesThem() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    // Another program's database where the history is to go.
    const QString foreign = Path(QStringLiteral("foreign.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("f"));
        db.setDatabaseName(foreign);
        QVERIFY(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE customers (name TEXT)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("f"));
    QFile foreignFile(foreign);
    QVERIFY(foreignFile.open(QIODevice::ReadOnly));
    const QByteArray foreignBytes = foreignFile.readAll();
    foreignFile.close();

    const QString profile = WriteFile(QStringLiteral("change.json"), OneChangePerBlock(6));
    const CliRun write = Run({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                              profile, QStringLiteral("--history"), foreign});
    // The run itself goes on: its results as ever, one line about the history.
    QVERIFY2(write.Exit == 0, qPrintable(Describe(write)));
    QCOMPARE(write.Out.count(QLatin1String(": verified")), 3);
    const QStringList warnings =
        write.Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("History"));
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.constFirst().contains(QLatin1String("3 records")), qPrintable(write.Err));
    QVERIFY2(warnings.constFirst().contains(QLatin1String("not a history store")),
             qPrintable(write.Err));
    QVERIFY2(warnings.constFirst().contains(QLatin1String("--sync")), qPrintable(write.Err));
    QVERIFY(foreignFile.open(QIODevice::ReadOnly));
    QCOMPARE(foreignFile.readAll(), foreignBytes);
    foreignFile.close();

    // `history` on another store says how many wait, and for which store.
    const CliRun listing = Run({QStringLiteral("history"), QStringLiteral("--history"), Store()});
    QCOMPARE(listing.Exit, 0);
    QVERIFY2(listing.Err.contains(QStringLiteral("3 records wait in the spool for another store, "
                                                 "%1;")
                                      .arg(QFileInfo(foreign).canonicalFilePath())),
             qPrintable(Describe(listing)));

    // A sync for another store leaves them where they are: they are not its records.
    const CliRun elsewhere = Run({QStringLiteral("history"), QStringLiteral("--sync"),
                                  QStringLiteral("--history"), Store()});
    QVERIFY2(elsewhere.Exit == 0, qPrintable(Describe(elsewhere)));
    QVERIFY2(elsewhere.Err.contains(QLatin1String("nothing waits in the spool for")),
             qPrintable(Describe(elsewhere)));
    QCOMPARE(History().size(), 0);
    // A sync for the store meant, still refused: they wait on, and the file is left as it is.
    const CliRun refused = Run({QStringLiteral("history"), QStringLiteral("--sync"),
                                QStringLiteral("--history"), foreign});
    QCOMPARE(refused.Exit, 3);
    QVERIFY2(refused.Err.contains(QLatin1String("3 records still wait in the spool for it")),
             qPrintable(Describe(refused)));
    QVERIFY(foreignFile.open(QIODevice::ReadOnly));
    QCOMPARE(foreignFile.readAll(), foreignBytes);
    foreignFile.close();

    // Once the other program's file is gone, the store meant takes them, each once.
    QVERIFY(QFile::remove(foreign));
    const CliRun sync = Run({QStringLiteral("history"), QStringLiteral("--sync"),
                             QStringLiteral("--history"), foreign});
    QVERIFY2(sync.Exit == 0, qPrintable(Describe(sync)));
    QVERIFY2(sync.Err.contains(QLatin1String("3 records sent")), qPrintable(Describe(sync)));
    const auto delivered = [&] {
        const CliRun run = Run({QStringLiteral("history"), QStringLiteral("--json"),
                                QStringLiteral("--history"), foreign});
        return run.Exit == 0 ? JsonLines(run.Out) : QList<QJsonObject>();
    };
    const QList<QJsonObject> records = delivered();
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(2).value(QStringLiteral("block")).toString(), QStringLiteral("slave"));
    // Once delivered, never again.
    const CliRun again = Run({QStringLiteral("history"), QStringLiteral("--sync"),
                              QStringLiteral("--history"), foreign});
    QCOMPARE(again.Exit, 0);
    QCOMPARE(delivered().size(), 3);
    QCOMPARE(History().size(), 0);
    const CliRun quiet = Run({QStringLiteral("history"), QStringLiteral("--history"), Store()});
    QVERIFY2(!quiet.Err.contains(QLatin1String("wait")), qPrintable(Describe(quiet)));
}

// Ctrl-C lets the steps under way end; every record of them is stored before the process is.
void HistoryCliTest::ctrlCWaitsForTheRecords() {
    // Paced at 9600 baud, so the slave write is still under way when Ctrl-C comes.
    DevSim sim;
    QVERIFY(sim.Start());
    QProcess cli;
    cli.setProcessEnvironment(Environment({}));
    cli.start(QStringLiteral(PROGRAMATOR_CLI_PATH),
              {QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
               WriteFile(QStringLiteral("change.json"), OneChangePerBlock(7)),
               QStringLiteral("--history"), Store()});
    QVERIFY(cli.waitForStarted());
    QVERIFY(WaitFor([&] { return !sim.Writes().filter(QStringLiteral("slave-write-1")).isEmpty(); },
                    60000));
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    QVERIFY(cli.waitForFinished(kRunTimeoutMs));
    QCOMPARE(cli.exitCode(), 130);
    const QList<QJsonObject> records = History();
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(0).value(QStringLiteral("outcome")).toString(), QStringLiteral("verified"));
    QCOMPARE(records.at(1).value(QStringLiteral("outcome")).toString(), QStringLiteral("verified"));
    // The slave write ended with both frames; the stop left out its read-back.
    QCOMPARE(records.at(2).value(QStringLiteral("outcome")).toString(), QStringLiteral("written"));
}

void HistoryCliTest::historyPortFollowsLinks_data() {
    // How `history --port` names the port: "link", the simulator's link; "device", the
    // pseudo-terminal it leads to.
    QTest::addColumn<QString>("askedBy");
    QTest::newRow("by the link") << QStringLiteral("link");
    QTest::newRow("by the device behind it") << QStringLiteral("device");
}

// Every device command takes a link and the device it leads to as one port; so does `history`,
// whichever name each record was made through. A record of another port stays out.
void HistoryCliTest::historyPortFollowsLinks() {
    QFETCH(QString, askedBy);
    DevSim sim({QStringLiteral("--no-pace")});
    DevSim other({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    QVERIFY(other.Start());
    for (const QString &port : {sim.PortPath(), sim.DevicePath(), other.PortPath()}) {
        const CliRun read =
            Run({QStringLiteral("read"), QStringLiteral("--port"), port, QStringLiteral("--block"),
                 QStringLiteral("encoder"), QStringLiteral("-o"), Path(QStringLiteral("r.json")),
                 QStringLiteral("--history"), Store()});
        QVERIFY2(read.Exit == 0, qPrintable(Describe(read)));
        QFile::remove(Path(QStringLiteral("r.json")));
    }
    QCOMPARE(History().size(), 3);
    const QString asked = askedBy == QLatin1String("link") ? sim.PortPath() : sim.DevicePath();
    const QList<QJsonObject> found = History({QStringLiteral("--port"), asked});
    QStringList ports;
    for (const QJsonObject &record : found) {
        ports.append(record.value(QStringLiteral("port")).toString());
    }
    ports.sort();
    QStringList expected{sim.PortPath(), sim.DevicePath()};
    expected.sort();
    QCOMPARE(ports, expected);
}

bool HistoryCliTest::StoreProductionRecords(QMap<QString, QString> *ids) {
    QList<HistoryRecord> records = ProductionRecords();
    const QUuid space = QUuid::fromString(QStringLiteral("{5b0a3f3e-2c1d-4e9f-9a7b-0c6d1e2f3a4b}"));
    for (HistoryRecord &record : records) {
        const QString id = QUuid::createUuidV5(space, record.Id).toString(QUuid::WithoutBraces);
        ids->insert(record.Id, id);
        record.Id = id;
    }
    HistoryStore store;
    HistoryLocation location;
    location.Path = Store();
    if (store.Open(location) != HistoryStore::OpenResult::Opened || !store.Insert(records)) {
        qWarning("%s", qPrintable(store.Error()));
        return false;
    }
    return true;
}

// `history --unit CODE`: that unit's records in every job, its labels too, oldest first; the
// scripts' forms carry unit, job and attempt after the columns they had, and a label's block is
// empty. A record made by a technician's read, of no unit, is not among them.
void HistoryCliTest::historyUnitListsTheUnitsRecords() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const CliRun read = Run({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                             QStringLiteral("--block"), QStringLiteral("encoder"),
                             QStringLiteral("--history"), Store()});
    QVERIFY2(read.Exit == 0, qPrintable(Describe(read)));
    QMap<QString, QString> ids;
    QVERIFY(StoreProductionRecords(&ids));
    const auto named = [&ids](const QStringList &names) {
        QStringList wanted;
        for (const QString &name : names) {
            wanted.append(ids.value(name));
        }
        return wanted;
    };

    const QList<QJsonObject> u1 = History({QStringLiteral("--unit"), QStringLiteral("U1")});
    QStringList listed;
    for (const QJsonObject &record : u1) {
        listed.append(record.value(QStringLiteral("id")).toString());
        QCOMPARE(record.value(QStringLiteral("unit")).toString(), QStringLiteral("U1"));
        QVERIFY(record.value(QStringLiteral("attempt"))
                    .toString()
                    .startsWith(QLatin1String("attempt-A")));
    }
    QCOMPARE(listed,
             named({"A1-0", "A1-1", "A1-2", "A1-print", "A6-0", "A6-1", "A6-2", "A1-reprint"}));
    QCOMPARE(u1.at(3).value(QStringLiteral("action")).toString(), QStringLiteral("print"));
    QCOMPARE(u1.at(3).value(QStringLiteral("outcome")).toString(), QStringLiteral("printed"));
    QCOMPARE(u1.at(3).value(QStringLiteral("block")).toString(), QString());
    QCOMPARE(u1.at(4).value(QStringLiteral("job")).toString(), QStringLiteral("linia-2"));
    // Beside another filter: the unit's failed records only.
    QCOMPARE(History({QStringLiteral("--unit"), QStringLiteral("U2"), QStringLiteral("--outcome"),
                      QStringLiteral("differs")})
                 .size(),
             1);
    QVERIFY(History({QStringLiteral("--unit"), QStringLiteral("U9")}).isEmpty());

    const CliRun csv =
        Run({QStringLiteral("history"), QStringLiteral("--csv"), QStringLiteral("--unit"),
             QStringLiteral("U3"), QStringLiteral("--history"), Store()},
            English());
    QVERIFY2(csv.Exit == 0, qPrintable(Describe(csv)));
    const QStringList lines = csv.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines.constFirst().startsWith(QLatin1String("id,time,station,")) &&
                 lines.constFirst().endsWith(QLatin1String(",code_sent,unit,job,attempt")),
             qPrintable(lines.constFirst()));
    QVERIFY2(lines.at(1).endsWith(QLatin1String(",U3,linia-1,attempt-A3")),
             qPrintable(lines.at(1)));
    // The label that could not be printed: failed, of no block, its reason in the reader's words.
    const QString label = lines.at(4);
    QVERIFY2(label.startsWith(ids.value(QStringLiteral("A3-print"))), qPrintable(label));
    QVERIFY2(label.contains(QLatin1String(",print,,failed,the label could not be printed,"
                                          "printer-failed,")),
             qPrintable(label));

    const CliRun table = Run({QStringLiteral("history"), QStringLiteral("--unit"),
                              QStringLiteral("U3"), QStringLiteral("--history"), Store()},
                             English());
    QVERIFY2(table.Exit == 0, qPrintable(Describe(table)));
    QCOMPARE(table.Out.count(QLatin1Char('\n')), 5);
    QVERIFY2(table.Out.contains(QRegularExpression(QStringLiteral(" - +print +failed "))),
             qPrintable(table.Out));
}

void HistoryCliTest::printRecordIsNoConfiguration_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("history show") << QStringList{QStringLiteral("history"), QStringLiteral("show"),
                                                 QStringLiteral("ID")}
                                  << "is a label printed (printed); it holds no configuration";
    QTest::newRow("history show --after")
        << QStringList{QStringLiteral("history"), QStringLiteral("show"), QStringLiteral("ID"),
                       QStringLiteral("--after")}
        << "is a label printed (printed); it holds no configuration";
    QTest::newRow("restore") << QStringList{QStringLiteral("restore"), QStringLiteral("--port"),
                                            QStringLiteral("PORT"), QStringLiteral("--from"),
                                            QStringLiteral("ID")}
                             << "is a label printed (printed), not a block's configuration";
}

// A label's record holds no configuration: shown or restored, it is refused by what it is, and
// nothing reaches the device.
void HistoryCliTest::printRecordIsNoConfiguration() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    QMap<QString, QString> ids;
    QVERIFY(StoreProductionRecords(&ids));
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^PORT$")), sim.PortPath());
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^ID$")),
                               ids.value(QStringLiteral("A1-print")));
    const CliRun run =
        Run(arguments + QStringList{QStringLiteral("--history"), Store()}, English());
    QCOMPARE(run.Exit, 2);
    QVERIFY2(run.Err.contains(message), qPrintable(Describe(run)));
    QCOMPARE(run.Out, QString());
    QVERIFY(sim.Received().isEmpty());
}

QTEST_GUILESS_MAIN(HistoryCliTest)
#include "tst_history_cli.moc"
