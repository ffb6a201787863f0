// The yardstick of the start-up figures: a bare Qt window of the calculator's size, in a program
// that links Qt Widgets and nothing else. Prints "shown" once its first paint is done and, half
// a second later, "peak N KiB" (the peak resident memory so far), then quits. With the argument
// "label" the window shows one word in a label, which is what any text on the screen costs:
// the font system set up and one font loaded.
#include "peak_memory.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::printf("shown\n");
                std::fflush(stdout);
                QTimer::singleShot(500, [] {
                    std::printf("peak %ld KiB\n", peakMemoryKiB());
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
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
    FirstPaint firstPaint;
    QWidget window;
    window.resize(793, 546);
    if (argc > 1 && QByteArrayView(argv[1]) == "label")
        (new QLabel(QStringLiteral("Calculate"), &window))->move(16, 16);
    window.installEventFilter(&firstPaint);
    window.show();
    return QApplication::exec();
}
