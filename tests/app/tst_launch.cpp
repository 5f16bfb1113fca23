// The window program as a technician gets it: one file, whether it runs where it was built or
// was copied alone to another folder. Once its port window is up it asks the system for the
// serial ports and opens its history store; the store's file appearing shows that both went
// well, and the program must then still be running.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class LaunchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portsAndHistoryOnceThePortWindowIsUp_data();
    void portsAndHistoryOnceThePortWindowIsUp();
};

void LaunchTest::portsAndHistoryOnceThePortWindowIsUp_data() {
    QTest::addColumn<bool>("copiedAway");
    QTest::newRow("where it was built") << false;
    QTest::newRow("copied alone to another folder") << true;
}

void LaunchTest::portsAndHistoryOnceThePortWindowIsUp() {
    QFETCH(bool, copiedAway);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = QStringLiteral(PROGRAMATOR_APP_PATH);
    if (copiedAway) {
        const QString copy = dir.filePath(QStringLiteral("bin/programator"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("bin")));
        QVERIFY(QFile::copy(path, copy));
        path = copy;
    }
    const QString store = dir.filePath(QStringLiteral("history.sqlite"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PROGRAMATOR_HISTORY"), store);
    // Its spool, should it make one, stays in the temporary folder too.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(path, {});
    QVERIFY(program.waitForStarted(5000));
    const bool settled = QTest::qWaitFor(
        [&] { return QFileInfo::exists(store) || program.state() != QProcess::Running; }, 20000);
    // A moment more: a program about to fail over what it just did would now be gone.
    QTest::qWait(200);
    const bool running = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(5000);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(settled && running,
             qPrintable(QStringLiteral("exit status %1: %2").arg(program.exitCode()).arg(errors)));
    QVERIFY(QFileInfo::exists(store));
}

QTEST_MAIN(LaunchTest)
#include "tst_launch.moc"
