// The handler guard and the error message box.
#include "kit/handlers.h"

#include "core/app_title.h"

#include <QMessageBox>

namespace handlers {
namespace {
// A single flag for the whole program, checked by run() before each handler. stopAll sets it and
// allow clears it.
bool programEnding = false;
}

void showMessage(QWidget *window, const QString &message, MessageIcon icon,
                 const QString &objectName) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    applicationTitle(), QString(), QMessageBox::Ok, window);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setObjectName(objectName);
    // exec blocks until OK is pressed, so the failed handler returns only after the user has
    // closed the message.
    box.exec();
}

void reportError(QWidget *window, const QString &message) {
    showMessage(window, message, MessageIcon::Warning, QStringLiteral("errorMessage"));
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
