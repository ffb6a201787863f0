// A private PulseAudio server with a null sink (nothing is heard) on a socket in a folder of
// the caller's: for the cue player's tests and the benchmark's cue figures.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <optional>

class SoundServer {
public:
    explicit SoundServer(const QString &folder)
        : folder(folder) {}
    ~SoundServer() { kill(); }

    static bool available() {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
    }

    QString address() const { return QStringLiteral("unix:") + folder + QStringLiteral("/native"); }

    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), folder);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(
            QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
             QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
             QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
                 folder + QStringLiteral("/native"),
             QStringLiteral("--load=module-null-sink sink_name=nullsink")});
        if (!process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            if (pactl({QStringLiteral("info")}))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Ends it the hard way, as a crash would; it leaves its socket file behind.
    void kill() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(5000);
    }

    // pactl's output for the arguments, or nothing when it fails.
    std::optional<QString> pactl(const QStringList &arguments) const {
        QProcess client;
        client.start(QStringLiteral("pactl"),
                     QStringList{QStringLiteral("-s"), address()} + arguments);
        if (!client.waitForFinished(5000) || client.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(client.readAllStandardOutput());
    }

    // The properties the server holds for this process's client, as "key = "value"" lines.
    QString ourClient() const {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const QString all =
            pactl({QStringLiteral("list"), QStringLiteral("clients")}).value_or(QString());
        for (const QString &client : all.split(QStringLiteral("Client #")))
            if (client.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
                return client;
        return {};
    }

private:
    QString folder;
    QProcess process;
};
