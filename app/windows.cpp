// The program's two windows.
#include "app/windows.h"

#include "calculator/form1.h"
#include "kit/handlers.h"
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
    if (!calculator) {
        calculator = std::make_unique<Form1>();
        QObject::connect(calculator.get(), &Form1::timerRequested,
                         [] { showActive(timerWindow()); });
        QObject::connect(calculator.get(), &Form1::unloaded, &endProgram);
    }
    return *calculator;
}

Form2 &timerWindow() {
    if (!timer) {
        timer = std::make_unique<Form2>();
        QObject::connect(timer.get(), &Form2::calculatorRequested,
                         [] { showActive(calculatorWindow()); });
        QObject::connect(timer.get(), &Form2::unloaded, &endProgram);
    }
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
