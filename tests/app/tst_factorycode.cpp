// The factory default access code is a setting: this test runs with PROGRAMATOR_FACTORY_CODE
// set (see CMakeLists.txt), and every place that uses the code must follow it: the read
// requests, the slave frames' closing check, and the access-code fields the writes start from.

#include "FakeSerialLink.h"
#include "Replies.h"
#include "app/Application.h"
#include "app/Unit1.h"
#include "link/Frames.h"
#include "slave/SlaveCodec.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class FactoryCodeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readRequestsCarryTheConfiguredCode();
    void slaveClosingCheckFollowsTheConfiguredCode();
    void writesStartFromTheConfiguredCode_data();
    void writesStartFromTheConfiguredCode();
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

void FactoryCodeTest::writesStartFromTheConfiguredCode_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("write");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("header");
    QTest::newRow("Zapis") << "Button1"
                           << "Button2" << 1 << replies::Encoder() << "09FF34";
    QTest::newRow("Zapis master") << "Button8"
                                  << "Button9" << 2 << replies::Master() << "08FF34";
}

// A device still on the configured factory code must take a write without any code typed in.
void FactoryCodeTest::writesStartFromTheConfiguredCode() {
    QFETCH(QString, read);
    QFETCH(QString, write);
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(QString, header);
    auto link = std::make_unique<FakeSerialLink>();
    FakeSerialLink &fake = *link;
    Programator app(std::move(link));
    TForm1 &form = app.Form1();
    form.Link().SetTiming({150});
    for (const char *name : {"Edit1", "Edit2", "Edit4", "Edit5"}) {
        QCOMPARE(form.findChild<QLineEdit *>(QLatin1String(name))->text(),
                 QStringLiteral("0A0B0C0D"));
    }

    fake.AnswerEachSendWith({ReadRequest(kind), reply});
    form.findChild<QPushButton *>(read)->click();
    fake.AnswerEachSendWith({});
    fake.sends.clear();
    form.findChild<QPushButton *>(write)->click();
    QCOMPARE(fake.sends.size(), 2);
    const QString frame = QString::fromLatin1(fake.sends.first());
    // The current code right after the header, the new code just before the check digits.
    QVERIFY2(frame.startsWith(QLatin1Char(':') + header + QStringLiteral("0A0B0C0D")),
             qPrintable(frame));
    QCOMPARE(frame.chopped(2).right(8), QStringLiteral("0A0B0C0D"));
    QCOMPARE(fake.sends.last(), QByteArray("\r"));
}

QTEST_MAIN(FactoryCodeTest)
#include "tst_factorycode.moc"
