// The program's two windows.
#include "app/windows.h"

#include "calculator/form1.h"
#include "kit/handlers.h"
#include "log/practice_log.h"
#include "timer/form2.h"
#include "timer/projector.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWindow>
#include <memory>

namespace app {
namespace {
std::unique_ptr<Form1> calculator;
std::unique_ptr<Form2> timer;
std::unique_ptr<ProjectorClock> projector;
std::unique_ptr<practice::PracticeLog> practiceLogOpen;

// The match the next run follows: when the timer's last pre-start count started, and whether
// its clock, once started, reached 0:00. A clock still running from an earlier count does not
// count for the new one.
std::optional<practice::MatchFollowed> lastMatch;
bool lastMatchClockStarted = false;

void recordRun(const ScoreSheet &sheet, int total, bool restartedReveal) {
    if (practiceLogOpen)
        practiceLogOpen->record(sheet, total, QDateTime::currentDateTimeUtc(), lastMatch,
                                restartedReveal);
}

void mirrorClock() {
    if (projector)
        projector->showClock(timer ? timer->clockView() : countdown::ClockView{});
}

// Where a window's client area was when the other window took its turn on screen.
const char *const PlaceBeforeSwitch = "placeBeforeSwitch";

// A switch looks like one window turning over: the window that comes back shows where the user
// left it, and on its first appearance takes the place of the one that goes. A window manager
// would otherwise place a window anew each time it is shown again.
void showInPlaceOf(QWidget &coming, QWidget &going) {
    // Mapped from the window itself: the geometry Qt keeps can lag behind a move by the user.
    const QPoint goingPlace = going.mapToGlobal(QPoint(0, 0));
    going.setProperty(PlaceBeforeSwitch, goingPlace);
    const QVariant saved = coming.property(PlaceBeforeSwitch);
    // Asked of the native window, the place is sent even when Qt believes the hidden window is
    // there already, and it goes out as the user's own choice, which window managers keep.
    coming.winId();
    coming.windowHandle()->setPosition(saved.isValid() ? saved.toPoint() : goingPlace);
    showActive(coming);
}

void stopEverything(QWidget *window) {
    if (!window)
        return;
    for (QTimer *t : window->findChildren<QTimer *>())
        t->stop();
    window->hide();
}
} // namespace

void startProgram() {
    handlers::allow();
    showActive(calculatorWindow());
}

Form1 &calculatorWindow() {
    if (!calculator) {
        calculator = std::make_unique<Form1>();
        QObject::connect(calculator.get(), &Form1::timerRequested,
                         [] { showInPlaceOf(timerWindow(), *calculator); });
        QObject::connect(calculator.get(), &Form1::unloaded, &endProgram);
        QObject::connect(calculator.get(), &Form1::totalCalculated, &recordRun);
    }
    return *calculator;
}

Form2 &timerWindow() {
    if (!timer) {
        timer = std::make_unique<Form2>();
        QObject::connect(timer.get(), &Form2::calculatorRequested,
                         [] { showInPlaceOf(calculatorWindow(), *timer); });
        QObject::connect(timer.get(), &Form2::unloaded, &endProgram);
        QObject::connect(timer.get(), &Form2::clockChanged, &mirrorClock);
        QObject::connect(timer.get(), &Form2::projectorRequested, &openProjector);
        QObject::connect(timer.get(), &Form2::countStarted, [] {
            lastMatch = practice::MatchFollowed{QDateTime::currentDateTimeUtc(), false};
            lastMatchClockStarted = false;
        });
        QObject::connect(timer.get(), &Form2::matchStarted, [] { lastMatchClockStarted = true; });
        QObject::connect(timer.get(), &Form2::matchEnded, [] {
            if (lastMatch && lastMatchClockStarted)
                lastMatch->reachedZero = true;
        });
    }
    return *timer;
}

Form2 *existingTimerWindow() {
    return timer.get();
}

ProjectorClock &projectorWindow() {
    if (!projector) {
        projector = std::make_unique<ProjectorClock>();
        mirrorClock();
    }
    return *projector;
}

ProjectorClock *existingProjectorWindow() {
    return projector.get();
}

void openProjector() {
    ProjectorClock &clock = projectorWindow();
    const QWidget &reference =
        timer && timer->isVisible() ? static_cast<QWidget &>(*timer) : calculatorWindow();
    QScreen *shared = reference.screen();
    QScreen *other = nullptr;
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != shared && !other)
            other = screen;
    if (other) {
        clock.winId();
        clock.windowHandle()->setScreen(other);
        clock.setGeometry(other->geometry());
        clock.showFullScreen();
    } else if (!clock.isVisible()) {
        // Beside the calculator: right of it, else left of it, made smaller to fit if need be;
        // on a screen with no room beside it, at the screen's top right.
        const QRect available = shared ? shared->availableGeometry() : QRect(0, 0, 1280, 1024);
        const QRect next = reference.frameGeometry();
        const int right = available.right() - next.right();
        const int left = next.left() - available.left();
        const int room = std::max(right, left) - 1;
        if (room >= clock.minimumWidth() && room < clock.width())
            clock.resize(room, std::max(clock.minimumHeight(), room * 5 / 8));
        QPoint place(available.right() - clock.width(), available.top());
        if (right > clock.width())
            place = QPoint(next.right() + 1, next.top());
        else if (left > clock.width())
            place = QPoint(next.left() - clock.width() - 1, next.top());
        clock.move(place);
        clock.show();
    }
    clock.raise();
}

void openPracticeLog(std::unique_ptr<practice::PracticeLog> log) {
    practiceLogOpen = std::move(log);
    QWidget &window = practiceLogOpen->window();
    // Beside the calculator when there is room on its right, else where the system puts it.
    const QWidget &next = calculatorWindow();
    const QScreen *screen = next.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (next.isVisible() && available.right() - next.frameGeometry().right() > window.width())
        window.move(next.frameGeometry().right() + 1, next.frameGeometry().top());
    window.show();
}

practice::PracticeLog *practiceLog() {
    return practiceLogOpen.get();
}

void showActive(QWidget &window) {
    window.show();
    window.activateWindow();
}

void endProgram() {
    handlers::stopAll();
    stopEverything(calculator.get());
    stopEverything(timer.get());
    if (projector)
        projector->hide();
    if (practiceLogOpen)
        practiceLogOpen->window().hide();
    QCoreApplication::exit(0);
}

void destroyWindows() {
    practiceLogOpen.reset();
    lastMatch.reset();
    lastMatchClockStarted = false;
    projector.reset();
    timer.reset();
    calculator.reset();
    handlers::allow();
}

} // namespace app
