// programator-cli speaks the user's language, and only that one: Polish under a Polish locale,
// English under any other, for its own texts and for every message of the shared session,
// serial link and profile checks it passes on. What scripts read (exit status, JSON keys and
// status words, report columns) is the same in every language.

#include "CliProcess.h"
#include "DevSim.h"
#include "history/HistoryStore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>

namespace {

constexpr int kRunTimeoutMs = 60000;

// The locale variables of the child, in the order that decides: LC_ALL over LC_MESSAGES over
// LANG. An empty value leaves the variable out. LANGUAGE, a priority list that would take
// precedence over them, is always left out.
struct Locale {
    QString All;
    QString Messages;
    QString Lang;
};

const Locale kPolish{QString(), QString(), QStringLiteral("pl_PL.UTF-8")};
const Locale kEnglish{QString(), QString(), QStringLiteral("C.UTF-8")};

CliRun RunCli(const QStringList &arguments, const Locale &locale) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PROGRAMATOR_CODE", "PROGRAMATOR_NEW_CODE", "PROGRAMATOR_FACTORY_CODE",
                             "PROGRAMATOR_TRACE", "LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        env.remove(QLatin1String(name));
    }
    const auto set = [&](const char *name, const QString &value) {
        if (!value.isEmpty()) {
            env.insert(QLatin1String(name), value);
        }
    };
    set("LC_ALL", locale.All);
    set("LC_MESSAGES", locale.Messages);
    set("LANG", locale.Lang);
    return RunToEnd(QStringLiteral(PROGRAMATOR_CLI_PATH), arguments, env, kRunTimeoutMs);
}

QStringList Lines(const QString &text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

// Lines as patterns: {PORT}, {PORT2} and {DIR} stand for those paths, {SYS} for a text of the
// operating system (in whatever language its C library speaks), {S} for a duration; the rest
// is literal, and column gaps of a table are any run of blanks.
QRegularExpression Pattern(QString line, const QMap<QString, QString> &names) {
    line = QRegularExpression::escape(line);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        line.replace(QRegularExpression::escape(it.key()), QRegularExpression::escape(it.value()));
    }
    line.replace(QRegularExpression::escape(QStringLiteral("{SYS}")), QStringLiteral("[^()]+"));
    line.replace(QRegularExpression::escape(QStringLiteral("{S}")), QStringLiteral("\\d+\\.\\ds"));
    line.replace(QStringLiteral("\\ \\ "), QStringLiteral(" +"));
    return QRegularExpression(QLatin1Char('^') + line + QLatin1Char('$'));
}

// Every line of `text` is one of `expected`, each used once, in any order: the devices of a
// batch finish in no fixed order.
QString Mismatch(const QString &text, const QStringList &expected,
                 const QMap<QString, QString> &names) {
    QList<QRegularExpression> patterns;
    for (const QString &line : expected) {
        patterns.append(Pattern(line, names));
    }
    for (const QString &line : Lines(text)) {
        const auto found =
            std::find_if(patterns.begin(), patterns.end(),
                         [&](const QRegularExpression &p) { return p.match(line).hasMatch(); });
        if (found == patterns.end()) {
            return QStringLiteral("unexpected line: ") + line;
        }
        patterns.erase(found);
    }
    if (!patterns.isEmpty()) {
        return QStringLiteral("no line matches: ") + patterns.constFirst().pattern();
    }
    return {};
}

// Letters English never uses, and words of ours that only Polish has.
const QRegularExpression kPolishLetters(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
const QRegularExpression
    kPolishWords(QStringLiteral("\\b(nie|jest|urz.dzenie|plik|profil|warto..|zakresem|"
                                "b..d|pomini.ty|wiersz|przyczyna|wynik)\\b"),
                 QRegularExpression::CaseInsensitiveOption);

QString PolishIn(const QString &text) {
    const QRegularExpressionMatch letter = kPolishLetters.match(text);
    if (letter.hasMatch()) {
        return letter.captured();
    }
    const QRegularExpressionMatch word = kPolishWords.match(text);
    return word.hasMatch() ? word.captured() : QString();
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void eachRunSpeaksOneLanguage_data();
    void eachRunSpeaksOneLanguage();
    void localeVariablesChooseTheLanguage_data();
    void localeVariablesChooseTheLanguage();
    void scriptsReadTheSameInEveryLanguage();
    void helpFollowsTheLanguage();

private:
    QTemporaryDir m_dir;
    QString Path(const QString &name) const { return m_dir.filePath(name); }
};

void LanguageTest::initTestCase() {
    QVERIFY(m_dir.isValid());
    QFile broken(Path(QStringLiteral("broken.json")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(R"({"programator-profile": 1,)");
    broken.close();
    QFile range(Path(QStringLiteral("range.json")));
    QVERIFY(range.open(QIODevice::WriteOnly));
    range.write(R"({"programator-profile": 1, "master": {"NetTestInterval": 999}})");
    range.close();
    // A shared profile and per-device values, each with one value out of its field's range.
    for (const auto &[name, text] :
         {std::pair{"apn.json", R"({"programator-profile": 1, "slave": {"GprsApn": "a.example"}})"},
          std::pair{"drift.csv", "port,slave.DriftLength\nd1,99999999\n"},
          std::pair{"route.csv", "port,master.RoutePort[2]\nd1,70000\n"},
          std::pair{"gps.csv", "port,encoder.GpsMode\nd1,9\n"}}) {
        QFile file(Path(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("profiles")));
    // A history store that holds no record yet.
    HistoryLocation empty;
    empty.Path = Path(QStringLiteral("empty.sqlite"));
    HistoryStore store;
    QCOMPARE(store.Open(empty), HistoryStore::OpenResult::Opened);
    // The runs' own data folder: a spool other tests leave behind would add a line.
    qputenv("XDG_DATA_HOME", Path(QStringLiteral("data-home")).toUtf8());
}

void LanguageTest::eachRunSpeaksOneLanguage_data() {
    QTest::addColumn<QStringList>("arguments");
    // What {PORT} is: "absent", a path where no device is; "silent", a simulated device that
    // never answers; "busy", a simulated device another program holds open.
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("polish");
    QTest::addColumn<QStringList>("english");
    // Standard output, for the commands that answer there.
    QTest::addColumn<QStringList>("polishOut");
    QTest::addColumn<QStringList>("englishOut");

    QTest::newRow("read from a port that does not exist")
        << QStringList{QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("{PORT}")}
        << QStringLiteral("absent") << 3
        << QStringList{QStringLiteral("{PORT} encoder: błąd: Urządzenie {PORT} nie istnieje "
                                      "({SYS})."),
                       QStringLiteral("{PORT} master: pominięty"),
                       QStringLiteral("{PORT} slave: pominięty")}
        << QStringList{QStringLiteral("{PORT} encoder: failed: The device {PORT} does not exist "
                                      "({SYS})."),
                       QStringLiteral("{PORT} master: skipped"),
                       QStringLiteral("{PORT} slave: skipped")}
        << QStringList() << QStringList();
    QTest::newRow("read from a device that does not answer")
        << QStringList{QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("{PORT}")}
        << QStringLiteral("silent") << 3
        << QStringList{QStringLiteral("{PORT} encoder: błąd: Urządzenie nie odpowiedziało w "
                                      "ciągu 5000 ms."),
                       QStringLiteral("{PORT} master: pominięty"),
                       QStringLiteral("{PORT} slave: pominięty")}
        << QStringList{QStringLiteral("{PORT} encoder: failed: The device did not answer within "
                                      "5000 ms."),
                       QStringLiteral("{PORT} master: skipped"),
                       QStringLiteral("{PORT} slave: skipped")}
        << QStringList() << QStringList();
    QTest::newRow("read from a port another program holds")
        << QStringList{QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("{PORT}")}
        << QStringLiteral("busy") << 3
        << QStringList{QStringLiteral("{PORT} encoder: błąd: Port {PORT} jest używany przez inny "
                                      "program (błąd uprawnień przy blokowaniu urządzenia)."),
                       QStringLiteral("{PORT} master: pominięty"),
                       QStringLiteral("{PORT} slave: pominięty")}
        << QStringList{QStringLiteral("{PORT} encoder: failed: The port {PORT} is in use by "
                                      "another program (Permission error while locking the "
                                      "device)."),
                       QStringLiteral("{PORT} master: skipped"),
                       QStringLiteral("{PORT} slave: skipped")}
        << QStringList() << QStringList();
    QTest::newRow("profile that is not JSON")
        << QStringList{QStringLiteral("write"), QStringLiteral("--port"), QStringLiteral("{PORT}"),
                       QStringLiteral("{DIR}/broken.json")}
        << QStringLiteral("absent") << 2
        << QStringList{QStringLiteral("{DIR}/broken.json: plik nie jest poprawnym JSON "
                                      "(niezakończony obiekt, bajt 26).")}
        << QStringList{QStringLiteral("{DIR}/broken.json: the file is not valid JSON "
                                      "(unterminated object, byte 26).")}
        << QStringList() << QStringList();
    QTest::newRow("profile value out of range")
        << QStringList{QStringLiteral("write"), QStringLiteral("--port"), QStringLiteral("{PORT}"),
                       QStringLiteral("{DIR}/range.json")}
        << QStringLiteral("absent") << 2
        << QStringList{QStringLiteral("{DIR}/range.json: master.NetTestInterval: wartość '999' "
                                      "jest poza zakresem 0..255.")}
        << QStringList{QStringLiteral("{DIR}/range.json: master.NetTestInterval: the value '999' "
                                      "is outside the range 0..255.")}
        << QStringList() << QStringList();
    // A vars cell is tried as a text, a number and a check box, and the reason of the reading
    // whose type fits is the one given: in every language, not only in the one whose words
    // the check once looked for.
    const auto varsRow = [](const char *name, const QString &file, const QString &polish,
                            const QString &english) {
        QTest::newRow(name)
            << QStringList{QStringLiteral("write"),    QStringLiteral("{DIR}/apn.json"),
                           QStringLiteral("--port"),   QStringLiteral("{PORT}"),
                           QStringLiteral("--vars"),   QStringLiteral("{DIR}/") + file,
                           QStringLiteral("--dry-run")}
            << QStringLiteral("absent") << 2
            << QStringList{QStringLiteral("{DIR}/") + file + QStringLiteral(": ") + polish}
            << QStringList{QStringLiteral("{DIR}/") + file + QStringLiteral(": ") + english}
            << QStringList() << QStringList();
    };
    varsRow("vars number beyond a slave field's bytes", QStringLiteral("drift.csv"),
            QStringLiteral("wiersz 2, kolumna slave.DriftLength: wartość '99999999' jest poza "
                           "zakresem 0..16777215."),
            QStringLiteral("row 2, column slave.DriftLength: the value '99999999' is outside the "
                           "range 0..16777215."));
    varsRow("vars table entry out of range", QStringLiteral("route.csv"),
            QStringLiteral("wiersz 2, kolumna master.RoutePort[2]: wartość '70000' jest poza "
                           "zakresem 0..65535."),
            QStringLiteral("row 2, column master.RoutePort[2]: the value '70000' is outside the "
                           "range 0..65535."));
    varsRow("vars choice outside its items", QStringLiteral("gps.csv"),
            QStringLiteral("wiersz 2, kolumna encoder.GpsMode: numer pozycji 9 jest poza "
                           "zakresem -1..2."),
            QStringLiteral("row 2, column encoder.GpsMode: the position number 9 is outside the "
                           "range -1..2."));
    // Several devices: the line of each ended step, each device's result and the summary.
    QTest::newRow("read from two ports that do not exist")
        << QStringList{QStringLiteral("read"),          QStringLiteral("--port"),
                       QStringLiteral("{PORT}"),        QStringLiteral("--port"),
                       QStringLiteral("{PORT2}"),       QStringLiteral("-o"),
                       QStringLiteral("{DIR}/profiles")}
        << QStringLiteral("absent") << 3
        << QStringList{QStringLiteral("{PORT} encoder odczyt: błąd: Urządzenie {PORT} nie istnieje "
                                      "({SYS})."),
                       QStringLiteral(
                           "{PORT2} encoder odczyt: błąd: Urządzenie {PORT2} nie istnieje "
                           "({SYS})."),
                       QStringLiteral(
                           "{PORT} encoder: błąd: Urządzenie {PORT} nie istnieje ({SYS})."),
                       QStringLiteral("{PORT} master: pominięty"),
                       QStringLiteral("{PORT} slave: pominięty"),
                       QStringLiteral(
                           "{PORT2} encoder: błąd: Urządzenie {PORT2} nie istnieje ({SYS})."),
                       QStringLiteral("{PORT2} master: pominięty"),
                       QStringLiteral("{PORT2} slave: pominięty"),
                       QStringLiteral("PORT  NR SERYJNY  WYNIK  BLOKI  POLA  CZAS  PRZYCZYNA"),
                       QStringLiteral("{PORT}  -  błąd  0  0  {S}  encoder: Urządzenie {PORT} nie "
                                      "istnieje ({SYS})."),
                       QStringLiteral(
                           "{PORT2}  -  błąd  0  0  {S}  encoder: Urządzenie {PORT2} nie "
                           "istnieje ({SYS}).")}
        << QStringList{QStringLiteral(
                           "{PORT} encoder read: failed: The device {PORT} does not exist "
                           "({SYS})."),
                       QStringLiteral(
                           "{PORT2} encoder read: failed: The device {PORT2} does not exist "
                           "({SYS})."),
                       QStringLiteral(
                           "{PORT} encoder: failed: The device {PORT} does not exist ({SYS})."),
                       QStringLiteral("{PORT} master: skipped"),
                       QStringLiteral("{PORT} slave: skipped"),
                       QStringLiteral("{PORT2} encoder: failed: The device {PORT2} does not exist "
                                      "({SYS})."),
                       QStringLiteral("{PORT2} master: skipped"),
                       QStringLiteral("{PORT2} slave: skipped"),
                       QStringLiteral("PORT  SERIAL  RESULT  BLOCKS  FIELDS  TIME  REASON"),
                       QStringLiteral(
                           "{PORT}  -  failed  0  0  {S}  encoder: The device {PORT} does not "
                           "exist ({SYS})."),
                       QStringLiteral(
                           "{PORT2}  -  failed  0  0  {S}  encoder: The device {PORT2} does "
                           "not exist ({SYS}).")}
        << QStringList() << QStringList();
    // A bare name is looked for in the working directory and then in /dev; named nowhere, the
    // message says both places, not only the working directory's.
    QTest::newRow("read from a bare port name found nowhere")
        << QStringList{QStringLiteral("read"), QStringLiteral("--port"),
                       QStringLiteral("ttyNOSUCH7")}
        << QStringLiteral("absent") << 2
        << QStringList{QStringLiteral("programator-cli: Brak portu ttyNOSUCH7: nie istnieje ani "
                                      "{CWD}/ttyNOSUCH7, ani /dev/ttyNOSUCH7.")}
        << QStringList{QStringLiteral("programator-cli: No port ttyNOSUCH7: neither "
                                      "{CWD}/ttyNOSUCH7 nor /dev/ttyNOSUCH7 exists.")}
        << QStringList() << QStringList();
    // null is in no test's working directory, and /dev/null is a device of every system: the
    // bare name opens it (and the serial layer refuses it, naming it).
    QTest::newRow("read from a bare name of a device in /dev")
        << QStringList{QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("null")}
        << QStringLiteral("absent") << 3
        << QStringList{QStringLiteral("/dev/null encoder: błąd: Nie można otworzyć /dev/null "
                                      "({SYS})."),
                       QStringLiteral("/dev/null master: pominięty"),
                       QStringLiteral("/dev/null slave: pominięty")}
        << QStringList{QStringLiteral("/dev/null encoder: failed: Cannot open /dev/null ({SYS})."),
                       QStringLiteral("/dev/null master: skipped"),
                       QStringLiteral("/dev/null slave: skipped")}
        << QStringList() << QStringList();
    QTest::newRow("command line without the profile")
        << QStringList{QStringLiteral("write"), QStringLiteral("--port"), QStringLiteral("{PORT}")}
        << QStringLiteral("absent") << 2
        << QStringList{QStringLiteral("programator-cli: write przyjmuje 1 plik.")}
        << QStringList{QStringLiteral("programator-cli: write takes 1 file.")} << QStringList()
        << QStringList();
    // The history commands: an error of the store's setting, one of the store itself, one of the
    // command line, and a listing whose table headings follow the language.
    QTest::newRow("history at a server URL that carries a password")
        << QStringList{QStringLiteral("history"), QStringLiteral("--history"),
                       QStringLiteral("postgresql://technik:tajne@localhost/programator")}
        << QStringLiteral("absent") << 2
        << QStringList{QStringLiteral("PROGRAMATOR_HISTORY: adres URL serwera nie może zawierać "
                                      "hasła; hasło podaje plik haseł libpq (~/.pgpass) albo "
                                      "PGPASSWORD.")}
        << QStringList{QStringLiteral("PROGRAMATOR_HISTORY: a server's URL must not carry a "
                                      "password; libpq's password file (~/.pgpass) or PGPASSWORD "
                                      "supplies it.")}
        << QStringList() << QStringList();
    QTest::newRow("history show of a record the store lacks")
        << QStringList{QStringLiteral("history"), QStringLiteral("--history"),
                       QStringLiteral("{DIR}/empty.sqlite"), QStringLiteral("show"),
                       QStringLiteral("0123abcd")}
        << QStringLiteral("absent") << 2
        << QStringList{QStringLiteral("Historia: brak wpisu 0123abcd.")}
        << QStringList{QStringLiteral("History: no record 0123abcd.")} << QStringList()
        << QStringList();
    QTest::newRow("history with an unknown outcome")
        << QStringList{QStringLiteral("history"), QStringLiteral("--outcome"),
                       QStringLiteral("done")}
        << QStringLiteral("absent") << 2
        << QStringList{QStringLiteral("programator-cli: Nieznany wynik 'done': read, verified, "
                                      "written, unchanged, differs, failed, refused, stopped albo "
                                      "printed.")}
        << QStringList{QStringLiteral("programator-cli: Unknown outcome 'done': read, verified, "
                                      "written, unchanged, differs, failed, refused, stopped or "
                                      "printed.")}
        << QStringList() << QStringList();
    QTest::newRow("history listing of an empty store")
        << QStringList{QStringLiteral("history"), QStringLiteral("--history"),
                       QStringLiteral("{DIR}/empty.sqlite")}
        << QStringLiteral("absent") << 0 << QStringList() << QStringList()
        << QStringList{QStringLiteral("CZAS  ID  STANOWISKO  OPERATOR  PORT  TELEFON  BLOK  "
                                      "CZYNNOŚĆ  WYNIK  ZMIANY  PRZYCZYNA")}
        << QStringList{QStringLiteral("TIME  ID  STATION  OPERATOR  PORT  PHONE  BLOCK  ACTION  "
                                      "OUTCOME  CHANGES  REASON")};
}

void LanguageTest::eachRunSpeaksOneLanguage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, device);
    QFETCH(int, exit);
    QFETCH(QStringList, polish);
    QFETCH(QStringList, english);
    QFETCH(QStringList, polishOut);
    QFETCH(QStringList, englishOut);

    DevSim sim({QStringLiteral("--no-pace")});
    QMap<QString, QString> names{{QStringLiteral("{DIR}"), m_dir.path()},
                                 {QStringLiteral("{CWD}"), QDir::currentPath()},
                                 {QStringLiteral("{PORT}"), Path(QStringLiteral("absent.tty"))},
                                 {QStringLiteral("{PORT2}"), Path(QStringLiteral("gone.tty"))}};
    QSerialPort holder;
    if (device != QLatin1String("absent")) {
        QVERIFY(sim.Start());
        names.insert(QStringLiteral("{PORT}"), sim.PortPath());
    }
    if (device == QLatin1String("silent")) {
        QVERIFY(sim.SetFault(QStringLiteral("silent")));
    } else if (device == QLatin1String("busy")) {
        holder.setPortName(sim.PortPath());
        QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
    }
    for (QString &argument : arguments) {
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            argument.replace(it.key(), it.value());
        }
    }

    const CliRun inPolish = RunCli(arguments, kPolish);
    QCOMPARE(inPolish.Exit, exit);
    const QString polishOutMismatch = Mismatch(inPolish.Out, polishOut, names);
    QVERIFY2(polishOutMismatch.isEmpty(),
             qPrintable(polishOutMismatch + QLatin1Char('\n') + Describe(inPolish)));
    const QString polishMismatch = Mismatch(inPolish.Err, polish, names);
    QVERIFY2(polishMismatch.isEmpty(),
             qPrintable(polishMismatch + QLatin1Char('\n') + Describe(inPolish)));

    const CliRun inEnglish = RunCli(arguments, kEnglish);
    QCOMPARE(inEnglish.Exit, exit);
    const QString englishOutMismatch = Mismatch(inEnglish.Out, englishOut, names);
    QVERIFY2(englishOutMismatch.isEmpty(),
             qPrintable(englishOutMismatch + QLatin1Char('\n') + Describe(inEnglish)));
    const QString englishMismatch = Mismatch(inEnglish.Err, english, names);
    QVERIFY2(englishMismatch.isEmpty(),
             qPrintable(englishMismatch + QLatin1Char('\n') + Describe(inEnglish)));
    const QString polishWord = PolishIn(inEnglish.Err + inEnglish.Out);
    QVERIFY2(polishWord.isEmpty(),
             qPrintable(polishWord + QLatin1Char('\n') + Describe(inEnglish)));
}

void LanguageTest::localeVariablesChooseTheLanguage_data() {
    QTest::addColumn<QString>("all");
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("polish");
    QTest::newRow("LANG Polish") << QString() << QString() << QStringLiteral("pl_PL.UTF-8") << true;
    QTest::newRow("LANG Polish, no region")
        << QString() << QString() << QStringLiteral("pl") << true;
    QTest::newRow("LANG C") << QString() << QString() << QStringLiteral("C.UTF-8") << false;
    QTest::newRow("LANG German") << QString() << QString() << QStringLiteral("de_DE.UTF-8")
                                 << false;
    QTest::newRow("nothing set") << QString() << QString() << QString() << false;
    QTest::newRow("LC_ALL English over LANG Polish")
        << QStringLiteral("en_US.UTF-8") << QString() << QStringLiteral("pl_PL.UTF-8") << false;
    QTest::newRow("LC_ALL Polish over LANG English")
        << QStringLiteral("pl_PL.UTF-8") << QString() << QStringLiteral("en_GB.UTF-8") << true;
    QTest::newRow("LC_MESSAGES Polish over LANG C")
        << QString() << QStringLiteral("pl_PL.UTF-8") << QStringLiteral("C.UTF-8") << true;
    QTest::newRow("LC_MESSAGES English over LANG Polish")
        << QString() << QStringLiteral("en_US.UTF-8") << QStringLiteral("pl_PL.UTF-8") << false;
}

void LanguageTest::localeVariablesChooseTheLanguage() {
    QFETCH(QString, all);
    QFETCH(QString, messages);
    QFETCH(QString, lang);
    QFETCH(bool, polish);
    const QString port = Path(QStringLiteral("absent.tty"));
    const CliRun run = RunCli({QStringLiteral("read"), QStringLiteral("--port"), port},
                              Locale{all, messages, lang});
    QCOMPARE(run.Exit, 3);
    const QString expected = polish ? QStringLiteral("{PORT} encoder: błąd: Urządzenie {PORT} nie "
                                                     "istnieje ({SYS}).")
                                    : QStringLiteral("{PORT} encoder: failed: The device {PORT} "
                                                     "does not exist ({SYS}).");
    const QString first = Lines(run.Err).value(0);
    QVERIFY2(Pattern(expected, {{QStringLiteral("{PORT}"), port}}).match(first).hasMatch(),
             qPrintable(Describe(run)));
}

// The JSON of a result and the report's columns are for scripts: apart from the messages they
// carry for people, they read the same whatever the locale.
void LanguageTest::scriptsReadTheSameInEveryLanguage() {
    const QString port = Path(QStringLiteral("absent.tty"));
    const QString port2 = Path(QStringLiteral("gone.tty"));
    const auto run = [&](const Locale &locale, const QString &report) {
        const CliRun cli = RunCli({QStringLiteral("read"), QStringLiteral("--port"), port,
                                   QStringLiteral("--port"), port2, QStringLiteral("-o"),
                                   Path(QStringLiteral("profiles")), QStringLiteral("--json"),
                                   QStringLiteral("--report"), Path(report)},
                                  locale);
        return cli;
    };
    const CliRun polish = run(kPolish, QStringLiteral("pl.csv"));
    const CliRun english = run(kEnglish, QStringLiteral("en.csv"));
    QCOMPARE(polish.Exit, 3);
    QCOMPARE(english.Exit, 3);

    // Each device's object without its durations and its messages for people.
    const auto scriptView = [](const QString &out) {
        QStringList devices;
        for (const QString &line : Lines(out)) {
            QJsonObject device = QJsonDocument::fromJson(line.toUtf8()).object();
            device.remove(QStringLiteral("duration_ms"));
            QJsonObject blocks = device.value(QStringLiteral("blocks")).toObject();
            for (const QString &name : blocks.keys()) {
                QJsonObject block = blocks.value(name).toObject();
                block.remove(QStringLiteral("duration_ms"));
                if (block.contains(QStringLiteral("error"))) {
                    block.insert(QStringLiteral("error"), QStringLiteral("(message)"));
                }
                blocks.insert(name, block);
            }
            device.insert(QStringLiteral("blocks"), blocks);
            devices.append(QString::fromUtf8(QJsonDocument(device).toJson(QJsonDocument::Compact)));
        }
        devices.sort();
        return devices;
    };
    const QStringList polishDevices = scriptView(polish.Out);
    QCOMPARE(polishDevices.size(), 2);
    QCOMPARE(polishDevices, scriptView(english.Out));
    const QJsonObject blocks = QJsonDocument::fromJson(polishDevices.constFirst().toUtf8())
                                   .object()
                                   .value(QStringLiteral("blocks"))
                                   .toObject();
    QCOMPARE(blocks.value(QStringLiteral("encoder")).toObject().value(QStringLiteral("status")),
             QJsonValue(QStringLiteral("failed")));
    QCOMPARE(blocks.value(QStringLiteral("slave")).toObject().value(QStringLiteral("status")),
             QJsonValue(QStringLiteral("skipped")));

    // The report: the same header and the same words in every column but the reason.
    const auto reportView = [](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return QStringList{QStringLiteral("cannot read ") + path};
        }
        QStringList lines = Lines(QString::fromUtf8(file.readAll()));
        // port,serial,result,exit,blocks_written,fields_changed,duration_ms,reason,code_sent
        const QString header = lines.isEmpty() ? QString() : lines.takeFirst();
        QStringList rows;
        for (const QString &line : std::as_const(lines)) {
            rows.append(line.split(QLatin1Char(',')).mid(0, 6).join(QLatin1Char(',')));
        }
        rows.sort();
        return QStringList{header} + rows;
    };
    const QStringList polishReport = reportView(Path(QStringLiteral("pl.csv")));
    QCOMPARE(polishReport, reportView(Path(QStringLiteral("en.csv"))));
    QCOMPARE(polishReport.value(0).section(QLatin1Char(','), 0, 3),
             QStringLiteral("port,serial,result,exit"));
    QCOMPARE(polishReport.value(1), port + QStringLiteral(",,failed,3,0,0"));
    QCOMPARE(polishReport.value(2), port2 + QStringLiteral(",,failed,3,0,0"));
}

// The English help is what the manual page is made from; the Polish one says the same in
// Polish, headings and all.
void LanguageTest::helpFollowsTheLanguage() {
    const CliRun english = RunCli({QStringLiteral("--help")}, kEnglish);
    QCOMPARE(english.Exit, 0);
    for (const char *heading :
         {"Usage: ", "Options:", "Arguments:", "Commands:", "Exit status:", "Environment:"}) {
        QVERIFY2(english.Out.contains(QLatin1String(heading)), heading);
    }
    const QString polishWord = PolishIn(english.Out);
    QVERIFY2(polishWord.isEmpty(), qPrintable(polishWord));

    const CliRun polish = RunCli({QStringLiteral("--help")}, kPolish);
    QCOMPARE(polish.Exit, 0);
    for (const QString &heading :
         {QStringLiteral("Użycie: "), QStringLiteral("Opcje:"), QStringLiteral("Argumenty:"),
          QStringLiteral("Polecenia:"), QStringLiteral("Kody wyjścia:"),
          QStringLiteral("Zmienne środowiska:")}) {
        QVERIFY2(polish.Out.contains(heading), qPrintable(heading));
    }
    // The same options and variables in both; only what is said about them differs.
    const QRegularExpression option(QStringLiteral("(--[a-z-]+|PROGRAMATOR_[A-Z_]+)"));
    const auto options = [&](const QString &text) {
        QStringList found;
        for (auto it = option.globalMatch(text); it.hasNext();) {
            found.append(it.next().captured());
        }
        found.removeDuplicates();
        found.sort();
        return found;
    };
    QCOMPARE(options(polish.Out), options(english.Out));
    // English words in what is said, not in the names of options (--device-code is one).
    const QString said = QString(polish.Out).remove(option);
    for (const char *word : {"Usage:", "Options:", "Arguments:", "Commands:", "Exit status:",
                             "Environment:", "Displays", "serial port", "device", " the "}) {
        QVERIFY2(!said.contains(QLatin1String(word)), word);
    }
}

QTEST_GUILESS_MAIN(LanguageTest)
#include "tst_language.moc"
