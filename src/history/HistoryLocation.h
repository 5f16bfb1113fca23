#pragma once

// Where the history is kept. By default an SQLite file, history.sqlite, in the tool's folder of
// the user's application data; PROGRAMATOR_HISTORY (or the command line's --history, which
// wins) names another file, a PostgreSQL server shared by several stations
// (postgresql://user@host[:port]/dbname), or "off".
//
// A server's URL never carries a password: libpq's password file or PGPASSWORD supplies it. A
// URL with one is refused, and the message does not repeat it.

#include <QString>

struct HistoryLocation {
    enum class Kind { Off, Sqlite, Postgres };
    Kind Type = Kind::Sqlite;
    // Sqlite: the file.
    QString Path;
    // Postgres: the parts of the URL; an empty user is libpq's default (the login name).
    QString User;
    QString Host;
    int Port = 5432;
    QString Database;

    bool IsOff() const { return Type == Kind::Off; }
    // For messages: the file's path, or the URL (it never holds a password).
    QString Describe() const;
};

// A setting that cannot be used. The message never repeats a password; the kind lets a front
// end that speaks another language say it in its own words.
struct HistoryLocationError {
    enum class Kind {
        // A server's URL that carries a password.
        Password,
        // A URL that does not name a PostgreSQL server and database.
        NotAServer,
    };
    QString Message;
    Kind Type = Kind::NotAServer;
};

// The value of PROGRAMATOR_HISTORY or --history: empty for the default file, "off", a
// postgresql:// URL, or a file path. Throws HistoryLocationError for a URL with a password, a
// URL of another scheme, or one without a host or database.
HistoryLocation ParseHistoryLocation(const QString &value);

// The store this process uses: `commandLineValue` when it is not null, else
// PROGRAMATOR_HISTORY, else the default. Throws as ParseHistoryLocation.
HistoryLocation HistoryLocationFromEnvironment(const QString &commandLineValue = QString());

// The tool's folder in the user's application data (QStandardPaths::AppDataLocation), the same
// for the window and the command line whatever their application names, e.g.
// ~/.local/share/programator.
QString HistoryFolder();
// history.sqlite in that folder: the default store.
QString DefaultHistoryPath();
// history-spool beside it: the folder of the spools, one SQLite file for each store whose
// records wait there (see HistoryWriter.h).
QString DefaultSpoolFolder();
// history-spool.sqlite beside it: the one spool of earlier versions, whose records do not say
// which store they were meant for.
QString LegacySpoolPath();

// The store's identity, the same however the store is named: an SQLite file's canonical path
// (while the file does not exist, its absolute path through the canonical path of the nearest
// folder that does), or the server's URL as Describe() gives it (never with a password). A
// spooled record keeps it, and goes to that store alone.
QString HistoryStoreIdentity(const HistoryLocation &location);
