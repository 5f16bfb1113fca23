// Per-device values of a production batch, the watch for new ports, the batch's summary and the
// files a run writes: the parts of programator-cli that need no device, checked with made-up
// files and device lists.

#include "Commands.h"
#include "OutputFiles.h"
#include "Summary.h"
#include "Vars.h"
#include "Watch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Runs the parsing, row matching, summary and file-saving functions on literal input and compares
// what they return or throw. The vars tests follow one path: ParseCsv splits text into cells,
// ParseVars turns a file into a VarsTable of DeviceVars rows, VarsByPort, VarsForPort or
// VarsForUnit pick rows for a device, and ApplyVars lays a row's cells over a ProgramState. Bad
// input comes back as a VarsError whose Message is searched for the place at fault. Tests share no
// state: each builds its own tables, and those that touch the disk work in a temporary folder. The
// macro lets a RefusalKind be a column of a data table.
Q_DECLARE_METATYPE(RefusalKind)

class TestVars : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test does not run a slot whose name ends in _data as a test. It calls that slot first to
    // fill a table, then runs the slot of the same name without the ending once for each row. The
    // two names must change together, or the test finds no table and its QFETCH fails.
    void csvCells_data();
    void csvCells();
    void unterminatedQuoteIsRefused();
    void malformedQuotesAreRefusedNamingTheRow_data();
    void malformedQuotesAreRefusedNamingTheRow();
    void filesOfEveryShapeGiveTheSameCells_data();
    void filesOfEveryShapeGiveTheSameCells();

    void badFileIsRefusedNamingRowAndColumn_data();
    void badFileIsRefusedNamingRowAndColumn();
    void secretsAreNotRepeatedInRefusals();
    void profileRefusalsCarryTheirKind_data();
    void profileRefusalsCarryTheirKind();
    void cellsAreTypedAsTheProfileHoldsThem();
    void emptyCellLeavesTheSharedValue();

    void tableEntryChangesOnlyItsElement();
    void rowOverlaysAfterSharedProfile();

    void unitKeysTheRows_data();
    void unitKeysTheRows();
    void unitColumnGivesAPortRowItsUnit();

    void serialRowsFollowTheirAdapter();
    void serialOfNoConnectedAdapterIsRefused();
    void rowsMeetTheirPortsByAnyName_data();
    void rowsMeetTheirPortsByAnyName();
    void rowsThatCannotMeetAreRefused_data();
    void rowsThatCannotMeetAreRefused();
    void watchedPortFindsItsRow_data();
    void watchedPortFindsItsRow();
    void portsListTheirStableNames();

    void arrivals();
    void matchingPathsSkipsDeadLinks();
    void matchingPathsGiveEachDeviceOnce();

    void summaryCountsWrittenBlocksAndFields();
    void passedOnlyWhenEveryBlockWasWrittenAndVerified_data();
    void passedOnlyWhenEveryBlockWasWrittenAndVerified();
    void missingLabelIsTheLeastOfFaults_data();
    void missingLabelIsTheLeastOfFaults();
    void reportFormats();
    void reportCellsKeepToTheirRow_data();
    void reportCellsKeepToTheirRow();

    void profileFileNames_data();
    void profileFileNames();
    void savedFilesNeverReplaceOthers();
    void outputChecksLeaveNothingBehind_data();
    void outputChecksLeaveNothingBehind();
};

// The expected rows include the header, since ParseCsv gives it no special treatment: "a,b\n1,2\n"
// is two rows of two cells, and the final newline does not begin a third, empty row.
void TestVars::csvCells_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("plain") << QStringLiteral("a,b\n1,2\n")
                           << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    // The end of the text has to close the last record just as a newline would, or the row 1,2
    // would be lost.
    QTest::newRow("no final newline")
        << QStringLiteral("a,b\n1,2") << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    QTest::newRow("CRLF") << QStringLiteral("a,b\r\n1,2\r\n")
                          << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    // Within quotes a comma and a newline are plain text, and a doubled quote stands for one: "say
    // ""hi"" and the following line arrive as one cell with single quotes around hi.
    QTest::newRow("quoted comma, quote and newline")
        << QStringLiteral("a,b\n\"x,y\",\"say \"\"hi\"\"\nthere\"\n")
        << QList<QStringList>{{"a", "b"}, {"x,y", "say \"hi\"\nthere"}};
    // Two commas make three cells even with nothing between them. Dropping empty cells would shift
    // later values under the wrong header.
    QTest::newRow("empty cells kept")
        << QStringLiteral("a,b,c\n,,\n") << QList<QStringList>{{"a", "b", "c"}, {"", "", ""}};
    // The text ends right after the closing quote, with no character left to show that a cell was
    // there. The row must still have two cells, not one.
    QTest::newRow("quoted empty cell at the end")
        << QStringLiteral("a,b\n1,\"\"") << QList<QStringList>{{"a", "b"}, {"1", ""}};
    // Lines may end in CRLF, LF or a lone CR, mixed; none of them is part of a cell.
    QTest::newRow("lone CR ending the last line")
        << QStringLiteral("a,b\n1,2\r") << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    QTest::newRow("lone CR line ends") << QStringLiteral("a,b\r1,2\r3,4")
                                       << QList<QStringList>{{"a", "b"}, {"1", "2"}, {"3", "4"}};
    // A CRLF has to count as one line end. Taken as two, it would leave an empty record between
    // a,b and 1,2.
    QTest::newRow("mixed line ends")
        << QStringLiteral("a,b\r\n1,2\r3,4\n5,6\r\n")
        << QList<QStringList>{{"a", "b"}, {"1", "2"}, {"3", "4"}, {"5", "6"}};
    // After a closing quote a CR is a line end, not stray text; the same place with an x in it is
    // refused in the malformed rows further down.
    QTest::newRow("lone CR after a quoted cell")
        << QStringLiteral("a,b\r\"1\",\"2\"\r") << QList<QStringList>{{"a", "b"}, {"1", "2"}};
    // Line ends inside quotes are kept exactly as written, so "x\ry" is not turned into "x\ny" on
    // the way.
    QTest::newRow("CR and CRLF inside quotes are the cell's")
        << QStringLiteral("a,b\r\n\"x\ry\",\"p\r\nq\"\r\n")
        << QList<QStringList>{{"a", "b"}, {"x\ry", "p\r\nq"}};
    // The three cells read as follows: "," is a lone comma, """" is one quote (the outer pair
    // wraps a doubled one), and "a,""b""" is a,"b" with its last three quotes being a doubled
    // quote and the closing one.
    QTest::newRow("quoted cells with commas and quotes side by side")
        << QStringLiteral("a,b,c\n\",\",\"\"\"\",\"a,\"\"b\"\"\"\n")
        << QList<QStringList>{{"a", "b", "c"}, {",", "\"", "a,\"b\""}};
    // ParseCsv does not trim. Where blanks should not count, as in a unit's code, they are removed
    // later, by ParseVars and VarsForUnit.
    QTest::newRow("blanks are part of a cell")
        << QStringLiteral("a,b\n 1 , 2\n") << QList<QStringList>{{"a", "b"}, {" 1 ", " 2"}};
}

// The whole list is compared at once, so a row or cell too many fails the test just like a wrong
// value.
void TestVars::csvCells() {
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, rows);
    QCOMPARE(ParseCsv(text), rows);
}

// The quote before 1 is never closed, so the comma and the newline after it belong to the cell and
// the text ends inside it. This checks the kind of exception; the line it names is checked in the
// next table.
void TestVars::unterminatedQuoteIsRefused() {
    QVERIFY_THROWS_EXCEPTION(VarsError, ParseCsv(QStringLiteral("a,b\n\"1,2\n")));
}

void TestVars::malformedQuotesAreRefusedNamingTheRow_data() {
    QTest::addColumn<QString>("text");
    // The start of the expected message, without the colon that must follow it.
    QTest::addColumn<QString>("where");
    // Either way the cell's value is a guess: refused rather than sent to a device.
    QTest::newRow("quote inside an unquoted cell")
        << QStringLiteral("a,b\n1,2\n3,4\"5\n") << QStringLiteral("row 3");
    QTest::newRow("blank before an opening quote")
        << QStringLiteral("a,b\n1, \"2\"\n") << QStringLiteral("row 2");
    QTest::newRow("text after a closing quote")
        << QStringLiteral("a,b\n\"1\"x,2\n") << QStringLiteral("row 2");
    // The row named is the line an editor shows, counting the lines of a quoted cell: the
    // fault of the next record is on line 4, not in record 3.
    QTest::newRow("bad quote on the line after a quoted cell of two lines")
        << QStringLiteral("port,a\n/dev/a,\"x\ny\"\n/dev/b,3\"4\n") << QStringLiteral("row 4");
    QTest::newRow("CRLF inside quotes is one line")
        << QStringLiteral("a,b\r\n\"p\r\nq\",1\r\n3\"4,2\r\n") << QStringLiteral("row 4");
    // The same count with lone CRs: a counter that looks for LF alone would not move past row 1
    // here.
    QTest::newRow("lone CR inside quotes is one line")
        << QStringLiteral("a,b\r\"p\rq\",1\r3\"4,2\r") << QStringLiteral("row 4");
    QTest::newRow("quote never closed: the line it opens on")
        << QStringLiteral("a,b\n\"x\ny\",1\n\"open,2\n3,4\n") << QStringLiteral("row 4");
    QTest::newRow("text after a closing quote on a cell's second line")
        << QStringLiteral("a,b\n1,\"x\ny\"z\n") << QStringLiteral("row 3");
}

// If ParseCsv returns, QFAIL records the failure and leaves the test. The colon is part of the
// comparison so that an expected "row 3" does not also accept a message about row 30.
void TestVars::malformedQuotesAreRefusedNamingTheRow() {
    QFETCH(QString, text);
    QFETCH(QString, where);
    try {
        ParseCsv(text);
        QFAIL("the text was taken");
    } catch (const VarsError &error) {
        QVERIFY2(error.Message.startsWith(where + QLatin1Char(':')), qPrintable(error.Message));
    }
}

void TestVars::filesOfEveryShapeGiveTheSameCells_data() {
    QTest::addColumn<QByteArray>("file");
    // Each file names the same device with the same two values.
    QTest::newRow("LF") << QByteArray("port,slave.PhoneNumber,slave.GprsUser\n"
                                      "/dev/a,+48600100200,\"a,\"\"b\"\"\"\n");
    QTest::newRow("CRLF") << QByteArray("port,slave.PhoneNumber,slave.GprsUser\r\n"
                                        "/dev/a,+48600100200,\"a,\"\"b\"\"\"\r\n");
    QTest::newRow("lone CR, also ending the last line")
        << QByteArray("port,slave.PhoneNumber,slave.GprsUser\r"
                      "/dev/a,+48600100200,\"a,\"\"b\"\"\"\r");
    // The columns are swapped so that the unquoted number comes last. A CR left on it would make
    // the number end in "\r" and the comparison fail.
    QTest::newRow("lone CR after an unquoted last cell")
        << QByteArray("port,slave.GprsUser,slave.PhoneNumber\n"
                      "/dev/a,\"a,\"\"b\"\"\",+48600100200\r");
    // The three bytes EF BB BF must go before the header is read, or the first column would be
    // named by an invisible character plus "port" and not be known as a key. In a C++ literal a
    // hex escape takes all the hex digits after it, so a header beginning with a letter from a to
    // f could not follow \xBF directly.
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBFport,slave.PhoneNumber,slave.GprsUser\n"
                                             "/dev/a,+48600100200,\"a,\"\"b\"\"\"\n");
    // Here a mark left in place would do other harm: the opening quote would no longer be the
    // first character of its cell and would be refused as a quote inside an unquoted one.
    QTest::newRow("UTF-8 BOM before a quoted header cell")
        << QByteArray("\xEF\xBB\xBF\"port\",\"slave.PhoneNumber\",slave.GprsUser\r\n"
                      "\"/dev/a\",\"+48600100200\",\"a,\"\"b\"\"\"\r\n");
}

// Takes each file all the way into a ProgramState. Comparing the full list of keys also shows that
// no extra row came out of the line ends, and that no CR or blank stuck to the device's name.
void TestVars::filesOfEveryShapeGiveTheSameCells() {
    QFETCH(QByteArray, file);
    const VarsTable table = ParseVars(file);
    QCOMPARE(table.Rows.keys(), QStringList{QStringLiteral("/dev/a")});
    ProgramState state;
    ApplyVars(BlockId::Slave, table.Rows.value(QStringLiteral("/dev/a")), state);
    QCOMPARE(state.Slave.PhoneNumber, QStringLiteral("+48600100200"));
    QCOMPARE(state.Slave.GprsUser, QStringLiteral("a,\"b\""));
}

// Rows are numbered by the file's lines, so the header is row 1 and the first device row 2. A
// fault in a column's name is therefore expected at row 1 and a fault in a cell at row 2 or later.
void TestVars::badFileIsRefusedNamingRowAndColumn_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("where");
    // The bytes FF and FE cannot occur in UTF-8. The fault is in the file's encoding, so the
    // expected text names no row or column.
    QTest::newRow("not UTF-8") << QByteArray("port,slave.PhoneNumber\n/dev/a,\xff\xfe\n")
                               << QStringLiteral("not UTF-8");
    QTest::newRow("first column") << QByteArray("device,slave.PhoneNumber\n/dev/a,1\n")
                                  << QStringLiteral("row 1:");
    QTest::newRow("unknown block")
        << QByteArray("port,gps.Mode\n/dev/a,1\n") << QStringLiteral("row 1, column gps.Mode");
    // A column is checked by its header, whatever its cells hold: a misspelt key must not pass
    // quietly because its cells happen to be empty.
    QTest::newRow("unknown field") << QByteArray("port,slave.Colour\n/dev/a,red\n")
                                   << QStringLiteral("row 1, column slave.Colour");
    QTest::newRow("unknown field, every cell empty")
        << QByteArray("port,slave.PhoneNumber,slave.Colour\n/dev/a,1,\n/dev/b,2,\n")
        << QStringLiteral("row 1, column slave.Colour");
    // The file ends after its header, so the misspelt RoutePorts can be found from the header
    // alone; a check made while going through the rows would not run at all.
    QTest::newRow("unknown field in a file of no rows")
        << QByteArray("port,master.RoutePorts[1]\n")
        << QStringLiteral("row 1, column master.RoutePorts[1]");
    QTest::newRow("a device's own bytes, every cell empty")
        << QByteArray("port,slave.DeviceCode\n/dev/a,\n")
        << QStringLiteral("row 1, column slave.DeviceCode");
    // GprsApn holds one text, not a table, so an index on it is refused. The next row is the
    // reverse case: RoutePort is a table and must be given one entry at a time, as in
    // RoutePort[3].
    QTest::newRow("entry of a field that is no table")
        << QByteArray("port,slave.GprsApn[2]\n/dev/a,\n")
        << QStringLiteral("row 1, column slave.GprsApn[2]");
    QTest::newRow("a whole table, every cell empty")
        << QByteArray("port,master.RoutePort\n/dev/a,\n")
        << QStringLiteral("row 1, column master.RoutePort");
    // The length 33 is needed because the text holds a NUL: without it QByteArray would stop there
    // and the file would end at "ab". It is 20 bytes for the header line, 7 for "/dev/a,", and 6
    // for ab, NUL, cd and the newline. Change it whenever the text changes.
    QTest::newRow("NUL in a text") << QByteArray("port,slave.GprsUser\n/dev/a,ab\0cd\n", 33)
                                   << QStringLiteral("row 2, column slave.GprsUser");
    QTest::newRow("column twice") << QByteArray(
                                         "port,slave.PhoneNumber,slave.PhoneNumber\n/dev/a,1,2\n")
                                  << QStringLiteral("row 1, column slave.PhoneNumber");
    QTest::newRow("row too short")
        << QByteArray("port,slave.PhoneNumber,code\n/dev/a,1\n") << QStringLiteral("row 2:");
    // /dev/./a and /dev/a are the same path once cleaned up, so row 4 repeats row 2 although the
    // two texts differ. Row 3 in between is another device and is accepted.
    QTest::newRow("device twice") << QByteArray(
                                         "port,slave.PhoneNumber\n/dev/a,1\n/dev/b,2\n/dev/./a,3\n")
                                  << QStringLiteral("row 4, column port");
    QTest::newRow("number out of range") << QByteArray("port,master.RoutePort[3]\n/dev/a,70000\n")
                                         << QStringLiteral("row 2, column master.RoutePort[3]");
    // Entries are numbered 0 to 7, so index 8 is the ninth of eight. The cell's value 1 would be
    // fine; the fault is in the header and so is named at row 1.
    QTest::newRow("table index past 8") << QByteArray("port,master.RoutePort[8]\n/dev/a,1\n")
                                        << QStringLiteral("row 1, column master.RoutePort[8]");
    QTest::newRow("text too long")
        << QByteArray("port,slave.PhoneNumber\n/dev/a,12345678901234567\n")
        << QStringLiteral("row 2, column slave.PhoneNumber");
    QTest::newRow("text where a number goes")
        << QByteArray("port,encoder.GpsPowerOnTime\n/dev/a,soon\n")
        << QStringLiteral("row 2, column encoder.GpsPowerOnTime");
    QTest::newRow("choice outside its items") << QByteArray("port,encoder.GpsMode\n/dev/a,7\n")
                                              << QStringLiteral("row 2, column encoder.GpsMode");
    // The code must be exactly eight hex digits: 1234 has too few, and in the next row 1234567G
    // has eight characters but ends in one that is no hex digit.
    QTest::newRow("code not 8 hex")
        << QByteArray("port,code\n/dev/a,1234\n") << QStringLiteral("row 2, column code");
    QTest::newRow("new code not hex") << QByteArray("port,new_code\n/dev/a,1234567G\n")
                                      << QStringLiteral("row 2, column new_code");
    // The PIN 1234 in row 2 is accepted and the seven digits in row 3 are not, which shows that
    // the row named is that of the bad cell and not merely the first one.
    QTest::newRow("third row bad") << QByteArray("port,slave.SimPin\n/dev/a,1234\n/dev/b,1234567\n")
                                   << QStringLiteral("row 3, column slave.SimPin");
    // A row whose key cell is empty names no device. It is refused and not skipped, since its
    // values would otherwise go missing without a word.
    QTest::newRow("empty device") << QByteArray("serial,slave.PhoneNumber\n,1\n")
                                  << QStringLiteral("row 2, column serial");
    // A row is named by the line it begins on, as the file is seen in an editor.
    QTest::newRow("bad cell after a quoted cell of two lines")
        << QByteArray("port,slave.GprsUser,slave.SimPin\n/dev/a,\"x\ny\",1234\n"
                      "/dev/b,u,1234567\n")
        << QStringLiteral("row 4, column slave.SimPin");
    QTest::newRow("device twice, after a quoted cell of three lines")
        << QByteArray("port,slave.GprsUser\n/dev/a,\"x\r\ny\r\nz\"\n/dev/a,u\n")
        << QStringLiteral("row 5, column port: the device is named by row 2");
    QTest::newRow("row too short, after a quoted cell of two lines")
        << QByteArray("port,slave.GprsUser,code\n/dev/a,\"x\ny\",\n/dev/b,u\n")
        << QStringLiteral("row 4:");
    // One unit is one tracker: two rows for it would program two trackers alike.
    QTest::newRow("unit twice as the key")
        << QByteArray("unit,slave.PhoneNumber\nU-1,1\nU-2,2\n U-1 ,3\n")
        << QStringLiteral("row 4, column unit: the unit U-1 is named by row 2");
    // The ports differ, so the keys alone show no conflict; the unit column has to be checked for
    // repeats of its own. In the row before this one, the blanks around U-1 do not hide the
    // repeat.
    QTest::newRow("unit twice in a unit column")
        << QByteArray("port,unit,slave.PhoneNumber\n/dev/a,U-1,1\n/dev/b,U-1,2\n")
        << QStringLiteral("row 3, column unit: the unit U-1 is named by row 2");
    // In such a table the key already is the unit. A second unit column could contradict it, as
    // U-1 and U-2 do here.
    QTest::newRow("unit column in a table keyed by unit")
        << QByteArray("unit,unit\nU-1,U-2\n") << QStringLiteral("row 1, column unit");
    // A lone blank is trimmed before the check, so it counts as an empty key.
    QTest::newRow("empty unit key") << QByteArray("unit,slave.PhoneNumber\nU-1,1\n ,2\n")
                                    << QStringLiteral("row 3, column unit: empty");
    QTest::newRow("bad cell of a unit row") << QByteArray("unit,master.RoutePort[3]\nU-1,70000\n")
                                            << QStringLiteral("row 2, column master.RoutePort[3]");
}

// The expected text may stand anywhere in the message, unlike in the test of malformed quotes,
// since a refusal such as the one for bad UTF-8 has no row to begin with.
void TestVars::badFileIsRefusedNamingRowAndColumn() {
    QFETCH(QByteArray, file);
    QFETCH(QString, where);
    try {
        ParseVars(file);
        QFAIL("the file was taken");
    } catch (const VarsError &error) {
        QVERIFY2(error.Message.contains(where), qPrintable(error.Message));
    }
}

// Each file holds a PIN, password or code that ParseVars refuses for its length or its characters.
// Each bad value contains the digits 9876543, so one search serves all the files. A file added
// here must contain those digits too, or the check would pass without testing anything.
void TestVars::secretsAreNotRepeatedInRefusals() {
    const QList<QByteArray> files = {
        "port,slave.SimPin\n/dev/a,98765432\n",
        "port,slave.GprsPassword\n/dev/a,98765432109876543\n",
        "port,code\n/dev/a,987654321\n",
        "port,new_code\n/dev/a,9876543Z\n",
        "unit,slave.SimPin\nU-1,98765432\n",
        "unit,code\nU-1,987654321\n",
        "port,unit,slave.SimPin\n/dev/a,U-1,98765432\n",
    };
    for (const QByteArray &file : files) {
        try {
            ParseVars(file);
            // The text given here names the file that was accepted, as the loop has no data row
            // whose name would tell.
            QFAIL(file.constData());
        } catch (const VarsError &error) {
            QVERIFY2(!error.Message.contains(QLatin1String("9876543")), qPrintable(error.Message));
        }
    }
}

// A vars cell is tried as each JSON type, and only a wrong-type refusal means "try the next
// reading"; the kind must come from where the refusal is raised, in the profile, the codecs
// and the text helpers, whatever language its words are in.
void TestVars::profileRefusalsCarryTheirKind_data() {
    // One member of the profile's outer object, the block's key and its value, without the outer
    // braces; the test puts those around it.
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<RefusalKind>("kind");
    // The text "15" holds only digits, yet it is a text where a number belongs, so the kind is
    // WrongType. What counts is the JSON type, not whether the text could be converted.
    QTest::newRow("text where a number goes")
        << QByteArray(R"("master": {"NetTestInterval": "15"})") << RefusalKind::WrongType;
    QTest::newRow("number where a text goes")
        << QByteArray(R"("slave": {"GprsApn": 5})") << RefusalKind::WrongType;
    // The inputs are check boxes and take true or false; 1 and 0 do not stand in for them, though
    // the table has the right length.
    QTest::newRow("number where a check box goes")
        << QByteArray(R"("encoder": {"InputUsed": [1, 0, 0, 0, 0, 0, 0, 0]})")
        << RefusalKind::WrongType;
    QTest::newRow("a table that is not one")
        << QByteArray(R"("master": {"RoutePort": 5})") << RefusalKind::WrongType;
    // 1.5 has the right JSON type, so it must not be WrongType, which would mean "try the next
    // reading" for a cell that cannot be read any better.
    QTest::newRow("a fraction") << QByteArray(R"("master": {"NetTestInterval": 1.5})")
                                << RefusalKind::NotANumber;
    // 1e12 is more than 32 bits can hold (about 4.3e9). If it were cut down to 32 bits before the
    // check, it could come out as some other number and pass.
    QTest::newRow("beyond 32 bits")
        << QByteArray(R"("master": {"NetTestInterval": 1e12})") << RefusalKind::OutOfRange;
    // 999 fits in 32 bits but not in a byte, whose highest value is 255, so this refusal comes
    // from a later and narrower range check than the row above.
    QTest::newRow("beyond a byte")
        << QByteArray(R"("master": {"NetTestInterval": 999})") << RefusalKind::OutOfRange;
    // Seven entries are fine and the third is too large: one bad entry is enough to refuse the
    // table, and the kind is that of the entry.
    QTest::newRow("beyond a table entry's bytes")
        << QByteArray(R"("master": {"RoutePort": [1, 2, 70000, 4, 5, 6, 7, 8]})")
        << RefusalKind::OutOfRange;
    // 99999999 would fit in 32 bits, so the general range check lets it through and the field's
    // own limit has to catch it.
    QTest::newRow("beyond a slave count's bytes")
        << QByteArray(R"("slave": {"DriftLength": 99999999})") << RefusalKind::OutOfRange;
    QTest::newRow("choice outside its items")
        << QByteArray(R"("encoder": {"GpsMode": 9})") << RefusalKind::OutOfRange;
    QTest::newRow("text too long")
        << QByteArray(R"("slave": {"PhoneNumber": "12345678901234567"})") << RefusalKind::TooLong;
    // The text is three characters long, so its length is no reason to refuse it; the kind has to
    // come from the one character that the device's character set lacks.
    QTest::newRow("character the device cannot store")
        << QByteArray(R"("slave": {"GprsApn": "a中b"})") << RefusalKind::BadCharacter;
    QTest::newRow("address of the wrong shape")
        << QByteArray(R"("encoder": {"Base1Address": "5"})") << RefusalKind::BadShape;
    QTest::newRow("unknown key") << QByteArray(R"("slave": {"Colour": "red"})")
                                 << RefusalKind::Other;
}

// The block is set between the version key and the closing brace, giving a complete profile with a
// single fault in it. QVERIFY2 is used in place of QCOMPARE so that a failure prints the refusal's
// own words.
void TestVars::profileRefusalsCarryTheirKind() {
    QFETCH(QByteArray, block);
    QFETCH(RefusalKind, kind);
    try {
        ProfileFromJson(QByteArray(R"({"programator-profile": 1, )") + block + '}');
        QFAIL("the profile was taken");
    } catch (const ProfileError &error) {
        QVERIFY2(error.Kind() == kind, qPrintable(error.Message()));
    }
}

void TestVars::cellsAreTypedAsTheProfileHoldsThem() {
    // A telephone number looks like a number but is a text; a port is a number; an input is a
    // check box. Guessing the type from the cell alone gets at least one of them wrong.
    const VarsTable table = ParseVars(
        "port,slave.PhoneNumber,master.RoutePort[2],encoder.InputUsed[0],encoder.GpsMode,code\n"
        "/dev/a,48600100200,5000,true,1,0a0B0c0D\n");
    QCOMPARE(table.BySerial, false);
    QVERIFY(table.Rows.contains(QStringLiteral("/dev/a")));
    const DeviceVars vars = table.Rows.value(QStringLiteral("/dev/a"));
    QCOMPARE(vars.Row, 2);
    // The header has six columns, but port is the row's key and code is kept in Code; the four
    // that are left are profile values.
    QCOMPARE(vars.Cells.size(), 4);
    QCOMPARE(vars.Cells.at(0).Value, QJsonValue(QStringLiteral("48600100200")));
    // A header such as master.RoutePort[2] is taken apart into the field's name and the index of
    // the entry, so Field holds no brackets.
    QCOMPARE(vars.Cells.at(1).Field, QStringLiteral("RoutePort"));
    QCOMPARE(vars.Cells.at(1).Index, 2);
    QCOMPARE(vars.Cells.at(1).Value.toInteger(), 5000);
    QCOMPARE(vars.Cells.at(2).Value, QJsonValue(true));
    QCOMPARE(vars.Cells.at(3).Value.toInteger(), 1);
    // The code is stored in capitals: 0a0B0c0D in the file becomes 0A0B0C0D. There is no new_code
    // column, so NewCode stays without a value.
    QCOMPARE(vars.Code, std::optional<QString>(QStringLiteral("0A0B0C0D")));
    QVERIFY(!vars.NewCode);
    // Holds tells whether the row has cells for a block. The slave has its telephone number and
    // the master its RoutePort entry.
    QVERIFY(vars.Holds(BlockId::Slave));
    QVERIFY(vars.Holds(BlockId::Master));
}

// A table keyed by unit: a scanned code picks its row, as written; no port ever does.
void TestVars::unitKeysTheRows_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("row"); // 0: no row
    QTest::newRow("first row") << QStringLiteral("U-0001") << 2;
    QTest::newRow("quoted key with a comma") << QStringLiteral("U-0002,B") << 3;
    // The scanned text is trimmed before the lookup: a leading blank and a trailing tab still find
    // U-0001.
    QTest::newRow("blanks a scanner adds") << QStringLiteral(" U-0001\t") << 2;
    QTest::newRow("other case is another unit") << QStringLiteral("u-0001") << 0;
    // The whole code must match. If a beginning were enough, U-000 would pick the row of U-0001
    // and a wrong tracker could get its values.
    QTest::newRow("part of a unit's code") << QStringLiteral("U-000") << 0;
    QTest::newRow("unknown") << QStringLiteral("U-0003") << 0;
    QTest::newRow("empty") << QString() << 0;
}

// Looks up each unit in the same table of two rows. A row number of 0 stands for a null result and
// ends the test early, as there is no row to examine.
void TestVars::unitKeysTheRows() {
    QFETCH(QString, unit);
    QFETCH(int, row);
    const VarsTable table = ParseVars("unit,slave.PhoneNumber,code\n"
                                      "U-0001,48600100201,1A2B3C4D\n"
                                      "\"U-0002,B\",48600100202,\n");
    QVERIFY(table.ByUnit);
    QVERIFY(!table.BySerial && !table.BySlot);
    const DeviceVars *found = VarsForUnit(table, unit);
    if (row == 0) {
        QVERIFY(found == nullptr);
        return;
    }
    QVERIFY(found != nullptr);
    QCOMPARE(found->Row, row);
    // A row keyed by unit also carries that unit in Unit, so code that handles a row can read it
    // there whichever column the table is keyed by. The scanned text is trimmed for the
    // comparison, as the stored one has no blanks around it.
    QCOMPARE(found->Unit, std::optional<QString>(unit.trimmed()));
    // The first row has a code and the second an empty one, yet both hold one cell, because a code
    // does not count among the cells.
    QCOMPARE(found->Cells.size(), 1);
    QCOMPARE(found->Cells.constFirst().Value.toString(),
             row == 2 ? QStringLiteral("48600100201") : QStringLiteral("48600100202"));
    // The rows belong to units, never to a port, whatever the port is called.
    QVERIFY(VarsByPort(table, {}, {QStringLiteral("/dev/ttyUSB0")}).isEmpty());
    // Even a port whose name is spelt exactly like a unit gets no row.
    QVERIFY(VarsForPort(table, QStringLiteral("U-0001"), {}, {}) == nullptr);
}

// The file has a unit column but is keyed by port, so ByUnit stays false and the unit is an extra
// fact about each row. The blanks around U-0001 are dropped here as well.
void TestVars::unitColumnGivesAPortRowItsUnit() {
    const VarsTable table = ParseVars("port,slave.PhoneNumber,unit\n"
                                      "/dev/a,48600100201, U-0001 \n"
                                      "/dev/b,48600100202,\n");
    QVERIFY(!table.ByUnit);
    QCOMPARE(table.Rows.value(QStringLiteral("/dev/a")).Unit,
             std::optional<QString>(QStringLiteral("U-0001")));
    // An empty cell: the row's device has no unit, rather than one named "".
    QCOMPARE(table.Rows.value(QStringLiteral("/dev/b")).Unit, std::optional<QString>());
    // The unit is the row's identity, not a profile value to write.
    for (const DeviceVars &row : table.Rows) {
        QCOMPARE(row.Cells.size(), 1);
        QCOMPARE(row.Cells.constFirst().Field, QStringLiteral("PhoneNumber"));
    }
    // Rows keyed by port are not picked by a unit.
    QVERIFY(VarsForUnit(table, QStringLiteral("U-0001")) == nullptr);
}

// Both cells of the row are empty, so it ends up with no cells and no code, and applying it
// changes nothing: the number 111 stays. An empty cell means "no value of its own"; it does not
// clear the field.
void TestVars::emptyCellLeavesTheSharedValue() {
    const VarsTable table = ParseVars("port,slave.PhoneNumber,code\n/dev/a,,\n");
    const DeviceVars vars = table.Rows.value(QStringLiteral("/dev/a"));
    QVERIFY(vars.Cells.isEmpty());
    QVERIFY(!vars.Code);
    ProgramState state;
    state.Slave.PhoneNumber = QStringLiteral("111");
    ApplyVars(BlockId::Slave, vars, state);
    QCOMPARE(state.Slave.PhoneNumber, QStringLiteral("111"));
}

void TestVars::tableEntryChangesOnlyItsElement() {
    const VarsTable table = ParseVars("port,master.RoutePort[3],master.RouteAddress[7]\n"
                                      "/dev/a,4004,10.0.0.8\n");
    ProgramState state;
    state.Master.NetTestInterval = QStringLiteral("30");
    state.Master.NetTestAddress = QStringLiteral("10.1.1.1");
    for (int i = 0; i < 8; ++i) {
        state.Master.RoutePort[static_cast<size_t>(i)] = QString::number(100 + i);
        state.Master.RouteAddress[static_cast<size_t>(i)] = QStringLiteral("10.0.0.%1").arg(i + 1);
    }
    // The copy is taken before ApplyVars changes state; taken afterwards, it would agree with
    // whatever had been written.
    ProgramState expected = state;
    // The cell holds 4004 as a number while the state holds texts, so ApplyVars has to turn it
    // into the text "4004".
    expected.Master.RoutePort[3] = QStringLiteral("4004");
    expected.Master.RouteAddress[7] = QStringLiteral("10.0.0.8");
    ApplyVars(BlockId::Master, table.Rows.value(QStringLiteral("/dev/a")), state);
    QCOMPARE(state.Master.RoutePort, expected.Master.RoutePort);
    QCOMPARE(state.Master.RouteAddress, expected.Master.RouteAddress);
    QCOMPARE(state.Master.NetTestInterval, QStringLiteral("30"));
    // Another block's cells are not this block's business.
    const ProgramState untouched = state;
    ApplyVars(BlockId::Slave, table.Rows.value(QStringLiteral("/dev/a")), state);
    QCOMPARE(state.Slave, untouched.Slave);
}

// The order matters: the shared profile goes on first and the row after it. The other way round,
// the shared number 000 would replace the row's 601602603 and all devices would get the same one.
void TestVars::rowOverlaysAfterSharedProfile() {
    const Profile shared = ProfileFromJson(
        R"({"programator-profile": 1, "slave": {"GprsApn": "fleet.apn", "PhoneNumber": "000"}})");
    const VarsTable table =
        ParseVars("port,slave.PhoneNumber,slave.SimPin\n/dev/a,601602603,4321\n");
    ProgramState state;
    state.Slave.GprsApn = QStringLiteral("old.apn");
    state.Slave.GprsUser = QStringLiteral("kept");
    Overlay(shared, state.Slave);
    ApplyVars(BlockId::Slave, table.Rows.value(QStringLiteral("/dev/a")), state);
    // Four cases of one merge: the APN comes from the shared profile and replaces the old one, the
    // number is in both and the row wins, the PIN is in the row alone, and the user is in neither
    // and stays as the state had it.
    QCOMPARE(state.Slave.GprsApn, QStringLiteral("fleet.apn"));
    QCOMPARE(state.Slave.PhoneNumber, QStringLiteral("601602603"));
    QCOMPARE(state.Slave.SimPin, QStringLiteral("4321"));
    QCOMPARE(state.Slave.GprsUser, QStringLiteral("kept"));
}

namespace {

// Makes a port as a scan would report it. Each one is marked as a USB adapter, including those
// made with an empty serial number.
DetectedPort Adapter(const QString &path, const QString &serial) {
    DetectedPort port;
    port.path = path;
    port.serialNumber = serial;
    port.usbAdapter = true;
    return port;
}

} // namespace

void TestVars::serialRowsFollowTheirAdapter() {
    const VarsTable table = ParseVars("serial,slave.PhoneNumber\nA1B2,111\nC3D4,222\n");
    QVERIFY(table.BySerial);
    // The adapters swapped paths since the file was written: each row follows its serial.
    const QMap<QString, DeviceVars> byPort =
        VarsByPort(table, {Adapter(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("C3D4")),
                           Adapter(QStringLiteral("/dev/ttyS0"), QString()),
                           Adapter(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("A1B2"))});
    // ttyS0 has no serial number, so it gets no entry in the result rather than an empty row. Row
    // A1B2 ends up with ttyUSB1 and row C3D4 with ttyUSB0, whatever their order in the file.
    QCOMPARE(byPort.keys(), (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));
    QCOMPARE(byPort.value(QStringLiteral("/dev/ttyUSB0")).Cells.at(0).Value,
             QJsonValue(QStringLiteral("222")));
    QCOMPARE(byPort.value(QStringLiteral("/dev/ttyUSB1")).Cells.at(0).Value,
             QJsonValue(QStringLiteral("111")));
}

// Row 2 finds its adapter and row 3 does not, and that one row is enough to refuse the table. A
// batch that went on would leave out a device the file asks for.
void TestVars::serialOfNoConnectedAdapterIsRefused() {
    const VarsTable table = ParseVars("serial,slave.PhoneNumber\nA1B2,111\nZZZZ,222\n");
    try {
        VarsByPort(table, {Adapter(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("A1B2")),
                           Adapter(QStringLiteral("/dev/ttyS0"), QString())});
        QFAIL("a row without a device was taken");
    } catch (const VarsError &error) {
        QVERIFY2(error.Message.contains(QLatin1String("row 3, column serial")),
                 qPrintable(error.Message));
    }
}

namespace {

// udev's links in /dev/serial are a Linux matter; elsewhere a port name is taken as it is.
#ifdef Q_OS_UNIX
#define SKIP_WITHOUT_SERIAL_LINKS()
#else
// QSKIP returns from the function it stands in, so this is a macro and must be used in the test
// slot itself. Inside a helper function it would end the helper and the test would carry on.
#define SKIP_WITHOUT_SERIAL_LINKS() QSKIP("no symbolic links to ports here")
#endif

// A folder standing in for /dev: four kernel names, and udev's links to them in serial/by-id
// and serial/by-path. ttyUSB0 and ttyUSB1 are adapters of their own (serial numbers A1, B2);
// ttyUSB2 and ttyUSB3 are the two ports of one adapter, which share the serial number D4.
class FakeDev {
public:
    // Failures are gathered in m_ok because a QVERIFY here would leave the constructor and not the
    // test. Each test must check Ok() before it uses the folder.
    FakeDev() {
        const QDir root(m_dir.path());
        // The result of mkpath need not be looked at: if a folder is missing, the links made in it
        // below fail and clear m_ok.
        for (const char *folder : {"serial/by-id", "serial/by-path"}) {
            root.mkpath(QLatin1String(folder));
        }
        // The last two entries show why a serial number is not enough: both links carry D4, and
        // the ports differ in if00 and if01 by id, and in 1.0 and 1.1 by path.
        const struct {
            const char *kernel;
            const char *byId;
            const char *byPath;
        } ports[] = {
            {"ttyUSB0", "usb-FTDI_FT232R_A1-if00-port0", "pci-0000:00:14.0-usb-0:2:1.0-port0"},
            {"ttyUSB1", "usb-FTDI_FT232R_B2-if00-port0", "pci-0000:00:14.0-usb-0:3:1.0-port0"},
            {"ttyUSB2", "usb-FTDI_Dual_D4-if00-port0", "pci-0000:00:14.0-usb-0:4:1.0-port0"},
            {"ttyUSB3", "usb-FTDI_Dual_D4-if01-port0", "pci-0000:00:14.0-usb-0:4:1.1-port0"},
        };
        for (const auto &port : ports) {
            // An empty plain file takes the place of a device. It needs to exist, because a link
            // whose target is missing counts as dead.
            QFile kernel(root.filePath(QLatin1String(port.kernel)));
            m_ok = m_ok && kernel.open(QIODevice::WriteOnly);
            // Relative, as udev makes them.
            const QString target = QStringLiteral("../../") + QLatin1String(port.kernel);
            // A relative target is resolved from the folder the link is in, so ../../ttyUSB0 in
            // serial/by-id leads back to ttyUSB0 at the top of the fake folder. Once m_ok is
            // false, the && stops further links from being made.
            m_ok = m_ok &&
                   QFile::link(target, root.filePath(QStringLiteral("serial/by-id/") +
                                                     QLatin1String(port.byId))) &&
                   QFile::link(target, root.filePath(QStringLiteral("serial/by-path/") +
                                                     QLatin1String(port.byPath)));
        }
    }
    bool Ok() const { return m_ok && m_dir.isValid(); }
    QString Root() const { return m_dir.path(); }
    // Passed to the functions under test as the folder to look for links in, so that they do not
    // read the machine's own ports.
    QString SerialDir() const { return m_dir.filePath(QStringLiteral("serial")); }
    // "ttyUSB0", "serial/by-id/..." as a full path; "%D" in a text stands for the folder.
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // The text is taken by value because replace changes it in place. The folder's name is random,
    // so the data tables cannot hold it and write %D for it.
    QString Fill(QString text) const { return text.replace(QStringLiteral("%D"), Root()); }
    // The ports are given by kernel name and without their links; a function that is handed a link
    // has to find out by itself which of these ports it leads to.
    QList<DetectedPort> Detected() const {
        return {Adapter(Path(QStringLiteral("ttyUSB0")), QStringLiteral("A1")),
                Adapter(Path(QStringLiteral("ttyUSB1")), QStringLiteral("B2")),
                Adapter(Path(QStringLiteral("ttyUSB2")), QStringLiteral("D4")),
                Adapter(Path(QStringLiteral("ttyUSB3")), QStringLiteral("D4"))};
    }

private:
    // The folder and all in it are removed when the object goes, so the FakeDev must live as long
    // as its paths are used.
    QTemporaryDir m_dir;
    bool m_ok = true;
};

// These repeat the names in FakeDev's table and must be changed along with it. The by-id names
// include their folder, while the slots are bare names as a slot column may hold them; the tests
// add the folder where a full path is needed.
const QString kById0 = QStringLiteral("serial/by-id/usb-FTDI_FT232R_A1-if00-port0");
const QString kById1 = QStringLiteral("serial/by-id/usb-FTDI_FT232R_B2-if00-port0");
const QString kSlot0 = QStringLiteral("pci-0000:00:14.0-usb-0:2:1.0-port0");
const QString kSlot1 = QStringLiteral("pci-0000:00:14.0-usb-0:3:1.0-port0");
const QString kSlot2 = QStringLiteral("pci-0000:00:14.0-usb-0:4:1.0-port0");
const QString kSlot3 = QStringLiteral("pci-0000:00:14.0-usb-0:4:1.1-port0");

} // namespace

void TestVars::rowsMeetTheirPortsByAnyName_data() {
    QTest::addColumn<QString>("vars");
    // The ports of the run as given, within the fake folder.
    QTest::addColumn<QStringList>("ports");
    // The telephone number each of those ports gets, in the same order.
    QTest::addColumn<QStringList>("phones");
    // The rows stand in the opposite order to the ports, so matching by position would give 222 to
    // the first port and fail.
    QTest::newRow("rows by kernel name, ports by their by-id links")
        << QStringLiteral("port,slave.PhoneNumber\n%D/ttyUSB1,222\n%D/ttyUSB0,111\n")
        << QStringList{kById0, kById1} << QStringList{"111", "222"};
    QTest::newRow("rows by by-id link, ports by kernel name")
        << QStringLiteral("port,slave.PhoneNumber\n%D/") + kById0 + QStringLiteral(",111\n%D/") +
               kById1 + QStringLiteral(",222\n")
        << QStringList{"ttyUSB0", "ttyUSB1"} << QStringList{"111", "222"};
    QTest::newRow("rows by by-path link, ports by by-id link")
        << QStringLiteral("port,slave.PhoneNumber\n%D/serial/by-path/") + kSlot1 +
               QStringLiteral(",222\n%D/serial/by-path/") + kSlot0 + QStringLiteral(",111\n")
        << QStringList{kById0, kById1} << QStringList{"111", "222"};
    // Three names have to be joined up: the by-path link leads to a kernel name, the kernel name
    // to a detected port, and that port to the serial number in the row.
    QTest::newRow("serial rows, ports by their by-path links")
        << QStringLiteral("serial,slave.PhoneNumber\nB2,222\nA1,111\n")
        << QStringList{QStringLiteral("serial/by-path/") + kSlot0,
                       QStringLiteral("serial/by-path/") + kSlot1}
        << QStringList{"111", "222"};
    // A bare slot name is looked up in the by-path folder; the next row gives the same slots as
    // full paths, and both forms must work.
    QTest::newRow("slot rows, ports by kernel name")
        << QStringLiteral("slot,slave.PhoneNumber\n") + kSlot1 + QStringLiteral(",222\n") + kSlot0 +
               QStringLiteral(",111\n")
        << QStringList{"ttyUSB0", "ttyUSB1"} << QStringList{"111", "222"};
    QTest::newRow("slot rows as full paths, ports by by-id link")
        << QStringLiteral("slot,slave.PhoneNumber\n%D/serial/by-path/") + kSlot0 +
               QStringLiteral(",111\n%D/serial/by-path/") + kSlot1 + QStringLiteral(",222\n")
        << QStringList{kById0, kById1} << QStringList{"111", "222"};
    // What serial numbers cannot do: the two ports of one adapter, each with its own row.
    QTest::newRow("slot rows tell one adapter's ports apart")
        << QStringLiteral("slot,slave.PhoneNumber\n") + kSlot3 + QStringLiteral(",444\n") + kSlot2 +
               QStringLiteral(",333\n")
        << QStringList{"ttyUSB2", "ttyUSB3"} << QStringList{"333", "444"};
    // One port of a two-port adapter alone in the run: its serial number is no riddle.
    QTest::newRow("serial row of a shared adapter, one of its ports in the run")
        << QStringLiteral("serial,slave.PhoneNumber\nD4,333\n") << QStringList{"ttyUSB3"}
        << QStringList{"333"};
}

// The port names become full paths within the fake folder before use, and the same is done to the
// file's text with Fill.
void TestVars::rowsMeetTheirPortsByAnyName() {
    QFETCH(QString, vars);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, phones);
    SKIP_WITHOUT_SERIAL_LINKS();
    FakeDev dev;
    QVERIFY(dev.Ok());
    for (QString &port : ports) {
        port = dev.Path(port);
    }
    const VarsTable table = ParseVars(dev.Fill(vars).toUtf8());
    const QMap<QString, DeviceVars> byPort =
        VarsByPort(table, dev.Detected(), ports, dev.SerialDir());
    // The result must have one entry for each port of the run, and its keys must be the names the
    // ports were given by. A caller that passed a by-id link looks its row up by that link, not by
    // the kernel name behind it.
    QCOMPARE(byPort.size(), ports.size());
    for (qsizetype i = 0; i < ports.size(); ++i) {
        QVERIFY2(byPort.contains(ports.at(i)), qPrintable(byPort.keys().join(QLatin1Char(' '))));
        QCOMPARE(byPort.value(ports.at(i)).Cells.at(0).Value, QJsonValue(phones.at(i)));
    }
}

void TestVars::rowsThatCannotMeetAreRefused_data() {
    QTest::addColumn<QString>("vars");
    QTest::addColumn<QStringList>("ports");
    // Each must be in the message; "%D" is the fake folder.
    QTest::addColumn<QStringList>("said");
    // Both ports would get one row: one telephone number and PIN for two trackers.
    QTest::newRow("serial number shared by two ports of the run")
        << QStringLiteral("serial,slave.PhoneNumber\nD4,333\n")
        << QStringList{"ttyUSB2", "serial/by-id/usb-FTDI_Dual_D4-if01-port0"}
        << QStringList{"row 2, column serial", "D4", "%D/ttyUSB2",
                       "%D/serial/by-id/usb-FTDI_Dual_D4-if01-port0", "slot"};
    // The two rows name ttyUSB0 by its kernel name and by its link. As texts they differ, so
    // ParseVars takes the file; the conflict appears when VarsByPort follows the link.
    QTest::newRow("two rows naming one device")
        << QStringLiteral("port,slave.PhoneNumber\n%D/ttyUSB0,111\n%D/") + kById0 +
               QStringLiteral(",222\n")
        << QStringList{"ttyUSB0"} << QStringList{"row 3, column port", "row 2"};
    // The same conflict for slots: a bare name and the full path of the same link.
    QTest::newRow("two slot rows naming one device")
        << QStringLiteral("slot,slave.PhoneNumber\n") + kSlot0 +
               QStringLiteral(",111\n%D/serial/by-path/") + kSlot0 + QStringLiteral(",222\n")
        << QStringList{"ttyUSB0"} << QStringList{"row 3, column slot", "row 2"};
    QTest::newRow("slot with nothing plugged in")
        << QStringLiteral("slot,slave.PhoneNumber\npci-0000:00:14.0-usb-0:9:1.0-port0,111\n")
        << QStringList{"ttyUSB0"}
        << QStringList{"row 2, column slot", "pci-0000:00:14.0-usb-0:9:1.0-port0"};
    // The path exists and is even the port of the run, but it lies outside by-path, so it is no
    // slot. The message names the folder where slots are found.
    QTest::newRow("slot that is no name in by-path")
        << QStringLiteral("slot,slave.PhoneNumber\n%D/ttyUSB0,111\n") << QStringList{"ttyUSB0"}
        << QStringList{"row 2, column slot", "%D/serial/by-path"};
}

void TestVars::rowsThatCannotMeetAreRefused() {
    QFETCH(QString, vars);
    QFETCH(QStringList, ports);
    QFETCH(QStringList, said);
    SKIP_WITHOUT_SERIAL_LINKS();
    FakeDev dev;
    QVERIFY(dev.Ok());
    for (QString &port : ports) {
        port = dev.Path(port);
    }
    // Parsed outside the try, because these files are well formed and ParseVars must take them. A
    // refusal here would come from the wrong place and must not count as the expected one.
    const VarsTable table = ParseVars(dev.Fill(vars).toUtf8());
    try {
        VarsByPort(table, dev.Detected(), ports, dev.SerialDir());
        QFAIL("the rows were taken");
    } catch (const VarsError &error) {
        // The message must hold all the parts, so that it names the row and also the ports or
        // names that clash with it.
        for (const QString &part : said) {
            QVERIFY2(error.Message.contains(dev.Fill(part)), qPrintable(error.Message));
        }
    }
}

void TestVars::watchedPortFindsItsRow_data() {
    QTest::addColumn<QString>("vars");
    // The port that came, and every port the watch sees now.
    QTest::addColumn<QString>("port");
    // The ports plugged in at this moment, as the watch names them. It decides whether a serial
    // number is shared.
    QTest::addColumn<QStringList>("present");
    // Its telephone number; empty: no row; "refused": refused.
    QTest::addColumn<QString>("phone");
    const QString byPort =
        QStringLiteral("port,slave.PhoneNumber\n%D/ttyUSB1,222\n%D/ttyUSB0,111\n");
    QTest::newRow("port row by kernel name, watched by-id")
        << byPort << kById0 << QStringList{kById0, kById1} << QStringLiteral("111");
    // A port that no row names gives null and not an exception. The rows for the two absent
    // devices are no fault either, whereas VarsByPort refuses a row whose device is not there.
    QTest::newRow("port row for another device")
        << byPort << QStringLiteral("ttyUSB2") << QStringList{"ttyUSB2"} << QString();
    QTest::newRow("serial row, watched by-path")
        << QStringLiteral("serial,slave.PhoneNumber\nA1,111\nB2,222\n")
        << QStringLiteral("serial/by-path/") + kSlot1
        << QStringList{QStringLiteral("serial/by-path/") + kSlot0,
                       QStringLiteral("serial/by-path/") + kSlot1}
        << QStringLiteral("222");
    // ttyUSB2 has the same serial number and is present too, but the slot names ttyUSB3 alone, so
    // there is no conflict.
    QTest::newRow("slot row, watched by kernel name")
        << QStringLiteral("slot,slave.PhoneNumber\n") + kSlot3 + QStringLiteral(",444\n")
        << QStringLiteral("ttyUSB3") << QStringList{"ttyUSB2", "ttyUSB3"} << QStringLiteral("444");
    // The other port of its adapter is plugged in too: both would take the one row.
    QTest::newRow("serial row shared with another watched port")
        << QStringLiteral("serial,slave.PhoneNumber\nD4,333\n") << QStringLiteral("ttyUSB2")
        << QStringList{"ttyUSB2", "ttyUSB3"} << QStringLiteral("refused");
    // FakeDev still reports both D4 ports as detected. The row may be used because just one of
    // them is among the ports the watch sees, so it is that list which counts.
    QTest::newRow("serial row of a shared adapter, its other port away")
        << QStringLiteral("serial,slave.PhoneNumber\nD4,333\n") << QStringLiteral("ttyUSB2")
        << QStringList{"ttyUSB2"} << QStringLiteral("333");
}

void TestVars::watchedPortFindsItsRow() {
    QFETCH(QString, vars);
    QFETCH(QString, port);
    QFETCH(QStringList, present);
    QFETCH(QString, phone);
    SKIP_WITHOUT_SERIAL_LINKS();
    FakeDev dev;
    QVERIFY(dev.Ok());
    for (QString &path : present) {
        path = dev.Path(path);
    }
    const VarsTable table = ParseVars(dev.Fill(vars).toUtf8());
    try {
        const DeviceVars *row =
            VarsForPort(table, dev.Path(port), dev.Detected(), present, dev.SerialDir());
        // No row becomes an empty text, which matches an empty expectation. The word "refused" can
        // match no telephone number, so a call that should have thrown but returned fails here.
        QCOMPARE(row == nullptr ? QString() : row->Cells.at(0).Value.toString(), phone);
    } catch (const VarsError &error) {
        // A refusal is right just for the row that expects it; otherwise its message is shown as
        // the failure. It must also name ttyUSB3, the other port that would take the same row.
        QVERIFY2(phone == QLatin1String("refused"), qPrintable(error.Message));
        QVERIFY2(error.Message.contains(dev.Path(QStringLiteral("ttyUSB3"))),
                 qPrintable(error.Message));
    }
}

void TestVars::portsListTheirStableNames() {
    SKIP_WITHOUT_SERIAL_LINKS();
    FakeDev dev;
    QVERIFY(dev.Ok());
    QList<DetectedPort> detected = dev.Detected();
    // A port with a path and nothing else. No link leads to it, so its lists of names must stay
    // empty.
    DetectedPort uart;
    uart.path = dev.Path(QStringLiteral("ttyS0"));
    detected.append(uart);
    // Fills in byId and byPath of the ports in the list it is given, leaving their order alone, so
    // the indexes below are those of Detected() with the extra port at 4.
    AddStableNames(detected, dev.SerialDir());
    QCOMPARE(detected.at(0).byId, QStringList{dev.Path(kById0)});
    QCOMPARE(detected.at(1).byPath,
             QStringList{dev.Path(QStringLiteral("serial/by-path/") + kSlot1)});
    QCOMPARE(detected.at(4).byId, QStringList{});
    // A real port is a device file, not a plain one: its links are found all the same.
    const QString charDevice = dev.Path(QStringLiteral("serial/by-id/usb-Null_Device-if00"));
    // /dev/null is a character device found on Unix systems, so it shows that links to something
    // other than a plain file are followed.
    QVERIFY(QFile::link(QStringLiteral("/dev/null"), charDevice));
    QList<DetectedPort> device{Adapter(QStringLiteral("/dev/null"), QString())};
    AddStableNames(device, dev.SerialDir());
    QCOMPARE(device.at(0).byId, QStringList{charDevice});
    QVERIFY(QFile::remove(charDevice));

    QList<PortListing> listing;
    for (const DetectedPort &port : std::as_const(detected)) {
        listing.append(PortListing{port, {}});
    }
    const QStringList table = PortsTable(listing);
    QCOMPARE(table.at(0).split(QLatin1Char('\t')).mid(6), (QStringList{"BY-ID", "BY-PATH"}));
    QCOMPARE(table.at(1).split(QLatin1Char('\t')).mid(6),
             (QStringList{dev.Path(kById0), dev.Path(QStringLiteral("serial/by-path/") + kSlot0)}));
    // No stable names: a dash, like every other empty column.
    QCOMPARE(table.at(5).split(QLatin1Char('\t')).mid(6), (QStringList{"-", "-"}));
    // The JSON form is an array without a heading entry, so here index 2 is ttyUSB2 itself. The
    // names are given as arrays, as a port may have more than one link of a kind.
    const QJsonArray json = QJsonDocument::fromJson(PortsJson(listing)).array();
    QCOMPARE(json.at(2).toObject().value(QStringLiteral("by_id")).toArray(),
             QJsonArray{dev.Path(QStringLiteral("serial/by-id/usb-FTDI_Dual_D4-if00-port0"))});
    QCOMPARE(json.at(3).toObject().value(QStringLiteral("by_path")).toArray(),
             QJsonArray{dev.Path(QStringLiteral("serial/by-path/") + kSlot3)});
}

void TestVars::arrivals() {
    // Each step: the paths present at a poll, the jobs that finish before it, and what is
    // expected to start.
    ArrivalTracker tracker;
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), (QStringList{"/dev/a", "/dev/b"}));
    // Still there: not touched again, finished or not.
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), QStringList{});
    // A finished job is not enough to start another: the device is still the one just handled. It
    // must first be missing from a poll.
    tracker.Finished(QStringLiteral("/dev/a"));
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), QStringList{});
    // Gone and back: the next tracker on that adapter.
    QCOMPARE(tracker.Arrivals({"/dev/b"}), QStringList{});
    // /dev/a was missing at the last poll and its job is finished, so it starts again. /dev/b has
    // been there all along and does not.
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), QStringList{"/dev/a"});
    // /dev/b drops out and comes back while its job still runs: that job reports the loss;
    // once it ends, the device there now is new.
    QCOMPARE(tracker.Arrivals({"/dev/a"}), QStringList{});
    // /dev/b is back but its first job has not been reported as finished, so it is held back.
    // Starting it now would put two jobs on one port.
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), QStringList{});
    QVERIFY(tracker.Busy());
    tracker.Finished(QStringLiteral("/dev/b"));
    // The return was remembered while the job ran: after Finished the port starts at the next
    // poll, without having to go away once more.
    QCOMPARE(tracker.Arrivals({"/dev/a", "/dev/b"}), QStringList{"/dev/b"});
}

void TestVars::matchingPathsSkipsDeadLinks() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile live(dir.filePath(QStringLiteral("ttyX1")));
    QVERIFY(live.open(QIODevice::WriteOnly));
    live.close();
    // The file "gone" is not created, so ttyX2 matches the pattern by name but leads nowhere. That
    // is the state in which a link outlives its device.
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("ttyX2"))));
    QFile other(dir.filePath(QStringLiteral("other")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QCOMPARE(MatchingPaths(dir.filePath(QStringLiteral("ttyX*"))),
             QStringList{dir.filePath(QStringLiteral("ttyX1"))});
    // A pattern is only matched: shell syntax in it does nothing.
    QCOMPARE(MatchingPaths(dir.filePath(QStringLiteral("$(touch x)*"))), QStringList{});
    // Were the pattern handed to a shell, the command in it would make a file x in the working
    // folder.
    QVERIFY(!QFile::exists(QStringLiteral("x")));
}

void TestVars::matchingPathsGiveEachDeviceOnce() {
    SKIP_WITHOUT_SERIAL_LINKS();
    FakeDev dev;
    QVERIFY(dev.Ok());
    // Both kinds of link match: two names of each of the four devices, handled once each,
    // under the first name.
    const QStringList paths = MatchingPaths(dev.SerialDir() + QStringLiteral("/by-*/*"));
    QCOMPARE(paths.size(), 4);
    QStringList devices;
    for (const QString &path : paths) {
        QVERIFY2(path.startsWith(dev.SerialDir() + QStringLiteral("/by-id/")), qPrintable(path));
        // Following each link to its file shows that the four paths are four devices; two links to
        // one device would be merged by removeDuplicates and the count would fall short.
        devices.append(QFileInfo(path).canonicalFilePath());
    }
    devices.removeDuplicates();
    QCOMPARE(devices.size(), 4);
}

namespace {

// The exit status is set by the caller and not worked out from the blocks, so a test can combine
// the two freely. The fixed 2500 ms appear later as 2.5s in the summary and as 2500 in the
// reports.
DeviceResult Result(const QString &port, int exit, const QList<BlockOutcome> &blocks) {
    DeviceResult result;
    result.Port = port;
    result.Exit = exit;
    result.Blocks = blocks;
    result.DurationMs = 2500;
    return result;
}

// Makes as many changes as asked for, named slave.F0, slave.F1 and so on whatever the block is;
// the tests that use them look at their number, not at their names.
BlockOutcome Outcome(BlockId block, const QString &status, int changes, const QString &error = {}) {
    BlockOutcome outcome;
    outcome.Block = block;
    outcome.Status = status;
    for (int i = 0; i < changes; ++i) {
        outcome.Changes.append({QStringLiteral("slave.F%1").arg(i), {}, {}, false});
    }
    outcome.Error = error;
    return outcome;
}

} // namespace

// A label goes only onto a unit shown to hold what was written: every block written and read
// back as written, in a write that was neither a dry run nor stopped.
void TestVars::passedOnlyWhenEveryBlockWasWrittenAndVerified_data() {
    // The kind of job is stored as an int and cast back in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("exit");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<bool>("passed");
    const int write = static_cast<int>(JobKind::Write);
    const QStringList verified{QStringLiteral("verified"), QStringLiteral("verified")};
    QTest::newRow("every block verified") << write << false << false << 0 << verified << true;
    QTest::newRow("dry run") << write << true << false << 0 << verified << false;
    QTest::newRow("stopped") << write << false << true << 0 << verified << false;
    QTest::newRow("a device fault")
        << write << false << false << int(kExitDevice)
        << QStringList{QStringLiteral("verified"), QStringLiteral("failed")} << false;
    QTest::newRow("read back differently")
        << write << false << false << int(kExitDiffers)
        << QStringList{QStringLiteral("verified"), QStringLiteral("differs")} << false;
    // The exit status is 0 and nothing failed, but one block was not read back, so nothing shows
    // what the unit really holds.
    QTest::newRow("written, not read back")
        << write << false << false << 0
        << QStringList{QStringLiteral("verified"), QStringLiteral("written")} << false;
    // An unchanged block was not written in this run, so "every block written" does not hold, even
    // though the device already had the right values.
    QTest::newRow("a block it already held")
        << write << false << false << 0
        << QStringList{QStringLiteral("unchanged"), QStringLiteral("verified")} << false;
    // A check that looks for a bad block in the list would find none in an empty one and call it
    // passed, so this case has to be ruled out separately.
    QTest::newRow("no block") << write << false << false << 0 << QStringList{} << false;
    QTest::newRow("a verify that matched") << static_cast<int>(JobKind::Verify) << false << false
                                           << 0 << QStringList{QStringLiteral("matches")} << false;
    QTest::newRow("a read") << static_cast<int>(JobKind::Read) << false << false << 0
                            << QStringList{QStringLiteral("read")} << false;
}

void TestVars::passedOnlyWhenEveryBlockWasWrittenAndVerified() {
    QFETCH(int, kind);
    QFETCH(bool, dryRun);
    QFETCH(bool, stopped);
    QFETCH(int, exit);
    QFETCH(QStringList, statuses);
    QFETCH(bool, passed);
    QList<BlockOutcome> blocks;
    for (const QString &status : statuses) {
        // The first status goes to the master and later ones to the slave, which gives distinct
        // blocks for lists of up to two statuses. A row with three would name the slave twice.
        blocks.append(Outcome(blocks.isEmpty() ? BlockId::Master : BlockId::Slave, status, 1));
    }
    DeviceResult result = Result(QStringLiteral("/dev/a"), exit, blocks);
    result.Kind = static_cast<JobKind>(kind);
    result.DryRun = dryRun;
    result.Stopped = stopped;
    QCOMPARE(result.Passed(), passed);
}

// A run's status is the worst of its devices' and its labels': a unit that lacks only its label
// passed, so every device fault or stop is worse than that.
void TestVars::missingLabelIsTheLeastOfFaults_data() {
    QTest::addColumn<int>("other");
    QTest::addColumn<int>("worse");
    QTest::newRow("success") << int(kExitOk) << int(kExitLabel);
    QTest::newRow("differs") << int(kExitDiffers) << int(kExitDiffers);
    QTest::newRow("usage") << int(kExitUsage) << int(kExitUsage);
    QTest::newRow("device") << int(kExitDevice) << int(kExitDevice);
    QTest::newRow("stopped") << int(kExitInterrupted) << int(kExitInterrupted);
}

// Compared in both orders, because the statuses of devices and labels may be combined in either
// order and the result must not depend on it.
void TestVars::missingLabelIsTheLeastOfFaults() {
    QFETCH(int, other);
    QFETCH(int, worse);
    QCOMPARE(WorseExit(kExitLabel, other), worse);
    QCOMPARE(WorseExit(other, kExitLabel), worse);
}

void TestVars::summaryCountsWrittenBlocksAndFields() {
    const DeviceResult verified = Result(QStringLiteral("/dev/a"), kExitOk,
                                         {Outcome(BlockId::Encoder, QStringLiteral("unchanged"), 0),
                                          Outcome(BlockId::Master, QStringLiteral("verified"), 2),
                                          Outcome(BlockId::Slave, QStringLiteral("verified"), 3)});
    // Two blocks are verified, with 2 and 3 changes, which gives 2 blocks and 5 fields. The
    // unchanged encoder adds to neither.
    QCOMPARE(BlocksWritten(verified), 2);
    QCOMPARE(FieldsChanged(verified), 5);
    QCOMPARE(ResultText(verified), QStringLiteral("ok"));

    // A dry run counts nothing written; a failed write neither.
    const DeviceResult failed =
        Result(QStringLiteral("/dev/b"), kExitDevice,
               {Outcome(BlockId::Encoder, QStringLiteral("would-write"), 4),
                Outcome(BlockId::Slave, QStringLiteral("failed"), 1, QStringLiteral("no answer"))});
    QCOMPARE(BlocksWritten(failed), 0);
    QCOMPARE(FieldsChanged(failed), 0);
    QCOMPARE(ResultText(failed), QStringLiteral("failed"));
    // The encoder has no error and is passed over; the first block with one gives the text, with
    // the block's name put before it.
    QCOMPARE(FirstError(failed), QStringLiteral("slave: no answer"));

    DeviceResult stopped = Result(QStringLiteral("/dev/c"), kExitOk,
                                  {Outcome(BlockId::Encoder, QStringLiteral("verified"), 1),
                                   Outcome(BlockId::Slave, QStringLiteral("stopped"), 0)});
    stopped.Stopped = true;
    // The exit status is still kExitOk, so the Stopped flag has to be looked at before the status
    // is read as success.
    QCOMPARE(ResultText(stopped), QStringLiteral("stopped"));

    // Written, and stopped before its read-back: not counted as written, not ok.
    DeviceResult unverified = Result(QStringLiteral("/dev/d"), kExitInterrupted,
                                     {Outcome(BlockId::Encoder, QStringLiteral("verified"), 1),
                                      Outcome(BlockId::Master, QStringLiteral("unverified"), 2)});
    unverified.Stopped = true;
    // The encoder's one verified block and one change count; the master's two changes do not,
    // because what the device holds after them is not known.
    QCOMPARE(BlocksWritten(unverified), 1);
    QCOMPARE(FieldsChanged(unverified), 1);
    QCOMPARE(ResultText(unverified), QStringLiteral("stopped"));

    const QStringList lines = SummaryLines({verified, failed, stopped});
    // One heading line and one line for each of the three devices, in the order given.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(0).startsWith(QLatin1String("PORT")));
    // The columns are the port, a dash for the missing serial number, the result, 2 blocks, 5
    // fields and the time, 2500 ms being shown as 2.5s.
    QVERIFY(
        lines.at(1).contains(QRegularExpression(QStringLiteral("^/dev/a +- +ok +2 +5 +2.5s$"))));
    QVERIFY(lines.at(2).contains(QLatin1String("slave: no answer")));
}

// A reason holding what ends a CSV cell or row is quoted, or a spreadsheet would split the
// device's row (a carriage return included: some readers end a row there).
void TestVars::reportCellsKeepToTheirRow_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("cell");
    QTest::newRow("plain") << QStringLiteral("no answer") << QByteArray("slave: no answer");
    QTest::newRow("comma") << QStringLiteral("a, b") << QByteArray("\"slave: a, b\"");
    // A quote is doubled and the whole cell wrapped in quotes, the same form that ParseCsv reads
    // back.
    QTest::newRow("quote") << QStringLiteral("say \"hi\"")
                           << QByteArray("\"slave: say \"\"hi\"\"\"");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QByteArray("\"slave: a\nb\"");
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QByteArray("\"slave: a\rb\"");
}

void TestVars::reportCellsKeepToTheirRow() {
    QFETCH(QString, error);
    QFETCH(QByteArray, cell);
    const DeviceResult result =
        Result(QStringLiteral("/dev/a"), kExitDevice,
               {Outcome(BlockId::Slave, QStringLiteral("failed"), 0, error)});
    QByteArray bytes;
    QVERIFY(ReportFor(QStringLiteral("report.csv"), {result}, &bytes));
    // The whole file is compared. The serial number is empty, hence the two commas after the port;
    // the failed block gives 0 blocks and 0 fields; and the comma after the reason leaves
    // code_sent empty.
    QCOMPARE(bytes, QByteArray("port,serial,result,exit,blocks_written,fields_changed,"
                               "duration_ms,reason,code_sent\n"
                               "/dev/a,,failed,3,0,0,2500,") +
                        cell + QByteArray(",\n"));
}

void TestVars::reportFormats() {
    // The comma in the path is there to make the port's own cell need quotes, not just the
    // reason's.
    DeviceResult result = Result(QStringLiteral("/dev/a,b"), kExitDiffers,
                                 {Outcome(BlockId::Slave, QStringLiteral("differs"), 1)});
    result.Serial = QStringLiteral("FT1");
    QByteArray bytes;
    // A device whose encoder and master carried a new code, the encoder's with no field changed.
    BlockOutcome encoder = Outcome(BlockId::Encoder, QStringLiteral("verified"), 0);
    encoder.Code = BlockOutcome::NewCode::Sent;
    BlockOutcome master = Outcome(BlockId::Master, QStringLiteral("verified"), 1);
    master.Code = BlockOutcome::NewCode::Sent;
    const DeviceResult coded = Result(QStringLiteral("/dev/c"), kExitOk, {encoder, master});
    // The format is chosen by the file's ending, and capitals make no difference to it.
    QVERIFY(ReportFor(QStringLiteral("out.CSV"), {result, coded}, &bytes));
    // The first device has 1 block written though its status is "differs": unlike an unverified
    // block, it counts in the totals. The second has 2 blocks but 1 field, because the encoder
    // carried the new code with no field changed. Codes sent are listed by block with a blank
    // between them.
    QCOMPARE(bytes, QByteArray("port,serial,result,exit,blocks_written,fields_changed,"
                               "duration_ms,reason,code_sent\n"
                               "\"/dev/a,b\",FT1,differs,1,1,1,2500,,\n"
                               "/dev/c,,ok,0,2,1,2500,,encoder master\n"));
    // The same buffer is used again, so ReportFor has to replace its contents. JSON added after
    // the CSV text could not be parsed.
    QVERIFY(ReportFor(QStringLiteral("out.json"), {result, coded}, &bytes));
    const QJsonArray devices =
        QJsonDocument::fromJson(bytes).object().value(QStringLiteral("devices")).toArray();
    const QJsonObject device = devices.at(0).toObject();
    QCOMPARE(device.value(QStringLiteral("port")).toString(), QStringLiteral("/dev/a,b"));
    QCOMPARE(device.value(QStringLiteral("result")).toString(), QStringLiteral("differs"));
    QCOMPARE(device.value(QStringLiteral("blocks")).toObject().value(QStringLiteral("slave")),
             QJsonValue(QStringLiteral("differs")));
    QCOMPARE(device.value(QStringLiteral("code_sent")).toArray(), QJsonArray());
    QCOMPARE(devices.at(1).toObject().value(QStringLiteral("code_sent")).toArray(),
             (QJsonArray{QStringLiteral("encoder"), QStringLiteral("master")}));
    // An ending that names no known format is refused with false and not written in some default
    // form.
    QVERIFY(!ReportFor(QStringLiteral("out.txt"), {result}, &bytes));
}

// The name is the last part of the port's path, a dash, the time as date, T, time and Z, and
// .json: 10:15:02 UTC on 14 March 2025 becomes 20250314T101502Z.
void TestVars::profileFileNames_data() {
    QTest::addColumn<QString>("port");
    QTest::addColumn<QDateTime>("readAt");
    QTest::addColumn<QString>("name");
    QTest::newRow("kernel name") << QStringLiteral("/dev/ttyUSB0")
                                 << QDateTime(QDate(2025, 3, 14), QTime(10, 15, 2), Qt::UTC)
                                 << QStringLiteral("ttyUSB0-20250314T101502Z.json");
    // A clock two hours east of UTC: the name holds UTC, so it sorts the same on every machine.
    QTest::newRow("local time") << QStringLiteral("/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0")
                                << QDateTime(QDate(2025, 3, 14), QTime(12, 15, 2),
                                             Qt::OffsetFromUTC, 2 * 3600)
                                << QStringLiteral(
                                       "usb-FTDI_A50285BI-if00-port0-20250314T101502Z.json");
}

void TestVars::profileFileNames() {
    QFETCH(QString, port);
    QFETCH(QDateTime, readAt);
    QFETCH(QString, name);
    QCOMPARE(ProfileFileName(port, readAt), name);
}

// Two trackers read from one adapter within a second get the same name: the second save must
// take another, and leave the first file as it was.
void TestVars::savedFilesNeverReplaceOthers() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QStringLiteral("ttyX-20250314T101502Z.json");
    // Takes the name before the first save, as a file from an earlier read would.
    QFile earlier(dir.filePath(name));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    QCOMPARE(earlier.write("earlier"), 7);
    earlier.close();
    QString error;
    const QString first = SaveNewFile(dir.path(), name, "first", false, &error);
    // The number goes before the ending and starts at 2. The second save finds both the plain name
    // and -2 taken and gets -3.
    QCOMPARE(first, dir.filePath(QStringLiteral("ttyX-20250314T101502Z-2.json")));
    const QString second = SaveNewFile(dir.path(), name, "second", true, &error);
    QCOMPARE(second, dir.filePath(QStringLiteral("ttyX-20250314T101502Z-3.json")));
    // A file that cannot be opened gives empty bytes, which match none of the contents expected
    // below, so it fails the comparison.
    const auto content = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QCOMPARE(content(dir.filePath(name)), QByteArray("earlier"));
    QCOMPARE(content(first), QByteArray("first"));
    QCOMPARE(content(second), QByteArray("second"));
    // Secrets are the owner's alone; a profile without them is readable like any saved file.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // The second save passed true for its fourth argument, which marks the content as secret: no
    // right may be left for the group or for others. The first passed false and stays readable.
    QCOMPARE(QFileInfo(second).permissions() & others, QFile::Permissions());
    QVERIFY(QFileInfo(first).permissions().testFlag(QFile::ReadOther));
    // A link whose target is gone holds its name too.
    QVERIFY(
        QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("y.json"))));
    // QFile::exists says false for a link with no target, so a check made with it would take
    // y.json as free. The name must count as taken and the save go to y-2.json.
    QCOMPARE(SaveNewFile(dir.path(), QStringLiteral("y.json"), "y", false, &error),
             dir.filePath(QStringLiteral("y-2.json")));
    // Nothing half-made or temporary is left beside them.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Both lists are sorted in the same way before they are compared, as the order in the folder
    // does not matter. Hidden and system entries are listed too, so that a temporary file with a
    // leading dot and the dead link are both seen.
    left.sort();
    QStringList expected{name, QStringLiteral("ttyX-20250314T101502Z-2.json"),
                         QStringLiteral("ttyX-20250314T101502Z-3.json"), QStringLiteral("y.json"),
                         QStringLiteral("y-2.json")};
    expected.sort();
    QCOMPARE(left, expected);
    // A directory that is not there: no file, and the reason.
    QVERIFY(
        SaveNewFile(dir.filePath(QStringLiteral("missing")), name, "x", false, &error).isEmpty());
    // A failed save is shown by an empty path, with the reason left in error.
    QVERIFY(!error.isEmpty());
}

void TestVars::outputChecksLeaveNothingBehind_data() {
    // "save": a profile or report saved whole; "create": new files in a directory; "append":
    // a trace. %d holds "existing.txt" and an empty directory "sub".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::newRow("save, new file")
        << QStringLiteral("save") << QStringLiteral("%d/new.json") << true;
    // Saving over a file is allowed here, as the path was named outright. SaveNewFile is
    // different: it picks another name and leaves the file alone.
    QTest::newRow("save over a file")
        << QStringLiteral("save") << QStringLiteral("%d/existing.txt") << true;
    QTest::newRow("save, missing directory")
        << QStringLiteral("save") << QStringLiteral("%d/missing/new.json") << false;
    QTest::newRow("save onto a directory")
        << QStringLiteral("save") << QStringLiteral("%d/sub") << false;
    QTest::newRow("create in a directory")
        << QStringLiteral("create") << QStringLiteral("%d/sub") << true;
    QTest::newRow("create, missing directory")
        << QStringLiteral("create") << QStringLiteral("%d/missing") << false;
    // The path exists but is a file, so nothing can be created in it; a check that asks just
    // whether the path is there would pass it.
    QTest::newRow("create in a file")
        << QStringLiteral("create") << QStringLiteral("%d/existing.txt") << false;
    QTest::newRow("append to a file")
        << QStringLiteral("append") << QStringLiteral("%d/existing.txt") << true;
    // The trace may be created, but the check must not create it: finding out by opening the file
    // for appending would leave an empty one behind.
    QTest::newRow("append, new file")
        << QStringLiteral("append") << QStringLiteral("%d/new.trace") << true;
    QTest::newRow("append, missing directory")
        << QStringLiteral("append") << QStringLiteral("%d/missing/new.trace") << false;
    QTest::newRow("append onto a directory")
        << QStringLiteral("append") << QStringLiteral("%d/sub") << false;
}

// A check made before anything is sent must not itself leave files: a refused run leaves the
// disk as it found it.
void TestVars::outputChecksLeaveNothingBehind() {
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile existing(dir.filePath(QStringLiteral("existing.txt")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    QCOMPARE(existing.write("kept"), 4);
    existing.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    path.replace(QLatin1String("%d"), dir.path());

    QString error;
    // Any kind other than "save" and "create" goes to CanAppendTo, so a misspelt kind in the table
    // would test appending without a warning.
    const bool result = kind == QLatin1String("save")     ? CanSaveFile(path, &error)
                        : kind == QLatin1String("create") ? CanCreateFilesIn(path, &error)
                                                          : CanAppendTo(path, &error);
    QCOMPARE(result, ok);
    // An error text must be there exactly when the check says no: a refusal gives its reason, and
    // a success leaves the text empty.
    QCOMPARE(error.isEmpty(), ok);
    // Hidden and system entries are included, so a probe file with a leading dot left by a check
    // would be found.
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    QCOMPARE(QDir(dir.path()).entryList(all, QDir::Name),
             (QStringList{QStringLiteral("existing.txt"), QStringLiteral("sub")}));
    // The row that creates in a directory points at sub, so a leftover there would not show in the
    // listing of the folder above.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("sub"))).entryList(all), QStringList());
    QVERIFY(existing.open(QIODevice::ReadOnly));
    // The rows that save over or append to this file must neither empty it nor add to it while
    // checking.
    QCOMPARE(existing.readAll(), QByteArray("kept"));
}

// Makes a main function without an application object, so a test added here cannot rely on one or
// on its event loop. The include after it brings in the code moc generates for the Q_OBJECT class;
// it has to be here because the class is declared in a source file and not in a header.
QTEST_APPLESS_MAIN(TestVars)
#include "tst_vars.moc"
