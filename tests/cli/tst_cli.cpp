// programator-cli end to end: the real executable, the real serial layer on a pseudo-terminal
// and programator-devsim as the device. Each case is judged by what a script sees (exit status,
// standard output and error) and by what the simulated device holds and heard afterwards.

#include "CliProcess.h"
#include "DevSim.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

namespace {

constexpr int kRunTimeoutMs = 60000;

const QString kFactoryCode = QStringLiteral("52617384");

// A clean environment without any access code or trace setting of the caller, in an English
// locale; `environment` adds to (or, with an empty value, removes from) it.
QProcessEnvironment CliEnvironment(const QMap<QString, QString> &environment) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PROGRAMATOR_CODE", "PROGRAMATOR_NEW_CODE", "PROGRAMATOR_FACTORY_CODE",
                             "PROGRAMATOR_TRACE", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        env.remove(QLatin1String(name));
    }
    // The messages these tests read are the English ones, whatever this machine's locale.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    for (auto it = environment.cbegin(); it != environment.cend(); ++it) {
        env.insert(it.key(), it.value());
    }
    return env;
}

// Runs programator-cli with `arguments` in CliEnvironment(environment).
CliRun RunCli(const QStringList &arguments, const QMap<QString, QString> &environment = {}) {
    return RunToEnd(QStringLiteral(PROGRAMATOR_CLI_PATH), arguments, CliEnvironment(environment),
                    kRunTimeoutMs);
}

// A text field as the device keeps it: the text, one 00 byte, blanks up to the width.
QString TextHex(const QByteArray &text, int width) {
    QByteArray field = text + '\0';
    while (field.size() < width) {
        field.append(' ');
    }
    return QString::fromLatin1(field.left(width).toHex().toUpper());
}

// `value` in `width` bytes, low byte first.
QString LeHex(quint32 value, int width) {
    QByteArray bytes;
    for (int i = 0; i < width; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString Zeros(int bytes) {
    return QString(2 * bytes, QLatin1Char('0'));
}

// A source device that differs from the factory contents in every field a write carries, and
// in the bytes it does not carry, so a clone that copied too little or too much shows.
// Encoder: every value is one the write gives back as it was read (the flags byte F3 holds
// only codes the codec knows), so no bit of it needs masking.
const QString kSourceEncoder = QStringLiteral("3007041150050222145A78F35A81");
// Master: spare byte 0 and spare bytes 54-55 set, to show they are not carried.
const QString kSourceMaster = QStringLiteral("A521") + QStringLiteral("0A141E28") +
                              QStringLiteral("AC100101AC100102AC100103"
                                             "AC100104AC100105AC100106"
                                             "AC100107AC100108") +
                              LeHex(3001, 2) + LeHex(3002, 2) + LeHex(3003, 2) + LeHex(3004, 2) +
                              LeHex(3005, 2) + LeHex(3006, 2) + LeHex(3007, 2) + LeHex(3008, 2) +
                              QStringLiteral("5AC3");

QString SourceSlaveTexts() {
    return TextHex("apn.example", 32) + QStringLiteral("C0A81542") + TextHex("172.16.0.9", 20) +
           TextHex("9876", 6) + QStringLiteral("01FF") + TextHex("+48500999111", 16) +
           TextHex("klient", 16);
}

QString SourceSlave(bool odometer, quint32 reading = 12345678) {
    if (odometer) {
        // Password "Q" (its one byte), the four odometer numbers, then bytes 109-113 of this
        // device's own (preserved, version FF, device code), then the unused rest.
        return SourceSlaveTexts() + QStringLiteral("51") + LeHex(1234, 3) + LeHex(321, 3) +
               LeHex(600, 2) + LeHex(reading, 4) + QStringLiteral("BEEF") + QStringLiteral("FF") +
               QStringLiteral("5678") + Zeros(14);
    }
    // The password's sixteen bytes end with byte 111, the version 20: a blank.
    return SourceSlaveTexts() + TextHex("Haslo12", 16) + Zeros(16);
}

// The hex of a block with the given bytes [first, last] blanked out.
QString Masked(QString hex, const QList<QPair<int, int>> &ranges) {
    for (const auto &[first, last] : ranges) {
        for (int byte = first; byte <= last; ++byte) {
            hex.replace(2 * byte, 2, QStringLiteral(".."));
        }
    }
    return hex;
}

// "kind outcome" of every line the device heard, e.g. "master-write applied".
QStringList Heard(DevSim &sim) {
    QStringList heard;
    for (const QString &entry : sim.Received()) {
        heard.append(entry.section(QLatin1Char(' '), 1, 1) + QLatin1Char(' ') +
                     entry.section(QLatin1Char(' '), 3, 3));
    }
    return heard;
}

QStringList Writes(DevSim &sim) {
    QStringList writes;
    for (const QString &entry : Heard(sim)) {
        if (entry.contains(QLatin1String("-write"))) {
            writes.append(entry);
        }
    }
    return writes;
}

bool SaveText(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QJsonObject LoadJson(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Sets block.field (or block.field[index]) of a profile to `value`.
void SetKey(QJsonObject &profile, const QString &block, const QString &field, int index,
            const QJsonValue &value) {
    QJsonObject fields = profile.value(block).toObject();
    if (index < 0) {
        fields.insert(field, value);
    } else {
        QJsonArray table = fields.value(field).toArray();
        table.replace(index, value);
        fields.insert(field, table);
    }
    profile.insert(block, fields);
}

QByteArray ToBytes(const QJsonObject &object) {
    return QJsonDocument(object).toJson();
}

// One key per named block, each holding what a factory-fresh simulator already holds, so a
// write of it changes no field.
QByteArray SameAsDevice(const QStringList &blocks) {
    QJsonObject profile{{QStringLiteral("programator-profile"), 1}};
    if (blocks.contains(QLatin1String("encoder"))) {
        profile.insert(QStringLiteral("encoder"),
                       QJsonObject{{QStringLiteral("Base1InputRepeats"), 3}});
    }
    if (blocks.contains(QLatin1String("master"))) {
        profile.insert(QStringLiteral("master"),
                       QJsonObject{{QStringLiteral("NetTestInterval"), 15}});
    }
    if (blocks.contains(QLatin1String("slave"))) {
        profile.insert(QStringLiteral("slave"),
                       QJsonObject{{QStringLiteral("GprsApn"), QStringLiteral("internet")}});
    }
    return ToBytes(profile);
}

// programator-cli started in the background with a clean environment plus `environment`.
void StartCli(QProcess &process, const QStringList &arguments,
              const QMap<QString, QString> &environment = {}) {
    process.setProcessEnvironment(CliEnvironment(environment));
    process.start(QStringLiteral(PROGRAMATOR_CLI_PATH), arguments);
}

// The blocks of a --json result or a JSON report entry whose "code_sent" says true.
QStringList CodeSentBlocks(const QJsonObject &blocks) {
    QStringList sent;
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        if (it.value().toObject().value(QStringLiteral("code_sent")).toBool()) {
            sent.append(it.key());
        }
    }
    return sent;
}

// A trace file's entries without their meaning lines: the time, then "-> bytes", "<- bytes" or
// "-- event".
struct TraceEntry {
    QDateTime At;
    QString What;
};

QList<TraceEntry> TraceEntries(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<TraceEntry> entries;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char(' '))) {
            continue;
        }
        entries.append(
            {QDateTime::fromString(line.section(QLatin1Char(' '), 0, 0), Qt::ISODateWithMs),
             line.section(QLatin1Char(' '), 1)});
    }
    return entries;
}

int CountEntries(const QList<TraceEntry> &entries, const QString &prefix) {
    return static_cast<int>(
        std::count_if(entries.cbegin(), entries.cend(),
                      [&](const TraceEntry &e) { return e.What.startsWith(prefix); }));
}

// A profile that changes one field in each block, so a write sends all three.
QByteArray OneChangePerBlock(const QString &apn = QStringLiteral("zmiana.apn")) {
    return ToBytes(QJsonObject{
        {QStringLiteral("programator-profile"), 1},
        {QStringLiteral("encoder"), QJsonObject{{QStringLiteral("Base1InputRepeats"), 9}}},
        {QStringLiteral("master"), QJsonObject{{QStringLiteral("NetTestInterval"), 42}}},
        {QStringLiteral("slave"), QJsonObject{{QStringLiteral("GprsApn"), apn}}}});
}

} // namespace

class CliTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cloneGivesSecondDeviceTheSameBlocks_data();
    void cloneGivesSecondDeviceTheSameBlocks();
    void oneFieldEditChangesExactlyItsBytes_data();
    void oneFieldEditChangesExactlyItsBytes();
    void dryRunOnlyReads();
    void verifyExitsByWhetherTheDeviceMatches_data();
    void verifyExitsByWhetherTheDeviceMatches();
    void ignoredWriteIsNamedNotClaimed_data();
    void ignoredWriteIsNamedNotClaimed();
    void newCodeReachesEveryBlockOfOneRun();
    void faultyDeviceGetsNothingWritten_data();
    void faultyDeviceGetsNothingWritten();
    void readOntoFailingDeviceLeavesNoFile_data();
    void readOntoFailingDeviceLeavesNoFile();
    void badProfileSendsNothing_data();
    void badProfileSendsNothing();
    void badCodeInEnvironmentIsNotRepeated_data();
    void badCodeInEnvironmentIsNotRepeated();
    void traceHoldsEveryLineButNoSecret();
    void jsonResultHasEveryBlock();
    void diffComparesTwoProfiles_data();
    void diffComparesTwoProfiles();
    void severalPortsNeedFilesOfTheirOwn_data();
    void severalPortsNeedFilesOfTheirOwn();
    void newCodeIsSentEvenWhenNothingElseChanges_data();
    void newCodeIsSentEvenWhenNothingElseChanges();
    void stopBeforeReadBackIsNotReportedDone_data();
    void stopBeforeReadBackIsNotReportedDone();
    void jsonAndFileTogether();
    void outputPathsAreCheckedBeforeAnythingIsSent_data();
    void outputPathsAreCheckedBeforeAnythingIsSent();
    void stoppedReadLeavesNoFile_data();
    void stoppedReadLeavesNoFile();
    void slaveWriteKeepsItsPausesOnTheLine();
    void goodDeviceIsWrittenOnOneOpening_data();
    void goodDeviceIsWrittenOnOneOpening();
    void noOtherProgramTakesThePortMidJob();

private:
    QTemporaryDir m_dir;
    QString Path(const QString &name) const { return m_dir.filePath(name); }
};

void CliTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The simulators take the factory code from the same setting; keep both on the default.
    qunsetenv("PROGRAMATOR_FACTORY_CODE");
}

void CliTest::cloneGivesSecondDeviceTheSameBlocks_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<quint32>("reading"); // the source's odometer, in the odometer layout
    QTest::newRow("odometer layout") << QStringLiteral("FF") << quint32(12345678);
    QTest::newRow("basic layout") << QStringLiteral("20") << quint32(12345678);
    // The odometer is four unsigned bytes: a reading from 2^31 on, and an erased device's
    // FFFFFFFF, are copied like any other.
    QTest::newRow("odometer layout, reading 2^31") << QStringLiteral("FF") << quint32(0x80000000u);
    QTest::newRow("odometer layout, odometer reads FFFFFFFF")
        << QStringLiteral("FF") << quint32(0xFFFFFFFFu);
}

void CliTest::cloneGivesSecondDeviceTheSameBlocks() {
    QFETCH(QString, version);
    QFETCH(quint32, reading);
    const bool odometer = version == QLatin1String("FF");
    DevSim source({QStringLiteral("--no-pace"), QStringLiteral("--version"), version});
    DevSim target({QStringLiteral("--no-pace"), QStringLiteral("--version"), version});
    QVERIFY(source.Start());
    QVERIFY(target.Start());
    QVERIFY(source.SetBlock(QStringLiteral("encoder"), kSourceEncoder));
    QVERIFY(source.SetBlock(QStringLiteral("master"), kSourceMaster));
    QVERIFY(source.SetBlock(QStringLiteral("slave"), SourceSlave(odometer, reading)));
    const QString targetSlaveBefore = target.Block(QStringLiteral("slave"));
    const QString targetMasterBefore = target.Block(QStringLiteral("master"));

    const QString profile = Path(QStringLiteral("clone-%1-%2.json").arg(version).arg(reading));
    const CliRun read =
        RunCli({QStringLiteral("read"), QStringLiteral("--port"), source.PortPath(),
                QStringLiteral("--include-secrets"), QStringLiteral("-o"), profile});
    QVERIFY2(read.Exit == 0, qPrintable(Describe(read)));
    if (odometer) {
        // The profile holds the reading as the device counts it, never a negative number.
        QCOMPARE(LoadJson(profile)
                     .value(QStringLiteral("slave"))
                     .toObject()
                     .value(QStringLiteral("Odometer")),
                 QJsonValue(double(reading)));
        // And the source itself takes its own profile back without a word: it already matches.
        const CliRun verify = RunCli(
            {QStringLiteral("verify"), QStringLiteral("--port"), source.PortPath(), profile});
        QVERIFY2(verify.Exit == 0, qPrintable(Describe(verify)));
    }
    // A profile holding the password and PIN is readable by its owner alone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QVERIFY(QFileInfo(profile).permissions().testFlag(QFile::ReadOwner));
    QCOMPARE(QFileInfo(profile).permissions() & others, QFile::Permissions());
    const CliRun write =
        RunCli({QStringLiteral("write"), QStringLiteral("--port"), target.PortPath(), profile});
    QVERIFY2(write.Exit == 0, qPrintable(Describe(write)));
    for (const char *block : {"encoder", "master", "slave"}) {
        QVERIFY2(write.Out.contains(QStringLiteral("%1: verified").arg(QLatin1String(block))),
                 qPrintable(Describe(write)));
    }

    QCOMPARE(target.Block(QStringLiteral("encoder")), kSourceEncoder);
    // Master bytes 0 and 54-55 are spare: the write carries bytes 1-53 only, so each device
    // keeps its own.
    const QList<QPair<int, int>> masterSpare{{0, 0}, {54, 55}};
    QCOMPARE(Masked(target.Block(QStringLiteral("master")), masterSpare),
             Masked(kSourceMaster, masterSpare));
    QCOMPARE(Masked(target.Block(QStringLiteral("master")), {{1, 53}}),
             Masked(targetMasterBefore, {{1, 53}}));
    if (odometer) {
        // Bytes 109-113 (preserved bytes, version, device code) identify the device that was
        // read; a profile never carries them, and the write gives the target its own back.
        const QList<QPair<int, int>> identity{{109, 113}};
        QCOMPARE(Masked(target.Block(QStringLiteral("slave")), identity),
                 Masked(SourceSlave(true, reading), identity));
        QCOMPARE(target.Block(QStringLiteral("slave")).mid(2 * 109, 2 * 5),
                 targetSlaveBefore.mid(2 * 109, 2 * 5));
    } else {
        QCOMPARE(target.Block(QStringLiteral("slave")), SourceSlave(false));
    }
    // The source was only read.
    QVERIFY(Writes(source).isEmpty());
}

void CliTest::oneFieldEditChangesExactlyItsBytes_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("value"); // JSON
    QTest::addColumn<int>("firstByte");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QStringList>("writes");

    // Route ports are two bytes each, low first, from master block byte 38 on.
    QTest::newRow("master.RoutePort[3]")
        << QStringLiteral("master") << QStringLiteral("RoutePort") << 3 << QStringLiteral("4444")
        << 44 << LeHex(4444, 2) << QStringList{QStringLiteral("master-write applied")};
    QTest::newRow("master.RouteAddress[7]")
        << QStringLiteral("master") << QStringLiteral("RouteAddress") << 7
        << QStringLiteral("\"192.0.2.77\"") << 34 << QStringLiteral("C000024D")
        << QStringList{QStringLiteral("master-write applied")};
    QTest::newRow("encoder.Base2TestRepeats")
        << QStringLiteral("encoder") << QStringLiteral("Base2TestRepeats") << -1
        << QStringLiteral("9") << 6 << QStringLiteral("09")
        << QStringList{QStringLiteral("encoder-write applied")};
    QTest::newRow("slave.GprsUser") << QStringLiteral("slave") << QStringLiteral("GprsUser") << -1
                                    << QStringLiteral("\"serwis\"") << 80 << TextHex("serwis", 16)
                                    << QStringList{QStringLiteral("slave-write-1 applied"),
                                                   QStringLiteral("slave-write-2 applied")};
}

void CliTest::oneFieldEditChangesExactlyItsBytes() {
    QFETCH(QString, block);
    QFETCH(QString, field);
    QFETCH(int, index);
    QFETCH(QString, value);
    QFETCH(int, firstByte);
    QFETCH(QString, bytes);
    QFETCH(QStringList, writes);

    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString profilePath = Path(QStringLiteral("edit.json"));
    const CliRun read = RunCli({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                                QStringLiteral("-o"), profilePath});
    QVERIFY2(read.Exit == 0, qPrintable(Describe(read)));
    QJsonObject profile = LoadJson(profilePath);
    const QJsonValue parsed = QJsonDocument::fromJson("[" + value.toUtf8() + "]").array().first();
    SetKey(profile, block, field, index, parsed);
    QVERIFY(SaveText(profilePath, ToBytes(profile)));

    QMap<QString, QString> before;
    for (const QString &name :
         {QStringLiteral("encoder"), QStringLiteral("master"), QStringLiteral("slave")}) {
        before.insert(name, sim.Block(name));
    }
    QVERIFY(sim.ClearReceived());
    const CliRun write =
        RunCli({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(), profilePath});
    QVERIFY2(write.Exit == 0, qPrintable(Describe(write)));
    // The change is shown before it is made, by its key.
    const QString key = block + QLatin1Char('.') + field +
                        (index < 0 ? QString() : QStringLiteral("[%1]").arg(index));
    QVERIFY2(write.Out.contains(key + QLatin1Char(':')), qPrintable(Describe(write)));

    // Only the edited block is written: the others already hold what the profile says.
    QCOMPARE(Writes(sim), writes);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QString expected = it.value();
        if (it.key() == block) {
            expected.replace(2 * firstByte, bytes.size(), bytes);
        }
        QCOMPARE(sim.Block(it.key()), expected);
    }
}

void CliTest::dryRunOnlyReads() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString profilePath = Path(QStringLiteral("dry.json"));
    QVERIFY(SaveText(profilePath, OneChangePerBlock()));
    const QString slave = sim.Block(QStringLiteral("slave"));

    const CliRun run = RunCli({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                               profilePath, QStringLiteral("--dry-run")});
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    QVERIFY2(run.Out.contains(QStringLiteral("encoder.Base1InputRepeats: \"3\" → \"9\"")),
             qPrintable(Describe(run)));
    QVERIFY2(run.Out.contains(QStringLiteral("master.NetTestInterval: \"15\" → \"42\"")),
             qPrintable(Describe(run)));
    QVERIFY2(run.Out.contains(QStringLiteral("slave.GprsApn: \"internet\" → \"zmiana.apn\"")),
             qPrintable(Describe(run)));
    QCOMPARE(Heard(sim), (QStringList{QStringLiteral("encoder-read answered"),
                                      QStringLiteral("master-read answered"),
                                      QStringLiteral("slave-read answered")}));
    QCOMPARE(sim.Block(QStringLiteral("slave")), slave);
}

void CliTest::verifyExitsByWhetherTheDeviceMatches_data() {
    QTest::addColumn<int>("routePort");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("named");
    QTest::newRow("matches") << 2004 << 0 << QString();
    QTest::newRow("differs") << 4444 << 1
                             << QStringLiteral("master.RoutePort[3]: device \"2004\", profile "
                                               "\"4444\"");
}

void CliTest::verifyExitsByWhetherTheDeviceMatches() {
    QFETCH(int, routePort);
    QFETCH(int, exit);
    QFETCH(QString, named);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString profilePath = Path(QStringLiteral("verify.json"));
    const CliRun read = RunCli({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                                QStringLiteral("-o"), profilePath});
    QVERIFY2(read.Exit == 0, qPrintable(Describe(read)));
    QJsonObject profile = LoadJson(profilePath);
    SetKey(profile, QStringLiteral("master"), QStringLiteral("RoutePort"), 3, routePort);
    QVERIFY(SaveText(profilePath, ToBytes(profile)));
    QVERIFY(sim.ClearReceived());

    const CliRun run =
        RunCli({QStringLiteral("verify"), QStringLiteral("--port"), sim.PortPath(), profilePath});
    QVERIFY2(run.Exit == exit, qPrintable(Describe(run)));
    if (named.isEmpty()) {
        QVERIFY2(!run.Out.contains(QLatin1String("differs")), qPrintable(Describe(run)));
    } else {
        QVERIFY2(run.Out.contains(named), qPrintable(Describe(run)));
    }
    QVERIFY(Writes(sim).isEmpty());
}

void CliTest::ignoredWriteIsNamedNotClaimed_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("encoder") << QStringLiteral("encoder") << QStringLiteral("Base1InputRepeats")
                             << QJsonValue(9)
                             << QStringList{QStringLiteral("encoder-write rejected")};
    QTest::newRow("master") << QStringLiteral("master") << QStringLiteral("NetTestInterval")
                            << QJsonValue(42)
                            << QStringList{QStringLiteral("master-write rejected")};
    QTest::newRow("slave") << QStringLiteral("slave") << QStringLiteral("GprsApn")
                           << QJsonValue(QStringLiteral("zmiana.apn"))
                           << QStringList{QStringLiteral("slave-write-1 rejected"),
                                          QStringLiteral("slave-write-2 rejected")};
}

// The simulator, like the device, ignores a write that carries the wrong access code and
// still answers reads: only the read-back shows it. Such a write must end in exit 1 with the
// field named, never in a success line.
void CliTest::ignoredWriteIsNamedNotClaimed() {
    QFETCH(QString, block);
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QStringList, writes);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString before = sim.Block(block);
    const QString profilePath = Path(QStringLiteral("wrongcode.json"));
    QVERIFY(SaveText(profilePath, ToBytes(QJsonObject{{QStringLiteral("programator-profile"), 1},
                                                      {block, QJsonObject{{field, value}}}})));

    const CliRun run =
        RunCli({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(), profilePath},
               {{QStringLiteral("PROGRAMATOR_CODE"), QStringLiteral("0BADC0DE")}});
    QVERIFY2(run.Exit == 1, qPrintable(Describe(run)));
    QVERIFY2(run.Out.contains(QStringLiteral("reads back differently")), qPrintable(Describe(run)));
    QVERIFY2(run.Out.contains(block + QLatin1Char('.') + field + QStringLiteral(": written")),
             qPrintable(Describe(run)));
    QVERIFY2(!run.Out.contains(QLatin1String("verified")), qPrintable(Describe(run)));
    QCOMPARE(Writes(sim), writes);
    QCOMPARE(sim.Block(block), before);
}

// A run that gives the device a new access code writes the master block with it, which also
// gives the GPRS module the new code; the slave write that follows in the same run must carry
// that new code, or the module ignores it.
void CliTest::newCodeReachesEveryBlockOfOneRun() {
    const QString current = QStringLiteral("3C5E7A91");
    const QString next = QStringLiteral("9F1D3B57");
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    QVERIFY(sim.SetCode(QStringLiteral("encoder"), current));
    QVERIFY(sim.SetCode(QStringLiteral("gprs"), current));
    const QString profilePath = Path(QStringLiteral("newcode.json"));
    QVERIFY(SaveText(profilePath, OneChangePerBlock()));

    const CliRun run =
        RunCli({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(), profilePath},
               {{QStringLiteral("PROGRAMATOR_CODE"), current},
                {QStringLiteral("PROGRAMATOR_NEW_CODE"), next}});
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    QCOMPARE(sim.Code(QStringLiteral("encoder")), next);
    QCOMPARE(sim.Code(QStringLiteral("gprs")), next);
    QCOMPARE(Writes(sim), (QStringList{QStringLiteral("encoder-write applied"),
                                       QStringLiteral("master-write applied"),
                                       QStringLiteral("slave-write-1 applied"),
                                       QStringLiteral("slave-write-2 applied")}));
    QVERIFY(sim.Block(QStringLiteral("slave")).startsWith(TextHex("zmiana.apn", 32)));
}

void CliTest::faultyDeviceGetsNothingWritten_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("silent") << QStringLiteral("silent");
    QTest::newRow("corrupt reply") << QStringLiteral("bad-check");
}

void CliTest::faultyDeviceGetsNothingWritten() {
    QFETCH(QString, fault);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString encoder = sim.Block(QStringLiteral("encoder"));
    QVERIFY(sim.SetFault(fault));
    const QString profilePath = Path(QStringLiteral("fault.json"));
    QVERIFY(SaveText(profilePath, OneChangePerBlock()));

    const CliRun run =
        RunCli({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(), profilePath});
    QVERIFY2(run.Exit == 3, qPrintable(Describe(run)));
    QVERIFY2(run.Out.contains(QStringLiteral("encoder: failed: ")), qPrintable(Describe(run)));
    // The first block's read failed: the device is not trusted with any later block.
    QVERIFY2(run.Out.contains(QStringLiteral("slave: skipped")), qPrintable(Describe(run)));
    QVERIFY(Writes(sim).isEmpty());
    QVERIFY(sim.SetFault(QStringLiteral("none")));
    QCOMPARE(sim.Block(QStringLiteral("encoder")), encoder);
}

void CliTest::readOntoFailingDeviceLeavesNoFile_data() {
    QTest::addColumn<QString>("fault"); // empty: a port that does not exist
    QTest::newRow("corrupt reply") << QStringLiteral("bad-check");
    QTest::newRow("no such port") << QString();
}

void CliTest::readOntoFailingDeviceLeavesNoFile() {
    QFETCH(QString, fault);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    QString port = sim.PortPath();
    if (fault.isEmpty()) {
        port = Path(QStringLiteral("ttyNOSUCH"));
    } else {
        QVERIFY(sim.SetFault(fault));
    }
    const QString output = Path(QStringLiteral("failed-read.json"));
    QFile::remove(output);

    const CliRun run = RunCli(
        {QStringLiteral("read"), QStringLiteral("--port"), port, QStringLiteral("-o"), output});
    QVERIFY2(run.Exit == 3, qPrintable(Describe(run)));
    QVERIFY2(run.Out.isEmpty(), qPrintable(Describe(run)));
    QVERIFY2(run.Err.contains(QLatin1String("failed")), qPrintable(Describe(run)));
    QVERIFY(!QFile::exists(output));
    // Nothing of the file's temporary copy is left beside it either.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("failed-read*")}, QDir::Files),
             QStringList());
}

void CliTest::badProfileSendsNothing_data() {
    QTest::addColumn<QByteArray>("content"); // null: the file does not exist
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown key") << QByteArray(R"({"programator-profile": 1,
        "master": {"RoutePorts": [1, 2, 3, 4, 5, 6, 7, 8]}})")
                                 << QStringLiteral("master.RoutePorts");
    QTest::newRow("wrong type") << QByteArray(R"({"programator-profile": 1,
        "encoder": {"Base1InputRepeats": "three"}})")
                                << QStringLiteral("encoder.Base1InputRepeats");
    QTest::newRow("out of range") << QByteArray(R"({"programator-profile": 1,
        "master": {"RoutePort": [1, 2, 3, 70000, 5, 6, 7, 8]}})")
                                  << QStringLiteral("master.RoutePort[3]");
    QTest::newRow("short table") << QByteArray(R"({"programator-profile": 1,
        "master": {"RoutePort": [1, 2, 3]}})")
                                 << QStringLiteral("master.RoutePort");
    // A NUL would end the text on the device: the read-back would give "ab" alone.
    QTest::newRow("NUL in a text") << QByteArray(R"({"programator-profile": 1,
        "slave": {"GprsUser": "ab\u0000cd"}})")
                                   << QStringLiteral("slave.GprsUser");
    QTest::newRow("not JSON") << QByteArray("programator-profile = 1\n")
                              << QStringLiteral("bad.json: ");
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("bad.json: no such file");
}

void CliTest::badProfileSendsNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, named);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString profilePath = Path(QStringLiteral("bad.json"));
    QFile::remove(profilePath);
    if (!content.isNull()) {
        QVERIFY(SaveText(profilePath, content));
    }
    for (const QString &command : {QStringLiteral("write"), QStringLiteral("verify")}) {
        const CliRun run = RunCli({command, QStringLiteral("--port"), sim.PortPath(), profilePath});
        QVERIFY2(run.Exit == 2, qPrintable(Describe(run)));
        QVERIFY2(run.Err.contains(named), qPrintable(Describe(run)));
        QVERIFY2(run.Out.isEmpty(), qPrintable(Describe(run)));
    }
    QCOMPARE(sim.Received(), QStringList());
}

void CliTest::badCodeInEnvironmentIsNotRepeated_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("code");
    QTest::newRow("too short") << QStringLiteral("PROGRAMATOR_CODE") << QStringLiteral("5261738");
    QTest::newRow("too long") << QStringLiteral("PROGRAMATOR_CODE") << QStringLiteral("526173841");
    QTest::newRow("not hex") << QStringLiteral("PROGRAMATOR_CODE") << QStringLiteral("Z2617384");
    QTest::newRow("blank inside") << QStringLiteral("PROGRAMATOR_CODE")
                                  << QStringLiteral("5261 384");
    QTest::newRow("new code not hex")
        << QStringLiteral("PROGRAMATOR_NEW_CODE") << QStringLiteral("9F1D3BXY");
}

void CliTest::badCodeInEnvironmentIsNotRepeated() {
    QFETCH(QString, variable);
    QFETCH(QString, code);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString profilePath = Path(QStringLiteral("code.json"));
    QVERIFY(SaveText(profilePath, OneChangePerBlock()));
    const QList<QStringList> commands{
        {QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath()},
        {QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(), profilePath}};
    for (const QStringList &arguments : commands) {
        const CliRun run = RunCli(arguments, {{variable, code}});
        QVERIFY2(run.Exit == 2, qPrintable(Describe(run)));
        QVERIFY2(run.Err.contains(variable), qPrintable(Describe(run)));
        QVERIFY2(!run.Err.contains(code) && !run.Out.contains(code), qPrintable(Describe(run)));
    }
    QCOMPARE(sim.Received(), QStringList());
}

// The trace of a run that reads every block and writes them all, with distinctive access
// codes, PIN and password on the device and in the profile: every line is there with its
// meaning, and no secret is, neither as text nor as the hex the frames carry.
void CliTest::traceHoldsEveryLineButNoSecret() {
    const QString current = QStringLiteral("7E3A9C51");
    const QString next = QStringLiteral("6D4B2F80");
    const QByteArray pin = "4321";
    const QByteArray password = "Tajne#Haslo9";
    // The basic layout: the whole password travels in the slave write and in every reply.
    DevSim sim({QStringLiteral("--no-pace"), QStringLiteral("--version"), QStringLiteral("20")});
    QVERIFY(sim.Start());
    QVERIFY(sim.SetCode(QStringLiteral("encoder"), current));
    QVERIFY(sim.SetCode(QStringLiteral("gprs"), current));
    QString slave = sim.Block(QStringLiteral("slave"));
    slave.replace(2 * 56, 2 * 6, TextHex(pin, 6));
    slave.replace(2 * 96, 2 * 16, TextHex(password, 16));
    QVERIFY(sim.SetBlock(QStringLiteral("slave"), slave));

    const QString profilePath = Path(QStringLiteral("secret.json"));
    const CliRun read =
        RunCli({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                QStringLiteral("--include-secrets"), QStringLiteral("-o"), profilePath});
    QVERIFY2(read.Exit == 0, qPrintable(Describe(read)));
    QJsonObject profile = LoadJson(profilePath);
    QCOMPARE(profile.value(QStringLiteral("slave")).toObject().value(QStringLiteral("SimPin")),
             QJsonValue(QString::fromLatin1(pin)));
    SetKey(profile, QStringLiteral("encoder"), QStringLiteral("Base1InputRepeats"), -1, 9);
    SetKey(profile, QStringLiteral("master"), QStringLiteral("NetTestInterval"), -1, 42);
    SetKey(profile, QStringLiteral("slave"), QStringLiteral("GprsApn"), -1,
           QStringLiteral("zmiana.apn"));
    QVERIFY(SaveText(profilePath, ToBytes(profile)));

    const QString tracePath = Path(QStringLiteral("line.trace"));
    QFile::remove(tracePath);
    const CliRun write = RunCli({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                                 profilePath, QStringLiteral("--trace"), tracePath},
                                {{QStringLiteral("PROGRAMATOR_CODE"), current},
                                 {QStringLiteral("PROGRAMATOR_NEW_CODE"), next}});
    QVERIFY2(write.Exit == 0, qPrintable(Describe(write)));
    QCOMPARE(sim.Code(QStringLiteral("gprs")), next);

    QFile file(tracePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString trace = QString::fromUtf8(file.readAll());
    for (const QByteArray &secret :
         {current.toLatin1(), next.toLatin1(), kFactoryCode.toLatin1(), pin, password}) {
        const QString hex = QString::fromLatin1(secret.toHex());
        for (const QString &form : {QString::fromLatin1(secret), hex, hex.toUpper()}) {
            QVERIFY2(!trace.contains(form, Qt::CaseInsensitive), qPrintable(form));
        }
    }
    QVERIFY(!write.Out.contains(QString::fromLatin1(password)));
    for (const char *meaning :
         {"= encoder/GPS read request", "= master read request", "= slave read request",
          "= encoder/GPS write", "= master write", "= slave write frame 1/2",
          "= slave write frame 2/2", "= slave reply"}) {
        QVERIFY2(trace.contains(QLatin1String(meaning)), meaning);
    }
    // Every byte line has its time and direction, and a meaning right after it.
    const QStringList lines = trace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int byteLines = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(QLatin1String(" -> ")) ||
            lines.at(i).contains(QLatin1String(" <- "))) {
            ++byteLines;
            QVERIFY2(i + 1 < lines.size() && lines.at(i + 1).trimmed().startsWith(QLatin1Char('=')),
                     qPrintable(lines.at(i)));
        }
    }
    // Reads of three blocks, three writes (the slave's two frames and its check read), three
    // read-backs: each one request and its echo at least.
    QVERIFY2(byteLines >= 2 * 10, qPrintable(trace));
}

void CliTest::jsonResultHasEveryBlock() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString profilePath = Path(QStringLiteral("json.json"));
    QVERIFY(SaveText(
        profilePath,
        ToBytes(QJsonObject{
            {QStringLiteral("programator-profile"), 1},
            {QStringLiteral("encoder"), QJsonObject{{QStringLiteral("Base1InputRepeats"), 3}}},
            {QStringLiteral("master"), QJsonObject{{QStringLiteral("NetTestInterval"), 42}}}})));

    const CliRun run = RunCli({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                               profilePath, QStringLiteral("--json")});
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(run.Out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(run.Out));
    const QJsonObject result = document.object();
    QCOMPARE(result.value(QStringLiteral("exit")).toInt(-1), 0);
    QCOMPARE(result.value(QStringLiteral("port")).toString(), sim.PortPath());
    const QJsonObject blocks = result.value(QStringLiteral("blocks")).toObject();
    // The profile holds no slave block: the slave is neither read nor reported.
    QCOMPARE(blocks.keys(), (QStringList{QStringLiteral("encoder"), QStringLiteral("master")}));

    const QJsonObject encoder = blocks.value(QStringLiteral("encoder")).toObject();
    QCOMPARE(encoder.value(QStringLiteral("status")).toString(), QStringLiteral("unchanged"));
    QCOMPARE(encoder.value(QStringLiteral("changed")).toArray(), QJsonArray());

    const QJsonObject master = blocks.value(QStringLiteral("master")).toObject();
    QCOMPARE(master.value(QStringLiteral("status")).toString(), QStringLiteral("verified"));
    QCOMPARE(
        master.value(QStringLiteral("changed")).toArray(),
        (QJsonArray{QJsonObject{{QStringLiteral("field"), QStringLiteral("master.NetTestInterval")},
                                {QStringLiteral("old"), QStringLiteral("15")},
                                {QStringLiteral("new"), QStringLiteral("42")}}}));
    QCOMPARE(master.value(QStringLiteral("differs")).toArray(), QJsonArray());
    QVERIFY(master.value(QStringLiteral("duration_ms")).isDouble());
    QVERIFY(master.value(QStringLiteral("duration_ms")).toDouble() > 0);
    QVERIFY(!master.contains(QStringLiteral("error")));
}

void CliTest::diffComparesTwoProfiles_data() {
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("same keys in another order and spacing")
        << QByteArray(R"({"programator-profile": 1, "master": {"NetTestInterval": 15,
            "RoutePort": [1, 2, 3, 4, 5, 6, 7, 8]}})")
        << QByteArray(R"({"master":{"RoutePort":[1,2,3,4,5,6,7,8],"NetTestInterval":15},
            "programator-profile":1})")
        << 0 << QStringList();
    QTest::newRow("one table entry and one absent key")
        << QByteArray(R"({"programator-profile": 1, "master": {"NetTestInterval": 15,
            "RoutePort": [1, 2, 3, 4, 5, 6, 7, 8]}})")
        << QByteArray(R"({"programator-profile": 1, "master": {
            "RoutePort": [1, 2, 3, 44, 5, 6, 7, 8]}})")
        << 1
        << QStringList{QStringLiteral("master.NetTestInterval: \"15\" → \"(absent)\""),
                       QStringLiteral("master.RoutePort[3]: \"4\" → \"44\"")};
    // A secret that differs is named, its values are not shown.
    QTest::newRow("secret")
        << QByteArray(R"({"programator-profile": 1, "slave": {"SimPin": "1111"}})")
        << QByteArray(R"({"programator-profile": 1, "slave": {"SimPin": "2222"}})") << 1
        << QStringList{QStringLiteral("slave.SimPin: *** → ***")};
    // A secret only one file holds is hidden as well: its secrecy comes from the field, not
    // from a comparison of two values.
    QTest::newRow("secret in one file")
        << QByteArray(R"({"programator-profile": 1, "slave": {"SimPin": "1111"}})")
        << QByteArray(R"({"programator-profile": 1, "slave": {}})") << 1
        << QStringList{QStringLiteral("slave.SimPin: *** → ***")};
    // The odometer numbers travel only in the odometer layout, which keeps the password's
    // first character alone: a file serves devices of both layouts, so each field counts as
    // the layout that carries it whole.
    QTest::newRow("odometer number")
        << QByteArray(R"({"programator-profile": 1, "slave": {"Odometer": 4294967295}})")
        << QByteArray(R"({"programator-profile": 1, "slave": {"Odometer": 7}})") << 1
        << QStringList{QStringLiteral("slave.Odometer: \"4294967295\" → \"7\"")};
    // A table one file holds and the other does not: each entry, in the order of its index.
    QTest::newRow("table in one file")
        << QByteArray(R"({"programator-profile": 1, "encoder": {}})")
        << QByteArray(R"({"programator-profile": 1, "encoder": {
            "InputUsed": [true, false, true, false, true, false, true, false]}})")
        << 1
        << QStringList{QStringLiteral("encoder.InputUsed[0]: \"(absent)\" → \"true\""),
                       QStringLiteral("encoder.InputUsed[1]: \"(absent)\" → \"false\""),
                       QStringLiteral("encoder.InputUsed[2]: \"(absent)\" → \"true\""),
                       QStringLiteral("encoder.InputUsed[3]: \"(absent)\" → \"false\""),
                       QStringLiteral("encoder.InputUsed[4]: \"(absent)\" → \"true\""),
                       QStringLiteral("encoder.InputUsed[5]: \"(absent)\" → \"false\""),
                       QStringLiteral("encoder.InputUsed[6]: \"(absent)\" → \"true\""),
                       QStringLiteral("encoder.InputUsed[7]: \"(absent)\" → \"false\"")};
}

void CliTest::diffComparesTwoProfiles() {
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(int, exit);
    QFETCH(QStringList, lines);
    QVERIFY(SaveText(Path(QStringLiteral("a.json")), a));
    QVERIFY(SaveText(Path(QStringLiteral("b.json")), b));
    const CliRun run = RunCli(
        {QStringLiteral("diff"), Path(QStringLiteral("a.json")), Path(QStringLiteral("b.json"))});
    QVERIFY2(run.Exit == exit, qPrintable(Describe(run)));
    QCOMPARE(run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);

    // The same fields in the same order for scripts.
    const CliRun json = RunCli({QStringLiteral("diff"), QStringLiteral("--json"),
                                Path(QStringLiteral("a.json")), Path(QStringLiteral("b.json"))});
    QVERIFY2(json.Exit == exit, qPrintable(Describe(json)));
    const QJsonObject result = QJsonDocument::fromJson(json.Out.toUtf8()).object();
    QCOMPARE(result.value(QStringLiteral("differs")).toBool(), !lines.isEmpty());
    QStringList fields;
    for (const QJsonValue &entry : result.value(QStringLiteral("fields")).toArray()) {
        fields.append(entry.toObject().value(QStringLiteral("field")).toString());
    }
    QStringList keys;
    for (const QString &line : std::as_const(lines)) {
        keys.append(line.section(QLatin1Char(':'), 0, 0));
    }
    QCOMPARE(fields, keys);
}

void CliTest::severalPortsNeedFilesOfTheirOwn_data() {
    // %1 and %2: the two devices' ports by their own names; both simulators name their link
    // "ttyDEV", each in a directory of its own. %3 and %4: links "devA" and "devB" to them.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QString>("said");
    QTest::newRow("read without -o")
        << QStringList{QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("%3"),
                       QStringLiteral("--port"), QStringLiteral("%4")}
        << 2 << QStringLiteral("give -o DIR");
    QTest::newRow("read onto standard output")
        << QStringList{QStringLiteral("read"),   QStringLiteral("--port"), QStringLiteral("%3"),
                       QStringLiteral("--port"), QStringLiteral("%4"),     QStringLiteral("-o"),
                       QStringLiteral("-")}
        << 2 << QStringLiteral("give -o DIR");
    QTest::newRow("read, two ports of one name")
        << QStringList{QStringLiteral("read"),   QStringLiteral("--port"), QStringLiteral("%1"),
                       QStringLiteral("--port"), QStringLiteral("%2"),     QStringLiteral("-o"),
                       QStringLiteral("%d")}
        << 2 << QStringLiteral("Two ports named ttyDEV");
    QTest::newRow("trace, two ports of one name")
        << QStringList{QStringLiteral("verify"),  QStringLiteral("--port"),
                       QStringLiteral("%1"),      QStringLiteral("--port"),
                       QStringLiteral("%2"),      QStringLiteral("%p"),
                       QStringLiteral("--trace"), QStringLiteral("%d/line.trace")}
        << 2 << QStringLiteral("Two ports named ttyDEV");
    QTest::newRow("read into a directory")
        << QStringList{QStringLiteral("read"),   QStringLiteral("--port"), QStringLiteral("%3"),
                       QStringLiteral("--port"), QStringLiteral("%4"),     QStringLiteral("-o"),
                       QStringLiteral("%d")}
        << 0 << QString();
}

void CliTest::severalPortsNeedFilesOfTheirOwn() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exit);
    QFETCH(QString, said);
    DevSim first({QStringLiteral("--no-pace")});
    DevSim second({QStringLiteral("--no-pace")});
    QVERIFY(first.Start());
    QVERIFY(second.Start());
    // Tell the two devices apart by their master's network test interval (block byte 1).
    QString master = first.Block(QStringLiteral("master"));
    QVERIFY(second.SetBlock(QStringLiteral("master"), master.replace(2, 2, QStringLiteral("21"))));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::link(first.PortPath(), dir.filePath(QStringLiteral("devA"))));
    QVERIFY(QFile::link(second.PortPath(), dir.filePath(QStringLiteral("devB"))));
    const QString profilePath = Path(QStringLiteral("several.json"));
    QVERIFY(SaveText(profilePath, OneChangePerBlock()));
    for (QString &argument : arguments) {
        argument.replace(QLatin1String("%1"), first.PortPath())
            .replace(QLatin1String("%2"), second.PortPath())
            .replace(QLatin1String("%3"), dir.filePath(QStringLiteral("devA")))
            .replace(QLatin1String("%4"), dir.filePath(QStringLiteral("devB")))
            .replace(QLatin1String("%d"), dir.path())
            .replace(QLatin1String("%p"), profilePath);
    }

    const CliRun run = RunCli(arguments);
    QVERIFY2(run.Exit == exit, qPrintable(Describe(run)));
    QVERIFY2(run.Err.contains(said), qPrintable(Describe(run)));
    if (exit != 0) {
        QCOMPARE(first.Received(), QStringList());
        QCOMPARE(second.Received(), QStringList());
        QCOMPARE(
            QDir(dir.path())
                .entryList({QStringLiteral("*.json"), QStringLiteral("*.trace*")}, QDir::Files),
            QStringList());
        return;
    }
    // Each file is named after its port and the time of its read.
    const auto profileOf = [&](const QString &port) {
        const QStringList names = QDir(dir.path()).entryList({port + QStringLiteral("-*.json")});
        if (names.size() != 1 ||
            !QRegularExpression(QStringLiteral("^%1-\\d{8}T\\d{6}Z\\.json$").arg(port))
                 .match(names.constFirst())
                 .hasMatch()) {
            qWarning("profiles of %s: %s", qPrintable(port), qPrintable(names.join(u' ')));
            return QJsonObject();
        }
        return LoadJson(dir.filePath(names.constFirst()));
    };
    const QJsonObject a = profileOf(QStringLiteral("devA"));
    const QJsonObject b = profileOf(QStringLiteral("devB"));
    QCOMPARE(a.value(QStringLiteral("master")).toObject().value(QStringLiteral("NetTestInterval")),
             QJsonValue(15));
    QCOMPARE(b.value(QStringLiteral("master")).toObject().value(QStringLiteral("NetTestInterval")),
             QJsonValue(33));
}

void CliTest::newCodeIsSentEvenWhenNothingElseChanges_data() {
    QTest::addColumn<QStringList>("profileBlocks");
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<int>("exit");
    // The blocks that carry the new code, and so are written.
    QTest::addColumn<QStringList>("sent");
    const QString next = QStringLiteral("9F1D3B57");
    const QStringList all{QStringLiteral("encoder"), QStringLiteral("master"),
                          QStringLiteral("slave")};
    const QStringList bothUnits{QStringLiteral("encoder"), QStringLiteral("master")};
    QTest::newRow("profile the device already holds")
        << all << QStringList() << next << 0 << bothUnits;
    // The code travels only in the encoder and master writes; a profile of the slave alone
    // still gives both units their new code.
    QTest::newRow("profile of the slave alone")
        << QStringList{QStringLiteral("slave")} << QStringList() << next << 0 << bothUnits;
    QTest::newRow("--block master")
        << all << QStringList{QStringLiteral("--block"), QStringLiteral("master")} << next << 0
        << QStringList{QStringLiteral("master")};
    // No block of the run can carry the code: refused before anything is sent.
    QTest::newRow("--block slave")
        << all << QStringList{QStringLiteral("--block"), QStringLiteral("slave")} << next << 2
        << QStringList();
    // The current code again is no new code: nothing needs writing.
    QTest::newRow("new code equal to the current")
        << all << QStringList() << kFactoryCode << 0 << QStringList();
}

// A new access code must reach the device even when the profile changes no field, and a code
// cannot be read back: the output, the report and --json say it was sent, and no more.
void CliTest::newCodeIsSentEvenWhenNothingElseChanges() {
    QFETCH(QStringList, profileBlocks);
    QFETCH(QStringList, extra);
    QFETCH(QString, newCode);
    QFETCH(int, exit);
    QFETCH(QStringList, sent);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString profilePath = Path(QStringLiteral("same.json"));
    QVERIFY(SaveText(profilePath, SameAsDevice(profileBlocks)));
    const QString report = Path(QStringLiteral("same-report.json"));
    QFile::remove(report);
    const QMap<QString, QString> environment{{QStringLiteral("PROGRAMATOR_NEW_CODE"), newCode}};
    QStringList expectedWrites;
    for (const QString &block : sent) {
        expectedWrites.append(block + QStringLiteral("-write applied"));
    }

    CliRun run =
        RunCli(QStringList{QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                           profilePath, QStringLiteral("--report"), report} +
                   extra,
               environment);
    QVERIFY2(run.Exit == exit, qPrintable(Describe(run)));
    QVERIFY2(!run.Out.contains(newCode) && !run.Err.contains(newCode), qPrintable(Describe(run)));
    if (exit != 0) {
        QVERIFY2(run.Err.contains(QLatin1String("new access code")), qPrintable(Describe(run)));
        QCOMPARE(sim.Received(), QStringList());
        QVERIFY(!QFile::exists(report));
        return;
    }
    QCOMPARE(Writes(sim), expectedWrites);
    QCOMPARE(sim.Code(QStringLiteral("encoder")),
             sent.contains(QLatin1String("encoder")) ? newCode : kFactoryCode);
    QCOMPARE(sim.Code(QStringLiteral("gprs")),
             sent.contains(QLatin1String("master")) ? newCode : kFactoryCode);
    for (const QString &block : sent) {
        const QString prefix = sim.PortPath() + QLatin1Char(' ') + block + QStringLiteral(": ");
        QVERIFY2(run.Out.contains(prefix + QStringLiteral("verified\n")),
                 qPrintable(Describe(run)));
        QVERIFY2(run.Out.contains(prefix + QStringLiteral("new access code sent, not verified")),
                 qPrintable(Describe(run)));
    }
    QCOMPARE(run.Out.count(QLatin1String("new access code")), sent.size());
    const QJsonObject device =
        LoadJson(report).value(QStringLiteral("devices")).toArray().at(0).toObject();
    QCOMPARE(device.value(QStringLiteral("code_sent")).toArray(), QJsonArray::fromStringList(sent));
    QCOMPARE(device.value(QStringLiteral("result")).toString(), QStringLiteral("ok"));

    // The same for a script, on the device given back its factory codes.
    QVERIFY(sim.SetCode(QStringLiteral("encoder"), kFactoryCode));
    QVERIFY(sim.SetCode(QStringLiteral("gprs"), kFactoryCode));
    QVERIFY(sim.ClearReceived());
    run = RunCli(QStringList{QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                             profilePath, QStringLiteral("--json")} +
                     extra,
                 environment);
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    const QJsonObject result = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    QCOMPARE(CodeSentBlocks(result.value(QStringLiteral("blocks")).toObject()), sent);
    QCOMPARE(Writes(sim), expectedWrites);
}

void CliTest::stopBeforeReadBackIsNotReportedDone_data() {
    QTest::addColumn<bool>("json");
    QTest::newRow("lines") << false;
    QTest::newRow("--json") << true;
}

// A stop during the slave write lets its two frames go out and runs no read-back. Here the
// device ignores the frames (its code is another), so only a read-back could have told; the
// block must come out written but not verified, and the device's status must not be 0.
void CliTest::stopBeforeReadBackIsNotReportedDone() {
    QFETCH(bool, json);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString before = sim.Block(QStringLiteral("slave"));
    const QString profilePath = Path(QStringLiteral("stop.json"));
    QVERIFY(
        SaveText(profilePath, ToBytes(QJsonObject{{QStringLiteral("programator-profile"), 1},
                                                  {QStringLiteral("slave"),
                                                   QJsonObject{{QStringLiteral("GprsApn"),
                                                                QStringLiteral("zmiana.apn")}}}})));
    QStringList arguments{QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                          profilePath};
    if (json) {
        arguments.append(QStringLiteral("--json"));
    }
    QProcess cli;
    StartCli(cli, arguments, {{QStringLiteral("PROGRAMATOR_CODE"), QStringLiteral("0BADC0DE")}});
    QVERIFY(cli.waitForStarted());
    QVERIFY(WaitFor([&] { return Heard(sim).contains(QStringLiteral("slave-write-1 rejected")); },
                    30000));
    ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 130);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    const QString both = out + QStringLiteral("\n--- stderr:\n") + err;
    // Both frames went out, and nothing read the block back after them.
    QCOMPARE(Heard(sim), (QStringList{QStringLiteral("slave-read answered"),
                                      QStringLiteral("slave-read answered"),
                                      QStringLiteral("slave-write-1 rejected"),
                                      QStringLiteral("slave-write-2 rejected")}));
    QCOMPARE(sim.Block(QStringLiteral("slave")), before);
    if (json) {
        const QJsonObject result = QJsonDocument::fromJson(out.toUtf8()).object();
        QCOMPARE(result.value(QStringLiteral("exit")).toInt(-1), 130);
        QCOMPARE(result.value(QStringLiteral("stopped")).toBool(), true);
        QCOMPARE(result.value(QStringLiteral("blocks"))
                     .toObject()
                     .value(QStringLiteral("slave"))
                     .toObject()
                     .value(QStringLiteral("status"))
                     .toString(),
                 QStringLiteral("unverified"));
    } else {
        QVERIFY2(out.contains(sim.PortPath() + QStringLiteral(" slave: written, not verified")),
                 qPrintable(both));
        QVERIFY2(!out.contains(sim.PortPath() + QStringLiteral(" slave: written\n")),
                 qPrintable(both));
    }
}

// A read saved to a file can also be followed by a script: --json and -o together.
void CliTest::jsonAndFileTogether() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString output = Path(QStringLiteral("json-and-file.json"));
    QFile::remove(output);
    const CliRun run = RunCli({QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                               QStringLiteral("-o"), output, QStringLiteral("--json")});
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    const QJsonObject result = QJsonDocument::fromJson(run.Out.toUtf8()).object();
    const QJsonObject saved = LoadJson(output);
    QCOMPARE(saved.value(QStringLiteral("master"))
                 .toObject()
                 .value(QStringLiteral("NetTestInterval"))
                 .toInt(),
             15);
    QCOMPARE(saved, result.value(QStringLiteral("profile")).toObject());
    QCOMPARE(result.value(QStringLiteral("file")).toString(), output);
}

void CliTest::outputPathsAreCheckedBeforeAnythingIsSent_data() {
    // %s: the device's port; %w: a pattern that matches it; %p: a profile that changes every
    // block; %m: a directory that does not exist.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("read -o in a missing directory")
        << QStringList{QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("%s"),
                       QStringLiteral("-o"), QStringLiteral("%m/profile.json")}
        << QStringLiteral("%m/profile.json");
    QTest::newRow("report in a missing directory")
        << QStringList{QStringLiteral("write"),    QStringLiteral("--port"),
                       QStringLiteral("%s"),       QStringLiteral("%p"),
                       QStringLiteral("--report"), QStringLiteral("%m/report.csv")}
        << QStringLiteral("%m/report.csv");
    QTest::newRow("report in a missing directory, watching")
        << QStringList{QStringLiteral("write"),    QStringLiteral("%p"),
                       QStringLiteral("--watch"),  QStringLiteral("%w"),
                       QStringLiteral("--report"), QStringLiteral("%m/report.json")}
        << QStringLiteral("%m/report.json");
    QTest::newRow("trace in a missing directory, watching")
        << QStringList{QStringLiteral("write"),   QStringLiteral("%p"),
                       QStringLiteral("--watch"), QStringLiteral("%w"),
                       QStringLiteral("--trace"), QStringLiteral("%m/line.trace")}
        << QStringLiteral("%m");
    // Each device of a watch gets a profile of its own: without -o DIR they would have no place.
    QTest::newRow("read watching without -o")
        << QStringList{QStringLiteral("read"), QStringLiteral("--watch"), QStringLiteral("%w")}
        << QStringLiteral("give -o DIR");
}

void CliTest::outputPathsAreCheckedBeforeAnythingIsSent() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString profilePath = Path(QStringLiteral("paths.json"));
    QVERIFY(SaveText(profilePath, OneChangePerBlock()));
    const QString missing = Path(QStringLiteral("missing"));
    QVERIFY(!QFileInfo::exists(missing));
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("%s"), sim.PortPath())
            .replace(QLatin1String("%w"), sim.LinkDirectory() + QStringLiteral("/tty*"))
            .replace(QLatin1String("%p"), profilePath)
            .replace(QLatin1String("%m"), missing);
    };
    for (QString &argument : arguments) {
        argument = fill(argument);
    }

    const CliRun run = RunCli(arguments);
    QVERIFY2(run.Exit == 2, qPrintable(Describe(run)));
    QVERIFY2(run.Err.contains(fill(said)), qPrintable(Describe(run)));
    QCOMPARE(sim.Received(), QStringList());
    QVERIFY(!QFileInfo::exists(missing));
}

void CliTest::stoppedReadLeavesNoFile_data() {
    // %f: a file in an empty directory; %d: that directory.
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("-o FILE") << QStringList{QStringLiteral("-o"), QStringLiteral("%f")};
    QTest::newRow("-o DIR") << QStringList{QStringLiteral("-o"), QStringLiteral("%d")};
    QTest::newRow("-o FILE --json")
        << QStringList{QStringLiteral("-o"), QStringLiteral("%f"), QStringLiteral("--json")};
}

// A read stopped after its first block has read only part of the device: that part must not
// be kept as if it were the device's profile.
void CliTest::stoppedReadLeavesNoFile() {
    QFETCH(QStringList, extra);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (QString &argument : extra) {
        argument.replace(QLatin1String("%f"), dir.filePath(QStringLiteral("stopped.json")))
            .replace(QLatin1String("%d"), dir.path());
    }
    const QString trace = Path(QStringLiteral("stopped-read.trace"));
    QFile::remove(trace);
    // The device is held still, like a tracker slow to answer, so that the stop surely comes
    // while the first block's read waits for its reply.
    QCOMPARE(::kill(static_cast<pid_t>(sim.ProcessId()), SIGSTOP), 0);
    QProcess cli;
    StartCli(cli, QStringList{QStringLiteral("read"), QStringLiteral("--port"), sim.PortPath(),
                              QStringLiteral("--trace"), trace} +
                      extra);
    const bool requested = WaitFor(
        [&] {
            QFile file(trace);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains(" -> ");
        },
        4000);
    if (requested) {
        ::kill(static_cast<pid_t>(cli.processId()), SIGINT);
        QTest::qWait(100);
    }
    ::kill(static_cast<pid_t>(sim.ProcessId()), SIGCONT);
    QVERIFY(requested);
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 130);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    // The first block's reply came and was read; the stop then let no other block begin.
    QCOMPARE(Heard(sim), QStringList{QStringLiteral("encoder-read answered")});
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    if (extra.contains(QLatin1String("--json"))) {
        const QJsonObject result = QJsonDocument::fromJson(out.toUtf8()).object();
        QCOMPARE(result.value(QStringLiteral("stopped")).toBool(), true);
        QVERIFY2(result.value(QStringLiteral("exit")).toInt(0) != 0, qPrintable(out));
        QVERIFY2(!result.contains(QStringLiteral("profile")), qPrintable(out));
        QVERIFY2(!result.contains(QStringLiteral("file")), qPrintable(out));
    } else {
        QCOMPARE(out, QString());
    }
}

void CliTest::slaveWriteKeepsItsPausesOnTheLine() {
    // Paced at 9600 baud, as a device takes a frame in.
    DevSim sim;
    QVERIFY(sim.Start());
    const QString profile = Path(QStringLiteral("apn.json"));
    QVERIFY(SaveText(profile, R"({"programator-profile": 1, "slave": {"GprsApn": "paused.apn"}})"));
    // Only the two frames matter here, not the read-back.
    const CliRun run = RunCli({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                               profile, QStringLiteral("--no-verify")});
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    qint64 first = -1;
    qint64 second = -1;
    for (const QString &entry : sim.Received()) {
        const QString kind = entry.section(QLatin1Char(' '), 1, 1);
        if (kind == QLatin1String("slave-write-1")) {
            first = entry.section(QLatin1Char(' '), 0, 0).toLongLong();
        } else if (kind == QLatin1String("slave-write-2")) {
            second = entry.section(QLatin1Char(' '), 0, 0).toLongLong();
        }
    }
    QVERIFY2(first >= 0 && second >= 0, qPrintable(sim.Received().join(QLatin1Char(';'))));
    // From the end of frame 1 to the end of frame 2: the 1000 ms after frame 1, the 500 ms
    // between the exchanges, the 1000 ms before frame 2 and frame 2's own 152 bytes (158 ms).
    qInfo("frame 1 -> frame 2: %lld ms", second - first);
    QVERIFY2(second - first >= 2650 && second - first < 3300,
             qPrintable(QString::number(second - first)));
}

void CliTest::goodDeviceIsWrittenOnOneOpening_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("echoes on time") << QStringLiteral("none");
    // A loaded machine can hand a write's echo over after the frame has long left: the read
    // that follows must not take it for the first line of its own reply.
    QTest::newRow("late echoes") << QStringLiteral("late-echo");
}

void CliTest::goodDeviceIsWrittenOnOneOpening() {
    QFETCH(QString, fault);
    // Paced at 9600 baud: an echo comes once its frame has arrived, as on a line.
    DevSim sim;
    QVERIFY(sim.Start());
    QVERIFY(sim.SetFault(fault));
    const QString profile = Path(QStringLiteral("one-opening.json"));
    QVERIFY(SaveText(profile, OneChangePerBlock(QStringLiteral("held.apn"))));
    const QString trace = Path(QStringLiteral("one-opening-%1.trace").arg(fault));
    QFile::remove(trace);

    const CliRun run = RunCli({QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(),
                               profile, QStringLiteral("--trace"), trace});
    QVERIFY2(run.Exit == 0, qPrintable(Describe(run)));
    for (const char *block : {"encoder", "master", "slave"}) {
        QVERIFY2(run.Out.contains(QStringLiteral("%1: verified").arg(QLatin1String(block))),
                 qPrintable(Describe(run)));
    }
    QCOMPARE(Writes(sim), (QStringList{QStringLiteral("encoder-write applied"),
                                       QStringLiteral("master-write applied"),
                                       QStringLiteral("slave-write-1 applied"),
                                       QStringLiteral("slave-write-2 applied")}));

    // The job owns its port from its first exchange to its last: opened and closed once.
    const QList<TraceEntry> entries = TraceEntries(trace);
    QCOMPARE(CountEntries(entries, QStringLiteral("-- open ")), 1);
    QCOMPARE(CountEntries(entries, QStringLiteral("-- close ")), 1);
    QVERIFY(entries.constLast().What.startsWith(QLatin1String("-- close ")));
    // Nothing goes out after a written frame before the device's echo of it came back.
    int frames = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &what = entries.at(i).What;
        if (what.startsWith(QLatin1String("-> :09FF34")) ||
            what.startsWith(QLatin1String("-> :08FF34")) ||
            what.startsWith(QLatin1String("-> :08FF36"))) {
            ++frames;
            QCOMPARE(entries.value(i + 1).What, QStringLiteral("<- ") + what.mid(3));
        }
    }
    QCOMPARE(frames, 4);
}

// Between two exchanges of a job (here the half second between the slave write's two frames)
// the port stays locked: a program that tries to open it meanwhile is turned away, and gets it
// once the job has let it go.
void CliTest::noOtherProgramTakesThePortMidJob() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    const QString profile = Path(QStringLiteral("locked.json"));
    QVERIFY(SaveText(profile, R"({"programator-profile": 1, "slave": {"GprsApn": "locked.apn"}})"));
    const QString trace = Path(QStringLiteral("locked.trace"));
    QFile::remove(trace);
    QProcess cli;
    StartCli(cli, {QStringLiteral("write"), QStringLiteral("--port"), sim.PortPath(), profile,
                   QStringLiteral("--trace"), trace});
    // Tried only once the job has the port: before that, the other program would be first.
    QVERIFY(WaitFor(
        [&] { return CountEntries(TraceEntries(trace), QStringLiteral("-- open ")) > 0; }, 10000));
    QList<QDateTime> taken;
    int tries = 0;
    while (!cli.waitForFinished(20)) {
        // The same name, so the same lock as the job's.
        QSerialPort other(sim.PortPath());
        ++tries;
        if (other.open(QIODevice::ReadWrite)) {
            taken.append(QDateTime::currentDateTime());
            other.close();
        }
        QVERIFY2(tries < 1000, "the run did not end");
    }
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    QVERIFY2(tries >= 50, qPrintable(QString::number(tries)));
    const QList<TraceEntry> entries = TraceEntries(trace);
    QVERIFY(entries.constLast().What.startsWith(QLatin1String("-- close ")));
    const QDateTime released = entries.constLast().At;
    for (const QDateTime &at : std::as_const(taken)) {
        QVERIFY2(at >= released, qPrintable(at.toString(Qt::ISODateWithMs) + QStringLiteral(" < ") +
                                            released.toString(Qt::ISODateWithMs)));
    }
    QSerialPort after(sim.PortPath());
    QVERIFY(after.open(QIODevice::ReadWrite));
}

QTEST_GUILESS_MAIN(CliTest)
#include "tst_cli.moc"
