// The wire trace of the real program: PROGRAMATOR_TRACE names the file, the real serial layer
// talks to the simulated device, and every command's lines land in the trace, named, with no
// access code, PIN or password in it. A file that cannot be opened is said once on stderr.

#include "DevSim.h"
#include "MessageBoxCatcher.h"
#include "app/Application.h"
#include "app/Unit1.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kPassword = QStringLiteral("Tajne#Haslo9");
const QString kPin = QStringLiteral("4321");
const QString kEncoderCode = QStringLiteral("7E3A9C51");
const QString kNewEncoderCode = QStringLiteral("6D4B2F80");
const QString kGprsCode = QStringLiteral("3C5E7A91");
const QString kNewMasterCode = QStringLiteral("9F1D3B57");
const QString kFactoryCode = QStringLiteral("52617384");

// Each secret as typed and as the hex of its bytes, in both cases.
QStringList SecretForms() {
    QStringList forms;
    for (const QString &secret : {kPassword, kPin, kEncoderCode, kNewEncoderCode, kGprsCode,
                                  kNewMasterCode, kFactoryCode}) {
        const QString hex = QString::fromLatin1(secret.toLatin1().toHex());
        forms << secret << secret.toLower() << hex << hex.toUpper();
    }
    forms.removeDuplicates();
    return forms;
}

} // namespace

class WireTraceE2eTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyCommandIsTracedWithoutSecrets();
    void unopenableTraceFileIsSaidAndTheProgramRuns();

private:
    QStringList Heard(DevSim &sim) {
        QStringList heard;
        for (const QString &entry : sim.Received()) {
            heard.append(entry.section(QLatin1Char(' '), 1, 1));
        }
        return heard;
    }
};

void WireTraceE2eTest::initTestCase() {
    qunsetenv("PROGRAMATOR_FACTORY_CODE");
}

void WireTraceE2eTest::everyCommandIsTracedWithoutSecrets() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tracePath = dir.filePath(QStringLiteral("line.trace"));
    // The basic layout: the whole password travels in the slave write and comes back in
    // every slave read.
    DevSim sim({QStringLiteral("--version"), QStringLiteral("20")});
    QVERIFY(sim.Start());
    QVERIFY(sim.SetCode(QStringLiteral("encoder"), kEncoderCode));
    QVERIFY(sim.SetCode(QStringLiteral("gprs"), kGprsCode));

    qputenv("PROGRAMATOR_TRACE", tracePath.toLocal8Bit());
    auto app = std::make_unique<Programator>();
    qunsetenv("PROGRAMATOR_TRACE");
    MessageBoxCatcher catcher;
    TForm1 &form1 = app->Form1();
    form1.Link().SetTiming({2500});
    form1.SetSlavePauses(50, 50);
    auto field = [&form1](const char *name) {
        return form1.findChild<QLineEdit *>(QLatin1String(name));
    };
    auto click = [&form1](const char *name) {
        form1.findChild<QPushButton *>(QLatin1String(name))->click();
    };
    auto lastLog = [&form1] {
        return form1.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))
            ->toPlainText()
            .split(QLatin1Char('\n'))
            .last();
    };
    field("Edit1")->setText(kEncoderCode);
    field("Edit2")->setText(kNewEncoderCode);
    field("Edit4")->setText(kGprsCode);
    field("Edit5")->setText(kNewMasterCode);

    click("Button1");
    QCOMPARE(lastLog(), QStringLiteral("Poprawnie odczytane dane GPS"));
    click("Button8");
    QCOMPARE(lastLog(), QStringLiteral("Poprawnie odczytane dane Master"));
    click("Button14");
    QCOMPARE(lastLog(), QStringLiteral("Poprawnie odczytane dane Slave"));
    app->State().Slave.SimPin = kPin;
    app->State().Slave.GprsPassword = kPassword;

    QVERIFY(sim.ClearReceived());
    click("Button2");
    QCOMPARE(lastLog(), QStringLiteral("Poprawnie zapisane dane GPS"));
    click("Button9");
    QCOMPARE(lastLog(), QStringLiteral("Poprawnie zapisane dane Master"));
    // Writes are not answered: let the device take each in before the next command.
    QTRY_COMPARE_WITH_TIMEOUT(Heard(sim), (QStringList{"encoder-write", "master-write"}), 5000);
    // The master write gave the GPRS unit the new code; the slave write carries the current.
    QVERIFY(sim.SetCode(QStringLiteral("gprs"), kGprsCode));
    click("Button15");
    QCOMPARE(lastLog(), QStringLiteral("Poprawnie zapisane dane Slave 2"));
    QTRY_COMPARE_WITH_TIMEOUT(Heard(sim).size(), 5, 5000);
    // The device holds the PIN and the password now and sends them back.
    click("Button14");
    QCOMPARE(lastLog(), QStringLiteral("Poprawnie odczytane dane Slave"));
    QCOMPARE(app->State().Slave.GprsPassword, kPassword);
    app.reset();

    QFile file(tracePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString trace = QString::fromUtf8(file.readAll());
    for (const QString &secret : SecretForms()) {
        QVERIFY2(!trace.contains(secret), qPrintable(secret));
    }
    QStringList meanings;
    for (const QString &line : trace.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("   = "))) {
            meanings.append(line.mid(5).section(QLatin1Char(';'), 0, 0));
        }
    }
    for (const char *expected :
         {"encoder/GPS read request", "echo of encoder/GPS read request", "encoder/GPS reply",
          "master read request", "master reply", "slave read request", "slave reply",
          "encoder/GPS write", "master write", "slave write frame 1/2", "slave write frame 2/2"}) {
        QVERIFY2(meanings.contains(QLatin1String(expected)), expected);
    }
    QVERIFY(trace.contains(QStringLiteral(" -- open ") + sim.PortPath() + QLatin1Char('\n')));
    QVERIFY(trace.contains(QStringLiteral(" -- close ") + sim.PortPath() + QLatin1Char('\n')));
    QVERIFY(trace.contains(QStringLiteral("slave reply; check ok; masked: PIN, password, check")));
}

void WireTraceE2eTest::unopenableTraceFileIsSaidAndTheProgramRuns() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString tracePath = dir.filePath(QStringLiteral("no-such-folder/line.trace"));
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PROGRAMATOR_TRACE"), tracePath);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PROGRAMATOR_APP_PATH), {});
    QVERIFY(program.waitForStarted(5000));
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT(
        (errors += program.readAllStandardError()).contains("running without a trace.\n"), 10000);
    // It keeps running, with its port window, and says nothing more about the trace.
    QTest::qWait(300);
    errors += program.readAllStandardError();
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(5000);
    QList<QByteArray> lines;
    for (const QByteArray &line : errors.split('\n')) {
        if (line.contains("PROGRAMATOR_TRACE")) {
            lines.append(line);
        }
    }
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(tracePath.toLocal8Bit()), lines.first().constData());
    QVERIFY(!QFile::exists(tracePath));
}

QTEST_MAIN(WireTraceE2eTest)
#include "tst_wiretrace_e2e.moc"
