/*
 * Decides which device each numbered port choice opens, and finds the device a typed name means.
 * DetectSerialPorts collects the system's ports and their udev links, OrderDetectedPorts sorts
 * them, and MapPortChoices gives each choice a device from an override, the sorted list or a
 * fallback. For typed names, PortPlaces lists the candidate paths, PortPathFromUser picks one, and
 * ResolvedPortPath follows links so that different names of one device compare equal. Results are
 * not kept between calls: the environment, the folders and the port list are read again.
 */
#include "PortNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QSerialPortInfo>
#include <QStringList>

#include <algorithm>

namespace {

// Splits "/dev/ttyUSB10" into "/dev/ttyUSB" and 10, so that the tenth adapter does not come
// between the first and the second.
std::pair<QString, qulonglong> SplitTrailingNumber(const QString &path) {
    qsizetype digitsStart = path.size();
    while (digitsStart > 0 && path.at(digitsStart - 1).isDigit()) {
        --digitsStart;
    }
    bool ok = false;
    const qulonglong number = path.mid(digitsStart).toULongLong(&ok);
    // Conversion fails when there are no trailing digits or the number is too large; the whole
    // path then serves as the prefix.
    if (!ok) {
        return {path, 0};
    }
    // One is added so that 0 can mean "no number": "/dev/ttyS0" becomes ("/dev/ttyS", 1) and sorts
    // after a plain "/dev/ttyS".
    return {path.left(digitsStart), number + 1};
}

bool PathComesBefore(const QString &a, const QString &b) {
    const auto splitA = SplitTrailingNumber(a);
    const auto splitB = SplitTrailingNumber(b);
    if (splitA.first != splitB.first) {
        return splitA.first < splitB.first;
    }
    if (splitA.second != splitB.second) {
        return splitA.second < splitB.second;
    }
    // Reached when only leading zeros differ, as in ttyS1 and ttyS01; comparing the text keeps the
    // order definite.
    return a < b;
}

const DetectedPort *FindPort(const QList<DetectedPort> &ports, const QString &path) {
    for (const DetectedPort &port : ports) {
        // Paths are compared as text and links are not followed, so an override naming a by-id
        // link does not match the port listed as /dev/ttyUSB0. The returned pointer leads into the
        // list and lasts only as long as its elements stay put.
        if (port.path == path) {
            return &port;
        }
    }
    return nullptr;
}

QString Hex4(quint16 value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

} // namespace

QList<DetectedPort> OrderDetectedPorts(QList<DetectedPort> ports) {
    std::stable_sort(ports.begin(), ports.end(), [](const DetectedPort &a, const DetectedPort &b) {
        if (a.usbAdapter != b.usbAdapter) {
            return a.usbAdapter;
        }
        return PathComesBefore(a.path, b.path);
    });
    return ports;
}

QList<PortChoice> MapPortChoices(const QList<DetectedPort> &detected,
                                 const PortOverrideLookup &overrides, PortNamingScheme scheme) {
    const QList<DetectedPort> ordered = OrderDetectedPorts(detected);
    QList<PortChoice> choices;
    for (int index = 0; index < kPortChoiceCount; ++index) {
        const int n = index + 1;
        PortChoice choice;
        choice.index = index;
        // The first branch that applies wins. Windows names never consult the overrides, and
        // elsewhere an empty lookup is skipped, since calling an empty std::function throws.
        if (scheme == PortNamingScheme::WindowsNames) {
            choice.device = QStringLiteral("COM%1").arg(n);
            choice.source = PortChoiceSource::Fallback;
        } else if (const QString mapped = overrides ? overrides(n) : QString(); !mapped.isEmpty()) {
            choice.device = mapped;
            choice.source = PortChoiceSource::Environment;
        } else if (index < ordered.size()) {
            // The position follows the choice number, not how many ports were handed out: with COM
            // 1 overridden, COM 2 still takes the second port, and the first is not moved down to
            // it.
            choice.device = ordered.at(index).path;
            choice.source = PortChoiceSource::Detected;
        } else {
            // Kernel numbers start at 0: with two ports detected and no overrides, COM 3 has index
            // 2 and falls back to /dev/ttyS2.
            choice.device = QStringLiteral("/dev/ttyS%1").arg(index);
            choice.source = PortChoiceSource::Fallback;
        }
        // Whatever named the device, say what is behind it when the system reported it.
        if (const DetectedPort *port = FindPort(ordered, choice.device); port != nullptr) {
            choice.detected = true;
            choice.port = *port;
        }
        choices.append(choice);
    }
    return choices;
}

QList<PortListing> ListDetectedPorts(const QList<DetectedPort> &detected,
                                     const QList<PortChoice> &choices) {
    QList<PortListing> listings;
    for (const DetectedPort &port : OrderDetectedPorts(detected)) {
        PortListing listing;
        listing.port = port;
        // The search goes on after a match, because an override can point a second choice at a
        // port another choice already has.
        for (const PortChoice &choice : choices) {
            if (choice.device == port.path) {
                listing.choices.append(choice.index);
            }
        }
        listings.append(listing);
    }
    return listings;
}

QString VidPidText(const DetectedPort &port) {
    if (!port.hasVendorId && !port.hasProductId) {
        return {};
    }
    // The colon stays when one half is unknown, so a lone product id reads ":6001" and cannot be
    // taken for a vendor id.
    return (port.hasVendorId ? Hex4(port.vendorId) : QString()) + QLatin1Char(':') +
           (port.hasProductId ? Hex4(port.productId) : QString());
}

QString DescribeDetectedPort(const DetectedPort &port) {
    QString what = port.description.trimmed();
    if (what.isEmpty()) {
        // The ids are added only when there is no description: a bare adapter becomes "adapter USB
        // 0403:6001".
        what = port.usbAdapter ? QStringLiteral("adapter USB") : QStringLiteral("port szeregowy");
        const QString ids = VidPidText(port);
        if (!ids.isEmpty()) {
            what += QLatin1Char(' ') + ids;
        }
    }
    QStringList details;
    if (!port.manufacturer.trimmed().isEmpty()) {
        details.append(port.manufacturer.trimmed());
    }
    if (!port.serialNumber.trimmed().isEmpty()) {
        details.append(QStringLiteral("nr seryjny %1").arg(port.serialNumber.trimmed()));
    }
    if (details.isEmpty()) {
        return what;
    }
    return QStringLiteral("%1 (%2)").arg(what, details.join(QStringLiteral(", ")));
}

bool UartIsPresent(const QString &ttyClassDir, const QString &name) {
    // The kernel reserves a number of ttyS devices (often 4 or 32) whether or not a UART sits
    // at their addresses, and lists them all. When the serial core probed an address and found
    // nothing, it records the port type as 0 (unknown). Any other value, or no such file
    // (a driver outside the serial core, or a system without sysfs), keeps the port: only a
    // port the kernel itself calls empty is left out.
    QFile type(ttyClassDir + QLatin1Char('/') + name + QStringLiteral("/type"));
    if (!type.open(QIODevice::ReadOnly)) {
        return true;
    }
    bool ok = false;
    const int value = QString::fromLatin1(type.readAll()).trimmed().toInt(&ok);
    // "0" followed by a newline gives false, "4" gives true, and text that is not a number counts
    // as present.
    return !ok || value != 0;
}

QString SerialLinksDirectory() {
    const QString chosen =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("PROGRAMATOR_SERIAL_DIR"));
    // A variable set to nothing counts as unset.
    return chosen.isEmpty() ? QStringLiteral("/dev/serial") : chosen;
}

QStringList PortPlaces(const QString &name, const QString &workingDir, const QString &deviceDir) {
#ifdef Q_OS_WIN
    Q_UNUSED(workingDir)
    Q_UNUSED(deviceDir)
    return {name};
#else
    const QString here = QDir::cleanPath(QDir(workingDir).absoluteFilePath(name));
    // An empty name, "." or ".." would mean the device folder itself or its parent, so these get
    // no second place.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        return {here};
    }
    return {here, QDir::cleanPath(deviceDir + QLatin1Char('/') + name)};
#endif
}

namespace {

// The first of `places` that is there, or -1. A folder is no port: /dev/pts is not one.
qsizetype PlaceThere(const QStringList &places) {
    for (qsizetype i = 0; i < places.size(); ++i) {
        const QFileInfo entry(places.at(i));
        // exists() follows symbolic links, so a link whose device has been unplugged counts as not
        // there and the next place is tried.
        if (entry.exists() && !entry.isDir()) {
            return i;
        }
    }
    return -1;
}

} // namespace

QString PortPathFromUser(const QString &name, const QString &workingDir, const QString &deviceDir) {
    const QStringList places = PortPlaces(name, workingDir, deviceDir);
    // A single place is returned without looking at the disk; a missing one shows up when the port
    // is opened.
    if (places.size() == 1) {
        return places.constFirst();
    }
    // PlaceThere gives -1 when nothing is found, which max turns into the first place.
    return places.at(std::max<qsizetype>(PlaceThere(places), 0));
}

QString PortPathFromUser(const QString &name) {
    return PortPathFromUser(name, QDir::currentPath());
}

bool PortNamedNowhere(const QString &name, const QString &workingDir, const QString &deviceDir) {
    const QStringList places = PortPlaces(name, workingDir, deviceDir);
    return places.size() > 1 && PlaceThere(places) < 0;
}

QString ResolvedPortPath(const QString &path) {
#ifdef Q_OS_WIN
    return path;
#else
    const QString absolute = PortPathFromUser(path);
    const QString resolved = QFileInfo(absolute).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, hence the absolute path
    // instead.
    return resolved.isEmpty() ? absolute : resolved;
#endif
}

void AddStableNames(QList<DetectedPort> &ports, const QString &serialDir) {
    const auto linksByDevice = [&](const QString &kind) {
        QHash<QString, QStringList> links;
        const QDir dir(serialDir + QLatin1Char('/') + kind);
        // QDir::System is needed because the links lead to device nodes, which are not regular
        // files. Sorting by name gives each port's links a fixed order, and a missing folder
        // simply yields no names.
        const QStringList names =
            dir.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            const QString link = dir.filePath(name);
            links[ResolvedPortPath(link)].append(link);
        }
        return links;
    };
    const QHash<QString, QStringList> byId = linksByDevice(QStringLiteral("by-id"));
    const QHash<QString, QStringList> byPath = linksByDevice(QStringLiteral("by-path"));
    for (DetectedPort &port : ports) {
        // The port's path must be resolved the same way as the links were, or the keys would not
        // meet. A port without links gets empty lists.
        const QString device = ResolvedPortPath(port.path);
        port.byId = byId.value(device);
        port.byPath = byPath.value(device);
    }
}

QString PortOverrideFromEnvironment(int n) {
    return QProcessEnvironment::systemEnvironment().value(
        QStringLiteral("PROGRAMATOR_COM%1").arg(n));
}

// The one place that asks the serial port's library what the system has; the naming rules
// above work on any such list, the tests' made-up ones included.
QList<DetectedPort> DetectSerialPorts() {
    QList<DetectedPort> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        DetectedPort port;
#ifdef Q_OS_WIN
        // The short name COM3 is what MapPortChoices builds and compares; systemLocation() would
        // add a device prefix on Windows and never match.
        port.path = info.portName();
#else
        port.path = info.systemLocation();
#endif
        port.description = info.description();
        port.manufacturer = info.manufacturer();
        port.serialNumber = info.serialNumber();
        port.hasVendorId = info.hasVendorIdentifier();
        port.vendorId = info.vendorIdentifier();
        port.hasProductId = info.hasProductIdentifier();
        port.productId = info.productIdentifier();
        // Only USB devices carry a vendor or product id here.
        port.usbAdapter = port.hasVendorId || port.hasProductId;
#ifdef Q_OS_LINUX
        if (!port.usbAdapter && !UartIsPresent(QStringLiteral("/sys/class/tty"), info.portName())) {
            continue;
        }
#endif
        ports.append(port);
    }
    // Done after the empty UARTs are left out, so links are looked up only for the ports that are
    // returned.
    AddStableNames(ports, SerialLinksDirectory());
    return ports;
}

QList<PortChoice> DetectPortChoices() {
#ifdef Q_OS_WIN
    return MapPortChoices(DetectSerialPorts(), {}, PortNamingScheme::WindowsNames);
#else
    return MapPortChoices(DetectSerialPorts(), &PortOverrideFromEnvironment);
#endif
}

QString PortDeviceName(int index) {
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(index + 1);
#else
    // An override needs no look at the hardware.
    const QString mapped = PortOverrideFromEnvironment(index + 1);
    if (!mapped.isEmpty()) {
        return mapped;
    }
    const QList<PortChoice> choices = DetectPortChoices();
    // An index outside the choices gets the plain ttyS name: 8 gives /dev/ttyS8, unless
    // PROGRAMATOR_COM9 was set and returned above.
    if (index >= 0 && index < choices.size()) {
        return choices.at(index).device;
    }
    return QStringLiteral("/dev/ttyS%1").arg(index);
#endif
}
