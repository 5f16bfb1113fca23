#pragma once

// Which device stands behind each of the port window's eight choices "COM 1".."COM 8".
//
// On Linux, COM<n> opens, in this order of precedence: the path in PROGRAMATOR_COM<n>; the n-th
// detected serial port (USB adapters first, then on-board UARTs that really exist, each group
// sorted by path); /dev/ttyS<n - 1>. On Windows COM<n> is the port of that name.
//
// The mapping itself is a pure function over a list of detected ports, so it can be checked
// with a made-up list and shared by every front end; DetectSerialPorts() fills that list from
// the system.

#include <QList>
#include <QString>

#include <functional>

constexpr int kPortChoiceCount = 8;

// One serial port as the system describes it.
struct DetectedPort {
    QString path; // what opening it takes: /dev/ttyUSB0, or COM3 on Windows
    QString description;
    QString manufacturer;
    QString serialNumber;
    bool hasVendorId = false;
    quint16 vendorId = 0;
    bool hasProductId = false;
    quint16 productId = 0;
    bool usbAdapter = false;
    // The stable names udev keeps for the port, full paths: /dev/serial/by-id/... (from the
    // adapter's make and serial number) and /dev/serial/by-path/... (from the USB socket).
    QStringList byId;
    QStringList byPath;
};

enum class PortNamingScheme {
    DetectedFirst, // Linux and other Unix systems
    WindowsNames,  // COM<n> is COM<n>
};

// Where a choice's device came from.
enum class PortChoiceSource {
    Environment, // PROGRAMATOR_COM<n>
    Detected,    // the n-th detected port
    Fallback,    // /dev/ttyS<n - 1>, or COM<n> on Windows
};

struct PortChoice {
    int index = 0; // 0 for COM 1
    QString device;
    PortChoiceSource source = PortChoiceSource::Fallback;
    // The detected port at `device`, whatever the source; absent when nothing was detected there.
    bool detected = false;
    DetectedPort port;
};

// A detected port with the choices that open it (0 for COM 1); none when it lies beyond the
// eighth or every choice that would take it is overridden by the environment.
struct PortListing {
    DetectedPort port;
    QList<int> choices;
};

// Returns the value of PROGRAMATOR_COM<n> for n = 1..8, empty when unset.
using PortOverrideLookup = std::function<QString(int n)>;

// The order in which the choices take detected ports: USB adapters first, then the rest, each
// group sorted by path with numbers compared as numbers (ttyUSB2 before ttyUSB10).
QList<DetectedPort> OrderDetectedPorts(QList<DetectedPort> ports);

// The eight choices for `detected` (in any order; it is put in order here).
QList<PortChoice> MapPortChoices(const QList<DetectedPort> &detected,
                                 const PortOverrideLookup &overrides,
                                 PortNamingScheme scheme = PortNamingScheme::DetectedFirst);

// Every detected port in choice order, each with the choices that open it.
QList<PortListing> ListDetectedPorts(const QList<DetectedPort> &detected,
                                     const QList<PortChoice> &choices);

// What is behind a port in one line: "FT232R USB UART (FTDI, nr seryjny A50285BI)", with
// missing parts left out; never empty.
QString DescribeDetectedPort(const DetectedPort &port);
// "0403:6001", "0403:" with only a vendor id, or empty when neither is known.
QString VidPidText(const DetectedPort &port);

// False when the kernel's serial core found no UART at the port `name` (ttyS3):
// `ttyClassDir`/name/type reads 0. True otherwise, also when the file is missing or unreadable.
bool UartIsPresent(const QString &ttyClassDir, const QString &name);

// The folder in which udev keeps the stable names of serial ports, in its subfolders by-id and
// by-path: /dev/serial, or the folder PROGRAMATOR_SERIAL_DIR names (tests make one of links).
QString SerialLinksDirectory();

// The folder of the system's devices, where a bare port name such as ttyUSB0 is looked for.
inline const QString kSystemDeviceDirectory = QStringLiteral("/dev");

// The paths a port as the user names it may mean, in the order they are tried. A path with a
// '/' means one place: itself, a relative one taken from `workingDir`. A bare name (ttyUSB0)
// means the entry of that name in `workingDir` and then the device of that name in
// `deviceDir`: technicians name ports as the kernel does, and a file of that name in the
// working directory (a simulator's link, say) still comes first. On Windows a port name is
// kept as is (COM3), its only place.
QStringList PortPlaces(const QString &name, const QString &workingDir,
                       const QString &deviceDir = kSystemDeviceDirectory);

// The first place of `name` (PortPlaces) that is there and is not a folder; when none is, the
// first place, for the open to refuse.
QString PortPathFromUser(const QString &name, const QString &workingDir,
                         const QString &deviceDir = kSystemDeviceDirectory);
// The same from the process's working directory and /dev.
QString PortPathFromUser(const QString &name);

// True for a bare name (PortPlaces gives it more than one place) of which no place is there:
// the user must be told every place it was looked for, not only the first.
bool PortNamedNowhere(const QString &name, const QString &workingDir,
                      const QString &deviceDir = kSystemDeviceDirectory);

// The device behind a port's path, every symbolic link resolved, so that its kernel name, its
// by-id and by-path names and any other link to it compare equal. A path that does not
// exist comes back absolute and cleaned. On Windows a port name is kept as is.
QString ResolvedPortPath(const QString &path);

// Fills byId and byPath of each port from the links in `serialDir`/by-id and /by-path.
void AddStableNames(QList<DetectedPort> &ports, const QString &serialDir);

// The serial ports of this system; on Linux without the ttyS entries that have no UART behind.
QList<DetectedPort> DetectSerialPorts();
// PROGRAMATOR_COM<n> from the process environment.
QString PortOverrideFromEnvironment(int n);
// The eight choices of this system, detected now.
QList<PortChoice> DetectPortChoices();

// The device behind COM<index + 1> on this system, resolved afresh at each call.
QString PortDeviceName(int index);
