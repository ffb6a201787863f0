// Starts the windows as the program's main() does and reports, one line each: "shown" once the
// calculator's first paint is done; half a second later "peak N KiB"; then, after pressing "Timer",
// "timer shown after T ms" once the timer window's first paint is done, and half a second
// later "peak N KiB" again. The caller times the first line's arrival.
#include "app/windows.h"
#include "calculator/form1.h"
#include "kit/fonts.h"
#include "peak_memory.h"
#include "timer/form2.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Runs `then` once the first paint of the watched window is done.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void()> then)
        : m_then(std::move(then)) {}
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && m_then) {
            QTimer::singleShot(0, std::exchange(m_then, {}));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[]) {
    fonts::startReadingConfiguration();
    QApplication application(argc, argv);
    QElapsedTimer opening;
    FirstPaint timerShown([&] {
        std::printf("timer shown after %.3f ms\n", opening.nsecsElapsed() / 1e6);
        std::fflush(stdout);
        QTimer::singleShot(500, [] {
            std::printf("peak %ld KiB\n", peakMemoryKiB());
            say("done");
            QCoreApplication::exit(0);
        });
    });
    FirstPaint calculatorShown([&] {
        say("shown");
        QTimer::singleShot(500, [&] {
            std::printf("peak %ld KiB\n", peakMemoryKiB());
            std::fflush(stdout);
            opening.start();
            app::timerWindow().installEventFilter(&timerShown);
            app::calculatorWindow().findChild<QPushButton *>(QStringLiteral("Command1"))->click();
        });
    });
    app::calculatorWindow().installEventFilter(&calculatorShown);
    app::startProgram();
    const int result = QApplication::exec();
    app::destroyWindows();
    return result;
}
