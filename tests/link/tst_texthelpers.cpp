/*
 * Pins down the conversions between text and numbers, mostly as tables of input and expected
 * result. They fall into two families: the hex and bit helpers answer malformed text with a fixed
 * result, while the integer readers and the access code check throw a ConversionError. For the
 * throwing ones the tests also examine the refusal itself: its kind, the field and range it names,
 * and whether it may quote what was typed.
 */
#include "link/TextHelpers.h"

#include <QTest>

// Lets the secret-field table carry a RefusalKind in a column.
Q_DECLARE_METATYPE(RefusalKind)

class TextHelpersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hexTextToInt_data();
    void hexTextToInt();
    void intToHexText_data();
    void intToHexText();
    void fitRight_data();
    void fitRight();
    void bitsToHex_data();
    void bitsToHex();
    void intToRadixText_data();
    void intToRadixText();
    void nibbleFlagIsStickyAcrossGroups();
    void integerFromTextAccepts_data();
    void integerFromTextAccepts();
    void integerFromTextRefuses_data();
    void integerFromTextRefuses();
    void wideIntegerFromText_data();
    void wideIntegerFromText();
    void rangeAndCodeRefusalsNameTheField();
    void secretRangeRefusalsWithholdTheText_data();
    void secretRangeRefusalsWithholdTheText();
};

// Never refuses in these rows: text that is not plain hex gives 0, so a caller cannot tell "1G"
// from a real "0". Eight digits are read as the bits of a signed 32-bit int, hence FFFFFFFF is -1.
void TextHelpersTest::hexTextToInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("lowercase") << "ff" << 255;
    QTest::newRow("not hex gives zero") << "1G" << 0;
    QTest::newRow("max positive") << "7FFFFFFF" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so its negation would not
    // be an int expression either.
    QTest::newRow("wraps negative") << "80000000" << int(-2147483647 - 1);
    QTest::newRow("all F is -1") << "FFFFFFFF" << -1;
    // Leading blanks and a '$' are refused here by giving 0, though IntegerFromText accepts both.
    // The two readers are not interchangeable.
    QTest::newRow("blank first") << " 1" << 0;
    QTest::newRow("dollar prefix") << "$1" << 0;
}

void TextHelpersTest::hexTextToInt() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(HexTextToInt(text), value);
}

// Digits come out in upper case and without padding.
void TextHelpersTest::intToHexText_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("15") << qint64(15) << "F";
    QTest::newRow("16") << qint64(16) << "10";
    QTest::newRow("255") << qint64(255) << "FF";
    QTest::newRow("256") << qint64(256) << "100";
    // (1 << 28) - 1 is 268435455, the largest value of seven hex digits; the next row adds one and
    // needs an eighth.
    QTest::newRow("seven digits") << qint64((1 << 28) - 1) << "FFFFFFF";
    QTest::newRow("eight digits") << qint64(1 << 28) << "10000000";
    QTest::newRow("max") << qint64(2147483647) << "7FFFFFFF";
}

void TextHelpersTest::intToHexText() {
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(IntToHexText(value), text);
}

// The pattern sets the width and also supplies the fill. "5" on "00" keeps the pattern's first
// character and gives "05"; an empty text gives the whole pattern back, and an empty pattern
// leaves nothing.
void TextHelpersTest::fitRight_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("result");
    QTest::newRow("pads") << "5"
                          << "00"
                          << "05";
    // Too long a text loses its leading digits without any error, so 123 becomes 23. A value that
    // must fit has to be checked before it gets here.
    QTest::newRow("keeps low digits") << "123"
                                      << "00"
                                      << "23";
    QTest::newRow("empty text") << ""
                                << "0000"
                                << "0000";
    QTest::newRow("same length") << "AB"
                                 << "00"
                                 << "AB";
    QTest::newRow("empty pattern") << "AB"
                                   << ""
                                   << "";
}

void TextHelpersTest::fitRight() {
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, result);
    QCOMPARE(FitRight(text, pattern), result);
}

// Groups of four are counted from the right and the leftmost may be short: "11111" splits into 1
// and 1111 and gives "1F".
void TextHelpersTest::bitsToHex_data() {
    QTest::addColumn<QString>("bits");
    QTest::addColumn<QString>("hex");
    QTest::newRow("single zero") << "0"
                                 << "0";
    QTest::newRow("10") << "10"
                        << "2";
    // Nine bits split into 1, 4 and 4, and each group keeps its digit, so the result shows the
    // width of the input and not just its value.
    QTest::newRow("nine zeros keep groups") << "000000000"
                                            << "000";
    // One wrong character spoils the whole text: the result is a single "0", not the digits of the
    // good groups.
    QTest::newRow("not bits") << "1012"
                              << "0";
    QTest::newRow("leading zero group") << "00000001"
                                        << "01";
    QTest::newRow("one") << "1"
                         << "1";
    QTest::newRow("five ones") << "11111"
                               << "1F";
    QTest::newRow("four zeros") << "0000"
                                << "0";
    // Empty stays empty and so differs from malformed text, which gives "0".
    QTest::newRow("empty") << ""
                           << "";
}

void TextHelpersTest::bitsToHex() {
    QFETCH(QString, bits);
    QFETCH(QString, hex);
    QCOMPARE(BitsToHex(bits), hex);
}

// Digits past 9 go on as capital letters, so 35 is Z, the last digit of radix 36. As with hex,
// nothing is padded: 6 is 4 + 2 and gives "110".
void TextHelpersTest::intToRadixText_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("radix");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << 2 << "0";
    QTest::newRow("6 binary") << qint64(6) << 2 << "110";
    QTest::newRow("255 binary") << qint64(255) << 2 << "11111111";
    QTest::newRow("35 radix 36") << qint64(35) << 36 << "Z";
}

void TextHelpersTest::intToRadixText() {
    QFETCH(qint64, value);
    QFETCH(int, radix);
    QFETCH(QString, text);
    QCOMPARE(IntToRadixText(value, radix), text);
}

// The flag is passed by reference and is only ever raised here. A caller can therefore run through
// many groups and look once at the end, provided it starts from false.
void TextHelpersTest::nibbleFlagIsStickyAcrossGroups() {
    bool flag = false;
    QCOMPARE(NibbleToHexDigit(QStringLiteral("1010"), flag), QChar(u'A'));
    QVERIFY(!flag);
    // Two characters are not a full group, which is enough to raise the flag.
    NibbleToHexDigit(QStringLiteral("10"), flag);
    QVERIFY(flag);
    NibbleToHexDigit(QStringLiteral("0000"), flag);
    QVERIFY2(flag, "a later good group must not clear the flag");
}

void TextHelpersTest::integerFromTextAccepts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "42" << 42;
    // A leading zero does not mean octal: "010" is 10, not 8.
    QTest::newRow("leading zeros are decimal") << "010" << 10;
    QTest::newRow("leading blanks") << "   7" << 7;
    QTest::newRow("plus") << "+5" << 5;
    QTest::newRow("minus") << "-5" << -5;
    QTest::newRow("min int") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("max int") << "2147483647" << 2147483647;
    QTest::newRow("dollar hex") << "$C0" << 192;
    QTest::newRow("dollar lowercase") << "$a8" << 168;
    // The '$' form covers all 32 bits, so a set top bit makes the result negative instead of too
    // big.
    QTest::newRow("dollar eight digits negative") << "$80000000" << int(-2147483647 - 1);
    // Length is judged without leading zeros: these nine digits pass, while "$100000000" in the
    // refusal table needs a 33rd bit.
    QTest::newRow("dollar leading zeros") << "$000000001" << 1;
}

void TextHelpersTest::integerFromTextAccepts() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(IntegerFromText(text), value);
}

void TextHelpersTest::integerFromTextRefuses_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blank only") << " ";
    // Blanks are forgiven in front only, never behind.
    QTest::newRow("trailing blank") << "4 ";
    QTest::newRow("letters") << "abc";
    QTest::newRow("sign only") << "-";
    QTest::newRow("dollar only") << "$";
    // One past the largest int, and the next row is one below the smallest: both must be refused,
    // not wrapped round.
    QTest::newRow("too big") << "2147483648";
    QTest::newRow("too small") << "-2147483649";
    QTest::newRow("hex too long") << "$100000000";
    QTest::newRow("0x prefix") << "0x10";
    QTest::newRow("decimal point") << "1.5";
    QTest::newRow("sign then dollar") << "-$1";
}

void TextHelpersTest::integerFromTextRefuses() {
    QFETCH(QString, text);
    try {
        IntegerFromText(text);
        // QFAIL records the failure and returns; it does not throw, so the handler below cannot
        // swallow it.
        QFAIL("accepted a text that is not an integer");
    } catch (const ConversionError &error) {
        QCOMPARE(error.Reason(), QStringLiteral("'%1' is not a valid integer value").arg(text));
        // IntegerFromText is not told which field it reads for, so its refusal names none.
        QVERIFY(!error.Field().has_value());
    }
}

// The odometer's reading: IntegerFromText's texts, with the four unsigned bytes' full range.
void TextHelpersTest::wideIntegerFromText_data() {
    QTest::addColumn<QString>("text");
    // Where this is false the value column is only a filler, as the test never compares it.
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("value");
    QTest::newRow("2^31-1") << "2147483647" << true << Q_INT64_C(2147483647);
    QTest::newRow("2^31") << "2147483648" << true << Q_INT64_C(2147483648);
    QTest::newRow("2^32-1") << "4294967295" << true << Q_INT64_C(4294967295);
    QTest::newRow("2^32-1 with blanks, sign and zeros")
        << " \t+004294967295" << true << Q_INT64_C(4294967295);
    // Here the two readers part: this one gives 2147483648, where IntegerFromText gives
    // -2147483648 for the same text.
    QTest::newRow("dollar 2^31 is not negative") << "$80000000" << true << Q_INT64_C(2147483648);
    QTest::newRow("dollar all F") << "$ffffffff" << true << Q_INT64_C(4294967295);
    // The accepted range is lopsided, from -2^31 to 2^32-1. A caller that wants no negative
    // numbers has to check for them itself.
    QTest::newRow("negative, for the caller to refuse") << "-1" << true << Q_INT64_C(-1);
    QTest::newRow("min int") << "-2147483648" << true << Q_INT64_C(-2147483648);
    QTest::newRow("2^32") << "4294967296" << false << Q_INT64_C(0);
    // Too big even for 64 bits, so the refusal cannot depend on first reading the number and then
    // comparing it.
    QTest::newRow("far past 32 bits") << "99999999999999999999" << false << Q_INT64_C(0);
    QTest::newRow("below min int") << "-2147483649" << false << Q_INT64_C(0);
    QTest::newRow("dollar past 32 bits") << "$100000000" << false << Q_INT64_C(0);
    QTest::newRow("empty") << "" << false << Q_INT64_C(0);
    QTest::newRow("trailing blank") << "4294967295 " << false << Q_INT64_C(0);
}

void TextHelpersTest::wideIntegerFromText() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(qint64, value);
    // Both outcomes share one body: a row that should be refused fails on the first check if a
    // value comes back, and a row that should pass fails in the handler if it throws.
    try {
        const qint64 read = WideIntegerFromText(text);
        QVERIFY2(accepted, qPrintable(QStringLiteral("took '%1' as %2").arg(text).arg(read)));
        QCOMPARE(read, value);
    } catch (const ConversionError &error) {
        QVERIFY2(!accepted, qPrintable(error.Reason()));
        QCOMPARE(error.Reason(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
}

void TextHelpersTest::rangeAndCodeRefusalsNameTheField() {
    const FieldId inputs{BlockId::Encoder, QStringLiteral("Base1InputRepeats")};
    // Both ends of the range belong to it: 255 passes and 256 does not. The last argument says
    // whether the field is secret.
    QCOMPARE(IntegerInRange(QStringLiteral("255"), 0, 255, inputs, false), 255);
    try {
        IntegerInRange(QStringLiteral("256"), 0, 255, inputs, false);
        QFAIL("accepted a value outside its range");
    } catch (const ConversionError &error) {
        // Field() is optional, and an empty one never equals a field, so this also proves that a
        // field was named.
        QVERIFY(error.Field() == inputs);
        QVERIFY(!error.IsDamagedReply());
        QVERIFY(error.Reason().contains(QStringLiteral("'256'")));
        QVERIFY(error.Reason().contains(QStringLiteral("0..255")));
    }
    const FieldId newCode{BlockId::Master, QStringLiteral("NewCode")};
    // Eight characters with letters among them pass. There is no result to compare: returning
    // without an exception is the success.
    CheckAccessCode(QStringLiteral("5261abcd"), newCode);
    try {
        CheckAccessCode(QStringLiteral("1234567"), newCode);
        QFAIL("accepted a seven-digit code");
    } catch (const ConversionError &error) {
        QVERIFY(error.Field() == newCode);
        QVERIFY2(!error.Reason().contains(QStringLiteral("1234567")),
                 "the code must not be echoed");
        // Reason() and what() are two ways to the message, and either may end up on screen or in a
        // log, so the code must be absent from both.
        QVERIFY2(!QString::fromUtf8(error.what()).contains(QStringLiteral("1234567")),
                 "the code must not be echoed");
    }
}

// The caller says a field is secret (its row does); then no refusal repeats what was typed, while
// the field and the range are still named.
void TextHelpersTest::secretRangeRefusalsWithholdTheText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<RefusalKind>("kind");
    // This number still fits an int, so it is read first and then refused for its range. "4711x"
    // fails earlier, at the reading, which is why its kind differs.
    QTest::newRow("above the range") << QStringLiteral("25612345") << RefusalKind::OutOfRange;
    QTest::newRow("below the range") << QStringLiteral("-4711") << RefusalKind::OutOfRange;
    QTest::newRow("not a number") << QStringLiteral("4711x") << RefusalKind::NotANumber;
}

void TextHelpersTest::secretRangeRefusalsWithholdTheText() {
    QFETCH(QString, text);
    QFETCH(RefusalKind, kind);
    const FieldId pin{BlockId::Slave, QStringLiteral("SimPin")};
    try {
        IntegerInRange(text, 0, 9999, pin, true);
        QFAIL("accepted a value outside its range");
    } catch (const ConversionError &error) {
        QVERIFY(error.Field() == pin);
        QCOMPARE(error.Kind(), kind);
        const QString said = error.Reason() + QString::fromUtf8(error.what());
        QVERIFY2(!said.contains(text), qPrintable(said));
        // Also looks for the text without its first character, so that a message quoting "4711"
        // for "-4711" is caught as well.
        QVERIFY2(!said.contains(text.mid(1)), qPrintable(said));
        // Only a range refusal has to name the range; for text that is not a number this test does
        // not ask for it.
        if (kind == RefusalKind::OutOfRange) {
            QVERIFY2(error.Reason().contains(QStringLiteral("0..9999")), qPrintable(said));
        }
    }
    // The same text, not secret, is quoted back.
    try {
        // The counterpart to the check above: with the same text, range and field, only the last
        // argument differs, so it alone decides whether the text is withheld.
        IntegerInRange(text, 0, 9999, pin, false);
        QFAIL("accepted a value outside its range");
    } catch (const ConversionError &error) {
        QVERIFY2(error.Reason().contains(text), qPrintable(error.Reason()));
    }
}

QTEST_APPLESS_MAIN(TextHelpersTest)
#include "tst_texthelpers.moc"
