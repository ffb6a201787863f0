// The one way every event handler of both windows runs: errors become a message box,
// and once the program is ending no handler runs at all.
#pragma once

#include "core/program_error.h"

#include <QObject>
#include <QString>
#include <exception>

class QWidget;

namespace handlers {

enum class MessageIcon { None, Warning };

// Tells the user, in a modal message box with a single OK button, titled with the application
// title. The message is plain text, never markup, whatever it quotes.
void showMessage(QWidget *window, const QString &message, MessageIcon icon,
                 const QString &objectName);

// An error message: a warning box named "errorMessage".
void reportError(QWidget *window, const QString &message);

// After this no handler of either window runs again (the program is ending).
void stopAll();
bool stopped();
// Lets handlers run again; used when a fresh pair of windows is built (tests do this).
void allow();

// Runs one handler. A ProgramError abandons it at the failing step; the steps already
// done stay done, the user is told, and the program goes on. Nothing is thrown past here,
// so no exception ever reaches Qt's event loop.
template <typename Handler> void run(QWidget *window, Handler &&handler) noexcept {
    if (stopped())
        return;
    try {
        handler();
    } catch (const ProgramError &error) {
        reportError(window, error.message());
    } catch (const std::exception &error) {
        reportError(window, QStringLiteral("Unexpected error: %1").arg(error.what()));
    }
}

// Connects a control's signal to a window's handler through run().
template <typename Sender, typename Signal, typename Window>
void connect(Sender *sender, Signal signal, Window *window, void (Window::*handler)()) {
    QObject::connect(sender, signal, window, [window, handler] {
        run(window, [window, handler] { (window->*handler)(); });
    });
}

} // namespace handlers
