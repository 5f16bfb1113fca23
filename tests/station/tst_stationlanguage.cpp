// The station speaks Polish, like every window, and English under an English locale; its
// English catalogue translates every text with the same placeholders.

#include "station/SlotTile.h"
#include "station/StationLanguage.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

// Qt Test runs the private slots in the order they are declared and feeds languageOfLocale() once
// per row of languageOfLocale_data(). The first checks judge the locale rule and the catalogue
// file without installing anything; the last two install a language and read real labels, so a new
// slot that installs English belongs after the Polish one.
class TestStationLanguage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void languageOfLocale_data();
    void languageOfLocale();
    void catalogueIsComplete();
    // In this order: a catalogue once installed stays for the process.
    void polishTextsAsWritten();
    void englishUnderAnEnglishLocale();
};

void TestStationLanguage::languageOfLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("english");
    QTest::newRow("Polish") << QStringLiteral("pl_PL") << false;
    QTest::newRow("British English") << QStringLiteral("en_GB") << true;
    QTest::newRow("American English") << QStringLiteral("en_US") << true;
    // A language the station does not speak: Polish, as the windows are.
    QTest::newRow("German") << QStringLiteral("de_DE") << false;
    // The C locale has a language value of its own in Qt, which is not English, so it falls on the
    // Polish side.
    QTest::newRow("C") << QStringLiteral("C") << false;
}

void TestStationLanguage::languageOfLocale() {
    QFETCH(QString, locale);
    QFETCH(bool, english);
    QCOMPARE(StationSpeaksEnglish(QLocale(locale)), english);
}

void TestStationLanguage::catalogueIsComplete() {
    QFile file(QStringLiteral(PROGRAMATOR_STATION_TS));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    // The last source text read. In a message the source stands before its translation, so this is
    // the text the translation is held against.
    QString source;
    int messages = 0;
    // One digit only: "%1" and "%2" are found, and "%12" would count as "%1".
    const QRegularExpression placeholder(QStringLiteral("%\\d"));
    const auto placeholders = [&](const QString &text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();) {
            found.append(it.next().captured());
        }
        // Sorted because a translation may put its placeholders in another order: "%2: %1" and "%1
        // (%2)" both give %1, %2. Repeats are kept, so dropping one of two "%1" still fails.
        found.sort();
        return found;
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const bool unfinished =
                xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            const QString translation = xml.readElementText();
            // Both checks leave the slot at the first bad message; this one names it by its source
            // text.
            QVERIFY2(!unfinished && !translation.isEmpty(), qPrintable(source));
            QCOMPARE(placeholders(translation), placeholders(source));
            ++messages;
        }
    }
    // Broken XML also ends the loop, so without this check a file cut off halfway would pass on
    // the messages before the break.
    QVERIFY(!xml.hasError());
    QVERIFY(messages > 0);
}

void TestStationLanguage::polishTextsAsWritten() {
    InstallStationLanguage(QLocale(QStringLiteral("pl_PL")));
    SlotTile tile(0);
    QCOMPARE(tile.findChild<QLabel *>(QStringLiteral("State"))->text(),
             QStringLiteral("Czeka na urządzenie"));
}

void TestStationLanguage::englishUnderAnEnglishLocale() {
    InstallStationLanguage(QLocale(QStringLiteral("en_GB")));
    SlotTile tile(0);
    QCOMPARE(tile.findChild<QLabel *>(QStringLiteral("State"))->text(),
             QStringLiteral("Waiting for a device"));
    // The title puts the label into a translated text, so this covers a placeholder as well as a
    // plain text.
    SlotStatus failed;
    failed.Label = QStringLiteral("3");
    failed.State = SlotState::Failed;
    tile.Show(failed);
    QCOMPARE(tile.findChild<QLabel *>(QStringLiteral("Title"))->text(), QStringLiteral("Slot 3"));
}

QTEST_MAIN(TestStationLanguage)
#include "tst_stationlanguage.moc"
