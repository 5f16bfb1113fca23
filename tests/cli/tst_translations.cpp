// The command line's two catalogues against the sources as they are now: every message the
// command line can print is translated into the language it is not written in, and says the
// same things (the same placeholders) as its source. A message wrapped for translation and
// never translated would leave a run speaking two languages; a translation that drops or
// renumbers a placeholder would put a value in the wrong place, or lose it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct Entry {
    bool Numerus = false;
    // The translation, or each numerus form; empty when the catalogue leaves the message as
    // written.
    QStringList Forms;
    bool Unfinished = false;
};

// context, source, comment
using Key = std::tuple<QString, QString, QString>;

QString KeyText(const Key &key) {
    const auto &[context, source, comment] = key;
    return context + QStringLiteral(" / \"") + source + QLatin1Char('"') +
           (comment.isEmpty() ? QString() : QStringLiteral(" (") + comment + QLatin1Char(')'));
}

// The messages of a catalogue, or an error text in `error`.
QMap<Key, Entry> ReadCatalogue(const QString &path, QString *error) {
    QMap<Key, Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Key key;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
                entries.insert(key, entry);
            }
            continue;
        }
        const auto name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            key = Key{context, QString(), QString()};
            entry = Entry{};
            entry.Numerus =
                xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (name == QLatin1String("source")) {
            std::get<1>(key) = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            std::get<2>(key) = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            entry.Unfinished = type == QLatin1String("unfinished");
            if (type == QLatin1String("vanished") || type == QLatin1String("obsolete")) {
                *error =
                    path + QStringLiteral(": an entry no source holds any more: ") + KeyText(key);
            }
            if (!entry.Numerus) {
                const QString text = xml.readElementText();
                if (!text.isEmpty()) {
                    entry.Forms.append(text);
                }
            }
        } else if (name == QLatin1String("numerusform")) {
            const QString text = xml.readElementText();
            if (!text.isEmpty()) {
                entry.Forms.append(text);
            }
        }
    }
    if (xml.hasError()) {
        *error = path + QStringLiteral(": ") + xml.errorString();
    }
    return entries;
}

// %1..%99 and %n, as Qt's arg() and translate() fill them.
QStringList Placeholders(const QString &text) {
    static const QRegularExpression placeholder(QStringLiteral("%(\\d{1,2}|n)"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        found.append(it.next().captured());
    }
    found.removeDuplicates();
    found.sort();
    return found;
}

// The catalogues, brought up to date with the sources by the same lupdate the build uses, in
// a copy: a message in the sources that the catalogues in the tree lack shows up untranslated.
struct Catalogues {
    QMap<Key, Entry> English;
    QMap<Key, Entry> Polish;
    QString Error;
};

Catalogues UpdatedCatalogues(const QString &directory) {
    Catalogues catalogues;
    const QStringList trees = QStringLiteral(PROGRAMATOR_TRANSLATIONS).split(QLatin1Char('|'));
    QStringList copies;
    for (const QString &tree : trees) {
        const QString copy = QDir(directory).filePath(QFileInfo(tree).fileName());
        if (!QFile::copy(tree, copy)) {
            catalogues.Error = QStringLiteral("cannot copy ") + tree;
            return catalogues;
        }
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        copies.append(copy);
    }
    // Errors in the catalogues of the tree (entries no source holds any more) count too.
    for (const QString &tree : trees) {
        ReadCatalogue(tree, &catalogues.Error);
    }
    QFile list(QDir(directory).filePath(QStringLiteral("sources.lst")));
    if (!list.open(QIODevice::WriteOnly)) {
        catalogues.Error = list.errorString();
        return catalogues;
    }
    list.write(QStringLiteral(PROGRAMATOR_TRANSLATED_SOURCES)
                   .split(QLatin1Char('|'))
                   .join(QLatin1Char('\n'))
                   .toUtf8());
    list.close();
    QProcess lupdate;
    lupdate.start(QStringLiteral(PROGRAMATOR_LUPDATE),
                  QStringList{QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                              QStringLiteral("none"), QLatin1Char('@') + list.fileName(),
                              QStringLiteral("-ts")} +
                      copies);
    if (!lupdate.waitForFinished(60000) || lupdate.exitCode() != 0) {
        catalogues.Error = QStringLiteral("lupdate failed: ") +
                           QString::fromLocal8Bit(lupdate.readAllStandardError());
        return catalogues;
    }
    for (const QString &copy : std::as_const(copies)) {
        QString error;
        const QMap<Key, Entry> entries = ReadCatalogue(copy, &error);
        if (!error.isEmpty() && catalogues.Error.isEmpty()) {
            catalogues.Error = error;
        }
        if (copy.endsWith(QLatin1String("_en.ts"))) {
            catalogues.English = entries;
        } else if (copy.endsWith(QLatin1String("_pl.ts"))) {
            catalogues.Polish = entries;
        }
    }
    return catalogues;
}

} // namespace

Q_DECLARE_METATYPE(Entry)

class TranslationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyMessageSpeaksBothLanguages_data();
    void everyMessageSpeaksBothLanguages();

private:
    QTemporaryDir m_dir;
    Catalogues m_catalogues;
};

void TranslationsTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_catalogues = UpdatedCatalogues(m_dir.path());
    QVERIFY2(m_catalogues.Error.isEmpty(), qPrintable(m_catalogues.Error));
    QVERIFY(!m_catalogues.English.isEmpty());
    QCOMPARE(m_catalogues.English.keys(), m_catalogues.Polish.keys());
}

void TranslationsTest::everyMessageSpeaksBothLanguages_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<Entry>("english");
    QTest::addColumn<Entry>("polish");
    for (auto it = m_catalogues.English.cbegin(); it != m_catalogues.English.cend(); ++it) {
        QTest::newRow(qPrintable(KeyText(it.key())))
            << std::get<1>(it.key()) << it.value() << m_catalogues.Polish.value(it.key());
    }
}

void TranslationsTest::everyMessageSpeaksBothLanguages() {
    QFETCH(QString, source);
    QFETCH(Entry, english);
    QFETCH(Entry, polish);
    const bool inEnglish = !english.Forms.isEmpty();
    const bool inPolish = !polish.Forms.isEmpty();
    if (english.Numerus) {
        // A count needs its forms in each language, the language it is written in too.
        QVERIFY2(inEnglish && inPolish, "a message with a count lacks its forms in a catalogue");
        QCOMPARE(english.Forms.size(), 2);
        QCOMPARE(polish.Forms.size(), 3);
    } else {
        // Translated into the one language it is not written in; the other catalogue leaves
        // it as written.
        QVERIFY2(inEnglish || inPolish, "translated into neither language");
        QVERIFY2(!(inEnglish && inPolish), "translated into both languages");
    }
    for (const Entry &entry : {english, polish}) {
        if (entry.Forms.isEmpty()) {
            continue;
        }
        QVERIFY2(!entry.Unfinished, "a translation still marked unfinished");
        for (const QString &form : entry.Forms) {
            QCOMPARE(Placeholders(form), Placeholders(source));
        }
    }
    // An English translation in Polish, or one left in the language it came from.
    static const QRegularExpression polishLetters(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
    for (const QString &form : std::as_const(english.Forms)) {
        QVERIFY2(!polishLetters.match(form).hasMatch(), qPrintable(form));
    }
}

QTEST_APPLESS_MAIN(TranslationsTest)
#include "tst_translations.moc"
