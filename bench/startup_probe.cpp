// Starts either the calculator window or a bare Qt window of the same size, and at its first
// paint prints the peak memory so far and quits; the caller times the line's arrival.
// Usage: companion-startup-probe program|bare
#include "app/windows.h"
#include "calculator/form1.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>

namespace {

// Peak resident memory of this process, in KiB.
long peakMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+)"));
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("painted, peak %ld KiB\n", peakMemory());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    const bool bare = application.arguments().value(1) == QLatin1String("bare");
    FirstPaint firstPaint;
    QWidget bareWindow;
    QWidget *window = &bareWindow;
    if (bare) {
        bareWindow.resize(793, 546);
        bareWindow.installEventFilter(&firstPaint);
        bareWindow.show();
    } else {
        window = &app::calculatorWindow();
        window->installEventFilter(&firstPaint);
        app::startProgram();
    }
    const int result = QApplication::exec();
    app::destroyWindows();
    return result;
}
