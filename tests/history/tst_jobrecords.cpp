// The records a command-line device job hands to the history, against a simulated device on a
// pseudo-terminal: each says what happened to the device, with a reason code that does not
// depend on the run's language, and the reason a reader is shown comes from that code in the
// reader's language.

#include "DevSim.h"
#include "DeviceJob.h"
#include "history/HistoryRecord.h"
#include "history/HistorySink.h"
#include "link/Frames.h"
#include "profile/ProfileReader.h"

#include <QSerialPort>
#include <QTest>
#include <QTranslator>

namespace {

// The history as the job sees it, keeping what it is handed.
class KeepingSink : public HistorySink {
public:
    const HistoryRun &Run() const override { return m_run; }
    void SetProblemHandler(std::function<void(const QString &)> handler) override {
        Q_UNUSED(handler)
    }
    void Start() override {}
    void Record(HistoryRecord record) override { Records.append(std::move(record)); }
    void Flush() override {}
    void Notify(std::function<void(const HistoryWriterSummary &)> done) override { done({}); }
    HistoryWriterSummary Finish() override { return {}; }

    QList<HistoryRecord> Records;

private:
    HistoryRun m_run;
};

} // namespace

class JobRecordsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordSaysWhatHappened_data();
    void recordSaysWhatHappened();
    void busyPortIsItsOwnReason();
    void readerSeesTheCodeInItsLanguage_data();
    void readerSeesTheCodeInItsLanguage();
};

void JobRecordsTest::recordSaysWhatHappened_data() {
    // "read", "write", "dry-run" or "restore:<telephone number the record names>"
    QTest::addColumn<QString>("job");
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("currentCode"); // empty: the factory code
    QTest::addColumn<QString>("newCode");     // empty: the current code
    QTest::addColumn<bool>("missingPort");
    QTest::addColumn<QString>("record"); // "block action outcome" of the first record
    QTest::addColumn<QString>("reasonCode");
    QTest::addColumn<bool>("codeSent");
    QTest::addColumn<int>("changes");
    QTest::addColumn<bool>("written"); // a write reached the device

    const QByteArray master = R"({"programator-profile": 1, "master": {"NetTestInterval": 42}})";
    const QByteArray slave = R"({"programator-profile": 1, "slave": {"GprsApn": "inny.apn"}})";
    QTest::newRow("no reply") << "read" << master << "silent"
                              << ""
                              << "" << false << "master read failed"
                              << "no-reply" << false << 0 << false;
    QTest::newRow("corrupt reply") << "read" << master << "bad-check"
                                   << ""
                                   << "" << false << "master read failed"
                                   << "corrupt-reply" << false << 0 << false;
    QTest::newRow("no such port") << "read" << master << ""
                                  << ""
                                  << "" << true << "master read failed"
                                  << "port-missing" << false << 0 << false;
    // The odometer layout keeps one character of the password.
    QTest::newRow("value refused")
        << "write" << QByteArray(R"({"programator-profile": 1, "slave": {"GprsPassword": "abc"}})")
        << ""
        << ""
        << "" << false << "slave write refused"
        << "value-refused" << false << 1 << false;
    QTest::newRow("code refused") << "write" << master << ""
                                  << ""
                                  << "12XY" << false << "master write refused"
                                  << "code-refused" << false << 1 << false;
    // A wrong access code: the device answers, and ignores the write.
    QTest::newRow("reads back differently") << "write" << master << ""
                                            << "0BADC0DE"
                                            << "" << false << "master write differs"
                                            << "differs" << false << 1 << true;
    // What a dry run would write is no change: the device still holds what it held.
    QTest::newRow("dry run") << "dry-run" << master << ""
                             << ""
                             << "" << false << "master read read"
                             << "" << false << 0 << false;
    QTest::newRow("dry run of a new code") << "dry-run" << master << ""
                                           << ""
                                           << "1A2B3C4D" << false << "master read read"
                                           << "" << false << 0 << false;
    // The code goes out with every master write; only a different one is a code sent.
    QTest::newRow("write with the device's code") << "write" << master << ""
                                                  << ""
                                                  << "" << false << "master write verified"
                                                  << "" << false << 1 << true;
    QTest::newRow("write with a new code") << "write" << master << ""
                                           << ""
                                           << "1A2B3C4D" << false << "master write verified"
                                           << "" << true << 1 << true;
    QTest::newRow("restore to another tracker") << "restore:+48999888777" << slave << ""
                                                << ""
                                                << "" << false << "slave restore refused"
                                                << "other-device" << false << 0 << false;
    QTest::newRow("restore to the record's tracker") << "restore:+48600100200" << slave << ""
                                                     << ""
                                                     << "" << false << "slave restore verified"
                                                     << "" << false << 1 << true;
}

void JobRecordsTest::recordSaysWhatHappened() {
    QFETCH(QString, job);
    QFETCH(QByteArray, profile);
    QFETCH(QString, fault);
    QFETCH(QString, currentCode);
    QFETCH(QString, newCode);
    QFETCH(bool, missingPort);
    QFETCH(QString, record);
    QFETCH(QString, reasonCode);
    QFETCH(bool, codeSent);
    QFETCH(int, changes);
    QFETCH(bool, written);
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    if (!fault.isEmpty()) {
        QVERIFY(sim.SetFault(fault));
    }
    QVERIFY(sim.ClearReceived());

    const Profile source = ProfileFromJson(profile);
    JobDescription description;
    description.Kind = job == QLatin1String("read") ? JobKind::Read : JobKind::Write;
    description.DryRun = job == QLatin1String("dry-run");
    description.Source = description.Kind == JobKind::Read ? nullptr : &source;
    description.Blocks = {source.Master ? BlockId::Master : BlockId::Slave};
    if (job.startsWith(QLatin1String("restore:"))) {
        description.Restore = true;
        description.Records = {{QStringLiteral("6f579c2b-5c5d-4033-8a28-c58402ea17e3"),
                                BlockId::Slave, job.section(QLatin1Char(':'), 1), QString()}};
    }
    KeepingSink sink;
    DeviceTask task;
    task.Port =
        missingPort ? sim.LinkDirectory() + QStringLiteral("/nothing-here") : sim.PortPath();
    task.Codes.Current = currentCode.isEmpty() ? FactoryAccessCode() : currentCode;
    task.Codes.New = newCode.isEmpty() ? task.Codes.Current : newCode;
    task.History = &sink;
    RunDeviceJob(description, task, {}, {});

    QCOMPARE(sink.Records.size(), 1);
    const HistoryRecord &got = sink.Records.constFirst();
    QCOMPARE(QStringList({BlockKey(got.Block), HistoryActionName(got.Action),
                          HistoryOutcomeName(got.Outcome)})
                 .join(QLatin1Char(' ')),
             record);
    QCOMPARE(got.ReasonCode, reasonCode);
    // A code comes with words for people; a success has neither.
    QCOMPARE(got.Reason.isEmpty(), reasonCode.isEmpty());
    QCOMPARE(got.CodeSent, codeSent);
    QCOMPARE(got.Changed.size(), changes);
    QCOMPARE(!sim.Writes().isEmpty(), written);
    // The recorder's JSON carries the code as scripts read it.
    QCOMPARE(HistoryRecordJson(got).value(QStringLiteral("reason_code")).toString(), reasonCode);
}

// Another program holding the port is a reason of its own, not a failed open in general.
void JobRecordsTest::busyPortIsItsOwnReason() {
    DevSim sim({QStringLiteral("--no-pace")});
    QVERIFY(sim.Start());
    QSerialPort holder(sim.PortPath());
    QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
    const Profile source =
        ProfileFromJson(R"({"programator-profile": 1, "master": {"NetTestInterval": 42}})");
    JobDescription description;
    description.Kind = JobKind::Write;
    description.Source = &source;
    description.Blocks = {BlockId::Master};
    KeepingSink sink;
    DeviceTask task;
    task.Port = sim.PortPath();
    task.Codes = {FactoryAccessCode(), FactoryAccessCode()};
    task.History = &sink;
    RunDeviceJob(description, task, {}, {});
    QCOMPARE(sink.Records.size(), 1);
    QCOMPARE(sink.Records.constFirst().ReasonCode, QStringLiteral("port-busy"));
}

void JobRecordsTest::readerSeesTheCodeInItsLanguage_data() {
    QTest::addColumn<QString>("catalogue"); // "" none: the texts as written (the window's)
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    // A Polish run's record, read in English: the code's words, not the run's.
    QTest::newRow("english reader, polish run") << "en"
                                                << "no-reply"
                                                << "Urządzenie nie odpowiedziało w ciągu 5000 ms."
                                                << "the device did not answer";
    QTest::newRow("english reader, refused code")
        << "en"
        << "code-refused"
        << "encoder.NewCode: kod musi mieć 8 cyfr szesnastkowych"
        << "the access code is not valid; nothing was sent";
    // An English run's record in the window, which speaks Polish.
    QTest::newRow("window, english run") << ""
                                         << "port-busy"
                                         << "Port /dev/ttyUSB0 is in use by another program."
                                         << "port jest używany przez inny program";
    QTest::newRow("polish reader") << "pl"
                                   << "other-device"
                                   << "d1 is the tracker +48111222333, and record ..."
                                   << "w urządzeniu jest inny nadajnik niż w rekordzie; nic nie "
                                      "wysłano";
    // Records made before codes were kept, or with a code this version does not know, show
    // their own words.
    QTest::newRow("no code") << "en"
                             << ""
                             << "Urządzenie nie odpowiedziało w ciągu 5000 ms."
                             << "Urządzenie nie odpowiedziało w ciągu 5000 ms.";
    QTest::newRow("code of a newer version") << "en"
                                             << "solar-flare"
                                             << "the sun was too bright"
                                             << "the sun was too bright";
}

void JobRecordsTest::readerSeesTheCodeInItsLanguage() {
    QFETCH(QString, catalogue);
    QFETCH(QString, code);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QTranslator translator;
    if (!catalogue.isEmpty()) {
        QVERIFY(translator.load(QStringLiteral(":/i18n/programator_") + catalogue));
        QVERIFY(QCoreApplication::installTranslator(&translator));
    }
    HistoryRecord record;
    record.Outcome = HistoryOutcome::Failed;
    record.Reason = stored;
    record.ReasonCode = code;
    const QString got = HistoryReasonShown(record);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(got, shown);
}

QTEST_GUILESS_MAIN(JobRecordsTest)
#include "tst_jobrecords.moc"
