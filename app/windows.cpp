// The program's two windows.
#include "app/windows.h"

#include "calculator/form1.h"
#include "kit/handlers.h"
#include "timer/form2.h"
#include "timer/projector.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWindow>
#include <memory>

namespace app {
namespace {
// A window that outlives the event loop. The program ends through destroyWindows() after the
// event loop returns; a window still held when static objects are destroyed means the program is
// ending from inside the event loop (the display went away and Qt called exit()). Destroying a
// window then would talk to a display that is gone, so it is left to the end of the process.
template <typename Window> class Held : public std::unique_ptr<Window> {
public:
    using std::unique_ptr<Window>::operator=;
    Held() = default;
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    ~Held() { (void)this->release(); }
};

Held<Form1> calculator;
Held<Form2> timer;
Held<ProjectorClock> projector;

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
    QCoreApplication::exit(0);
}

void destroyWindows() {
    projector.reset();
    timer.reset();
    calculator.reset();
    handlers::allow();
}

} // namespace app
