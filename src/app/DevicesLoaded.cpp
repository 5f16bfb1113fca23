#include "DeviceLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

// The window program's own: the serial port and the history come from a module, loaded at
// the first call, which the program makes once the port window has been painted. Defining
// DetectSerialPorts() and Devices() here keeps the linked-in ones out of this program and,
// with them, the libraries they need.

namespace {

DeviceLibrary &Load() {
    // Where the module lies relative to the program is fixed at build time, the same in the
    // build tree and once installed.
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral(PROGRAMATOR_DEVICE_MODULE));
    QLibrary module(path);
    using Entry = DeviceLibrary *(*)();
    const auto entry = reinterpret_cast<Entry>(module.resolve("ProgramatorDeviceLibrary"));
    if (entry == nullptr) {
        // The program is installed incompletely; nothing can reach a device without it.
        qFatal("%s", qPrintable(module.errorString()));
    }
    // Never unloaded: objects it made live until the program ends.
    return *entry();
}

} // namespace

DeviceLibrary &Devices() {
    static DeviceLibrary &library = Load();
    return library;
}

QList<DetectedPort> DetectSerialPorts() {
    return Devices().DetectSerialPorts();
}
