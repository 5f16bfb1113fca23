#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QTest>

class FramesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void appendLrc_data();
    void appendLrc();
    void appendLrcRefusesNonHexPair();
    void readRequestsByteForByte_data();
    void readRequestsByteForByte();
    void replyIntegrity_data();
    void replyIntegrity();
    void replyBytesCountFromTheFirstHeaderByte_data();
    void replyBytesCountFromTheFirstHeaderByte();
};

void FramesTest::appendLrc_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("lrc");
    QTest::newRow("0102") << "0102"
                          << "FD";
    QTest::newRow("sum to 256") << "FF01"
                                << "00";
    QTest::newRow("single byte") << "0A"
                                 << "F6";
    QTest::newRow("trailing digit ignored") << "123"
                                            << "EE";
    QTest::newRow("header only") << "09FF33"
                                 << "C5";
    QTest::newRow("lowercase counts by value") << "0a"
                                               << "F6";
    QTest::newRow("empty") << ""
                           << "00";
}

void FramesTest::appendLrc() {
    QFETCH(QString, body);
    QFETCH(QString, lrc);
    QCOMPARE(AppendLrc(body), lrc);
}

void FramesTest::appendLrcRefusesNonHexPair() {
    QVERIFY_THROWS_EXCEPTION(ConversionError, AppendLrc(QStringLiteral("09FFZZ")));
}

void FramesTest::readRequestsByteForByte_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    // The fixed requests always carry the factory default code, never a field's text.
    QTest::newRow("encoder/GPS") << 1 << QByteArray(":09FF33526173841B\r");
    QTest::newRow("master") << 2 << QByteArray(":08FF33526173841C\r");
    QTest::newRow("slave") << 3 << QByteArray(":08FF35526173841A\r");
}

void FramesTest::readRequestsByteForByte() {
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    const QByteArray request = ReadRequest(kind);
    QCOMPARE(request.size(), 18);
    QCOMPARE(request, bytes);
    QVERIFY(request.toHex().toUpper().startsWith("3A303946463333") == (kind == 1));
}

static QString Reply(const QString &bodyWithoutCheck) {
    return bodyWithoutCheck + AppendLrc(bodyWithoutCheck) + QLatin1Char('\r');
}

void FramesTest::replyIntegrity_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("intact");
    const QString encoderBody = QStringLiteral("09FF33") + QString(28, QLatin1Char('0'));
    QTest::newRow("encoder intact") << Reply(encoderBody) << 1 << true;
    QTest::newRow("encoder lowercase")
        << Reply(QStringLiteral("09ff33") + QString(28, u'a')) << 1 << true;
    QTest::newRow("encoder one byte short") << Reply(encoderBody.left(32)) << 1 << false;
    QTest::newRow("wrong check") << encoderBody + QStringLiteral("00\r") << 1 << false;
    QTest::newRow("empty reply") << QStringLiteral("\r") << 1 << false;
    QTest::newRow("odd digit count") << Reply(encoderBody).insert(4, u'0') << 1 << false;
    QString nonHex = Reply(encoderBody);
    nonHex[10] = u'G';
    QTest::newRow("non-hex digit") << nonHex << 1 << false;
    const QString masterBody = QStringLiteral("08FF33") + QString(114, u'1');
    QTest::newRow("master intact") << Reply(masterBody) << 2 << true;
    QTest::newRow("master 60 characters")
        << Reply(QStringLiteral("08FF33") + QString(52, u'0')) << 2 << false;
    const QString slaveBody = QStringLiteral("08FF35") + QString(256, u'2');
    QTest::newRow("slave intact") << Reply(slaveBody) << 3 << true;
    QTest::newRow("slave short") << Reply(slaveBody.left(260)) << 3 << false;
}

void FramesTest::replyIntegrity() {
    QFETCH(QString, reply);
    QFETCH(int, kind);
    QFETCH(bool, intact);
    QCOMPARE(CheckReplyIntegrity(reply, kind), intact);
}

// Every decoder reads its bytes through this one rule, so an origin off by one here would
// shift every field of every block.
void FramesTest::replyBytesCountFromTheFirstHeaderByte_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("bytes");
    const QString reply = QStringLiteral("09FF33a1B2c3\r");
    QTest::newRow("byte 0 is the first header byte") << reply << 0 << 1 << QStringLiteral("09");
    QTest::newRow("byte 3 follows the header") << reply << 3 << 1 << QStringLiteral("a1");
    QTest::newRow("a run keeps its digits as they stand")
        << reply << 3 << 3 << QStringLiteral("a1B2c3");
    QTest::newRow("the CR stands as it is") << reply << 6 << 1 << QStringLiteral("\r");
    QTest::newRow("a run cut short by the end") << reply << 5 << 4 << QStringLiteral("c3\r");
    QTest::newRow("past the end") << reply << 7 << 1 << QString();
    QTest::newRow("no reply") << QString() << 0 << 1 << QString();
    QTest::newRow("half a pair at the end")
        << QStringLiteral("09F") << 1 << 1 << QStringLiteral("F");
}

void FramesTest::replyBytesCountFromTheFirstHeaderByte() {
    QFETCH(QString, reply);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(QString, bytes);
    QCOMPARE(ReplyBytes(reply, first, count), bytes);
}

QTEST_APPLESS_MAIN(FramesTest)
#include "tst_frames.moc"
