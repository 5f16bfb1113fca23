// The window program as built: the serial port's libraries, Qt SQL and SQLite are not among
// the libraries it needs to start (they made up most of its launch), and it takes them, with
// the module that holds the port and the history, once its port window is on the screen.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

namespace {

// The libraries the program names as needed (DT_NEEDED), as readelf lists them.
QStringList NeededLibraries(const QString &program, QString *problem) {
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty()) {
        *problem = QStringLiteral("readelf not found");
        return {};
    }
    QProcess process;
    process.start(readelf, {QStringLiteral("-d"), program});
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        *problem = QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    QStringList needed;
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("(NEEDED)"))) {
            needed.append(line.section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0));
        }
    }
    if (needed.isEmpty()) {
        *problem = QStringLiteral("no needed library listed:\n") + out;
    }
    return needed;
}

} // namespace

class LateLoadingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void notNeededToStart_data();
    void notNeededToStart();
    void loadedOnceThePortWindowIsUp_data();
    void loadedOnceThePortWindowIsUp();
};

void LateLoadingTest::notNeededToStart_data() {
    QTest::addColumn<QString>("library");
    QTest::newRow("serial port") << QStringLiteral("libQt6SerialPort.so");
    QTest::newRow("Qt SQL") << QStringLiteral("libQt6Sql.so");
    QTest::newRow("SQLite") << QStringLiteral("libsqlite3.so");
}

void LateLoadingTest::notNeededToStart() {
#ifndef Q_OS_LINUX
    QSKIP("The needed libraries are read off an ELF file.");
#endif
    QFETCH(QString, library);
    QString problem;
    const QStringList needed = NeededLibraries(QStringLiteral(PROGRAMATOR_APP_PATH), &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The widgets are needed, or the listing read nothing.
    QVERIFY2(needed.join(QLatin1Char(' ')).contains(QStringLiteral("libQt6Widgets.so")),
             qPrintable(needed.join(QLatin1Char(' '))));
    for (const QString &name : needed) {
        QVERIFY2(!name.startsWith(library), qPrintable(name));
    }
}

void LateLoadingTest::loadedOnceThePortWindowIsUp_data() {
    QTest::addColumn<QString>("library");
    QTest::newRow("the module") << QStringLiteral("/programator-devices");
    QTest::newRow("serial port") << QStringLiteral("/libQt6SerialPort.so");
    QTest::newRow("Qt SQL") << QStringLiteral("/libQt6Sql.so");
}

void LateLoadingTest::loadedOnceThePortWindowIsUp() {
#ifndef Q_OS_LINUX
    QSKIP("The loaded libraries are read off /proc.");
#endif
    QFETCH(QString, library);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(PROGRAMATOR_APP_PATH), {});
    QVERIFY(program.waitForStarted(5000));
    const QString maps = QStringLiteral("/proc/%1/maps").arg(program.processId());
    const auto loaded = [&] {
        QFile file(maps);
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(library.toLocal8Bit());
    };
    // A module that cannot be loaded ends the program; one loaded is there for good.
    const bool settled =
        QTest::qWaitFor([&] { return loaded() || program.state() != QProcess::Running; }, 20000);
    const bool running = program.state() == QProcess::Running;
    const bool found = running && loaded();
    program.kill();
    program.waitForFinished(5000);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(settled && running && found, qPrintable(errors));
}

QTEST_MAIN(LateLoadingTest)
#include "tst_lateloading.moc"
