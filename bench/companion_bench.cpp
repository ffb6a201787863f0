// Figures, not tests: how fast the animated and interactive parts of both windows run.
// Usage: companion-bench [startup] [flicker] [dial] [cue] [projector] [match]
// (no argument: all but the long match)
#include "app/windows.h"
#include "calculator/form1.h"
#include "timer/form2.h"
#include "timer/projector.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <numeric>
#include <sys/resource.h>
#include <xcb/xcb.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void row(const char *what, double value, const char *unit) {
    std::printf("| %-52s | %12.3f | %-8s |\n", what, value, unit);
}

template <typename T> T *child(QWidget *window, const char *name) {
    return window->findChild<T *>(QLatin1String(name));
}

// The reveal's 1 ms flicker: ticks delivered, CPU used, and how long a click waits meanwhile.
void flicker() {
    Form1 &form = app::calculatorWindow();
    auto *flickerTimer = child<QTimer>(&form, "Timer1");
    auto *sequence = child<QTimer>(&form, "Timer2");
    int ticks = 0;
    QObject::connect(flickerTimer, &QTimer::timeout, [&] { ++ticks; });

    QElapsedTimer clock;
    QList<qint64> latencies;
    QTimer prober;
    prober.setInterval(20);
    QObject::connect(&prober, &QTimer::timeout, [&] {
        const qint64 posted = clock.nsecsElapsed();
        QTimer::singleShot(
            0, [&latencies, &clock, posted] { latencies << clock.nsecsElapsed() - posted; });
    });

    child<QPushButton>(&form, "Command3")->click();
    while (!flickerTimer->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    clock.start();
    const double cpuStart = cpuSeconds();
    prober.start();
    while (sequence->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = clock.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuStart;
    prober.stop();
    std::sort(latencies.begin(), latencies.end());
    row("flicker: ticks per second", ticks / seconds, "ticks/s");
    row("flicker: CPU of one core while it runs", 100.0 * cpu / seconds, "%");
    row("flicker: queued event wait, median",
        latencies.isEmpty() ? 0 : latencies[latencies.size() / 2] / 1e6, "ms");
    row("flicker: queued event wait, worst", latencies.isEmpty() ? 0 : latencies.last() / 1e6,
        "ms");
}

// One accepted mouse move on the dial, including painting the new frame.
void dial() {
    Form1 &form = app::calculatorWindow();
    QWidget *dialBox = child<QWidget>(&form, "Image2");
    const QPointF points[] = {{200, 100}, {67, 67}, {135, 10}, {250, 130}, {20, 130}};
    QMouseEvent press(QEvent::MouseButtonPress, points[0], dialBox->mapToGlobal(points[0]),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialBox, &press);
    constexpr int Moves = 20000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Moves; ++i) {
        const QPointF p = points[i % std::size(points)];
        QMouseEvent move(QEvent::MouseMove, p, dialBox->mapToGlobal(p), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialBox, &move);
    }
    const double handlerOnly = clock.nsecsElapsed() / 1e3 / Moves;
    clock.restart();
    for (int i = 0; i < Moves / 10; ++i) {
        const QPointF p = points[i % std::size(points)];
        QMouseEvent move(QEvent::MouseMove, p, dialBox->mapToGlobal(p), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialBox, &move);
        dialBox->repaint();
    }
    const double withPaint = clock.nsecsElapsed() / 1e3 / (Moves / 10);
    QMouseEvent release(QEvent::MouseButtonRelease, points[0], dialBox->mapToGlobal(points[0]),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialBox, &release);
    row("dial: mouse move, handler", handlerOnly, "us");
    row("dial: mouse move, handler and repaint of the dial", withPaint, "us");
}

// A private sound server for the cue figures: PulseAudio with a null sink (nothing is heard)
// on a socket in a temporary folder.
class SoundServer {
public:
    explicit SoundServer(const QString &folder)
        : folder(folder) {}
    ~SoundServer() { kill(); }
    static bool available() {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty();
    }
    QByteArray address() const { return "unix:" + folder.toUtf8() + "/native"; }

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
        for (int i = 0; i < 100 && process.waitForStarted(5000); ++i) {
            QProcess info;
            info.start(QStringLiteral("pactl"), {QStringLiteral("-s"), QString::fromUtf8(address()),
                                                 QStringLiteral("info")});
            if (info.waitForFinished(5000) && info.exitCode() == 0)
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    // As a crash would: the socket file stays behind.
    void kill() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        process.waitForFinished(5000);
    }

private:
    QString folder;
    QProcess process;
};

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

double worst(const QList<double> &values) {
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

// From play() until a sound server has taken the cue, in ms (the player's own thread does
// the work; this thread only watches).
double untilTaken(CuePlayer &player, const QByteArray &cue) {
    const int before = player.started();
    QElapsedTimer clock;
    clock.start();
    player.play(cue);
    while (player.started() == before && clock.elapsed() < 5000)
        QThread::usleep(50);
    return clock.nsecsElapsed() / 1e6;
}

// The count ticks of the timer, each with its cue: with no sound server (each cue tries once
// to reach one), on the first tick after the server (re)starts, and with the server there.
void cue() {
    QTemporaryDir folder;
    SoundServer server(folder.path());
    // Read by each new connection, so set before the first cue.
    qputenv("PULSE_SERVER", server.address());
    Form2 &form = app::timerWindow();
    // Ticks 10 ms apart rather than the clock's 1 s, yet far enough apart that the work a cue
    // leaves to the player's thread (a connection attempt) is over before the next tick.
    const auto countTick = [&form] {
        QElapsedTimer clock;
        clock.start();
        QMetaObject::invokeMethod(&form, "Timer1_Timer");
        const double us = clock.nsecsElapsed() / 1e3;
        QCoreApplication::processEvents();
        QThread::msleep(10);
        return us;
    };
    const auto countTicks = [&] {
        QList<double> times;
        for (int run = 0; run < 20; ++run) {
            child<QPushButton>(&form, "Command3")->click();
            for (int t = 0; t < 5; ++t)
                times << countTick();
        }
        return times;
    };

    const QList<double> none = countTicks();
    row("cue: count tick with its cue, no server, median", median(none), "us");
    row("cue: count tick with its cue, no server, worst", worst(none), "us");
    if (!SoundServer::available()) {
        std::printf("| %-52s | %12s | %-8s |\n", "cue: with a server", "no pulseaudio", "");
        child<QPushButton>(&form, "Command2")->click();
        return;
    }

    CuePlayer watched;
    const QByteArray cue = cueResource(105);
    QList<double> reconnecting, takenAfterReconnect, takenConnected;
    for (int restart = 0; restart < 8; ++restart) {
        if (!server.start()) {
            std::printf("the private sound server did not start\n");
            return;
        }
        child<QPushButton>(&form, "Command3")->click();
        reconnecting << countTick();
        takenAfterReconnect << untilTaken(watched, cue);
        QThread::msleep(20);
        takenConnected << untilTaken(watched, cue);
        if (restart < 7)
            server.kill();
    }
    const QList<double> connected = countTicks();
    child<QPushButton>(&form, "Command2")->click();
    row("cue: count tick that reconnects, median", median(reconnecting), "us");
    row("cue: count tick that reconnects, worst", worst(reconnecting), "us");
    row("cue: count tick with its cue, server there, median", median(connected), "us");
    row("cue: count tick with its cue, server there, worst", worst(connected), "us");
    row("cue: play() to the server taking it, connected", median(takenConnected), "ms");
    row("cue: play() to the server taking it, reconnecting", median(takenAfterReconnect), "ms");
}

// Start-up to the first painted calculator window and peak memory, against a bare Qt window
// of the same size started the same way, alternating, median of several runs each.
void startup() {
    const QString probe =
        QCoreApplication::applicationDirPath() + QStringLiteral("/companion-startup-probe");
    const QRegularExpression figures(QStringLiteral("painted, peak ([0-9]+) KiB"));
    QMap<QString, QList<double>> times, memory;
    for (int run = 0; run < 9; ++run) {
        for (const QString &mode : {QStringLiteral("bare"), QStringLiteral("program")}) {
            QProcess process;
            QElapsedTimer clock;
            clock.start();
            process.start(probe, {mode});
            QByteArray output;
            while (!output.contains('\n') && process.waitForReadyRead(30000))
                output += process.readAllStandardOutput();
            const double elapsed = clock.nsecsElapsed() / 1e6;
            process.waitForFinished(30000);
            const QRegularExpressionMatch m = figures.match(QString::fromLatin1(output));
            if (!m.hasMatch()) {
                std::printf("startup probe failed: %s\n",
                            process.readAllStandardError().constData());
                return;
            }
            times[mode] << elapsed;
            memory[mode] << m.captured(1).toDouble() / 1024.0;
        }
    }
    row("start-up to first paint, bare Qt window", median(times["bare"]), "ms");
    row("start-up to first paint, calculator window", median(times["program"]), "ms");
    row("start-up, ratio to the bare window", median(times["program"]) / median(times["bare"]),
        "x");
    row("peak memory at first paint, bare Qt window", median(memory["bare"]), "MiB");
    row("peak memory at first paint, calculator window", median(memory["program"]), "MiB");
    row("peak memory, ratio to the bare window", median(memory["program"]) / median(memory["bare"]),
        "x");
}

// A real run: five count ticks, the start and 150 match ticks against the ideal schedule.
void match() {
    Form2 &form = app::timerWindow();
    QElapsedTimer clock;
    QList<qint64> tickTimes;
    qint64 endCue = -1;
    for (const char *name : {"Timer1", "Timer2"})
        QObject::connect(child<QTimer>(&form, name), &QTimer::timeout,
                         [&] { tickTimes << clock.nsecsElapsed(); });
    QObject::connect(&form, &Form2::cueStarted, [&](int id) {
        if (id == 107)
            endCue = clock.nsecsElapsed();
    });
    clock.start();
    child<QPushButton>(&form, "Command3")->click();
    while (endCue < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QList<double> errors;
    for (int i = 0; i < tickTimes.size(); ++i)
        errors << tickTimes[i] / 1e6 - 1000.0 * (i + 1);
    const auto [lowest, highest] = std::minmax_element(errors.begin(), errors.end());
    row("match: ticks", tickTimes.size(), "");
    row("match: tick error against the schedule, earliest", *lowest, "ms");
    row("match: tick error against the schedule, latest", *highest, "ms");
    row("match: START! to the end cue", endCue / 1e9, "s");
}

double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The projector clock at 3840 x 2160: a full repaint, the memory it adds, and a clock tick
// with the projector repainted in the same event.
void projector() {
    Form2 &timer = app::timerWindow();
    const double before = residentMiB();
    ProjectorClock &clock = app::projectorWindow();
    clock.resize(3840, 2160);
    clock.show();
    clock.repaint();
    QCoreApplication::processEvents();
    const double after = residentMiB();
    // On X11 the server fills the shapes: a round trip waits until it has.
    const auto finished = [] {
        if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>())
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                std::free(xcb_get_input_focus_reply(
                    x11->connection(), xcb_get_input_focus(x11->connection()), nullptr));
    };
    constexpr int Paints = 60;
    QList<double> paints;
    QElapsedTimer stopwatch;
    for (int i = 0; i < Paints; ++i) {
        stopwatch.start();
        clock.repaint();
        finished();
        paints << stopwatch.nsecsElapsed() / 1e6;
    }
    QMetaObject::invokeMethod(&timer, "Command3_Click");
    QList<double> ticks;
    for (int i = 0; i < 40; ++i) {
        stopwatch.start();
        QMetaObject::invokeMethod(&timer, i < 6 ? "Timer1_Timer" : "Timer2_Timer");
        emit timer.clockChanged();
        finished();
        ticks << stopwatch.nsecsElapsed() / 1e6;
    }
    row("projector: full repaint at 3840 x 2160, median", median(paints), "ms");
    row("projector: full repaint at 3840 x 2160, worst", worst(paints), "ms");
    row("projector: memory added, shown at 3840 x 2160", after - before, "MiB");
    row("projector: clock tick with the projector's repaint, median", median(ticks), "ms");
    clock.close();
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QStringList wanted = application.arguments().mid(1);
    if (wanted.isEmpty())
        wanted = {"startup", "flicker", "dial", "cue", "projector"};
    app::startProgram();
    std::printf("| %-52s | %12s | %-8s |\n|%s|%s|%s|\n", "figure", "value", "unit",
                QByteArray(54, '-').constData(), QByteArray(14, '-').constData(),
                QByteArray(10, '-').constData());
    if (wanted.contains("startup"))
        startup();
    if (wanted.contains("flicker"))
        flicker();
    if (wanted.contains("dial"))
        dial();
    if (wanted.contains("cue"))
        cue();
    if (wanted.contains("projector"))
        projector();
    if (wanted.contains("match"))
        match();
    app::destroyWindows();
    return 0;
}
