// Program start: the calculator window opens; closing either window ends the program.
#include "app/windows.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
    // Without a display Qt would print a stack of platform errors and abort; say it once.
    const bool hasDisplay = qEnvironmentVariableIsSet("DISPLAY") ||
                            qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
                            qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    if (!hasDisplay) {
        std::fputs(
            "orvex-companion needs a graphical display (set DISPLAY, or run it under xvfb-run).\n",
            stderr);
        return EXIT_FAILURE;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvex-companion"));
    // Closing a window ends the program through its own unload handler.
    QApplication::setQuitOnLastWindowClosed(false);
    app::startProgram();
    const int result = QApplication::exec();
    app::destroyWindows();
    return result;
}
