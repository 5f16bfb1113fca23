#pragma once

// A PostgreSQL server of the test's own, in a temporary folder: made with initdb, run with
// pg_ctl on a free port of 127.0.0.1, trusted connections only, and stopped at the end, also
// when the test fails or dies (a watchdog stops it once the test's process is gone). Run as
// root, the server's programs run as the postgres user, since PostgreSQL refuses root.
//
// The programs come from Debian's postgresql package (/usr/lib/postgresql/<version>/bin), or
// from the folder PROGRAMATOR_PG_BINDIR names.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // The first call makes the cluster and picks the port; later calls start it again on the
    // same port with the same data. False with ErrorText() set on failure.
    bool Start();
    // Stops the server at once, as a server going down does: open connections are cut.
    bool Stop();
    bool IsRunning() const { return m_running; }

    // A new, empty database.
    bool CreateDatabase(const QString &name);
    // postgresql://programator@127.0.0.1:<port>/<database>
    QString Url(const QString &database) const;
    int Port() const { return m_port; }

    // Runs SQL with psql in `database`; the rows as psql -At prints them (one per line, columns
    // split by |). A null QString on failure.
    QString Sql(const QString &database, const QString &sql);

    const QString &ErrorText() const { return m_error; }

private:
    bool RunTool(const QString &tool, const QStringList &arguments, QString *output = nullptr);
    QString Tool(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_binDir;
    QString m_error;
    int m_port = 0;
    bool m_made = false;
    bool m_running = false;
    bool m_asPostgres = false;
};
