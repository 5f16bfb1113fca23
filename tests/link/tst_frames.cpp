/*
 * Checks how text on a serial line and the bytes it stands for turn into each other: the check
 * digits that close a line, the fixed read requests, the test that a reply is intact, and the
 * cutting of bytes and blocks out of it. Nearly all of it is table-driven: a _data slot fills rows
 * of input and expected output, and the slot it belongs to runs once per row. No state passes
 * between slots. Reply texts here carry no leading colon, while frame lines and requests start
 * with one.
 */
#include "link/Frames.h"
#include "link/TextHelpers.h"

#include <QTest>

// Qt Test pairs a test slot with its data slot purely by name, so renaming one without the other
// leaves QFETCH without its columns. Q_OBJECT in a .cpp file is also why the generated .moc is
// included at the end.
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
    void lineBytesReadEachPairOnce_data();
    void lineBytesReadEachPairOnce();
    void lineBytesKeepTheirSpelling_data();
    void lineBytesKeepTheirSpelling();
    void frameLineEndsInTheCheckOfItsBytes_data();
    void frameLineEndsInTheCheckOfItsBytes();
    void replyBlockStartsAtTheBlocksFirstByte_data();
    void replyBlockStartsAtTheBlocksFirstByte();
};

// The check is the two's complement of the byte sum modulo 256: 01 + 02 = 03 gives FD, and FF + 01
// = 256 wraps to 00.
void FramesTest::appendLrc_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("lrc");
    QTest::newRow("0102") << "0102"
                          << "FD";
    QTest::newRow("sum to 256") << "FF01"
                                << "00";
    QTest::newRow("single byte") << "0A"
                                 << "F6";
    // Whole pairs alone count: 12 hex is 18, and 256 - 18 = 238 is EE, so the lone 3 adds nothing.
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
    // AppendLrc returns just the two check digits, not the body with them added; joining the two
    // is left to the caller, as Reply does.
    QCOMPARE(AppendLrc(body), lrc);
}

// A pair that is not hex throws even after good pairs, whereas LineBytes keeps such a pair and
// marks it damaged.
void FramesTest::appendLrcRefusesNonHexPair() {
    QVERIFY_THROWS_EXCEPTION(ConversionError, AppendLrc(QStringLiteral("09FFZZ")));
}

void FramesTest::readRequestsByteForByte_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    // The fixed requests always carry the factory default code, never a field's text.
    QTest::newRow("encoder/GPS") << 1 << QByteArray(":09FF33526173841B\r");
    // The first byte is one lower than in kind 1, so the check is one higher, 1C after 1B. Kind 3
    // then adds two with its 35, which brings the check down to 1A.
    QTest::newRow("master") << 2 << QByteArray(":08FF33526173841C\r");
    QTest::newRow("slave") << 3 << QByteArray(":08FF35526173841A\r");
}

void FramesTest::readRequestsByteForByte() {
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    const QByteArray request = ReadRequest(kind);
    // The colon, 14 body digits, 2 check digits and the CR make 18.
    QCOMPARE(request.size(), 18);
    QCOMPARE(request, bytes);
    // This is the hex of the ASCII characters, not of the byte values: 3A is the colon, 30 39 is
    // "09", 46 46 is "FF" and 33 33 is "33". The other kinds start with ":08" and must not match.
    QVERIFY(request.toHex().toUpper().startsWith("3A303946463333") == (kind == 1));
}

// The check is computed from whatever body is passed, so a row with a body of the wrong length
// still has a correct check and tests the length rule alone.
static QString Reply(const QString &bodyWithoutCheck) {
    return bodyWithoutCheck + AppendLrc(bodyWithoutCheck) + QLatin1Char('\r');
}

void FramesTest::replyIntegrity_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("intact");
    // 3 header bytes and 14 data bytes are 34 digits; the check and the CR bring the reply to 37
    // characters.
    const QString encoderBody = QStringLiteral("09FF33") + QString(28, QLatin1Char('0'));
    QTest::newRow("encoder intact") << Reply(encoderBody) << 1 << true;
    QTest::newRow("encoder lowercase")
        << Reply(QStringLiteral("09ff33") + QString(28, u'a')) << 1 << true;
    QTest::newRow("encoder one byte short") << Reply(encoderBody.left(32)) << 1 << false;
    // Zeros add nothing to the header's sum, so the right check would be C5.
    QTest::newRow("wrong check") << encoderBody + QStringLiteral("00\r") << 1 << false;
    QTest::newRow("empty reply") << QStringLiteral("\r") << 1 << false;
    QTest::newRow("odd digit count") << Reply(encoderBody).insert(4, u'0') << 1 << false;
    QString nonHex = Reply(encoderBody);
    // Index 10 lies in the data and held a 0. The length stays right, and counting the bad pair as
    // 0 would even leave the check matching, so the row passes only if the digit itself is
    // refused.
    nonHex[10] = u'G';
    QTest::newRow("non-hex digit") << nonHex << 1 << false;
    const QString masterBody = QStringLiteral("08FF33") + QString(114, u'1');
    QTest::newRow("master intact") << Reply(masterBody) << 2 << true;
    // 58 body digits and 2 check digits are 60 characters, which is 30 bytes; the intact reply
    // above has 60 bytes before its check.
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
    // Byte 5 starts at character 10. Four bytes would take eight characters, but the three that
    // are left come back without padding or an error.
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

// How one pair of digits reads: the decoders tell a damaged byte (not hex) from a missing or
// cut one, and a lenient reader takes a lone digit for its number.
void FramesTest::lineBytesReadEachPairOnce_data() {
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<bool>>("intact");
    QTest::addColumn<QList<bool>>("damaged");
    QTest::addColumn<QList<uint>>("values");
    QTest::newRow("upper and lower case")
        << "0Aff" << 2 << QByteArray("\x0A\xFF", 2) << QList<bool>{true, true}
        << QList<bool>{false, false} << QList<uint>{10, 255};
    QTest::newRow("a pair that is not hex stands as 0, damaged")
        << "G1" << 1 << QByteArray(1, '\0') << QList<bool>{false} << QList<bool>{true}
        << QList<uint>{0};
    // Bytes holds 0 for the cut byte while Value gives 10, so the two differ here. Being neither
    // intact nor damaged is what tells a cut byte from a bad one.
    QTest::newRow("a lone last digit is a cut byte worth its digit")
        << "01A" << 2 << QByteArray("\x01\x00", 2) << QList<bool>{true, false}
        << QList<bool>{false, false} << QList<uint>{1, 10};
    QTest::newRow("a CR is a damaged byte")
        << "\r" << 1 << QByteArray(1, '\0') << QList<bool>{false} << QList<bool>{true}
        << QList<uint>{0};
    QTest::newRow("nothing") << "" << 0 << QByteArray() << QList<bool>{} << QList<bool>{}
                             << QList<uint>{};
}

void FramesTest::lineBytesReadEachPairOnce() {
    QFETCH(QString, digits);
    QFETCH(int, size);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<bool>, intact);
    QFETCH(QList<bool>, damaged);
    QFETCH(QList<uint>, values);
    const LineBytes line = LineBytes::FromDigits(digits);
    QCOMPARE(line.Size(), size);
    QCOMPARE(line.Bytes(), bytes);
    // The text comes back unchanged even where a byte could not be read: "G1" stays "G1" although
    // Bytes holds 0 for it.
    QCOMPARE(line.Hex(), digits);
    for (int k = 0; k < size; ++k) {
        QCOMPARE(line.Intact(k), intact.at(k));
        QCOMPARE(line.Damaged(k), damaged.at(k));
        QCOMPARE(line.Value(k), values.at(k));
    }
    // A byte past the end is missing: neither whole nor damaged, worth nothing.
    QVERIFY(!line.Intact(size));
    QVERIFY(!line.Damaged(size));
    QCOMPARE(line.Value(size), 0u);
    QCOMPARE(line.Digits(size), QString());
}

// What was typed or read in lowercase goes back on the line in lowercase; a byte set from a
// value is spelled in uppercase. A line that changed the case of a typed "0x0a" or a code
// would put other bytes on the wire than it always has.
void FramesTest::lineBytesKeepTheirSpelling_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("sameAsUppercase");
    QTest::newRow("lowercase kept") << "1a2b"
                                    << "1A1a2b0B" << false;
    QTest::newRow("uppercase kept") << "1A2B"
                                    << "1A1A2B0B" << true;
    QTest::newRow("mixed kept") << "aB"
                                << "1AaB0B" << false;
}

void FramesTest::lineBytesKeepTheirSpelling() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(bool, sameAsUppercase);
    LineBytes line(QByteArray("\x1A", 1));
    line.Append(LineBytes::FromDigits(typed));
    line.Append(quint8{0x0B});
    QCOMPARE(line.Hex(), expected);
    // Equal values, and still two different lines unless spelled alike.
    const LineBytes upper = LineBytes::FromDigits(expected.toUpper());
    QCOMPARE(line.Bytes(), upper.Bytes());
    QCOMPARE(line == upper, sameAsUppercase);
    // Setting a byte from a value spells it anew; setting bytes from a line keeps theirs.
    line.Set(0, quint8{0xCD});
    QVERIFY(line.Hex().startsWith(QStringLiteral("CD")));
    line.Set(0, LineBytes::FromDigits(QStringLiteral("ef")));
    QVERIFY(line.Hex().startsWith(QStringLiteral("ef")));
    // Two digits make one byte, so "1a2b" is 2 bytes from index 1. This also shows that setting
    // byte 0 twice left its neighbours alone.
    QCOMPARE(line.Mid(1, typed.size() / 2).Hex(), typed);
}

void FramesTest::frameLineEndsInTheCheckOfItsBytes_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("line");
    QTest::newRow("check in uppercase") << "0102"
                                        << ":0102FD";
    QTest::newRow("lowercase body counts by value, stays lowercase") << "0a"
                                                                     << ":0aF6";
    // This is the text of ReadRequest(1) without its CR: FrameLine does not add the line end.
    QTest::newRow("read request") << "09FF3352617384"
                                  << ":09FF33526173841B";
    QTest::newRow("empty body") << ""
                                << ":00";
}

void FramesTest::frameLineEndsInTheCheckOfItsBytes() {
    QFETCH(QString, body);
    QFETCH(QString, line);
    const LineBytes bytes = LineBytes::FromDigits(body);
    QCOMPARE(FrameLine(bytes), line);
    // The line's bytes with their check add up to 0: the reply check accepts its own frames.
    QCOMPARE(Lrc(LineBytes::FromDigits(line.mid(1)).Bytes()), quint8{0});
    // The check worked out from bytes and the one worked out from digit text must agree, in
    // lowercase too.
    QCOMPARE(FrameLine(bytes).right(2), AppendLrc(body));
}

void FramesTest::replyBlockStartsAtTheBlocksFirstByte_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("block");
    const QString encoder = QString(28, u'1');
    QTest::newRow("encoder block after the header")
        << Reply(QStringLiteral("09FF33") + encoder) << 1 << encoder;
    const QString master = QStringLiteral("2a") + QString(104, u'3');
    // Four bytes come before the block, one more than in the encoder reply. The 0102 after it, the
    // check and the CR must all be left out.
    QTest::newRow("master block after the byte before it")
        << Reply(QStringLiteral("08FF3300") + master + QStringLiteral("0102")) << 2 << master;
    // With no check, no CR and an odd digit at the end, the block is still returned as it stands,
    // so an intact reply has to be established separately.
    QTest::newRow("a cut block is what there is")
        << QStringLiteral("09FF33AbC") << 1 << QStringLiteral("AbC");
}

void FramesTest::replyBlockStartsAtTheBlocksFirstByte() {
    QFETCH(QString, reply);
    QFETCH(int, kind);
    QFETCH(QString, block);
    QCOMPARE(ReplyBlock(reply, kind).Hex(), block);
}

// No application object is created, which is enough for direct function calls; a test that needs
// an event loop would need another main macro.
QTEST_APPLESS_MAIN(FramesTest)
#include "tst_frames.moc"
