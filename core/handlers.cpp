// The handler guard and the error message box.
#include "core/handlers.h"

#include "core/app_title.h"

#include <QMessageBox>

namespace handlers {
namespace {
// Shared by stopAll, allow and stopped: stopAll sets it, allow clears it, and it starts cleared.
bool programEnding = false;
}

void reportError(QWidget *window, const QString &message) {
    QMessageBox box(QMessageBox::Warning, applicationTitle(), message, QMessageBox::Ok, window);
    box.setObjectName(QStringLiteral("errorMessage"));
    // exec blocks until the user dismisses the box.
    box.exec();
}

void stopAll() {
    programEnding = true;
}

bool stopped() {
    return programEnding;
}

void allow() {
    programEnding = false;
}

} // namespace handlers
