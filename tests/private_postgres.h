// A PostgreSQL server of the test's own: made with initdb in a temporary folder, listening on a
// Unix socket in it only (no TCP port, no system service), and stopped when the fixture ends,
// also when the test fails; a test process that is killed (a timeout) leaves a guard behind that
// stops the server within a few seconds. As root it runs as the postgres user, since initdb
// refuses root.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>
#include <unistd.h>

class PrivateServer {
public:
    PrivateServer() {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (!versions.isEmpty())
            m_bin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(versions.last());
        m_data = m_dir.filePath(QStringLiteral("data"));
        m_socket = m_dir.path();
        if (geteuid() == 0) {
            // The server's user must reach its folders.
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::WriteOther | QFile::ExeOther);
        }
    }
    ~PrivateServer() { stop(); }
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    bool usable() const { return !m_bin.isEmpty() && QFile::exists(m_bin + "initdb"); }
    // Makes the cluster and starts it with `settings` (postgresql.conf's, as name=value) and
    // `access` (pg_hba.conf's lines, after local connections trusted); true when it all worked.
    bool make(const QStringList &settings = {}, const QStringList &access = {}) {
        if (!run("initdb",
                 {"-D", m_data, "--auth=trust", "-U", "postgres", "-E", "UTF8", "--no-sync"}))
            return false;
        m_settings = settings;
        // The socket's name carries the port.
        for (const QString &setting : settings)
            if (setting.startsWith("port="))
                m_port = setting.mid(5);
        if (!access.isEmpty()) {
            QFile hba(m_data + "/pg_hba.conf");
            if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            hba.write(("local all all trust\n" + access.join('\n') + '\n').toUtf8());
        }
        if (!start())
            return false;
        // Stops the server once this process is gone, however it ended.
        const QString guard =
            QStringLiteral(
                "while [ -d /proc/%1 ]; do sleep 2; done; "
                "p=$(head -n 1 '%3/postmaster.pid' 2>/dev/null) && kill -CONT $p && "
                "pkill -CONT -P $p; '%2pg_ctl' -D '%3' -m immediate stop >/dev/null 2>&1")
                .arg(getpid())
                .arg(m_bin, m_data);
        return geteuid() == 0
                   ? QProcess::startDetached("runuser", {"-u", "postgres", "--", "sh", "-c", guard})
                   : QProcess::startDetached("sh", {"-c", guard});
    }
    // A new database, with the club log's schema unless `schemaFile` is empty; later statements
    // go to it.
    bool makeDatabase(const QString &name, const QString &schemaFile) {
        m_database = name;
        return run("createdb", {"-h", m_socket, "-p", m_port, "-U", "postgres", name}) &&
               (schemaFile.isEmpty() || psqlFile(schemaFile));
    }
    bool start() {
        QStringList options{"-k", m_socket, "-c", "fsync=off"};
        if (!m_settings.join(' ').contains("listen_addresses"))
            options << "-c"
                    << "listen_addresses=";
        for (const QString &s : m_settings)
            options << "-c" << s;
        m_running = run("pg_ctl", {"-D", m_data, "-w", "-t", "60", "-o", options.join(u' '), "-l",
                                   m_dir.filePath("server.log"), "start"});
        return m_running;
    }
    // Ends the server at once, as a power cut would (no clean shut-down).
    void kill() {
        run("pg_ctl", {"-D", m_data, "-m", "immediate", "-w", "stop"});
        m_running = false;
    }
    // Freezes every process of the server (SIGSTOP), as a machine that hangs with its
    // connections open; thaw() lets them go on.
    void freeze() { signalAll(SIGSTOP); }
    void thaw() { signalAll(SIGCONT); }
    void stop() {
        if (m_running)
            kill();
    }
    // One statement through psql, as `user`; its output (unaligned, no header), or the
    // server's error after "ERROR: ".
    QString sql(const QString &statement, const QString &user = QStringLiteral("postgres")) {
        QString out;
        if (!run("psql",
                 {"-h", m_socket, "-p", m_port, "-U", user, "-d", m_database, "-v",
                  "ON_ERROR_STOP=1", "-At", "-c", statement},
                 &out))
            return QStringLiteral("ERROR: ") + out;
        return out.trimmed();
    }
    // Another program, as the server's user (so that the server may read what it writes).
    bool tool(const QString &program, const QStringList &arguments) {
        return run(program, arguments);
    }
    // Read here and handed to psql: the server's user may not reach the file (a checkout in a
    // folder of root's own).
    bool psqlFile(const QString &file) {
        QFile script(file);
        if (!script.open(QIODevice::ReadOnly)) {
            qWarning("%s: %s", qPrintable(file), qPrintable(script.errorString()));
            return false;
        }
        return run("psql",
                   {"-h", m_socket, "-p", m_port, "-U", "postgres", "-d", m_database, "-v",
                    "ON_ERROR_STOP=1", "-q", "-f", "-"},
                   nullptr, script.readAll());
    }
    // The URI the program is given.
    QString uri(const QString &extra = {}) const {
        return QStringLiteral("postgresql:///%1?host=%2&user=postgres&connect_timeout=2%3")
            .arg(m_database, QString::fromUtf8(QUrl::toPercentEncoding(m_socket)), extra);
    }
    const QString &socketFolder() const { return m_socket; }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    void signalAll(int signal) {
        QFile pidFile(m_data + "/postmaster.pid");
        if (!pidFile.open(QIODevice::ReadOnly))
            return;
        const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
        if (postmaster <= 0)
            return;
        QList<qint64> pids{postmaster};
        for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
            QFile stat("/proc/" + entry + "/stat");
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // pid (name) state parent ...: the parent is the fourth field, after the name.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (after.size() > 1 && after[1].toLongLong() == postmaster)
                pids << entry.toLongLong();
        }
        for (qint64 pid : pids)
            ::kill(pid_t(pid), signal);
    }
    bool run(const QString &tool, const QStringList &arguments, QString *out = nullptr,
             const QByteArray &input = {}) {
        QProcess p;
        // The tools read the user's own files (~/.psqlrc): none of them.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PSQLRC", "/dev/null");
        env.insert("PGCONNECT_TIMEOUT", "20");
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir.path());
        const QString program = tool.startsWith('/') ? tool : m_bin + tool;
        if (geteuid() == 0)
            p.start("runuser", QStringList{"-u", "postgres", "--", program} + arguments);
        else
            p.start(program, arguments);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        const QByteArray errors = p.readAllStandardError();
        if (out)
            *out = QString::fromUtf8(p.exitCode() == 0 ? p.readAllStandardOutput() : errors);
        // A statement expected to be refused says so itself.
        if (p.exitCode() != 0 && !out)
            qWarning("%s: %s", qPrintable(tool), errors.constData());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QString m_bin, m_data, m_socket;
    QString m_database = QStringLiteral("postgres");
    QString m_port = QStringLiteral("5432");
    QStringList m_settings;
    bool m_running = false;
};
