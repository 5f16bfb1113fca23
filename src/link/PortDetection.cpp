#include "PortNaming.h"

#include <QSerialPortInfo>

// Alone in its file: the window program takes this from a library it loads once its first
// window is on the screen, so that the serial port's libraries are not loaded before that.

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
