// A private sound server with a null sink (nothing is heard) on a socket in a folder of the
// caller's: for the cue player's tests and the benchmark's cue figures. PulseAudio by default;
// with CUE_SOUND_SERVER=pipewire, PipeWire with its session manager and its PulseAudio
// protocol server, on a D-Bus session bus of its own.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <optional>
#include <signal.h>
#include <unistd.h>

class SoundServer {
public:
    explicit SoundServer(const QString &folder)
        : folder(folder) {}
    ~SoundServer() { kill(); }

    static bool pipeWire() { return qgetenv("CUE_SOUND_SERVER") == "pipewire"; }

    static QStringList programs() {
        if (pipeWire())
            return {QStringLiteral("pipewire"),       QStringLiteral("wireplumber"),
                    QStringLiteral("pipewire-pulse"), QStringLiteral("dbus-run-session"),
                    QStringLiteral("pw-metadata"),    QStringLiteral("pactl"),
                    QStringLiteral("parec"),          QStringLiteral("pacat")};
        return {QStringLiteral("pulseaudio"), QStringLiteral("pactl"), QStringLiteral("parec"),
                QStringLiteral("pacat")};
    }

    // The null sink's module and arguments, as the server loads it.
    static QStringList sinkModule() {
        return {QStringLiteral("module-null-sink"), QStringLiteral("sink_name=nullsink")};
    }

    static bool available() {
        for (const QString &program : programs())
            if (QStandardPaths::findExecutable(program).isEmpty())
                return false;
        return true;
    }

    QString address() const {
        return QStringLiteral("unix:") + folder +
               (pipeWire() ? QStringLiteral("/pulse/native") : QStringLiteral("/native"));
    }

    bool start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), folder);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("PULSE_SERVER"));
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        // A process group of its own, so that the server's processes stop and end together.
        process.setChildProcessModifier([] { setsid(); });
        // PipeWire's session manager and PulseAudio server once PipeWire answers: started
        // earlier (on a busy machine), the session manager gives up at once, and no stream is
        // ever placed on a sink.
        if (pipeWire())
            process.start(QStringLiteral("dbus-run-session"),
                          {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("pipewire & until pw-metadata -n settings 0 "
                                          ">/dev/null 2>&1; do sleep 0.05; done; "
                                          "wireplumber & pipewire-pulse & wait")});
        else
            process.start(
                QStringLiteral("pulseaudio"),
                {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                 QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                 QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
                     folder + QStringLiteral("/native"),
                 QStringLiteral("--load=") + sinkModule().join(QLatin1Char(' '))});
        if (!process.waitForStarted(5000))
            return false;
        group = process.processId();
        if (!until([this] { return pactl({QStringLiteral("info")}).has_value(); }))
            return false;
        if (pipeWire() && !loadSink())
            return false;
        return until([this] {
            return pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                .value_or(QString())
                .contains(QStringLiteral("nullsink"));
        });
    }

    // Ends it the hard way, as a crash would; it leaves its socket file behind.
    void kill() {
        if (process.state() == QProcess::NotRunning)
            return;
        ::kill(-group, SIGCONT);
        ::kill(-group, SIGKILL);
        process.waitForFinished(5000);
    }

    // Freezes the server (as a machine's suspend or a hung server would) and lets it go on.
    void freeze() { ::kill(-group, SIGSTOP); }
    void thaw() { ::kill(-group, SIGCONT); }

    // Stops the sound where it is played while the server still answers, as a graph process
    // that hangs (PipeWire's, with its PulseAudio server running on) or a suspended sink
    // (PulseAudio's) does, and lets it go on.
    bool standStill(bool still) const {
        if (!pipeWire())
            return pactl({QStringLiteral("suspend-sink"), QStringLiteral("nullsink"),
                          still ? QStringLiteral("1") : QStringLiteral("0")})
                .has_value();
        QProcess find;
        find.start(QStringLiteral("pgrep"), {QStringLiteral("-s"), QString::number(group),
                                             QStringLiteral("-x"), QStringLiteral("pipewire")});
        bool ok = false;
        const pid_t graph =
            find.waitForFinished(5000) ? QString::fromUtf8(find.readAll()).trimmed().toInt(&ok) : 0;
        if (!ok || graph <= 0 || ::kill(graph, still ? SIGSTOP : SIGCONT) != 0)
            return false;
        // A stop is sent at once and takes a moment to reach every thread: until it has, the
        // graph may play one more cycle of what it is handed.
        for (int wait = 0; still && wait < 500; ++wait) {
            if (allThreadsStopped(graph))
                return true;
            QThread::msleep(10);
        }
        return !still;
    }

    // Whether every thread of the process is stopped by a signal (state T in /proc).
    static bool allThreadsStopped(pid_t process) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(process));
        const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.isEmpty())
            return false;
        for (const QString &thread : threads) {
            QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            // The state follows the command's name, which is in parentheses and may hold any.
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'T')
                return false;
        }
        return true;
    }

    // Sets one of PipeWire's graph settings (clock.force-rate, clock.force-quantum), as its
    // configuration or a desktop's sound settings would.
    bool setGraph(const QString &key, int value) const {
        QProcess client;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        client.setProcessEnvironment(env);
        client.start(QStringLiteral("pw-metadata"),
                     {QStringLiteral("-n"), QStringLiteral("settings"), QStringLiteral("0"), key,
                      QString::number(value)});
        return client.waitForFinished(5000) && client.exitCode() == 0;
    }

    // The latency the helpers below ask for. PipeWire's server runs its graph in cycles set by
    // the smallest latency any stream asks for: there they ask for more than the player does,
    // so that the cycle is the player's, as on a desktop. PulseAudio's null sink needs a reader
    // of low latency, or it stalls.
    static QString recorderLatency() {
        return QStringLiteral("--latency-msec=") +
               (pipeWire() ? QStringLiteral("50") : QStringLiteral("10"));
    }
    static QString silenceLatency() {
        return QStringLiteral("--latency-msec=") +
               (pipeWire() ? QStringLiteral("200") : QStringLiteral("20"));
    }

    // pactl's output for the arguments, or nothing when it fails (with what it said in errors,
    // if given). A busy machine's server can hold pactl's greeting for many seconds, and pactl
    // itself gives up after 30 s: by default it is given that long.
    std::optional<QString> pactl(const QStringList &arguments, int waitMs = 35000,
                                 QByteArray *errors = nullptr) const {
        QProcess client;
        client.start(QStringLiteral("pactl"),
                     QStringList{QStringLiteral("-s"), address()} + arguments);
        const bool finished = client.waitForFinished(waitMs);
        if (errors)
            *errors = client.readAllStandardError();
        if (!finished || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(client.readAllStandardOutput());
    }

    // The null sink, into PipeWire's PulseAudio server once its session manager has come up,
    // which on a busy machine can take more than 30 s. Meanwhile the server can hold a new
    // client's greeting, and pactl gives up after 30 s ("Connection failure: Timeout") before
    // it has sent any command: the sink is asked for again then, and so made once.
    bool loadSink() const {
        const QStringList load = QStringList{QStringLiteral("load-module")} + sinkModule();
        const QDeadlineTimer deadline(120000);
        QByteArray errors;
        while (!pactl(load, 90000, &errors))
            if (!errors.contains("Connection failure: Timeout") || deadline.hasExpired())
                return false;
        return true;
    }

    // The properties the server holds for this process's client, as "key = "value"" lines.
    QString ourClient() const {
        return ours(QStringLiteral("clients"), QStringLiteral("Client #"));
    }

    // This process's playback streams, as pactl lists them (state, properties), one per item.
    QStringList ourStreams() const {
        QStringList streams;
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const QString all =
            pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).value_or(QString());
        for (const QString &stream : all.split(QStringLiteral("Sink Input #")))
            if (stream.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
                streams << stream;
        return streams;
    }

    // Starts recording the null sink as raw signed 16-bit stereo at 44.1 kHz into `path`.
    void record(QProcess &recorder, const QString &path) const {
        recorder.setStandardOutputFile(path);
        recorder.setStandardErrorFile(QProcess::nullDevice());
        recorder.start(QStringLiteral("parec"),
                       {QStringLiteral("-s"), address(), recorderLatency(), QStringLiteral("-d"),
                        QStringLiteral("nullsink.monitor"), QStringLiteral("--raw"),
                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"),
                        QStringLiteral("--channels=2")});
        recorder.waitForStarted(5000);
    }

    // Starts a stream of silence from another client: a PulseAudio null sink hands its
    // monitor nothing while no stream plays, and this keeps it going.
    void playSilence(QProcess &player) const {
        player.setStandardInputFile(QStringLiteral("/dev/zero"));
        player.setStandardOutputFile(QProcess::nullDevice());
        player.setStandardErrorFile(QProcess::nullDevice());
        player.start(QStringLiteral("pacat"),
                     {QStringLiteral("-s"), address(), QStringLiteral("--playback"),
                      silenceLatency(), QStringLiteral("-d"), QStringLiteral("nullsink"),
                      QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                      QStringLiteral("--rate=44100"), QStringLiteral("--channels=2")});
        player.waitForStarted(5000);
    }

private:
    // Whether check() comes true within a minute, a bound for a busy machine.
    template <typename Check> static bool until(Check check) {
        const QDeadlineTimer deadline(60000);
        while (!check()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
        }
        return true;
    }

    QString ours(const QString &list, const QString &separator) const {
        const QString pid = QString::number(QCoreApplication::applicationPid());
        const QString all = pactl({QStringLiteral("list"), list}).value_or(QString());
        for (const QString &item : all.split(separator))
            if (item.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
                return item;
        return {};
    }

    QString folder;
    QProcess process;
    pid_t group = 0;
};
