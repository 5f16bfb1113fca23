/*
 * Runs a throwaway PostgreSQL server for tests, using the installed command-line programs. The
 * first Start() makes a data folder, picks a port and leaves a watchdog behind; later ones only
 * start the server again on the same data and port. Every program goes through RunTool(), which
 * waits for it and keeps the reason of a failure in m_error. Url(), Sql() and CreateDatabase()
 * rely on a server that has been started.
 */
#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QVersionNumber>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kToolTimeoutMs = 120000;
const QString kSuperUser = QStringLiteral("programator");

// The newest server of /usr/lib/postgresql/<version>/bin, or PROGRAMATOR_PG_BINDIR.
QString FindBinDir() {
    // A folder given this way is taken as it is, with no search and no test for initdb.
    const QString given = qEnvironmentVariable("PROGRAMATOR_PG_BINDIR");
    if (!given.isEmpty()) {
        return given;
    }
    QString best;
    QVersionNumber bestVersion;
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    for (const QString &name : versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QVersionNumber version = QVersionNumber::fromString(name);
        const QString bin = versions.filePath(name + QStringLiteral("/bin"));
        // Versions are compared as numbers, so 16 beats 9.6, which an order by name would turn
        // round. A folder whose name is no number gives a null version, which is not greater than
        // the initial one, and is passed over.
        if (QFileInfo::exists(bin + QStringLiteral("/initdb")) && version > bestVersion) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

// A port of 127.0.0.1 nobody listens on now.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one, and getsockname() then tells which. If any step
    // fails the result is 0.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

} // namespace

PostgresServer::PostgresServer() : m_binDir(FindBinDir()) {}

PostgresServer::~PostgresServer() {
    if (m_running) {
        Stop();
    }
}

QString PostgresServer::Tool(const QString &name) const {
    return m_binDir + QLatin1Char('/') + name;
}

// Standard output and error come back as one text, which `output` receives even when the program
// ended with an error code. A program that cannot be started is reported as not finished, since
// waitForFinished() fails for it too.
bool PostgresServer::RunTool(const QString &tool, const QStringList &arguments, QString *output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // With no input to read, a program that asks a question gets end of file instead of waiting
    // for the timeout.
    process.setStandardInputFile(QProcess::nullDevice());
    // PostgreSQL refuses to run as root; its own user runs the server's programs then.
    const bool serverTool = tool != QLatin1String("psql");
    if (serverTool && m_asPostgres) {
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                  QStringLiteral("--"), Tool(tool)} +
                          arguments);
    } else {
        process.start(Tool(tool), arguments);
    }
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        m_error = tool + QStringLiteral(" did not finish");
        return false;
    }
    const QString text = QString::fromLocal8Bit(process.readAll());
    if (output != nullptr) {
        *output = text;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = tool + QStringLiteral(" failed: ") + text.trimmed();
        return false;
    }
    return true;
}

bool PostgresServer::Start() {
    if (m_running) {
        return true;
    }
    if (m_binDir.isEmpty()) {
        m_error = QStringLiteral("no PostgreSQL server programs in /usr/lib/postgresql/*/bin "
                                 "(Debian's postgresql package; scripts/setup-deps installs it)");
        return false;
    }
    // m_made is set only once initdb has succeeded, so after a failure the next Start() begins
    // again with a new folder, and after a Stop() it keeps the databases.
    if (!m_made) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid()) {
            m_error = QStringLiteral("no temporary folder");
            return false;
        }
        // Must be known before the first RunTool() call, which uses it to choose the user. The
        // temporary folder belongs to root and is closed to others, so the postgres user has to
        // own it before initdb can write there.
        m_asPostgres = ::geteuid() == 0;
        if (m_asPostgres) {
            const passwd *postgres = ::getpwnam("postgres");
            if (postgres == nullptr || ::chown(QFile::encodeName(m_dir->path()).constData(),
                                               postgres->pw_uid, postgres->pw_gid) != 0) {
                m_error = QStringLiteral("the temporary folder cannot be given to the postgres "
                                         "user");
                return false;
            }
        }
        // Trust lets every local connection in without a password, which is why Url() and Sql()
        // carry none. The C locale keeps the sort order the same on every machine.
        if (!RunTool(QStringLiteral("initdb"),
                     {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")),
                      QStringLiteral("-U"), kSuperUser, QStringLiteral("-A"),
                      QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                      QStringLiteral("--locale=C"), QStringLiteral("--no-sync")})) {
            return false;
        }
        m_port = FreePort();
        m_made = true;
        // Should the test die before stopping it, the server goes with it: a watchdog waits for
        // the test's process to end, then stops the server and removes its folder.
        const QString stop =
            (m_asPostgres ? QStringLiteral("runuser -u postgres -- ") : QString()) +
            QStringLiteral("'%1' -D '%2' -m immediate stop")
                .arg(Tool(QStringLiteral("pg_ctl")), m_dir->filePath(QStringLiteral("data")));
        // Signal 0 only tests whether the process still exists, here once a second. The shell is
        // detached so that it outlives the test, and its streams go to the null device so that it
        // does not hold the test's output open.
        QProcess watchdog;
        watchdog.setProgram(QStringLiteral("/bin/sh"));
        watchdog.setArguments(
            {QStringLiteral("-c"),
             QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; %2; rm -rf '%3'")
                 .arg(QCoreApplication::applicationPid())
                 .arg(stop, m_dir->path())});
        watchdog.setStandardInputFile(QProcess::nullDevice());
        watchdog.setStandardOutputFile(QProcess::nullDevice());
        watchdog.setStandardErrorFile(QProcess::nullDevice());
        watchdog.startDetached();
    }
    // The server listens on the loopback address alone and keeps its socket file in the temporary
    // folder. Switching off fsync and full page writes trades safety after a system crash for
    // speed, which suits data that is thrown away.
    const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                           "-c full_page_writes=off -c max_connections=200")
                                .arg(m_port)
                                .arg(m_dir->path());
    // pg_ctl waits up to 60 seconds for the server to be ready, half of kToolTimeoutMs, so it
    // gives up by itself before RunTool() would kill it.
    if (!RunTool(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")),
                  QStringLiteral("-l"), m_dir->filePath(QStringLiteral("server.log")),
                  QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"),
                  QStringLiteral("60"), QStringLiteral("start")})) {
        // pg_ctl's own message says little about the cause, so the last 2000 bytes of the server's
        // log are added to it.
        QFile log(m_dir->filePath(QStringLiteral("server.log")));
        if (log.open(QIODevice::ReadOnly)) {
            m_error += QStringLiteral("\n") + QString::fromLocal8Bit(log.readAll().right(2000));
        }
        return false;
    }
    m_running = true;
    return true;
}

bool PostgresServer::Stop() {
    if (!m_running) {
        return true;
    }
    // Cleared before the tool runs, so a stop that fails is not tried again by the destructor. An
    // immediate stop skips the orderly shutdown, and the next start recovers from the server's
    // write-ahead log.
    m_running = false;
    return RunTool(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")),
                    QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                    QStringLiteral("stop")});
}

QString PostgresServer::Url(const QString &database) const {
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3")
        .arg(kSuperUser)
        .arg(m_port)
        .arg(database);
}

// The options ignore the user's psqlrc and print bare rows, so "SELECT 1" gives "1" and a line
// end. Notices land in the same text, because RunTool() merges the channels.
QString PostgresServer::Sql(const QString &database, const QString &sql) {
    QString output;
    if (!RunTool(QStringLiteral("psql"),
                 {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                  QString::number(m_port), QStringLiteral("-U"), kSuperUser, QStringLiteral("-d"),
                  database, QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                  QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"),
                  QStringLiteral("-t"), QStringLiteral("-c"), sql},
                 &output)) {
        return QString();
    }
    // A statement without rows prints nothing, which must not look like the null text of a
    // failure: CreateDatabase() tells success by exactly that.
    return output.isNull() ? QStringLiteral("") : output;
}

// Connects to the "postgres" database, which initdb creates, because a connection needs an
// existing one. The quotes keep capitals and hyphens in the name.
bool PostgresServer::CreateDatabase(const QString &name) {
    return !Sql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name))
                .isNull();
}
