/*
 * Holds one device's history records in memory and passes them to the sink in the order they were
 * added. Port details are settled in the constructor and stamped by Add, while the identity is
 * stamped by Flush, so a NoteIdentity call also reaches records queued before it. The free
 * functions resolve the port through Linux device links and sysfs, and return empty text on other
 * platforms.
 */
#include "HistoryRecorder.h"

#include "HistorySink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

HistoryRecorder::HistoryRecorder(HistorySink *writer, const QString &port,
                                 const QString &adapterSerial)
    : m_writer(writer), m_port(port), m_adapterSerial(adapterSerial) {
    if (m_writer != nullptr) {
        // Now, while the device is there: a link of an unplugged adapter is gone.
        m_portName = StablePortName(port);
        if (m_adapterSerial.isEmpty()) {
            m_adapterSerial = AdapterSerialOf(port);
        }
    }
}

// The sink is not owned and must outlive the recorder, since this last flush may still call it.
HistoryRecorder::~HistoryRecorder() {
    Flush();
}

void HistoryRecorder::NoteIdentity(const ProgramState &state) {
    m_phone = state.Slave.PhoneNumber;
    m_deviceCode = state.Slave.DeviceCode;
    m_versionByte = state.Slave.EncoderVersion;
}

void HistoryRecorder::Add(HistoryRecord record) {
    if (m_writer == nullptr) {
        return;
    }
    record.Time = QDateTime::currentDateTimeUtc();
    record.Port = m_port;
    record.PortName = m_portName;
    record.AdapterSerial = m_adapterSerial;
    m_pending.append(std::move(record));
}

void HistoryRecorder::Flush() {
    if (m_writer == nullptr) {
        return;
    }
    for (HistoryRecord &record : m_pending) {
        record.Phone = m_phone;
        record.DeviceCode = m_deviceCode;
        record.VersionByte = m_versionByte;
        m_writer->Record(std::move(record));
    }
    // The identity members stay, so the next batch carries them too until NoteIdentity replaces
    // them.
    m_pending.clear();
}

QString StablePortName(const QString &port) {
#ifdef Q_OS_LINUX
    const QString device = QFileInfo(port).canonicalFilePath();
    if (device.isEmpty()) {
        return {};
    }
    for (const char *folder : {"/dev/serial/by-id", "/dev/serial/by-path"}) {
        const QString name = QString::fromLatin1(folder);
        // A by-path port gets here only in the second round, so a by-id link to the same device
        // wins.
        if (QDir::cleanPath(port).startsWith(name + QLatin1Char('/'))) {
            return QDir::cleanPath(port);
        }
        const QDir links(name);
        for (const QFileInfo &link : links.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
            if (link.isSymLink() && link.canonicalFilePath() == device) {
                return link.absoluteFilePath();
            }
        }
    }
#else
    Q_UNUSED(port)
#endif
    return {};
}

QString AdapterSerialOf(const QString &port) {
#ifdef Q_OS_LINUX
    const QString device = QFileInfo(port).canonicalFilePath();
    if (device.isEmpty()) {
        return {};
    }
    // For /dev/ttyUSB0 this resolves /sys/class/tty/ttyUSB0/device.
    QString folder =
        QFileInfo(QStringLiteral("/sys/class/tty/%1/device").arg(QFileInfo(device).fileName()))
            .canonicalFilePath();
    // Up from the tty's device to the USB device, which holds the adapter's serial number.
    while (folder.startsWith(QLatin1String("/sys/devices/"))) {
        // The nearest folder with idVendor ends the climb even without a readable serial, so a
        // hub's serial further up is not taken instead.
        if (QFileInfo::exists(folder + QStringLiteral("/idVendor"))) {
            QFile serial(folder + QStringLiteral("/serial"));
            return serial.open(QIODevice::ReadOnly)
                       ? QString::fromLatin1(serial.readAll()).trimmed()
                       : QString();
        }
        folder = QFileInfo(folder).path();
    }
#else
    Q_UNUSED(port)
#endif
    return {};
}
