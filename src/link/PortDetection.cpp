#include "PortNaming.h"

#include <QSerialPortInfo>

// The one place that asks the serial port's library what the system has; the naming rules
// (PortNaming.cpp) work on any such list, the tests' made-up ones included.

QList<DetectedPort> DetectSerialPorts() {
    QList<DetectedPort> ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        DetectedPort port;
#ifdef Q_OS_WIN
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
    AddStableNames(ports, SerialLinksDirectory());
    return ports;
}
