// The program's two windows.
#include "app/windows.h"

#include "calculator/form1.h"
#include "core/handlers.h"
#include "timer/form2.h"

#include <QCoreApplication>
#include <QTimer>
#include <memory>

namespace app {
namespace {
std::unique_ptr<Form1> calculator;
std::unique_ptr<Form2> timer;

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
    if (!calculator)
        calculator = std::make_unique<Form1>();
    return *calculator;
}

Form2 &timerWindow() {
    if (!timer)
        timer = std::make_unique<Form2>();
    return *timer;
}

Form2 *existingTimerWindow() {
    return timer.get();
}

void showActive(QWidget &window) {
    window.show();
    window.activateWindow();
}

void endProgram() {
    handlers::stopAll();
    stopEverything(calculator.get());
    stopEverything(timer.get());
    QCoreApplication::exit(0);
}

void destroyWindows() {
    timer.reset();
    calculator.reset();
    handlers::allow();
}

} // namespace app
