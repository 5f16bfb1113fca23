#include "HistoryLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString kToolFolder = QStringLiteral("programator");
const QString kPostgresScheme = QStringLiteral("postgresql");

void Refuse(const QString &message, HistoryLocationError::Kind kind) {
    throw HistoryLocationError{message, kind};
}

HistoryLocation ParseServerUrl(const QString &value) {
    // Looked at before QUrl's verdict counts: "user:password@" must be refused as a password
    // even where the rest would not parse (a password may hold a '/'), and never shown. Where
    // the URL parses, its own authority says whether the ':' belongs to a user's part: a
    // database named "a@b:c" behind a port carries none.
    const qsizetype schemeEnd = value.indexOf(QLatin1String("://"));
    const QString rest = value.mid(schemeEnd + 3);
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    const QUrl url(value, QUrl::StrictMode);
    const QString authority = url.authority(QUrl::FullyEncoded);
    const qsizetype userEnd = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0 && rest.left(at).contains(QLatin1Char(':')) &&
        (!url.isValid() || (userEnd >= 0 && authority.left(userEnd).contains(QLatin1Char(':'))))) {
        Refuse(QCoreApplication::translate(
                   "HistoryLocation",
                   "PROGRAMATOR_HISTORY: a server's URL must not carry a password; "
                   "libpq's password file (~/.pgpass) or PGPASSWORD supplies it."),
               HistoryLocationError::Kind::Password);
    }
    if (!url.isValid() || url.scheme() != kPostgresScheme) {
        Refuse(QCoreApplication::translate("HistoryLocation",
                                           "PROGRAMATOR_HISTORY: a server is named "
                                           "postgresql://user@host[:port]/dbname."),
               HistoryLocationError::Kind::NotAServer);
    }
    HistoryLocation location;
    location.Type = HistoryLocation::Kind::Postgres;
    location.User = url.userName();
    location.Host = url.host();
    location.Port = url.port(5432);
    location.Database = url.path().mid(1);
    // Port 0 is no server's: a connection there never reaches one.
    if (location.Host.isEmpty() || location.Port < 1 || location.Database.isEmpty() ||
        location.Database.contains(QLatin1Char('/')) || url.hasQuery() || url.hasFragment()) {
        Refuse(QCoreApplication::translate("HistoryLocation",
                                           "PROGRAMATOR_HISTORY: a server is named "
                                           "postgresql://user@host[:port]/dbname."),
               HistoryLocationError::Kind::NotAServer);
    }
    return location;
}

} // namespace

QString HistoryLocation::Describe() const {
    switch (Type) {
    case Kind::Off:
        return QStringLiteral("off");
    case Kind::Sqlite:
        return Path;
    case Kind::Postgres:
        break;
    }
    // Put together by QUrl, so that what a URL must quote comes back quoted (an IPv6 host in
    // brackets, an '@' in a user's name, a space): the description reads back as this same
    // server, and one server has one description however its URL was spelt.
    QUrl url;
    url.setScheme(kPostgresScheme);
    url.setUserName(User);
    url.setHost(Host);
    url.setPort(Port);
    url.setPath(QLatin1Char('/') + Database);
    return url.toString(QUrl::FullyEncoded);
}

HistoryLocation ParseHistoryLocation(const QString &value) {
    HistoryLocation location;
    if (value.isEmpty()) {
        location.Path = DefaultHistoryPath();
        return location;
    }
    if (value == QLatin1String("off")) {
        location.Type = HistoryLocation::Kind::Off;
        return location;
    }
    if (value.contains(QLatin1String("://"))) {
        return ParseServerUrl(value);
    }
    location.Path = QDir::cleanPath(value);
    // "./off" is a file named off, and stays one where the path is shown or read again.
    if (location.Path == QLatin1String("off")) {
        location.Path = QStringLiteral("./off");
    }
    return location;
}

HistoryLocation HistoryLocationFromEnvironment(const QString &commandLineValue) {
    if (!commandLineValue.isNull()) {
        return ParseHistoryLocation(commandLineValue);
    }
    return ParseHistoryLocation(qEnvironmentVariable("PROGRAMATOR_HISTORY"));
}

QString HistoryFolder() {
    // The window ("Programator") and the command line ("programator-cli") are one tool under two
    // application names; their records belong in one folder, named for the tool.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString own = QCoreApplication::applicationName();
    if (!own.isEmpty() && folder.endsWith(QLatin1Char('/') + own)) {
        folder.chop(own.size() + 1);
    }
    const QString organisation = QCoreApplication::organizationName();
    if (!organisation.isEmpty() && folder.endsWith(QLatin1Char('/') + organisation)) {
        folder.chop(organisation.size() + 1);
    }
    return folder + QLatin1Char('/') + kToolFolder;
}

QString DefaultHistoryPath() {
    return HistoryFolder() + QStringLiteral("/history.sqlite");
}

QString DefaultSpoolFolder() {
    return HistoryFolder() + QStringLiteral("/history-spool");
}

QString LegacySpoolPath() {
    return HistoryFolder() + QStringLiteral("/history-spool.sqlite");
}

QString HistoryStoreIdentity(const HistoryLocation &location) {
    if (location.Type != HistoryLocation::Kind::Sqlite) {
        return location.Describe();
    }
    const QFileInfo file(location.Path);
    if (file.exists()) {
        return file.canonicalFilePath();
    }
    // A file still to be made (or that cannot be): the part of its path that exists is
    // canonical, so that the file has one identity before and after it is made.
    QString existing = QDir::cleanPath(file.absoluteFilePath());
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            return QDir::cleanPath(file.absoluteFilePath());
        }
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    return QDir::cleanPath(QFileInfo(existing).canonicalFilePath() + rest);
}
