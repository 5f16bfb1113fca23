// The program's own command line, run as a real process: --help and --version answer on a
// console without any display, and every other start still opens the port window, Qt's own
// options included.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

namespace {

// An environment in which creating a window is impossible: no display, and the X11 platform
// plugin asked for by name, so an accidental QApplication aborts instead of quietly going
// offscreen.
QProcessEnvironment NoDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void otherArgumentsStillOpenThePortWindow_data();
    void otherArgumentsStillOpenThePortWindow();
};

void CommandLineTest::answersWithoutADisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    const QStringList help = {
        QStringLiteral("Usage:"), QStringLiteral("--version"), QStringLiteral("PROGRAMATOR_COM<n>"),
        QStringLiteral("PROGRAMATOR_FACTORY_CODE"), QStringLiteral("PROGRAMATOR_HISTORY")};
    const QStringList version = {QStringLiteral("programator " PROGRAMATOR_VERSION "\n")};
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << help;
    QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << help;
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << version;
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << version;
    // A Qt option next to --version must not send the start down the window path.
    QTest::newRow("Qt option, then --version")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"),
                       QStringLiteral("--version")}
        << version;
}

void CommandLineTest::answersWithoutADisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);

    QProcess process;
    process.setProcessEnvironment(NoDisplay());
    process.start(QStringLiteral(PROGRAMATOR_APP_PATH), arguments);
    QVERIFY(process.waitForFinished(10000));
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 0, qPrintable(err));
    for (const QString &text : expected) {
        QVERIFY2(out.contains(text), qPrintable(out));
    }
}

void CommandLineTest::otherArgumentsStillOpenThePortWindow_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platformVariable");

    QTest::newRow("no arguments") << QStringList{} << QStringLiteral("offscreen");
    // Qt's own option picks the platform here: the program must hand it to Qt, not refuse it.
    QTest::newRow("-platform offscreen")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} << QString();
}

void CommandLineTest::otherArgumentsStillOpenThePortWindow() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platformVariable);

    QProcessEnvironment env = NoDisplay();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platformVariable.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platformVariable);
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PROGRAMATOR_APP_PATH), arguments);
    QVERIFY(process.waitForStarted(5000));
    // The port window waits for the technician: the program is still there after a while
    // instead of having answered something and left.
    const bool ended = process.waitForFinished(2000);
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    process.kill();
    process.waitForFinished(5000);
    QVERIFY2(!ended,
             qPrintable(QStringLiteral("ended with %1: %2").arg(process.exitCode()).arg(err)));
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
