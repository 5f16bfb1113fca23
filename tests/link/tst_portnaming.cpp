/*
 * Checks how detected serial ports become a fixed row of eight choices, how those ports are listed
 * and described, and how a typed port name turns into a path. Two small builders make port records
 * by hand, so the mapping tests need no hardware; their results go through MapPortChoices, and the
 * listing test hands those choices on to ListDetectedPorts. The tests that need files build them
 * in a temporary folder passed in place of the system's own. No state passes from one test to the
 * next.
 */
#include "link/PortNaming.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes a port that counts as a USB adapter with both ids present. The ids 0403:6001 are not free
// to change: the row for an adapter without a name expects exactly these digits in its text.
DetectedPort Adapter(const QString &path, const QString &description = QString()) {
    DetectedPort port;
    port.path = path;
    port.description = description;
    port.usbAdapter = true;
    port.hasVendorId = true;
    port.vendorId = 0x0403;
    port.hasProductId = true;
    port.productId = 0x6001;
    return port;
}

// Sets nothing but the path. That such a port sorts behind the adapters and shows no ids therefore
// rests on the defaults of DetectedPort.
DetectedPort Uart(const QString &path) {
    DetectedPort port;
    port.path = path;
    return port;
}

// Wraps a table in the lookup that MapPortChoices asks. Keys count from one, as in COM 1, while
// PortChoice::index counts from zero. A missing key gives a null QString, which is also empty, so
// "no override" needs no entry. The table is captured by value, so a temporary passed in stays
// valid for as long as the lookup lives.
PortOverrideLookup Overrides(const QHash<int, QString> &values) {
    return [values](int n) { return values.value(n); };
}

// Keeps the order of the choices, so one comparison of the result checks their number, their order
// and their devices together.
QStringList Devices(const QList<PortChoice> &choices) {
    QStringList devices;
    for (const PortChoice &choice : choices) {
        devices.append(choice.device);
    }
    return devices;
}

} // namespace

using Overrides_t = QHash<int, QString>;
// QTest stores column values by metatype, so a list of our own struct has to be declared before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(QList<DetectedPort>)

class PortNamingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest pairs these slots by name: the one ending in _data fills a table, and its partner runs
    // once for each row. Rename both together, or the test runs without its rows.
    void choicesOpen_data();
    void choicesOpen();
    void sourceAndDetectedPortOfEachChoice();
    void windowsNamesIgnoreDetectionAndEnvironment();
    void listingSaysWhichChoiceOpensEachPort();
    void describesWhatIsBehindAPort_data();
    void describesWhatIsBehindAPort();
    void vidPidText_data();
    void vidPidText();
    void uartPresenceFollowsTheKernelsPortType_data();
    void uartPresenceFollowsTheKernelsPortType();
    void portsAreFoundAsTechniciansNameThem_data();
    void portsAreFoundAsTechniciansNameThem();
};

void PortNamingTest::choicesOpen_data() {
    QTest::addColumn<QList<DetectedPort>>("detected");
    QTest::addColumn<Overrides_t>("overrides");
    QTest::addColumn<QStringList>("devices");

    // The fallback goes by position: COM n opens ttyS(n-1), so COM 1 is ttyS0 and COM 8 is ttyS7.
    const QStringList fallback = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3",
                                  "/dev/ttyS4", "/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS7"};
    QTest::newRow("nothing detected keeps the ttyS mapping")
        << QList<DetectedPort>{} << Overrides_t{} << fallback;
    // Adapters come first even when listed after the UARTs; each group is sorted by path,
    // numbers as numbers.
    QTest::newRow("adapters and UARTs in mixed order")
        << QList<DetectedPort>{Uart("/dev/ttyS1"),      Adapter("/dev/ttyUSB10"),
                               Uart("/dev/ttyS0"),      Adapter("/dev/ttyUSB2"),
                               Adapter("/dev/ttyACM0"), Uart("/dev/ttyS10"),
                               Uart("/dev/ttyS2"),      Adapter("/dev/ttyUSB0")}
        << Overrides_t{}
        << QStringList{"/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyUSB2", "/dev/ttyUSB10",
                       "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2",   "/dev/ttyS10"};
    // The two detected ports take COM 1 and COM 2. COM 3 then falls back by its own position to
    // ttyS2, not to the next unused name, so ttyS1 is offered by no choice here.
    QTest::newRow("fewer than eight: the rest keep the ttyS mapping")
        << QList<DetectedPort>{Uart("/dev/ttyS0"), Adapter("/dev/ttyUSB0")} << Overrides_t{}
        << QStringList{"/dev/ttyUSB0", "/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS3",
                       "/dev/ttyS4",   "/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS7"};
    // Listed backwards on purpose: the ports must be sorted before the list is cut to eight.
    // Cutting first would lose ttyUSB0 instead of ttyUSB8.
    QTest::newRow("more than eight: the ninth is not offered")
        << QList<DetectedPort>{Adapter("/dev/ttyUSB8"), Adapter("/dev/ttyUSB7"),
                               Adapter("/dev/ttyUSB6"), Adapter("/dev/ttyUSB5"),
                               Adapter("/dev/ttyUSB4"), Adapter("/dev/ttyUSB3"),
                               Adapter("/dev/ttyUSB2"), Adapter("/dev/ttyUSB1"),
                               Adapter("/dev/ttyUSB0")}
        << Overrides_t{}
        << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3",
                       "/dev/ttyUSB4", "/dev/ttyUSB5", "/dev/ttyUSB6", "/dev/ttyUSB7"};
    // An override replaces its own choice only; the others keep their detected ports.
    QTest::newRow("environment wins over a detected port and over the fallback")
        << QList<DetectedPort>{Adapter("/dev/ttyUSB0"), Adapter("/dev/ttyUSB1")}
        << Overrides_t{{1, "/dev/pts/7"}, {5, "/dev/serial/by-id/usb-x"}}
        << QStringList{
               "/dev/pts/7", "/dev/ttyUSB1", "/dev/ttyS2", "/dev/ttyS3", "/dev/serial/by-id/usb-x",
               "/dev/ttyS5", "/dev/ttyS6",   "/dev/ttyS7"};
    // The key is present here but its text is empty, unlike a missing key. COM 1 must still open
    // its detected adapter and not an empty path.
    QTest::newRow("an empty override is no override")
        << QList<DetectedPort>{Adapter("/dev/ttyUSB0")} << Overrides_t{{1, ""}}
        << QStringList{"/dev/ttyUSB0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3",
                       "/dev/ttyS4",   "/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS7"};
}

void PortNamingTest::choicesOpen() {
    QFETCH(QList<DetectedPort>, detected);
    // The alias is needed in this macro: the comma inside QHash<int, QString> would be read as one
    // between macro arguments.
    QFETCH(Overrides_t, overrides);
    QFETCH(QStringList, devices);
    const QList<PortChoice> choices = MapPortChoices(detected, Overrides(overrides));
    QCOMPARE(Devices(choices), devices);
    // The comparison above returns on a mismatch, so this loop is known to run over the full list.
    // It holds the index to the position from zero, even for a choice that an override has
    // redirected.
    for (int i = 0; i < choices.size(); ++i) {
        QCOMPARE(choices.at(i).index, i);
    }
}

// Follows where each device came from. Sorting gives ttyUSB0, ttyUSB1 and ttyS0 to COM 1, 2 and 3;
// the overrides then redirect COM 2 and COM 3, and COM 4 has no detected port left.
void PortNamingTest::sourceAndDetectedPortOfEachChoice() {
    const QList<DetectedPort> detected = {Uart("/dev/ttyS0"),
                                          Adapter("/dev/ttyUSB0", QStringLiteral("FT232R")),
                                          Adapter("/dev/ttyUSB1", QStringLiteral("CP2102"))};
    const QList<PortChoice> choices =
        MapPortChoices(detected, Overrides({{2, "/dev/ttyUSB0"}, {3, "/dev/pts/3"}}));
    QCOMPARE(choices.at(0).source, PortChoiceSource::Detected);
    QVERIFY(choices.at(0).detected);
    QCOMPARE(choices.at(0).port.description, QStringLiteral("FT232R"));
    // An override naming a detected port still tells what is behind it.
    QCOMPARE(choices.at(1).source, PortChoiceSource::Environment);
    QVERIFY(choices.at(1).detected);
    QCOMPARE(choices.at(1).port.description, QStringLiteral("FT232R"));
    // /dev/pts/3 is not among the detected ports, so the choice has a device to open but no port
    // record behind it.
    QCOMPARE(choices.at(2).source, PortChoiceSource::Environment);
    QVERIFY(!choices.at(2).detected);
    QCOMPARE(choices.at(3).source, PortChoiceSource::Fallback);
    QVERIFY(!choices.at(3).detected);
    // COM 3's detected port (/dev/ttyS0) is not pushed on to COM 4 by the override: COM n is
    // always the n-th detected port or nothing.
    QCOMPARE(choices.at(3).device, QStringLiteral("/dev/ttyS3"));
}

// With Windows names the number in the name decides the place. COM3 would come second in sorted
// order, yet it must describe the third choice, and the override of COM 1 to COM9 has no effect.
void PortNamingTest::windowsNamesIgnoreDetectionAndEnvironment() {
    DetectedPort com3 = Adapter(QStringLiteral("COM3"), QStringLiteral("USB Serial Port"));
    const QList<PortChoice> choices =
        MapPortChoices({com3, Uart(QStringLiteral("COM1"))}, Overrides({{1, "COM9"}}),
                       PortNamingScheme::WindowsNames);
    // The extra parentheses keep the commas of the list from splitting the arguments of QCOMPARE.
    QCOMPARE(Devices(choices),
             (QStringList{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}));
    // Detection does not change which names are offered, but it still fills in what is behind a
    // name that matches. COM2 was not detected, so its choice says so.
    QVERIFY(choices.at(2).detected);
    QCOMPARE(choices.at(2).port.description, QStringLiteral("USB Serial Port"));
    QVERIFY(!choices.at(1).detected);
}

// Goes the other way round: from each detected port to the choices that open it. Unlike the
// choices, the listing is not cut at eight, and a port that no choice opens stays in it with an
// empty list.
void PortNamingTest::listingSaysWhichChoiceOpensEachPort() {
    QList<DetectedPort> detected;
    // Added from 9 down to 0, so the listing has to do its own sorting to match the expected
    // order.
    for (int i = 9; i >= 0; --i) {
        detected.append(Adapter(QStringLiteral("/dev/ttyUSB%1").arg(i)));
    }
    detected.append(Uart(QStringLiteral("/dev/ttyS1")));
    // COM 3 is sent elsewhere, COM 4 to an adapter that is also COM 2's.
    const QList<PortChoice> choices =
        MapPortChoices(detected, Overrides({{3, "/dev/pts/1"}, {4, "/dev/ttyUSB1"}}));
    const QList<PortListing> listing = ListDetectedPorts(detected, choices);
    // Ten adapters and one UART make eleven, as many as the expected rows, so the loop below
    // cannot run past the listing.
    QCOMPARE(listing.size(), detected.size());
    // The numbers are choice indexes from zero. Index 2 goes to /dev/pts/1, which leaves ttyUSB2
    // empty; index 3 goes to ttyUSB1, which then has 1 and 3 and leaves ttyUSB3 empty. ttyUSB8,
    // ttyUSB9 and ttyS1 come after the eighth place.
    const QList<QPair<QString, QList<int>>> expected = {
        {"/dev/ttyUSB0", {0}}, {"/dev/ttyUSB1", {1, 3}}, {"/dev/ttyUSB2", {}},
        {"/dev/ttyUSB3", {}},  {"/dev/ttyUSB4", {4}},    {"/dev/ttyUSB5", {5}},
        {"/dev/ttyUSB6", {6}}, {"/dev/ttyUSB7", {7}},    {"/dev/ttyUSB8", {}},
        {"/dev/ttyUSB9", {}},  {"/dev/ttyS1", {}}};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(listing.at(i).port.path, expected.at(i).first);
        QCOMPARE(listing.at(i).choices, expected.at(i).second);
    }
}

void PortNamingTest::describesWhatIsBehindAPort_data() {
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("usb");
    QTest::addColumn<QString>("text");
    QTest::newRow("everything") << "FT232R USB UART"
                                << "FTDI"
                                << "A50285BI" << true
                                << "FT232R USB UART (FTDI, nr seryjny A50285BI)";
    QTest::newRow("no serial") << "CP2102"
                               << "Silicon Labs"
                               << "" << true << "CP2102 (Silicon Labs)";
    // A missing part takes its separator with it: no leading comma remains inside the brackets,
    // and with both parts missing the brackets go too.
    QTest::newRow("no manufacturer") << "CP2102"
                                     << ""
                                     << "0001" << true << "CP2102 (nr seryjny 0001)";
    QTest::newRow("description only") << "16550A"
                                      << ""
                                      << "" << false << "16550A";
    QTest::newRow("blank parts count as missing") << "  "
                                                  << " "
                                                  << "" << false << "port szeregowy";
    // The ids stand in only when there is no name to show, and they come from the Adapter helper,
    // since the table has no column for them.
    QTest::newRow("adapter without a name shows its ids") << ""
                                                          << ""
                                                          << "" << true << "adapter USB 0403:6001";
}

void PortNamingTest::describesWhatIsBehindAPort() {
    QFETCH(QString, description);
    QFETCH(QString, manufacturer);
    QFETCH(QString, serial);
    QFETCH(bool, usb);
    QFETCH(QString, text);
    DetectedPort port = usb ? Adapter(QStringLiteral("/dev/ttyUSB0"), description)
                            : Uart(QStringLiteral("/dev/ttyS0"));
    // Set again for both kinds, because Uart takes no description; without this the "16550A" row
    // would have nothing to show.
    port.description = description;
    port.manufacturer = manufacturer;
    port.serialNumber = serial;
    QCOMPARE(DescribeDetectedPort(port), text);
}

// The flags decide whether an id is there, not its value, so 0 with its flag set prints as 0000. A
// lone vendor id keeps its colon, while no ids at all give an empty text rather than ":". The id
// columns are int because a row's values must match the column type exactly and the literals are
// int.
void PortNamingTest::vidPidText_data() {
    QTest::addColumn<bool>("hasVendor");
    QTest::addColumn<int>("vendor");
    QTest::addColumn<bool>("hasProduct");
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("text");
    QTest::newRow("both, padded") << true << 0x067b << true << 0x2303 << "067b:2303";
    QTest::newRow("zero ids are ids") << true << 0 << true << 0 << "0000:0000";
    QTest::newRow("vendor only") << true << 0x1a86 << false << 0 << "1a86:";
    QTest::newRow("neither") << false << 0 << false << 0 << "";
}

void PortNamingTest::vidPidText() {
    QFETCH(bool, hasVendor);
    QFETCH(int, vendor);
    QFETCH(bool, hasProduct);
    QFETCH(int, product);
    QFETCH(QString, text);
    DetectedPort port;
    port.hasVendorId = hasVendor;
    port.vendorId = static_cast<quint16>(vendor);
    port.hasProductId = hasProduct;
    port.productId = static_cast<quint16>(product);
    QCOMPARE(VidPidText(port), text);
}

void PortNamingTest::uartPresenceFollowsTheKernelsPortType_data() {
    QTest::addColumn<QString>("typeFile"); // content of <name>/type; "-" for no such file
    QTest::addColumn<bool>("present");
    // Only a clear 0 removes a port. A missing or unreadable type leaves it in, so doubt never
    // hides a port in these rows. The trailing newline must not stop the number from being read.
    QTest::newRow("type 0: nothing at that address") << "0\n" << false;
    QTest::newRow("16550A") << "4\n" << true;
    QTest::newRow("no type file") << "-" << true;
    QTest::newRow("unreadable number keeps the port") << "?\n" << true;
}

void PortNamingTest::uartPresenceFollowsTheKernelsPortType() {
    QFETCH(QString, typeFile);
    QFETCH(bool, present);
    QTemporaryDir sysfs;
    QVERIFY(sysfs.isValid());
    QVERIFY(QDir(sysfs.path()).mkdir(QStringLiteral("ttyS3")));
    // "-" leaves the folder ttyS3 in place without its type file.
    if (typeFile != QLatin1String("-")) {
        // The file object must end with this block: its destructor flushes and closes the file.
        // Were it still open at the check below, the text could still sit in its buffer and the
        // file would read as empty.
        QFile type(sysfs.filePath(QStringLiteral("ttyS3/type")));
        QVERIFY(type.open(QIODevice::WriteOnly));
        type.write(typeFile.toLatin1());
    }
    QCOMPARE(UartIsPresent(sysfs.path(), QStringLiteral("ttyS3")), present);
}

void PortNamingTest::portsAreFoundAsTechniciansNameThem_data() {
    // A made-up working directory and device folder: "work" holds d1.tty and ttyUSB1 and a
    // folder sub with s.tty in it; "dev" holds ttyUSB0, ttyUSB1, a link ttyACM0 to ttyUSB0,
    // a dangling link ttyS9 and a folder pts. {W} and {D} stand for the two folders.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    // True when a bare name matched no usable entry in either folder. A name with a '/' gives
    // false even when nothing exists there, as "{D}/ttyUSB7" shows, since it already says which
    // place is meant.
    QTest::addColumn<bool>("nowhere");
    QTest::newRow("bare name only in the device folder")
        << QStringLiteral("ttyUSB0") << QStringLiteral("{D}/ttyUSB0") << false;
    QTest::newRow("bare name in both: the working directory's first")
        << QStringLiteral("ttyUSB1") << QStringLiteral("{W}/ttyUSB1") << false;
    QTest::newRow("bare name only in the working directory")
        << QStringLiteral("d1.tty") << QStringLiteral("{W}/d1.tty") << false;
    // The link's own path is the result; it is not resolved to ttyUSB0.
    QTest::newRow("bare name of a link to a device")
        << QStringLiteral("ttyACM0") << QStringLiteral("{D}/ttyACM0") << false;
    QTest::newRow("bare name nowhere: the working directory's, named nowhere")
        << QStringLiteral("ttyUSB7") << QStringLiteral("{W}/ttyUSB7") << true;
    QTest::newRow("bare name of a dangling link is no device")
        << QStringLiteral("ttyS9") << QStringLiteral("{W}/ttyS9") << true;
    QTest::newRow("a folder of the device folder is no port")
        << QStringLiteral("pts") << QStringLiteral("{W}/pts") << true;
    QTest::newRow("a folder of the working directory is no port either")
        << QStringLiteral("sub") << QStringLiteral("{W}/sub") << true;
    // A '/' says where to look: nothing else is tried.
    QTest::newRow("relative path")
        << QStringLiteral("./ttyUSB0") << QStringLiteral("{W}/ttyUSB0") << false;
    QTest::newRow("relative path into a folder")
        << QStringLiteral("sub/s.tty") << QStringLiteral("{W}/sub/s.tty") << false;
    QTest::newRow("absolute path")
        << QStringLiteral("{D}/ttyUSB0") << QStringLiteral("{D}/ttyUSB0") << false;
    QTest::newRow("absolute path that does not exist")
        << QStringLiteral("{D}/ttyUSB7") << QStringLiteral("{D}/ttyUSB7") << false;
    // Has no '/' and names a folder, yet it is taken as a path: it is resolved against the working
    // directory, ends at the parent of {W} and is not reported as found nowhere.
    QTest::newRow("dot-dot") << QStringLiteral("..") << QStringLiteral("{W}/..") << false;
}

void PortNamingTest::portsAreFoundAsTechniciansNameThem() {
#ifdef Q_OS_WIN
    QSKIP("On Windows a port is named as the system names it (COM3), never looked for.");
#endif
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(bool, nowhere);
    // Each row gets its own tree, removed when the row ends, so no row sees files left by another.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir top(root.path());
    QVERIFY(top.mkpath(QStringLiteral("work/sub")));
    QVERIFY(top.mkpath(QStringLiteral("dev/pts")));
    const QString work = top.filePath(QStringLiteral("work"));
    const QString dev = top.filePath(QStringLiteral("dev"));
    // Opening for writing is enough to create each file. Plain empty files serve as devices, so
    // the search under test must not insist on a real character device.
    for (const QString &file : {QStringLiteral("work/d1.tty"), QStringLiteral("work/ttyUSB1"),
                                QStringLiteral("work/sub/s.tty"), QStringLiteral("dev/ttyUSB0"),
                                QStringLiteral("dev/ttyUSB1")}) {
        QFile entry(top.filePath(file));
        QVERIFY(entry.open(QIODevice::WriteOnly));
    }
    // A relative link target is resolved from the folder that holds the link, so this one points
    // at dev/ttyUSB0 whatever the current directory is.
    QVERIFY(QFile::link(QStringLiteral("ttyUSB0"), top.filePath(QStringLiteral("dev/ttyACM0"))));
    // The target is never created, which makes the link dangle.
    QVERIFY(QFile::link(QStringLiteral("ttyS9-gone"), top.filePath(QStringLiteral("dev/ttyS9"))));
    // Takes its text by value because replace() changes it in place. cleanPath then works on the
    // text alone: "{W}/.." becomes the root folder, the form in which the result is compared.
    const auto place = [&](QString text) {
        text.replace(QStringLiteral("{W}"), work);
        text.replace(QStringLiteral("{D}"), dev);
        return QDir::cleanPath(text);
    };
    // The name is only filled in, not cleaned, so that "./ttyUSB0" reaches the code just as a user
    // would type it.
    name.replace(QStringLiteral("{D}"), dev);
    QCOMPARE(PortPathFromUser(name, work, dev), place(path));
    QCOMPARE(PortNamedNowhere(name, work, dev), nowhere);
    // Whatever was found, the places tried start in the working directory for a name without
    // a '/', and a name of one place is that place.
    const QStringList places = PortPlaces(name, work, dev);
    QVERIFY(places.contains(place(path)));
    if (nowhere) {
        // A name found nowhere must report both places in the order they were searched, working
        // directory first.
        QCOMPARE(places, (QStringList{place(QStringLiteral("{W}/") + name),
                                      place(QStringLiteral("{D}/") + name)}));
    }
}

QTEST_APPLESS_MAIN(PortNamingTest)
#include "tst_portnaming.moc"
