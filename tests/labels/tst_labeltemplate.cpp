// Label templates: placeholders filled and refused, a value that cannot add a ZPL command, the
// layout's refusals, and a PDF label whose QR code scans as its unit.

#include "labels/LabelTemplate.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Fixed values that several tests compare against literally, so a change here must be repeated in
// placeholdersFilled_data, loadChoosesFormatBySuffix and the checks of the PDF. Each field holds a
// different text, so a placeholder filled from the wrong field shows up. The operator begins with
// a letter beyond ASCII, which carries the encoding through to the rendered label.
LabelValues SomeValues() {
    LabelValues values;
    values.Unit = QStringLiteral("UNIT-0042");
    values.Phone = QStringLiteral("+48600100200");
    values.DeviceCode = QStringLiteral("1234567890");
    values.Time = QStringLiteral("2026-12-18 13:05");
    values.Station = QStringLiteral("stanowisko-2");
    values.Operator = QStringLiteral("Łucja");
    values.Job = QStringLiteral("flota-A");
    values.Sha256 = QStringLiteral("ab12");
    values.Records = QStringLiteral("r1, r2");
    return values;
}

// Parses and renders in one go, with UTF-8 on the way in and out. A LabelError from either step is
// not caught here, so this suits only templates expected to be taken; Refusal handles the others.
QString Zpl(const QString &text, const LabelValues &values) {
    return QString::fromUtf8(
        LabelTemplate::Parse(LabelTemplate::Format::Zpl, text.toUtf8()).Render(values));
}

// The kind and detail a template is refused with; nullopt when it is taken.
std::optional<std::pair<LabelError::Kind, QString>> Refusal(LabelTemplate::Format format,
                                                            const QByteArray &text) {
    try {
        // The label template itself is dropped: only whether Parse throws matters. The source name
        // "t" is a filler, since the returned pair leaves out the error's Source.
        LabelTemplate::Parse(format, text, QStringLiteral("t"));
    } catch (const LabelError &error) {
        return std::make_pair(error.What, error.Detail);
    }
    return std::nullopt;
}

// `text` as a JSON string literal.
QByteArray JsonString(const QString &text) {
    // QJsonDocument writes only an array or an object at the top level, so the text travels in an
    // array of one and the brackets are cut off after. For x}y the array is ["x}y"], 7 bytes;
    // mid(1, 5) leaves the string with its quotes and with any escapes it needed.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Starts the program directly with its argument list, no shell between, and returns what it wrote
// to standard output. On a failed start or a timeout the result is a null string and `exitCode`
// keeps the value the caller put there, so a caller that checks it should start from a value other
// than 0.
QString Run(const QString &program, const QStringList &arguments, int *exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        return QString();
    }
    if (exitCode) {
        *exitCode = process.exitCode();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A layout that must stay valid, shared by the load, PDF and QR tests. The code fits the page: 27
// + 22 = 49 of 50 mm across, 5 + 22 = 27 of 30 mm down. The order in which the placeholders first
// appear (unit, phone, time, operator) is what loadChoosesFormatBySuffix expects.
const char *const kLayout = R"({
  "page": {"width_mm": 50, "height_mm": 30},
  "items": [
    {"type": "text", "x_mm": 2, "y_mm": 2, "size_pt": 9, "text": "Jednostka {unit}"},
    {"type": "text", "x_mm": 2, "y_mm": 8, "size_pt": 7, "text": "Tel. {phone}"},
    {"type": "text", "x_mm": 2, "y_mm": 13, "size_pt": 6, "text": "{time} {operator}"},
    {"type": "qr", "x_mm": 27, "y_mm": 5, "size_mm": 22, "text": "{unit}"}
  ]
})";

} // namespace

// Qt Test pairs the slots by name: one ending in _data fills a table, and its partner runs once
// for each row. Renaming one of the two breaks the pair, and the names given to QFETCH must match
// the table's columns.
class LabelTemplateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholdersFilled_data();
    void placeholdersFilled();
    void templateRefused_data();
    void templateRefused();
    void zplValueAddsNoCommand_data();
    void zplValueAddsNoCommand();
    void loadChoosesFormatBySuffix();
    void loadRefuses_data();
    void loadRefuses();
    void layoutRefused_data();
    void layoutRefused();
    void errorTextsNameWhatWentWrong();
    void pdfLabelScansAsItsUnit();
    void qrTextTooLongRefusesTheLabel();
};

void LabelTemplateTest::placeholdersFilled_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every placeholder")
        << "{unit}|{phone}|{device_code}|{time}|{station}|{operator}|{job}|{sha256}|{records}"
        << "UNIT-0042|+48600100200|1234567890|2026-12-18 13:05|stanowisko-2|Łucja|flota-A|ab12|"
           "r1, r2";
    QTest::newRow("a placeholder twice") << "{unit}/{unit}"
                                         << "UNIT-0042/UNIT-0042";
    // A doubled brace gives one literal brace, read from the left. In {{{unit}}} the first two
    // make "{", then {unit} is filled, then the last two make "}", so the value ends up inside
    // braces.
    QTest::newRow("literal braces") << "{{unit}} {{{unit}}}"
                                    << "{unit} {UNIT-0042}";
    QTest::newRow("no placeholder") << "^XA^FDstały^FS^XZ"
                                    << "^XA^FDstały^FS^XZ";
    // An empty template is taken and renders to nothing; it is not an error.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("placeholder at both ends") << "{job}-{unit}"
                                              << "flota-A-UNIT-0042";
}

void LabelTemplateTest::placeholdersFilled() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Zpl(text, SomeValues()), expected);
}

// The detail depends on the kind. For an unknown placeholder it is the name exactly as it stood
// between the braces; for an unclosed one it is the rest of the template from the offending brace
// on, as in x}y, which gives }y.
void LabelTemplateTest::templateRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<LabelError::Kind>("kind");
    QTest::addColumn<QString>("detail");
    using K = LabelError::Kind;
    QTest::newRow("misspelt") << "^FD{unti}^FS" << K::UnknownPlaceholder << "unti";
    // There is no placeholder for a secret, so a template cannot put one on a label.
    QTest::newRow("pin") << "{pin}" << K::UnknownPlaceholder << "pin";
    QTest::newRow("password") << "{password}" << K::UnknownPlaceholder << "password";
    QTest::newRow("code") << "{code}" << K::UnknownPlaceholder << "code";
    QTest::newRow("case matters") << "{Unit}" << K::UnknownPlaceholder << "Unit";
    // Names are not trimmed before the lookup, and the detail keeps both spaces.
    QTest::newRow("spaces inside") << "{ unit }" << K::UnknownPlaceholder << " unit ";
    // Empty braces count as a placeholder with an empty name, not as literal text; only doubled
    // braces give those.
    QTest::newRow("empty braces") << "a{}b" << K::UnknownPlaceholder << "";
    QTest::newRow("unclosed at end") << "^FD{unit" << K::UnclosedPlaceholder << "{unit";
    // A second opening brace before any closing one leaves the first unclosed, so the detail
    // starts at the first brace even though {unit} is well formed by itself.
    QTest::newRow("nested open") << "{a{unit}" << K::UnclosedPlaceholder << "{a{unit}";
    QTest::newRow("lone closing") << "x}y" << K::UnclosedPlaceholder << "}y";
    // The first closing brace ends {unit}; the one left has no partner. Two closing braces make a
    // literal one only where no placeholder is open, as the "literal braces" row shows.
    QTest::newRow("closing after placeholder") << "{unit}}" << K::UnclosedPlaceholder << "}";
}

void LabelTemplateTest::templateRefused() {
    QFETCH(QString, text);
    QFETCH(LabelError::Kind, kind);
    QFETCH(QString, detail);
    const auto refusal = Refusal(LabelTemplate::Format::Zpl, text.toUtf8());
    QVERIFY(refusal);
    QCOMPARE(refusal->first, kind);
    QCOMPARE(refusal->second, detail);
    // The same text in a layout's item is refused the same way.
    const QByteArray layout = R"({"page":{"width_mm":50,"height_mm":30},"items":[)"
                              R"({"type":"text","x_mm":1,"y_mm":1,"size_pt":8,"text":)" +
                              JsonString(text) + "}]}";
    // The detail is compared with the same column as before, so a placeholder refusal carries no
    // items[0] path, unlike the refusals of keys and values in layoutRefused_data.
    const auto inLayout = Refusal(LabelTemplate::Format::Pdf, layout);
    QVERIFY(inLayout);
    QCOMPARE(inLayout->first, kind);
    QCOMPARE(inLayout->second, detail);
}

// The rule under test: outside a ^FH field a character that could start a command is replaced by a
// space, because nothing would decode an escape there; inside one it is written as the indicator
// and two hex digits, so the scanned value survives.
void LabelTemplateTest::zplValueAddsNoCommand_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("expected");
    // A scanned code that would end the label and start a command of its own.
    QTest::newRow("caret and tilde become spaces") << "^XA^FD{unit}^FS^XZ"
                                                   << "A^XZ~JA"
                                                   << "^XA^FDA XZ JA^FS^XZ";
    // One space for each control character, with no trimming: the \x01 at the end leaves a space
    // before ^FS.
    QTest::newRow("control characters become spaces")
        << "^FD{unit}^FS" << QStringLiteral("A\nB\rC\x01") << "^FDA B C ^FS";
    // Inside a ^FH field the printer turns the escapes back into the very characters.
    QTest::newRow("hex escapes in a ^FH field") << "^FH^FD{unit}^FS"
                                                << "A^B~C_D"
                                                << "^FH^FDA_5EB_7EC_5FD^FS";
    // The character after ^FH replaces '_' as the indicator. Now '#' itself has to be escaped, to
    // #23, or a value could forge an escape, while '_' is ordinary and passes unchanged.
    QTest::newRow("^FH with its own indicator") << "^FH#^FD{unit}^FS"
                                                << "A#B^_"
                                                << "^FH#^FDA#23B#5E_^FS";
    // An escape stands for one byte: a letter beyond ASCII is no indicator, '_' stays it.
    QTest::newRow("^FH followed by a letter beyond ASCII") << "^FHŻ^FD{unit}^FS"
                                                           << "Ż^_"
                                                           << "^FHŻ^FDŻ_5E_5F^FS";
    // Commands are recognised in either case. If ^fh were missed, the caret would become a space
    // instead of _5E.
    QTest::newRow("^FH in lower case") << "^fh^fd{unit}^fs"
                                       << "^"
                                       << "^fh^fd_5E^fs";
    // A ^FH of an earlier field, closed by ^FS, does not reach the next one.
    QTest::newRow("^FH ends with its field") << "^FH^FDx^FS^FD{unit}^FS"
                                             << "a^b_c"
                                             << "^FH^FDx^FS^FDa b_c^FS";
    // The barcode command ahead of ^FH does not hide it, and the template's own "MA," is left
    // alone: only the value is escaped.
    QTest::newRow("QR code field") << "^BQN,2,5^FH^FDMA,{unit}^FS"
                                   << "Q~1"
                                   << "^BQN,2,5^FH^FDMA,Q_7E1^FS";
    QTest::newRow("letters beyond ASCII kept") << "^FD{unit}^FS"
                                               << "Żółw-1"
                                               << "^FDŻółw-1^FS";
}

void LabelTemplateTest::zplValueAddsNoCommand() {
    QFETCH(QString, text);
    QFETCH(QString, unit);
    QFETCH(QString, expected);
    // Only the unit is set, as the templates in this table use no other placeholder.
    LabelValues values;
    values.Unit = unit;
    QCOMPARE(Zpl(text, values), expected);
}

void LabelTemplateTest::loadChoosesFormatBySuffix() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The suffix is in capitals on purpose: the choice of format must ignore case.
    const QString zpl = dir.filePath(QStringLiteral("etykieta.ZPL"));
    const QString json = dir.filePath(QStringLiteral("etykieta.json"));
    for (const auto &[path, text] :
         {std::pair{zpl, QByteArray("^XA^FD{unit}^FS^XZ")}, std::pair{json, QByteArray(kLayout)}}) {
        // The file object goes out of scope at the end of each round, which flushes and closes it
        // before Load reads the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    const LabelTemplate fromZpl = LabelTemplate::Load(zpl);
    QCOMPARE(fromZpl.Kind(), LabelTemplate::Format::Zpl);
    QCOMPARE(fromZpl.FileSuffix(), QStringLiteral("zpl"));
    // Names come without their braces.
    QCOMPARE(fromZpl.UsedPlaceholders(), QStringList{QStringLiteral("unit")});
    QCOMPARE(fromZpl.Render(SomeValues()), QByteArray("^XA^FDUNIT-0042^FS^XZ"));
    const LabelTemplate fromJson = LabelTemplate::Load(json);
    QCOMPARE(fromJson.Kind(), LabelTemplate::Format::Pdf);
    // The suffix is that of the rendered label, not of the template: a .json layout makes a PDF.
    QCOMPARE(fromJson.FileSuffix(), QStringLiteral("pdf"));
    // In order of first use and without repeats: {unit} stands in both a text and the QR code of
    // kLayout but is listed once.
    QCOMPARE(fromJson.UsedPlaceholders(),
             (QStringList{QStringLiteral("unit"), QStringLiteral("phone"), QStringLiteral("time"),
                          QStringLiteral("operator")}));
}

void LabelTemplateTest::loadRefuses_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<LabelError::Kind>("kind");
    using K = LabelError::Kind;
    // The content of this row and the next is acceptable ZPL, so the suffix alone causes the
    // refusal.
    QTest::newRow("other suffix") << "label.txt" << QByteArray("^XA^XZ") << K::UnknownFormat;
    QTest::newRow("no suffix") << "label" << QByteArray("^XA^XZ") << K::UnknownFormat;
    // An empty name tells loadRefuses to write no file and load a path that does not exist.
    QTest::newRow("missing file") << "" << QByteArray() << K::Unreadable;
    // The bytes 0xff and 0xfe occur nowhere in valid UTF-8.
    QTest::newRow("not UTF-8") << "label.zpl" << QByteArray("^FD\xff\xfe^FS") << K::NotUtf8;
    // One byte more than 1 MiB: 1048577 bytes. They are all plain letters, so nothing but the size
    // can be at fault.
    QTest::newRow("too large") << "label.zpl" << QByteArray(1024 * 1024 + 1, 'A') << K::TooLarge;
    QTest::newRow("unknown placeholder")
        << "label.zpl" << QByteArray("^FD{imei}^FS") << K::UnknownPlaceholder;
    // The suffix decides and the content is not sniffed: ZPL in a .json file is read as a layout
    // and fails as one.
    QTest::newRow("layout not JSON") << "label.json" << QByteArray("^XA^XZ") << K::NotALayout;
}

void LabelTemplateTest::loadRefuses() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(LabelError::Kind, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(name.isEmpty() ? QStringLiteral("missing.zpl") : name);
    // The block closes the file before Load opens it; without it the content could still sit in
    // the buffer.
    if (!name.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    try {
        LabelTemplate::Load(path);
        QFAIL("the template was taken");
    } catch (const LabelError &error) {
        QCOMPARE(error.What, kind);
        QCOMPARE(error.Source, path);
    }
}

// Two kinds split the faults: BadLayoutKey for a key that is missing, unknown or of the wrong JSON
// type or item type, BadLayoutValue for a number of the right type but out of range. The detail is
// the path to the key, with items counted from 0.
void LabelTemplateTest::layoutRefused_data() {
    QTest::addColumn<QByteArray>("layout");
    QTest::addColumn<LabelError::Kind>("kind");
    QTest::addColumn<QString>("detail");
    using K = LabelError::Kind;
    const QByteArray page = R"("page":{"width_mm":50,"height_mm":30})";
    // Puts the list into an otherwise valid layout, so that the item is the only thing to refuse:
    // items("1") gives the good page and "items":[1].
    const auto items = [&page](const QByteArray &list) {
        return "{" + page + R"(,"items":[)" + list + "]}";
    };
    QTest::newRow("an array") << QByteArray("[]") << K::NotALayout << "";
    QTest::newRow("no page") << QByteArray(R"({"items":[]})") << K::BadLayoutKey << "page";
    QTest::newRow("no items") << "{" + page + "}" << K::BadLayoutKey << "items";
    QTest::newRow("unknown top key")
        << "{" + page + R"(,"items":[],"margin":1})" << K::BadLayoutKey << "margin";
    // A number written as a string is not converted.
    QTest::newRow("page width a text")
        << QByteArray(R"({"page":{"width_mm":"50","height_mm":30},"items":[]})") << K::BadLayoutKey
        << "page.width_mm";
    QTest::newRow("page height zero")
        << QByteArray(R"({"page":{"width_mm":50,"height_mm":0},"items":[]})") << K::BadLayoutValue
        << "page.height_mm";
    QTest::newRow("page of two metres")
        << QByteArray(R"({"page":{"width_mm":2000,"height_mm":30},"items":[]})")
        << K::BadLayoutValue << "page.width_mm";
    QTest::newRow("item not an object") << items("1") << K::BadLayoutKey << "items[0]";
    QTest::newRow("item of unknown type")
        << items(R"({"type":"barcode","x_mm":1,"y_mm":1,"size_mm":5,"text":"x"})")
        << K::BadLayoutKey << "items[0].type";
    // This item has two faults, x_mm missing and x_m unknown. The detail names the missing one, so
    // required keys have to be looked at before leftover ones.
    QTest::newRow("misspelt key")
        << items(R"({"type":"text","x_m":1,"y_mm":1,"size_pt":8,"text":"x"})") << K::BadLayoutKey
        << "items[0].x_mm";
    QTest::newRow("extra key")
        << items(R"({"type":"text","x_mm":1,"y_mm":1,"size_pt":8,"text":"x","bold":true})")
        << K::BadLayoutKey << "items[0].bold";
    QTest::newRow("text not a string")
        << items(R"({"type":"text","x_mm":1,"y_mm":1,"size_pt":8,"text":5})") << K::BadLayoutKey
        << "items[0].text";
    QTest::newRow("negative x")
        << items(R"({"type":"text","x_mm":-1,"y_mm":1,"size_pt":8,"text":"x"})")
        << K::BadLayoutValue << "items[0].x_mm";
    // 31 mm lies below the 30 mm page; x is fine.
    QTest::newRow("text below the page")
        << items(R"({"type":"text","x_mm":1,"y_mm":31,"size_pt":8,"text":"x"})")
        << K::BadLayoutValue << "items[0].y_mm";
    QTest::newRow("text size zero")
        << items(R"({"type":"text","x_mm":1,"y_mm":1,"size_pt":0,"text":"x"})") << K::BadLayoutValue
        << "items[0].size_pt";
    // 30 + 25 = 55 mm runs past the 50 mm width, while 1 + 25 = 26 mm fits the height. Position
    // and size are each possible alone, and the refusal is pinned on the size.
    QTest::newRow("qr off the page's edge")
        << items(R"({"type":"qr","x_mm":30,"y_mm":1,"size_mm":25,"text":"{unit}"})")
        << K::BadLayoutValue << "items[0].size_mm";
    // Both codes fit the page (the second ends at 20 + 10 = 30 mm), so their number is the only
    // fault, reported at the second item.
    QTest::newRow("second qr")
        << items(R"({"type":"qr","x_mm":1,"y_mm":1,"size_mm":10,"text":"{unit}"},)"
                 R"({"type":"qr","x_mm":20,"y_mm":1,"size_mm":10,"text":"{phone}"})")
        << K::SecondQrCode << "items[1]";
    QTest::newRow("unknown placeholder in the qr")
        << items(R"({"type":"qr","x_mm":1,"y_mm":1,"size_mm":10,"text":"{pin}"})")
        << K::UnknownPlaceholder << "pin";
}

void LabelTemplateTest::layoutRefused() {
    QFETCH(QByteArray, layout);
    QFETCH(LabelError::Kind, kind);
    QFETCH(QString, detail);
    const auto refusal = Refusal(LabelTemplate::Format::Pdf, layout);
    QVERIFY(refusal);
    QCOMPARE(refusal->first, kind);
    // The detail for NotALayout is not pinned down, so the blank in that row says nothing about
    // it.
    if (kind != LabelError::Kind::NotALayout) {
        QCOMPARE(refusal->second, detail);
    }
}

void LabelTemplateTest::errorTextsNameWhatWentWrong() {
    // Each refusal says where and what, whatever its kind: a message without the placeholder's
    // name or the key leaves the technician guessing.
    const LabelError unknown{LabelError::Kind::UnknownPlaceholder, QStringLiteral("unti"),
                             QStringLiteral("/etc/labels/a.zpl")};
    QVERIFY2(unknown.Text().contains(QStringLiteral("/etc/labels/a.zpl")),
             qPrintable(unknown.Text()));
    // Detail holds the bare name; the message puts the braces back, as the template's author typed
    // it.
    QVERIFY2(unknown.Text().contains(QStringLiteral("{unti}")), qPrintable(unknown.Text()));
    // The template never mentioned this name, so the message must also list placeholders that do
    // exist.
    QVERIFY2(unknown.Text().contains(QStringLiteral("{device_code}")), qPrintable(unknown.Text()));
    const LabelError key{LabelError::Kind::BadLayoutKey, QStringLiteral("items[2].x_mm"),
                         QStringLiteral("b.json")};
    QVERIFY2(key.Text().contains(QStringLiteral("items[2].x_mm")), qPrintable(key.Text()));
    const LabelError queue{LabelError::Kind::BadQueueName, QStringLiteral("-x"),
                           QStringLiteral("cups:-x")};
    QVERIFY2(queue.Text().contains(QStringLiteral("cups:-x")), qPrintable(queue.Text()));
}

// Goes the whole way round: renders the label, has outside tools measure the page and turn it into
// a picture, then scans the picture. A fault in the drawing that the PDF's bytes would not show
// still fails here.
void LabelTemplateTest::pdfLabelScansAsItsUnit() {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (pdftoppm.isEmpty() || pdfinfo.isEmpty() || zbarimg.isEmpty()) {
        QSKIP("pdftoppm, pdfinfo (poppler-utils) and zbarimg (zbar-tools) are needed");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // PROGRAMATOR_KEEP_LABEL names a folder that keeps the label and its picture, to look at.
    const QString keep = qEnvironmentVariable("PROGRAMATOR_KEEP_LABEL");
    // A folder named by the variable must already exist, as opening the file does not create it.
    const QString folder = keep.isEmpty() ? dir.path() : keep;
    const QString pdf = folder + QStringLiteral("/label.pdf");

    const LabelTemplate label = LabelTemplate::Parse(LabelTemplate::Format::Pdf, kLayout);
    const QByteArray bytes = label.Render(SomeValues());
    QVERIFY(bytes.startsWith("%PDF-"));
    {
        // Closed at the end of the block, so the tools started below find the whole PDF on disk.
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // One page of the layout's size, wide as it was given: 50 x 30 mm is 141.73 x 85.04
    // points, which the PDF keeps to the whole point.
    const QString info = Run(pdfinfo, {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // Both 141 and 142 are accepted, as 141.73 may be cut or rounded; 85.04 gives 85 either way.
    QVERIFY2(info.contains(QRegularExpression(
                 QStringLiteral("Page size:\\s+14[12](\\.\\d+)? x 85(\\.\\d+)? pts"))),
             qPrintable(info));
    // The text is on the page, in the font's own letters.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // This tool is optional: without it only the text checks are left out and the scan still runs.
    if (!pdftotext.isEmpty()) {
        const QString text = Run(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Jednostka UNIT-0042")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Łucja")), qPrintable(text));
    }
    // Not 0, so that a pdftoppm that fails to start or runs out of time, leaving this untouched,
    // fails the comparison.
    int exitCode = -1;
    // With -singlefile no page number is added to the name, so the picture is exactly label.png,
    // which the scanner opens next. At 300 dpi the 22 mm code is about 260 pixels wide (22 / 25.4
    // * 300).
    Run(pdftoppm,
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("300"),
         QStringLiteral("-singlefile"), pdf, folder + QStringLiteral("/label")},
        &exitCode);
    QCOMPARE(exitCode, 0);
    // --raw prints the decoded data without the name of the code type in front, so it can be
    // compared with the unit directly.
    const QString scanned =
        Run(zbarimg,
            {QStringLiteral("--raw"), QStringLiteral("-q"), folder + QStringLiteral("/label.png")},
            &exitCode);
    QCOMPARE(exitCode, 0);
    // Trimmed because zbarimg ends its output with a line break.
    QCOMPARE(scanned.trimmed(), QStringLiteral("UNIT-0042"));
}

// The length of the QR text is known only once the values are in, so the same layout parses
// without complaint and the refusal has to come from Render. A label whose code could not be drawn
// must not come out at all.
void LabelTemplateTest::qrTextTooLongRefusesTheLabel() {
    const LabelTemplate label = LabelTemplate::Parse(LabelTemplate::Format::Pdf, kLayout);
    LabelValues values = SomeValues();
    // More than a QR code of the largest version holds at level M (2331 bytes).
    values.Unit = QString(3000, QLatin1Char('7'));
    try {
        // The 3000 characters are all digits, which a QR code's numeric mode could hold at level
        // M. The refusal therefore relies on the text being encoded as bytes; with numeric mode
        // this test would need a longer value.
        label.Render(values);
        QFAIL("a label was made");
    } catch (const LabelError &error) {
        QCOMPARE(error.What, LabelError::Kind::QrTooLong);
    }
}

// Not the guiless main: laying out text for the PDF needs Qt's fonts, which require a
// QGuiApplication.
QTEST_MAIN(LabelTemplateTest)
#include "tst_labeltemplate.moc"
