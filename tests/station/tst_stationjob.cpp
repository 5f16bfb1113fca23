// The station's job file: what it accepts, how its paths are taken, and each fault refused by
// its kind, before anything is opened.

#include "CliProcess.h"
#include "StationJob.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Feeds job texts to ParseStationJob and checks the returned job or the StationJobError it throws,
// then runs the command-line program to see the example job written to disk. The _data methods
// fill tables; QTest runs the method of the same name once per row, fetching columns by name. The
// parser tests work on text in memory with a made-up folder and serial directory, and only the
// last test touches real files, in a temporary directory. Declaring the fault kind as a metatype
// lets a table column hold it.
Q_DECLARE_METATYPE(StationJobError::Kind)

class TestStationJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commentedJobIsRead();
    void refusals_data();
    void refusals();
    void exampleIsAValidJob();
    void commentLinesKeepLineNumbers_data();
    void commentLinesKeepLineNumbers();
    void commentMarksInsideAStringStay_data();
    void commentMarksInsideAStringStay();
    void initWritesTheExampleOnce();
};

namespace {

// Handed to every ParseStationJob call, so expected paths can be written out as fixed strings: a
// relative path resolves against the first, a bare port name against by-path under the second.
const QString kFolder = QStringLiteral("/srv/jobs");
const QString kSerialDir = QStringLiteral("/dev/serial");

} // namespace

void TestStationJob::commentedJobIsRead() {
    const QByteArray text = R"(// the job
{
    // a comment inside
    "name": "Fleet A",
    "profile": "fleet.json",
    "vars": "../units.csv",
    "slots": [
        {"label": "1", "port": "pci-0000:00:14.0-usb-0:1.1:1.0-port0"},
        {"label": "2", "port": "/dev/ttyUSB7"},
        {"label": "3", "port": "links/third"}
    ],
    "label": {"template": "unit.zpl", "printer": "socket://10.0.0.9:9100"},
    "history": "postgresql://station@db/programator"
})";
    const StationJob job = ParseStationJob(text, kFolder, kSerialDir);
    QCOMPARE(job.Name, QStringLiteral("Fleet A"));
    QCOMPARE(job.Profile, QStringLiteral("/srv/jobs/fleet.json"));
    // The join is cleaned as well as made: /srv/jobs plus ../units.csv comes out as
    // /srv/units.csv, with no ".." left in it.
    QCOMPARE(job.Vars, QStringLiteral("/srv/units.csv"));
    QCOMPARE(job.Slots.size(), 3);
    // A bare name is a USB socket's name in by-path.
    QCOMPARE(job.Slots.at(0).Path,
             QStringLiteral("/dev/serial/by-path/pci-0000:00:14.0-usb-0:1.1:1.0-port0"));
    // Port keeps the text as written while Path holds what it resolves to, so both are checked for
    // the same slot.
    QCOMPARE(job.Slots.at(0).Port, QStringLiteral("pci-0000:00:14.0-usb-0:1.1:1.0-port0"));
    QCOMPARE(job.Slots.at(1).Path, QStringLiteral("/dev/ttyUSB7"));
    // A slash is what sets this apart from the bare name in the first slot: links/third is taken
    // from the job's folder, not from by-path.
    QCOMPARE(job.Slots.at(2).Path, QStringLiteral("/srv/jobs/links/third"));
    // QVERIFY leaves the test on failure, so the dereferences below never reach an empty optional.
    QVERIFY(job.Label.has_value());
    QCOMPARE(job.Label->Template, QStringLiteral("/srv/jobs/unit.zpl"));
    QCOMPARE(job.Label->Printer, QStringLiteral("socket://10.0.0.9:9100"));
    // A server's URL is kept as written; a file is taken from the job's folder.
    QCOMPARE(job.History, QStringLiteral("postgresql://station@db/programator"));
    const QByteArray minimal =
        R"({"name": "J", "profile": "p.json", "slots": [{"label": "A", "port": "/dev/x"}],
            "history": "store/h.sqlite"})";
    const StationJob small = ParseStationJob(minimal, kFolder, kSerialDir);
    QCOMPARE(small.History, QStringLiteral("/srv/jobs/store/h.sqlite"));
    QVERIFY(small.Vars.isEmpty());
    QVERIFY(!small.Label.has_value());
    // Without "history" the usual default: a null value, as --history not given.
    const QByteArray noHistory =
        R"({"name": "J", "profile": "p.json", "slots": [{"label": "A", "port": "/dev/x"}]})";
    // isNull is stricter than isEmpty: a default of "" would fail here, though it would pass an
    // isEmpty check.
    QVERIFY(ParseStationJob(noHistory, kFolder, kSerialDir).History.isNull());
}

// Past the rows that are not a JSON object, each text is a valid job with one thing broken, so the
// expected kind does not hang on the order in which the parser makes its checks. A new row should
// keep to one fault too.
void TestStationJob::refusals_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<StationJobError::Kind>("kind");
    QTest::addColumn<QString>("detail");
    // Counted from 0 in the order of the array; -1 means the fault belongs to no single slot.
    QTest::addColumn<int>("slot");
    // A variable of this name compiles only while Qt's lowercase keyword macros are off, since
    // slots is otherwise a macro that expands to nothing; the class uses Q_SLOTS for its own
    // section.
    const QByteArray slots = R"("slots": [{"label": "1", "port": "/dev/a"}])";
    using K = StationJobError::Kind;
    QTest::newRow("not JSON") << QByteArray("{\"name\": ") << K::NotJson << QString() << -1;
    // Well-formed JSON, yet still NotJson: the top level has to be an object.
    QTest::newRow("an array") << QByteArray("[]") << K::NotJson << QString() << -1;
    QTest::newRow("a trailing comment is not whole-line")
        << QByteArray(R"({"name": "J", "profile": "p", )" + slots + "} // end") << K::NotJson
        << QString() << -1;
    QTest::newRow("no name") << QByteArray(R"({"profile": "p", )" + slots + "}") << K::Missing
                             << QStringLiteral("name") << -1;
    // A name of blanks counts as absent, so it gives Missing and not WrongType.
    QTest::newRow("blank name") << QByteArray(R"({"name": "  ", "profile": "p", )" + slots + "}")
                                << K::Missing << QStringLiteral("name") << -1;
    QTest::newRow("no profile") << QByteArray(R"({"name": "J", )" + slots + "}") << K::Missing
                                << QStringLiteral("profile") << -1;
    QTest::newRow("profile a number") << QByteArray(R"({"name": "J", "profile": 3, )" + slots + "}")
                                      << K::WrongType << QStringLiteral("profile") << -1;
    QTest::newRow("misspelt key")
        << QByteArray(R"({"name": "J", "profile": "p", "var": "v.csv", )" + slots + "}")
        << K::UnknownKey << QStringLiteral("var") << -1;
    QTest::newRow("no slots") << QByteArray(R"({"name": "J", "profile": "p"})") << K::Missing
                              << QStringLiteral("slots") << -1;
    // An empty array has a kind of its own, apart from the absent key in the row above, which is
    // Missing with the detail "slots".
    QTest::newRow("empty slots") << QByteArray(R"({"name": "J", "profile": "p", "slots": []})")
                                 << K::NoSlots << QString() << -1;
    QTest::newRow("slot without port")
        << QByteArray(R"({"name": "J", "profile": "p", "slots": [{"label": "1"}]})") << K::Missing
        << QStringLiteral("port") << 0;
    // An unknown key inside a slot is reported with the prefix "slots.", unlike a missing one,
    // which is named plainly as in "port" above.
    QTest::newRow("slot key misspelt")
        << QByteArray(
               R"({"name": "J", "profile": "p", "slots": [{"label": "1", "port": "/dev/a", "prot": 1}]})")
        << K::UnknownKey << QStringLiteral("slots.prot") << 0;
    // The later of the two slots is the one blamed, hence slot 1.
    QTest::newRow("two slots one label")
        << QByteArray(R"({"name": "J", "profile": "p", "slots": [{"label": "1", "port": "/dev/a"},
                                                            {"label": "1", "port": "/dev/b"}]})")
        << K::DuplicateLabel << QStringLiteral("1") << 1;
    // Ports are compared after cleaning, as /dev/./a and /dev/a name one device, but the detail
    // repeats the port as the job spells it.
    QTest::newRow("two slots one port")
        << QByteArray(R"({"name": "J", "profile": "p", "slots": [{"label": "1", "port": "/dev/a"},
                                                            {"label": "2", "port": "/dev/./a"}]})")
        << K::DuplicatePort << QStringLiteral("/dev/./a") << 1;
    QTest::newRow("label without printer")
        << QByteArray(R"({"name": "J", "profile": "p", "label": {"template": "t.zpl"}, )" + slots +
                      "}")
        << K::Missing << QStringLiteral("printer") << -1;
    QTest::newRow("label a string")
        << QByteArray(R"({"name": "J", "profile": "p", "label": "t.zpl", )" + slots + "}")
        << K::WrongType << QStringLiteral("label") << -1;
    // Paths no job file could name again: the reader trims a value, and cleaning these
    // leaves a blank at the end, or they hold a line break.
    QTest::newRow("profile ending in a blank once cleaned")
        << QByteArray(R"({"name": "J", "profile": "fleet.json /", )" + slots + "}") << K::WrongType
        << QStringLiteral("profile") << -1;
    // Inside the raw literal \n is a backslash and an n; it becomes a real line break only when
    // the JSON is decoded.
    QTest::newRow("template with a line break")
        << QByteArray(R"({"name": "J", "profile": "p", "label": {"template": "a\nb.zpl", )"
                      R"("printer": "file:/tmp"}, )" +
                      slots + "}")
        << K::WrongType << QStringLiteral("template") << -1;
    // Leaving "vars" out is allowed, but giving it as an empty string is a fault.
    QTest::newRow("vars empty") << QByteArray(R"({"name": "J", "profile": "p", "vars": "", )" +
                                              slots + "}")
                                << K::WrongType << QStringLiteral("vars") << -1;
}

void TestStationJob::refusals() {
    QFETCH(QByteArray, text);
    QFETCH(StationJobError::Kind, kind);
    QFETCH(QString, detail);
    QFETCH(int, slot);
    try {
        ParseStationJob(text, kFolder, kSerialDir);
        // Reached only when nothing was thrown; QFAIL then ends the row, so a text that is wrongly
        // accepted cannot pass.
        QFAIL("accepted");
    } catch (const StationJobError &error) {
        QCOMPARE(error.What, kind);
        // An empty detail in the table means the row makes no claim about it, as with the NotJson
        // rows.
        if (!detail.isEmpty()) {
            QCOMPARE(error.Detail, detail);
        }
        QCOMPARE(error.Slot, slot);
    }
}

// What station-job --init writes is a job the parser takes, whatever its comments say.
void TestStationJob::exampleIsAValidJob() {
    const StationJob job = ParseStationJob(StationJobExample(), kFolder, kSerialDir);
    QCOMPARE(job.Slots.size(), 4);
    QVERIFY(!job.Vars.isEmpty());
    QVERIFY(job.Label.has_value());
    QVERIFY(StationJobExample().startsWith("//"));
}

void TestStationJob::commentLinesKeepLineNumbers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::newRow("short comments")
        << QByteArray("// one\n// two\n{\n  \"name\": \"J\",\n  \"profile\": ,\n}\n") << 5;
    // Comments longer than the JSON before the fault: the fault's offset in the text without
    // them is less than the length of the comments, which must not pull the line up.
    QTest::newRow("long comments")
        << QByteArray("// A production job for the line's second fixture, kept by the shift.\n"
                      "// Lines starting with // are comments.\n"
                      "{\n  \"name\": \"J\",\n  \"profile\": ,\n}\n")
        << 5;
    QTest::newRow("comment between")
        << QByteArray("{\n    // the job's name, as the window shows it\n"
                      "  \"name\": \"J\"\n  \"profile\": \"p\"\n}\n")
        << 4;
    // A comment after the fault must not shift the number either.
    QTest::newRow("first line") << QByteArray("x\n// after\n") << 1;
}

// A fault after comment lines is named by the line an editor shows.
void TestStationJob::commentLinesKeepLineNumbers() {
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    // Line numbers hold because a removed comment leaves its line break behind: the stripped text
    // has as many as the original.
    QCOMPARE(WithoutCommentLines(text).count('\n'), text.count('\n'));
    try {
        ParseStationJob(text, kFolder, kSerialDir);
        QFAIL("accepted");
    } catch (const StationJobError &error) {
        QCOMPARE(error.What, StationJobError::Kind::NotJson);
        // The colon closes the number, so an expected 5 is not satisfied by a detail starting with
        // 50.
        QVERIFY2(error.Detail.startsWith(QString::number(line) + QLatin1Char(':')),
                 qPrintable(error.Detail));
        QCOMPARE(error.Line, line);
    }
}

// Each name is the JSON spelling that goes between the quotes, so a backslash here is doubled once
// for C++: the second row holds Fleet \"A\" as the parser sees it.
void TestStationJob::commentMarksInsideAStringStay_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("on one line") << QByteArray("Fleet A // night shift");
    QTest::newRow("escaped quotes, a quoted comment before") << QByteArray("Fleet \\\"A\\\"");
    // The JSON reader takes a line break inside a string as the string's: a line of it that
    // looks like a comment is still the string's.
    QTest::newRow("a line of the string") << QByteArray("Fleet A\n  // night shift\nB");
    // If the escaped quote were taken for the end of the string, the next line would seem to lie
    // outside it and "// B" would be dropped from the name.
    QTest::newRow("an escaped quote, then a line") << QByteArray("Fleet \\\"A\n// B");
}

// Removing comment lines never reaches into a value.
void TestStationJob::commentMarksInsideAStringStay() {
    QFETCH(QByteArray, name);
    // The first comment holds quotes, which must not count as opening a string. The commented-out
    // profile has to vanish whole, leaving "p" as the profile.
    const QByteArray text = "// a \"quoted\" comment\n{\n  \"name\": \"" + name +
                            "\",\n  // \"profile\": \"not this\",\n  \"profile\": \"p\",\n"
                            "  \"slots\": [{\"label\": \"1\", \"port\": \"s1\"}]\n}\n";
    const StationJob job = ParseStationJob(text, kFolder, kSerialDir);
    // The name as the JSON text spells it: \" is a quote, \\ a backslash.
    QString expected = QString::fromUtf8(name);
    // Double backslashes are parked as \x01 first, so that the second one of a pair is not read as
    // the start of \" in the next step; the last step turns them into single ones. Fleet \"A\"
    // becomes Fleet "A".
    expected.replace(QStringLiteral("\\\\"), QStringLiteral("\x01"))
        .replace(QStringLiteral("\\\""), QStringLiteral("\""))
        .replace(QStringLiteral("\x01"), QStringLiteral("\\"));
    QCOMPARE(job.Name, expected.trimmed());
    QCOMPARE(job.Profile, QStringLiteral("/srv/jobs/p"));
}

// `programator-cli station-job --init FILE` writes the example, and never over a job someone
// has already made.
void TestStationJob::initWritesTheExampleOnce() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("job.json"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // LC_ALL outranks LANG, so a value inherited from the machine would undo the line above.
    env.remove(QStringLiteral("LC_ALL"));
    const CliRun first =
        RunToEnd(QStringLiteral(PROGRAMATOR_CLI_PATH),
                 {QStringLiteral("station-job"), QStringLiteral("--init"), path}, env, 30000);
    QCOMPARE(first.Exit, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), StationJobExample());
    file.close();

    // The new content differs from the example, so a second --init that overwrote the file would
    // show in the last comparison.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{\"name\": \"edited\"}");
    // Closing flushes the bytes to disk before the child process looks at the file.
    file.close();
    const CliRun second =
        RunToEnd(QStringLiteral(PROGRAMATOR_CLI_PATH),
                 {QStringLiteral("station-job"), QStringLiteral("--init"), path}, env, 30000);
    // Refusing takes three things together: exit code 2, the path named in the error output, and
    // the file left byte for byte as edited.
    QCOMPARE(second.Exit, 2);
    QVERIFY(second.Err.contains(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{\"name\": \"edited\"}"));

    // Without --init the command says what it needs.
    const CliRun bare =
        RunToEnd(QStringLiteral(PROGRAMATOR_CLI_PATH), {QStringLiteral("station-job")}, env, 30000);
    QCOMPARE(bare.Exit, 2);
    QVERIFY(bare.Err.contains(QStringLiteral("--init")));
}

// Creates no application object, so a test added here cannot count on one. The moc include below
// is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestStationJob)
#include "tst_stationjob.moc"
