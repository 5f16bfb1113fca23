/*
 * Turns a printer's text form into its parts and back. Parse picks the kind by its prefix, checks
 * the rest and fills the fields of that kind, or throws a LabelError with the whole text as its
 * Source; Describe joins the fields again. No printer is contacted here, so one that is off still
 * parses.
 */
#include "PrinterDestination.h"

#include "LabelTemplate.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kFile = QStringLiteral("file:");
const QString kSocket = QStringLiteral("socket://");
const QString kCups = QStringLiteral("cups:");

[[noreturn]] void Refuse(LabelError::Kind kind, const QString &detail, const QString &dest) {
    throw LabelError{kind, detail, dest};
}

} // namespace

PrinterDestination PrinterDestination::Parse(const QString &dest) {
    PrinterDestination destination;
    if (dest.startsWith(kFile)) {
        destination.Type = Kind::File;
        // Taken as it stands; whether the path exists or can be written is not looked at here.
        destination.Path = dest.mid(kFile.size());
        if (destination.Path.isEmpty()) {
            Refuse(LabelError::Kind::BadDestination, dest, dest);
        }
        return destination;
    }
    if (dest.startsWith(kSocket)) {
        destination.Type = Kind::Socket;
        // QUrl splits a host from its port, bracketed IPv6 addresses included.
        const QUrl url(dest, QUrl::StrictMode);
        const QString rest = dest.mid(kSocket.size());
        // port() is -1 when none is given, so the lower bound refuses a missing port too. A lone
        // "/" after the port is accepted and dropped.
        if (!url.isValid() || url.host().isEmpty() || url.port() < 1 || url.port() > 65535 ||
            !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != u"/") ||
            url.hasQuery() || url.hasFragment()) {
            Refuse(LabelError::Kind::BadSocketAddress, rest, dest);
        }
        destination.Host = url.host();
        destination.Port = static_cast<quint16>(url.port());
        return destination;
    }
    if (dest.startsWith(kCups)) {
        destination.Type = Kind::Cups;
        destination.Queue = dest.mid(kCups.size());
        // The name goes to `lp` as one argument; still, an option ("-x") or anything a queue
        // name cannot hold is refused before any label is made.
        static const QRegularExpression queueName(
            QStringLiteral("\\A[A-Za-z0-9_.][A-Za-z0-9_.-]*\\z"));
        if (!queueName.match(destination.Queue).hasMatch()) {
            Refuse(LabelError::Kind::BadQueueName, destination.Queue, dest);
        }
        return destination;
    }
    // Prefixes are compared with case, so "FILE:" ends here as well.
    Refuse(LabelError::Kind::BadDestination, dest, dest);
}

QString PrinterDestination::Describe() const {
    switch (Type) {
    case Kind::File:
        return kFile + Path;
    case Kind::Socket:
        // QUrl's host() gives an IPv6 address without its brackets. A ':' in the host marks one,
        // and the brackets go back on so that the port stays distinct.
        return kSocket +
               (Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + Host + QLatin1Char(']')
                                                : Host) +
               QLatin1Char(':') + QString::number(Port);
    case Kind::Cups:
        return kCups + Queue;
    }
    return QString();
}
