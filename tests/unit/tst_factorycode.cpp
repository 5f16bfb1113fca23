// The factory default access code is a setting: this test runs with PROGRAMATOR_FACTORY_CODE
// set (see CMakeLists.txt), and every place that uses the code must follow it.

#include "link/Frames.h"
#include "slave/SlaveCodec.h"

#include <QTest>

class FactoryCodeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readRequestsCarryTheConfiguredCode();
    void slaveClosingCheckFollowsTheConfiguredCode();
};

void FactoryCodeTest::readRequestsCarryTheConfiguredCode() {
    QCOMPARE(qEnvironmentVariable("PROGRAMATOR_FACTORY_CODE"), QStringLiteral("0A0B0C0D"));
    QCOMPARE(FactoryAccessCode(), QStringLiteral("0A0B0C0D"));
    // 09 + FF + 33 + 0A + 0B + 0C + 0D = 0x169; the check is 0x100 - 0x69 = 0x97.
    QCOMPARE(ReadRequest(1), QByteArray(":09FF330A0B0C0D97\r"));
}

void FactoryCodeTest::slaveClosingCheckFollowsTheConfiguredCode() {
    const QString frame = BuildSlaveFrame(QString(256, u'0'), QStringLiteral("12345678"), 1);
    // 08 + FF + 36 + 0A + 0B + 0C + 0D = 0x16B; the closing check is 0x95.
    QCOMPARE(frame.right(2), QStringLiteral("95"));
}

QTEST_APPLESS_MAIN(FactoryCodeTest)
#include "tst_factorycode.moc"
