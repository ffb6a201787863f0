// Figures, not tests: how fast the animated and interactive parts of both windows run.
// Usage: companion-bench [startup] [flicker] [dial] [background] [cue] [projector] [match]
// (no argument: all but the long match)
#include "app/windows.h"
#include "calculator/form1.h"
#include "tests/sound_server.h"
#include "timer/cue_resource.h"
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
#include <unistd.h>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void row(const char *what, double value, const char *unit) {
    std::printf("| %-56s | %12.3f | %-8s |\n", what, value, unit);
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// The value that the given share of the values do not exceed.
double percentile(QList<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0
                            : values[std::min<qsizetype>(values.size() - 1, share * values.size())];
}

double worst(const QList<double> &values) {
    return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
}

template <typename T> T *child(QWidget *window, const char *name) {
    return window->findChild<T *>(QLatin1String(name));
}

// The reveal's 1 ms flicker: ticks delivered, CPU used, and how long a click waits meanwhile.
void flicker() {
    Form1 &form = app::calculatorWindow();
    auto *flickerTimer = child<QTimer>(&form, "Timer1");
    auto *sequence = child<QTimer>(&form, "Timer2");
    // Everything connected here is tied to the prober, so that nothing reaches this function's
    // counts once it has returned.
    QTimer prober;
    int ticks = 0;
    QObject::connect(flickerTimer, &QTimer::timeout, &prober, [&] { ++ticks; });

    QElapsedTimer clock;
    QList<qint64> latencies;
    prober.setInterval(20);
    QObject::connect(&prober, &QTimer::timeout, [&] {
        const qint64 posted = clock.nsecsElapsed();
        QTimer::singleShot(0, &prober, [&latencies, &clock, posted] {
            latencies << clock.nsecsElapsed() - posted;
        });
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

// A point of the dial, relative to its box in logical pixels, that steers the beam to
// `position`: in the middle of the position's band of angles (see calculator/beam_steering).
QPointF pointFor(int position) {
    const int fromNearerEnd = position <= 24 ? position : 48 - position;
    const double degrees = fromNearerEnd == 0    ? 1.875
                           : fromNearerEnd == 24 ? 89.0
                                                 : 3.75 * fromNearerEnd + 0.9375;
    const double radians = degrees * 3.14159265358979 / 180.0;
    const double side = position <= 24 ? 1.0 : -1.0;
    return QPointF((2023 + side * 1200 * std::cos(radians)) / 15.0,
                   (2026 - 1200 * std::sin(radians)) / 15.0);
}

void moveOnDial(QWidget *dialBox, QPointF p) {
    QMouseEvent move(QEvent::MouseMove, p, dialBox->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dialBox, &move);
}

// Mouse moves on the dial, in microseconds each: the first move to each frame in a window
// just shown (the frame is prepared then), and moves among frames already shown; each
// without and with the repaint of the dial.
void dial() {
    const auto freshDial = [] {
        app::destroyWindows();
        app::startProgram();
        QCoreApplication::processEvents();
        QWidget *dialBox = child<QWidget>(&app::calculatorWindow(), "Image2");
        const QPointF start = pointFor(12);
        QMouseEvent press(QEvent::MouseButtonPress, start, dialBox->mapToGlobal(start),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialBox, &press);
        return dialBox;
    };
    const auto release = [](QWidget *dialBox) {
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(0, 0),
                       dialBox->mapToGlobal(QPointF(0, 0)), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(dialBox, &up);
    };
    // Every frame but the one shown at the start, from one end to the other.
    QList<int> order;
    for (int f = 0; f <= 48; ++f)
        if (f != 12)
            order << f;

    for (const bool repaint : {false, true}) {
        QWidget *dialBox = freshDial();
        QList<double> firstMoves;
        for (int f : order) {
            QElapsedTimer clock;
            clock.start();
            moveOnDial(dialBox, pointFor(f));
            if (repaint)
                dialBox->repaint();
            firstMoves << clock.nsecsElapsed() / 1e3;
            if (dialBox->accessibleName() != QStringLiteral("Beam position %1").arg(f)) {
                std::printf("the dial did not reach position %d\n", f);
                return;
            }
        }
        release(dialBox);
        row(repaint ? "dial: first move to a frame, with repaint, median"
                    : "dial: first move to a frame, median",
            median(firstMoves), "us");
        row(repaint ? "dial: first move to a frame, with repaint, 9 in 10 within"
                    : "dial: first move to a frame, 9 in 10 within",
            percentile(firstMoves, 0.9), "us");
        row(repaint ? "dial: first move to a frame, with repaint, slowest"
                    : "dial: first move to a frame, slowest",
            worst(firstMoves), "us");
    }

    QWidget *dialBox = child<QWidget>(&app::calculatorWindow(), "Image2");
    const QPointF points[] = {{200, 100}, {67, 67}, {135, 10}, {250, 130}, {20, 130}};
    QMouseEvent press(QEvent::MouseButtonPress, points[0], dialBox->mapToGlobal(points[0]),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialBox, &press);
    constexpr int Moves = 20000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Moves; ++i)
        moveOnDial(dialBox, points[i % std::size(points)]);
    const double handlerOnly = clock.nsecsElapsed() / 1e3 / Moves;
    clock.restart();
    for (int i = 0; i < Moves / 10; ++i) {
        moveOnDial(dialBox, points[i % std::size(points)]);
        dialBox->repaint();
    }
    const double withPaint = clock.nsecsElapsed() / 1e3 / (Moves / 10);
    release(dialBox);
    row("dial: move to a frame shown before", handlerOnly, "us");
    row("dial: move to a frame shown before, with repaint", withPaint, "us");
}

// Whether anything runs in the background once the windows are up: a 1 ms precise timer ticks
// for a second with no window, after the calculator is shown, and after the timer window is
// opened; the figure is how much later than 1 ms after its predecessor a tick came.
void background() {
    const auto worstHoldUp = [] {
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QElapsedTimer clock;
        qint64 last = -1;
        QList<double> late;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0)
                late << (now - last) / 1e6 - 1.0;
            last = now;
        });
        clock.start();
        ticker.start();
        while (clock.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return QList<double>{median(late), worst(late)};
    };
    app::destroyWindows();
    const QList<double> none = worstHoldUp();
    app::startProgram();
    QCoreApplication::processEvents();
    const QList<double> calculator = worstHoldUp();
    child<QPushButton>(&app::calculatorWindow(), "Command1")->click();
    QCoreApplication::processEvents();
    const QList<double> timer = worstHoldUp();
    row("1 ms tick late by, no window (the machine), median", none[0], "ms");
    row("1 ms tick late by, no window (the machine), worst", none[1], "ms");
    row("1 ms tick late by, calculator shown, median", calculator[0], "ms");
    row("1 ms tick late by, calculator shown, worst", calculator[1], "ms");
    row("1 ms tick late by, timer window shown, median", timer[0], "ms");
    row("1 ms tick late by, timer window shown, worst", timer[1], "ms");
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
    qputenv("PULSE_SERVER", server.address().toUtf8());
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
        std::printf("| %-56s | %12s | %-8s |\n", "cue: with a server", "no pulseaudio", "");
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

// A private X server for the start-up figures under X, on a display number it picks itself.
class XServer {
public:
    ~XServer() {
        process.kill();
        process.waitForFinished(5000);
    }
    static bool available() { return !QStandardPaths::findExecutable("Xvfb").isEmpty(); }
    // The display's name (":N"), or empty when the server did not start.
    QString start() {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.setChildProcessModifier([fds] { ::close(fds[0]); });
        process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"),
                                               QString::number(fds[1]), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ::close(fds[1]);
        QByteArray number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }

private:
    QProcess process;
};

struct StartupRun {
    double shownMs = 0;      // process start to the first paint done
    double peakMiB = 0;      // half a second after that
    double timerMs = 0;      // pressing "Timer" to the timer window's first paint done
    double timerPeakMiB = 0; // half a second after that
};

// Runs one probe; false if it failed.
bool runProbe(const QString &program, const QProcessEnvironment &env, StartupRun &run,
              const QStringList &arguments = {}) {
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains('\n') && process.waitForReadyRead(30000))
        output += process.readAllStandardOutput();
    run.shownMs = clock.nsecsElapsed() / 1e6;
    process.waitForFinished(30000);
    output += process.readAllStandardOutput();
    const QRegularExpression peak(QStringLiteral("peak ([0-9]+) KiB"));
    QRegularExpressionMatchIterator peaks = peak.globalMatch(QString::fromLatin1(output));
    if (!output.startsWith("shown\n") || !peaks.hasNext())
        return false;
    run.peakMiB = peaks.next().captured(1).toDouble() / 1024.0;
    if (peaks.hasNext())
        run.timerPeakMiB = peaks.next().captured(1).toDouble() / 1024.0;
    const QRegularExpressionMatch timer =
        QRegularExpression(QStringLiteral("timer shown after ([0-9.]+) ms"))
            .match(QString::fromLatin1(output));
    run.timerMs = timer.captured(1).toDouble();
    return true;
}

// Start-up to the first painted calculator window, peak memory half a second later, and
// opening the timer window, against a bare Qt window of the same size in a program that links
// Qt Widgets alone (and the same window with one label, the cost of any text): started the
// same way, alternating, median of the runs. Offscreen, and under X on a private server when
// Xvfb is there. With ORVEX_BENCH_MANY_FONTS naming a font configuration (scripts/bench.sh
// makes one with the fonts-noto packages, some 2,500 faces), the same again with that font set,
// where the one-label window is the yardstick: what the calculator costs beyond any text.
void startupOn(const QString &platform, const QString &display, const QString &fonts) {
    const QString folder = QCoreApplication::applicationDirPath();
    const QString bare = folder + QStringLiteral("/companion-bare-window");
    const QString probe = folder + QStringLiteral("/companion-startup-probe");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (platform == QLatin1String("xcb"))
        env.insert(QStringLiteral("DISPLAY"), display);
    if (!fonts.isEmpty())
        env.insert(QStringLiteral("FONTCONFIG_FILE"), fonts);
    // Quiet and alike for both: no session bus to look for.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QList<double> bareShown, bareMemory, labelShown, labelMemory, shown, memory, timer, timerMemory;
    for (int i = 0; i < 21; ++i) {
        StartupRun b, l, p;
        if (!runProbe(bare, env, b) || !runProbe(bare, env, l, {QStringLiteral("label")}) ||
            !runProbe(probe, env, p)) {
            std::printf("a start-up probe failed on %s\n", qPrintable(platform));
            return;
        }
        bareShown << b.shownMs;
        bareMemory << b.peakMiB;
        labelShown << l.shownMs;
        labelMemory << l.peakMiB;
        shown << p.shownMs;
        memory << p.peakMiB;
        timer << p.timerMs;
        timerMemory << p.timerPeakMiB;
    }
    const QByteArray on =
        " (" + platform.toLatin1() + (fonts.isEmpty() ? "" : ", many fonts") + ")";
    const auto figure = [&](const char *what, double value, const char *unit) {
        row((QByteArray(what) + on).constData(), value, unit);
    };
    figure("start-up, bare Qt window", median(bareShown), "ms");
    figure("start-up, calculator window", median(shown), "ms");
    figure("start-up, ratio to the bare window", median(shown) / median(bareShown), "x");
    figure("start-up, one-label window, ratio", median(labelShown) / median(bareShown), "x");
    figure("peak memory +0.5 s, bare Qt window", median(bareMemory), "MiB");
    figure("peak memory +0.5 s, calculator", median(memory), "MiB");
    figure("peak memory, calculator, ratio", median(memory) / median(bareMemory), "x");
    figure("peak memory, one-label window, ratio", median(labelMemory) / median(bareMemory), "x");
    if (!fonts.isEmpty()) {
        figure("start-up, calculator to one-label window", median(shown) / median(labelShown), "x");
        figure("peak memory, calculator to one-label window", median(memory) / median(labelMemory),
               "x");
    }
    figure("opening the timer window", median(timer), "ms");
    figure("opening the timer window, slowest", worst(timer), "ms");
    figure("peak memory +0.5 s, with the timer", median(timerMemory), "MiB");
    figure("peak memory, with the timer, ratio", median(timerMemory) / median(bareMemory), "x");
}

void startup() {
    XServer x;
    QStringList platforms = {QStringLiteral("offscreen")};
    QString display;
    if (XServer::available() && !(display = x.start()).isEmpty())
        platforms << QStringLiteral("xcb");
    else
        std::printf("| %-56s | %12s | %-8s |\n", "start-up under X", "no Xvfb", "");
    const QString manyFonts = qEnvironmentVariable("ORVEX_BENCH_MANY_FONTS");
    for (const QString &platform : platforms)
        startupOn(platform, display, {});
    if (!manyFonts.isEmpty())
        for (const QString &platform : platforms)
            startupOn(platform, display, manyFonts);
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
    // Where the display server fills the shapes, wait until it has.
    const auto finished = [&clock] { clock.waitUntilDrawn(); };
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
        wanted = {"startup", "flicker", "dial", "background", "cue", "projector"};
    app::startProgram();
    std::printf("| %-56s | %12s | %-8s |\n|%s|%s|%s|\n", "figure", "value", "unit",
                QByteArray(58, '-').constData(), QByteArray(14, '-').constData(),
                QByteArray(10, '-').constData());
    if (wanted.contains("startup"))
        startup();
    if (wanted.contains("flicker"))
        flicker();
    if (wanted.contains("dial"))
        dial();
    if (wanted.contains("background"))
        background();
    if (wanted.contains("cue"))
        cue();
    if (wanted.contains("projector"))
        projector();
    if (wanted.contains("match"))
        match();
    app::destroyWindows();
    return 0;
}
