// The program as the end-to-end sound test runs it: the same windows, but a match can start
// near its end, so the test hears the late cues without sitting through 150 seconds.
// Usage: companion-e2e-probe [SECONDS...]; the n-th match that starts begins with the n-th
// number of seconds left instead of 150 (later matches run in full). Built for the tests only.
#include "app/windows.h"
#include "timer/form2.h"

#include <QApplication>
#include <QList>
#include <cstdio>
#include <cstdlib>

struct Form2Probe {
    static void setSecondsLeft(Form2 &form, int seconds) { form.secondsLeft = seconds; }
};

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvex-companion"));
    QApplication::setQuitOnLastWindowClosed(false);

    QList<int> starts;
    for (const QString &argument : application.arguments().mid(1)) {
        bool ok = false;
        const int seconds = argument.toInt(&ok);
        if (!ok || seconds < 1 || seconds > 150) {
            std::fprintf(stderr, "companion-e2e-probe: %s is not a number of seconds (1-150)\n",
                         qPrintable(argument));
            return EXIT_FAILURE;
        }
        starts << seconds;
    }

    app::startProgram();
    // The timer window is made now rather than on the first switch, so the hook is in place
    // before any match; the switch then only shows it. The start cue is handed out inside the
    // tick that starts the match, after the clock was set to 150 and before its first tick.
    Form2 &timer = app::timerWindow();
    QObject::connect(&timer, &Form2::cueStarted, [&timer, &starts](int id) {
        if (id == 108 && !starts.isEmpty())
            Form2Probe::setSecondsLeft(timer, starts.takeFirst());
    });
    const int result = QApplication::exec();
    app::destroyWindows();
    return result;
}
