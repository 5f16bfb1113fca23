#include "PortNaming.h"

#include <QProcessEnvironment>

QString PortDeviceName(int index) {
    const int n = index + 1;
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(n);
#else
    const QString mapped =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("PROGRAMATOR_COM%1").arg(n));
    if (!mapped.isEmpty()) {
        return mapped;
    }
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
#endif
}
