// The program's two windows.
#include "app/windows.h"

#include "calculator/form1.h"
#include "core/window_place.h"
#include "kit/handlers.h"
#include "log/practice_log.h"
#include "timer/form2.h"
#include "timer/projector.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVariant>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace app {
namespace {
// A window that outlives the event loop. The program ends through destroyWindows() after the
// event loop returns; a window still held when static objects are destroyed means the program is
// ending from inside the event loop (the display went away and Qt called exit()). Destroying a
// window then would talk to a display that is gone, so it is left to the end of the process.
// The practice log holds its window too; runs it has handed to its writer are on disk by then.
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
Held<practice::PracticeLog> practiceLogOpen;

// The match the next run follows: when the timer's last pre-start count started, and whether
// its clock, once started, reached 0:00. A clock still running from an earlier count does not
// count for the new one.
std::optional<practice::MatchFollowed> lastMatch;
bool lastMatchClockStarted = false;

void recordRun(const ScoreSheet &sheet, const Breakdown &points, bool restartedReveal) {
    if (practiceLogOpen)
        practiceLogOpen->record(sheet, points, QDateTime::currentDateTimeUtc(), lastMatch,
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

// While the log is open, its key in a window brings the log's window back.
void addPracticeLogKey(QWidget &window) {
    auto *key = new QShortcut(practiceLogKey(), &window);
    key->setObjectName(QStringLiteral("practiceLogKey"));
    QObject::connect(key, &QShortcut::activated, &showPracticeLogWindow);
}

// The calculator and the timer are of fixed size, and no title bar of a window manager on X11
// offers to maximise them. Qt's own title bar on Wayland (GNOME's compositor leaves it to the
// program) has a maximise button all the same, and a maximised window is its fixed layout thrown
// to the screen's corner: the window stays as it was.
class NeverMaximised : public QObject {
public:
    explicit NeverMaximised(QWidget *window)
        : QObject(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::WindowStateChange &&
            (window->windowState() & Qt::WindowMaximized))
            // After Qt has finished with the change.
            QTimer::singleShot(0, window, [window] {
                window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
            });
        return false;
    }
};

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
        new NeverMaximised(calculator.get());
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
        new NeverMaximised(timer.get());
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
        if (practiceLogOpen)
            addPracticeLogKey(*timer);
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

namespace {
// The room a window may take on the screen of `reference`, and the frame the window manager
// gives `reference` (a window beside it gets one as wide: the same window manager's).
QRect availableBeside(const QWidget &reference) {
    const QScreen *shared = reference.screen();
    return shared ? shared->availableGeometry() : QRect(0, 0, 1280, 1024);
}

QMargins frameOf(const QWidget &reference) {
    const QRect next = reference.frameGeometry();
    const QRect inside = reference.geometry();
    return {inside.left() - next.left(), inside.top() - next.top(), next.right() - inside.right(),
            next.bottom() - inside.bottom()};
}

// Beside the reference window (the calculator, or the timer when it shows), never over it.
void showBeside(ProjectorClock &clock, const QWidget &reference) {
    const windowPlace::Place place =
        windowPlace::beside(availableBeside(reference), reference.frameGeometry(),
                            frameOf(reference), clock.size(), ProjectorClock::LeastBeside);
    clock.resize(place.size);
    clock.move(place.frameTopLeft);
    clock.show();
}

// Waits until a window just shown has been placed by the window manager: on screen, with its
// frame known, and no move for a moment. Before, it may still be moved: openbox centres a
// window only as it maps it, and KWin (through Xwayland) shows it first and frames and moves it
// after. A window manager that draws no frame (or announces none) is taken at its word once it
// has moved the window. Gives up waiting after a while, for one that does neither (no window
// manager at all) or keeps the window off screen.
class PlacedWaiter : public QObject {
public:
    // Runs `then` once the window is placed, unless a wait for the same `what` is on already.
    static void start(QWindow *window, const char *what, std::function<void()> then) {
        QPointer<PlacedWaiter> &current = waits[QByteArray(what)];
        if (current.isNull())
            current = new PlacedWaiter(window, what, std::move(then));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != window)
            return false;
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (window->isExposed())
                movedSinceShown = true;
            settle.start();
            break;
        case QEvent::Expose:
            settle.start();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // How long the window stays still before it counts as placed: a window manager sends its
    // frame and its move within a few milliseconds of each other.
    static constexpr int Still = 150;
    static constexpr int GiveUp = 1500;

    QWindow *window;
    QByteArray what;
    std::function<void()> then;
    QTimer settle;
    bool movedSinceShown = false;
    static inline QHash<QByteArray, QPointer<PlacedWaiter>> waits;

    PlacedWaiter(QWindow *window, const char *what, std::function<void()> then)
        : QObject(window)
        , window(window)
        , what(what)
        , then(std::move(then)) {
        settle.setSingleShot(true);
        settle.setInterval(Still);
        QObject::connect(&settle, &QTimer::timeout, this, [this] {
            if (this->window->isExposed() &&
                (!this->window->frameMargins().isNull() || movedSinceShown))
                finish();
        });
        window->installEventFilter(this);
        QTimer::singleShot(GiveUp, this, [this] { finish(); });
    }

    void finish() {
        if (!then)
            return;
        window->removeEventFilter(this);
        settle.stop();
        const std::function<void()> next = std::exchange(then, nullptr);
        waits.remove(what);
        deleteLater();
        next();
    }
};

} // namespace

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
        QWindow *handle = reference.windowHandle();
        if (reference.isVisible() && handle && !handle->isExposed()) {
            // Shown but not placed yet: the projector follows once the reference is.
            PlacedWaiter::start(handle, "projector", &openProjector);
            return;
        }
        showBeside(clock, reference);
    }
    clock.raise();
}

static void showLogBesideTheCalculator();

void openPracticeLog(std::unique_ptr<practice::PracticeLog> log) {
    const bool keysAdded = practiceLogOpen != nullptr;
    practiceLogOpen = std::move(log);
    if (!keysAdded) {
        addPracticeLogKey(calculatorWindow());
        if (timer)
            addPracticeLogKey(*timer);
    }
    // A run's sheet loaded from the log: shown in the calculator, which comes forward.
    practiceLogOpen->setSheetLoader([](const ScoreSheet &sheet) {
        Form1 &form = calculatorWindow();
        form.showSheet(sheet);
        form.show();
        form.raise();
        form.activateWindow();
    });
    showLogBesideTheCalculator();
}

// Beside the calculator where it fits, else over as little of it as can be, and in front of it;
// shown at once, and placed again once the calculator has been placed, if that is still to come
// (a window manager may move the calculator after it is shown).
static void placeLogBesideTheCalculator() {
    QWidget &window = practiceLogOpen->window();
    const QWidget &next = calculatorWindow();
    const windowPlace::Place place = windowPlace::besideOrLeastOver(
        availableBeside(next), next.frameGeometry(), frameOf(next), window.size(),
        window.minimumSizeHint().expandedTo(window.minimumSize()));
    window.resize(place.size);
    window.move(place.frameTopLeft);
}

static void showLogBesideTheCalculator() {
    if (!practiceLogOpen)
        return;
    QWidget &window = practiceLogOpen->window();
    const QWidget &next = calculatorWindow();
    if (next.isVisible()) {
        placeLogBesideTheCalculator();
        if (QWindow *handle = next.windowHandle(); handle && !handle->isExposed())
            PlacedWaiter::start(handle, "practice log", [] {
                if (practiceLogOpen && practiceLogOpen->window().isVisible())
                    placeLogBesideTheCalculator();
            });
    }
    window.show();
    window.raise();
}

practice::PracticeLog *practiceLog() {
    return practiceLogOpen.get();
}

void showPracticeLogWindow() {
    if (!practiceLogOpen)
        return;
    QWidget &window = practiceLogOpen->window();
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

QKeySequence practiceLogKey() {
    return QKeySequence(Qt::CTRL | Qt::Key_L);
}

void tellPracticeLogUnavailable(const QString &sentence) {
    std::fputs(qPrintable(sentence + u'\n'), stderr);
    std::fflush(stderr);
    handlers::showMessage(&calculatorWindow(), sentence, handlers::MessageIcon::Warning,
                          QStringLiteral("practiceLogUnavailable"));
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
