// The device session on its own, without a window: every command ends in exactly one outcome
// (success, failure with its reason, or a refusal naming its field), and the outcome says what
// a command-line front end needs to choose its exit status.

#include "FakeSerialLink.h"
#include "Replies.h"
#include "link/Frames.h"
#include "session/DeviceSession.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace {

// Keeps each kind of callback in a list of its own, in order of arrival, so a test can check
// counts and order once the session call has returned. Order between different kinds is not kept.
class RecordingReporter : public SessionReporter {
public:
    // Empties only the log lines. The other lists keep growing while the reporter lives, so in a
    // test that reads and then writes they hold entries from both commands.
    void ClearLog() override { log.clear(); }
    void AddLogLine(const QString &line) override { log.append(line); }
    void PortBusy(const QString &reason) override { busy.append(reason); }
    void ConversionFailed(const ConversionError &error) override { errors.append(error); }
    void SlaveVersionChecked(bool matches) override { versionChecks.append(matches); }
    void Progress(int done, int total) override { progress.append({done, total}); }

    QStringList log;
    QStringList busy;
    QList<ConversionError> errors;
    QList<bool> versionChecks;
    QList<QPair<int, int>> progress;
};

using Status = CommandResult::Status;

} // namespace

class DeviceSessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void readOutcomes_data();
    void readOutcomes();
    void readOfAnotherPathOpensThatPath();
    void refusedWriteSendsNothingAndNamesTheField();
    void writeOutcomes_data();
    void writeOutcomes();
    void slaveWriteSendsBothFramesAndReportsProgress();
    void slaveWriteStopsWhenTheVersionChanged();
    void twoSessionsRunSideBySideOnTheirOwnThreads();

private:
    // Owned by the fixture: built in init() and freed in cleanup(), which Qt Test runs around each
    // test function and each data row, so no row sees state left by another.
    FakeSerialLink *m_link = nullptr;
    RecordingReporter *m_reporter = nullptr;
    ProgramState *m_state = nullptr;
    DeviceSession *m_session = nullptr;
};

// The session takes the link, the reporter and the state by reference, so those three have to
// exist before it and outlive it.
void DeviceSessionTest::init() {
    m_link = new FakeSerialLink;
    m_reporter = new RecordingReporter;
    m_state = new ProgramState;
    m_session = new DeviceSession(*m_link, *m_reporter, *m_state);
    m_session->Exchange().SetTiming({150});
    // An empty pause function makes the pauses the session asks for cost no test time.
    m_session->SetPause([](int) {});
}

// Frees in the reverse order of init(): the session goes first because it was given references to
// the other three. Qt Test calls this after a failed check too.
void DeviceSessionTest::cleanup() {
    delete m_session;
    delete m_state;
    delete m_reporter;
    delete m_link;
}

// Block and status travel as plain int, which Qt Test can already store in a column;
// readOutcomes() casts them back. An answer list starts with the request itself, as the line
// echoes it, followed by the device's reply if there is one.
void DeviceSessionTest::readOutcomes_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<QList<QByteArray>>("answer");
    QTest::addColumn<bool>("failOpen");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("portUnavailable");
    QTest::addColumn<QString>("reasonHas");

    const auto ok = static_cast<int>(Status::Success);
    const auto failure = static_cast<int>(Status::Failure);
    QTest::newRow("encoder read") << 1 << QList<QByteArray>{ReadRequest(1), replies::Encoder()}
                                  << false << ok << false << QString();
    QTest::newRow("master read") << 2 << QList<QByteArray>{ReadRequest(2), replies::Master()}
                                 << false << ok << false << QString();
    QTest::newRow("slave read") << 3 << QList<QByteArray>{ReadRequest(3), replies::Slave()} << false
                                << ok << false << QString();
    QTest::newRow("silent device") << 1 << QList<QByteArray>{} << false << failure << false
                                   << QStringLiteral("nie odpowiedziało");
    // The echoed request must not count as a reply, so this row expects the same reason as a
    // device that sends nothing.
    QTest::newRow("echo only") << 2 << QList<QByteArray>{ReadRequest(2)} << false << failure
                               << false << QStringLiteral("nie odpowiedziało");
    // Here a reply does arrive after the echo, so the reason has to differ from the one for
    // silence.
    QTest::newRow("wrong check digits")
        << 1
        << QList<QByteArray>{ReadRequest(1), QByteArray(":09FF3314030101280201020F3C3C2D7E0200\r")}
        << false << failure << false << QStringLiteral("uszkodzona");
    // The one row that expects PortUnavailable. It keeps a port that would not open apart from a
    // device that stayed silent, though both are a Failure.
    QTest::newRow("port busy") << 3 << QList<QByteArray>{} << true << failure << true
                               << QStringLiteral("Urządzenie nie istnieje.");
}

void DeviceSessionTest::readOutcomes() {
    QFETCH(int, block);
    QFETCH(QList<QByteArray>, answer);
    QFETCH(bool, failOpen);
    QFETCH(int, status);
    QFETCH(bool, portUnavailable);
    QFETCH(QString, reasonHas);
    m_link->AnswerEachSendWith(answer);
    m_link->failOpen = failOpen;
    const ProgramState before = *m_state;

    const CommandResult result = m_session->Read(static_cast<BlockId>(block));

    QCOMPARE(static_cast<int>(result.Outcome), status);
    QCOMPARE(result.Ok(), status == static_cast<int>(Status::Success));
    QCOMPARE(result.PortUnavailable, portUnavailable);
    QVERIFY2(result.Reason.contains(reasonHas), qPrintable(result.Reason));
    QCOMPARE(m_reporter->busy.size(), failOpen ? 1 : 0);
    if (!result.Ok()) {
        // A failed read leaves the record as it was.
        QVERIFY(m_state->Encoder == before.Encoder);
        QVERIFY(m_state->Master == before.Master);
        QVERIFY(m_state->Slave == before.Slave);
        // The caption is held beside the Slave record, not in it, so the comparison above would
        // miss a change to it.
        QCOMPARE(m_state->SlaveVersionCaption, before.SlaveVersionCaption);
    }
    // The window's log lines stay those of the read: start, then the one result line.
    QCOMPARE(m_reporter->log.size(), failOpen ? 1 : 2);
}

void DeviceSessionTest::readOfAnotherPathOpensThatPath() {
    m_session->Exchange().DevicePath = QStringLiteral("/dev/ttyUSB7");
    m_link->AnswerEachSendWith({ReadRequest(2), replies::Master()});
    QVERIFY(m_session->Read(BlockId::Master).Ok());
    QCOMPARE(m_link->lastDevice, QStringLiteral("/dev/ttyUSB7"));
    // A value from the reply shows that the read was completed on the new path, not merely that
    // the path was opened.
    QCOMPARE(m_state->Master.NetTestInterval, QStringLiteral("15"));
}

void DeviceSessionTest::refusedWriteSendsNothingAndNamesTheField() {
    m_link->AnswerEachSendWith({ReadRequest(2), replies::Master()});
    QVERIFY(m_session->Read(BlockId::Master).Ok());
    // The preparing read has itself opened the port and sent bytes. Clearing the list and noting
    // the open count lets the checks below see only what the write does.
    m_link->sent.clear();
    const int opens = m_link->openCount;
    // 70000 is above 65535, the highest port number. The other values come from the reply just
    // read, so the refusal should point at this entry, index 3.
    m_state->Master.RoutePort[3] = QStringLiteral("70000");

    const CommandResult result =
        m_session->Write(BlockId::Master, {FactoryAccessCode(), FactoryAccessCode()});

    QCOMPARE(result.Outcome, Status::Refusal);
    QVERIFY(result.Error.has_value());
    // Both optionals are checked before they are dereferenced below; a failed QVERIFY leaves the
    // test at once.
    QVERIFY(result.Error->Field().has_value());
    QCOMPARE(FieldKey(*result.Error->Field()), QStringLiteral("master.RoutePort[3]"));
    QCOMPARE(m_reporter->errors.size(), 1);
    QCOMPARE(m_link->openCount, opens);
    QVERIFY(m_link->sent.isEmpty());
}

// Block 3 has no row here because its write first does a verification read and is covered by tests
// of its own.
void DeviceSessionTest::writeOutcomes_data() {
    QTest::addColumn<int>("block");
    QTest::addColumn<bool>("failSend");
    QTest::addColumn<bool>("failOpen");
    QTest::addColumn<int>("status");
    const auto ok = static_cast<int>(Status::Success);
    const auto failure = static_cast<int>(Status::Failure);
    QTest::newRow("encoder written") << 1 << false << false << ok;
    QTest::newRow("master written") << 2 << false << false << ok;
    QTest::newRow("encoder send fails") << 1 << true << false << failure;
    QTest::newRow("master port busy") << 2 << false << true << failure;
}

void DeviceSessionTest::writeOutcomes() {
    QFETCH(int, block);
    QFETCH(bool, failSend);
    QFETCH(bool, failOpen);
    QFETCH(int, status);
    const auto id = static_cast<BlockId>(block);
    // Any block other than 1 gets the master reply, so a row for block 3 would need this choice
    // extended.
    m_link->AnswerEachSendWith(
        {ReadRequest(block), block == 1 ? replies::Encoder() : replies::Master()});
    QVERIFY(m_session->Read(id).Ok());
    // The faults are set only after the read has succeeded, otherwise they would break the
    // preparation. With no answers queued, the success rows also show that these writes finish
    // without a reply.
    m_link->AnswerEachSendWith({});
    m_link->failSend = failSend;
    m_link->failOpen = failOpen;

    const CommandResult result = m_session->Write(id, {FactoryAccessCode(), FactoryAccessCode()});

    QCOMPARE(static_cast<int>(result.Outcome), status);
    QCOMPARE(result.PortUnavailable, failOpen);
    // The reason is empty exactly when the command succeeded, so each failure row must carry a
    // text.
    QCOMPARE(result.Reason.isEmpty(), result.Ok());
}

void DeviceSessionTest::slaveWriteSendsBothFramesAndReportsProgress() {
    m_link->AnswerEachSendWith({ReadRequest(3), replies::Slave()});
    QVERIFY(m_session->Read(BlockId::Slave).Ok());
    QCOMPARE(m_state->SlaveVersionCaption, QStringLiteral("Wersja: FF"));
    QVERIFY(m_session->IsOdometerLayout());
    // The verification read is answered; the frames are not (writes get no reply).
    m_link->AnswerEachSendWith({});
    // The whole request is compared, so only an exact read request for block 3 is answered, with
    // the echo first and the reply after it.
    m_link->onSend = [this](const QByteArray &bytes) {
        if (bytes == ReadRequest(3)) {
            m_link->FeedLater({ReadRequest(3), replies::Slave()});
        }
    };
    m_link->sends.clear();

    const CommandResult result = m_session->Write(BlockId::Slave, {FactoryAccessCode(), {}});

    QVERIFY2(result.Ok(), qPrintable(result.Reason));
    QCOMPARE(m_reporter->versionChecks, QList<bool>{true});
    QStringList frames;
    // Picks the write frames out by their prefix and takes the four characters at positions 15 to
    // 18. The expected list then demands exactly two such frames, 4000 before 4040; a missing,
    // extra or swapped frame fails.
    for (const QByteArray &send : m_link->sends) {
        if (send.startsWith(":08FF36")) {
            frames.append(QString::fromLatin1(send.mid(15, 4)));
        }
    }
    QCOMPARE(frames, (QStringList{QStringLiteral("4000"), QStringLiteral("4040")}));
    // constFirst() and constLast() need a non-empty list, hence this check first. Progress must
    // start at 0 done and end with done equal to total; the steps between are not checked.
    QVERIFY(!m_reporter->progress.isEmpty());
    QCOMPARE(m_reporter->progress.constFirst().first, 0);
    QCOMPARE(m_reporter->progress.constLast().first, m_reporter->progress.constLast().second);
}

void DeviceSessionTest::slaveWriteStopsWhenTheVersionChanged() {
    m_link->AnswerEachSendWith({ReadRequest(3), replies::Slave()});
    QVERIFY(m_session->Read(BlockId::Slave).Ok());
    // Another device (version 20) answers the verification read.
    m_link->AnswerEachSendWith(
        {ReadRequest(3), replies::Slave(replies::SlaveBlock(QStringLiteral("20")))});
    m_link->sends.clear();

    const CommandResult result = m_session->Write(BlockId::Slave, {FactoryAccessCode(), {}});

    QCOMPARE(result.Outcome, Status::Failure);
    QVERIFY(!result.PortUnavailable);
    QCOMPARE(m_reporter->versionChecks, QList<bool>{false});
    QCOMPARE(m_reporter->log.constLast(), QStringLiteral("Programowanie przerwane"));
    // The sends also hold the verification request, so the loop looks for the write prefix instead
    // of expecting an empty list.
    for (const QByteArray &send : m_link->sends) {
        QVERIFY(!send.startsWith(":08FF36"));
    }
}

// The silent side is given 1500 and the answering side 2000, so an answering side that ran out its
// own wait would finish last and fail the final comparison.
void DeviceSessionTest::twoSessionsRunSideBySideOnTheirOwnThreads() {
    // Each session waits in its own thread's event loop: a silent device on one thread does
    // not hold up a read on the other.
    struct Side {
        // Each thread writes only its own Side, and the test reads them after both waits have
        // returned, so no lock is needed.
        CommandResult result;
        qint64 finishedAtMs = 0;
    };
    Side silent;
    Side answering;
    QElapsedTimer clock;
    clock.start();
    // Link, reporter, state and session are built inside the call, so they belong to the thread
    // that runs it and the fixture's own objects stay out of it. Only the clock is shared; it is
    // started before the threads and just read by them.
    const auto run = [&clock](Side &side, bool answers) {
        FakeSerialLink link;
        RecordingReporter reporter;
        ProgramState state;
        DeviceSession session(link, reporter, state);
        session.Exchange().SetTiming({answers ? 2000 : 1500});
        if (answers) {
            link.AnswerEachSendWith({ReadRequest(1), replies::Encoder()});
        }
        side.result = session.Read(BlockId::Encoder);
        side.finishedAtMs = clock.elapsed();
    };
    QThread *first = QThread::create([&] { run(silent, false); });
    QThread *second = QThread::create([&] { run(answering, true); });
    first->start();
    second->start();
    // Waits at most 10 seconds per thread. The results may be read and the threads deleted only
    // once they have finished.
    QVERIFY(first->wait(10000));
    QVERIFY(second->wait(10000));
    delete first;
    delete second;
    QCOMPARE(silent.result.Outcome, Status::Failure);
    QVERIFY2(answering.result.Ok(), qPrintable(answering.result.Reason));
    QVERIFY2(answering.finishedAtMs < silent.finishedAtMs,
             "the answering device did not wait for the silent one");
}

// Provides a QCoreApplication without any GUI, which the sessions' event loops need; an APPLESS
// main would create none.
QTEST_GUILESS_MAIN(DeviceSessionTest)
#include "tst_devicesession.moc"
