// Reading the clipboard's text: through the system's own reader where there is one, answered
// as events, else through Qt's clipboard.
#include "paste/selection_text.h"

#include "platform/selection_reader.h"

#include <QGuiApplication>
#include <QPointer>

namespace paste {
namespace {

// Tells the asker the text, unless it has gone in the meantime.
void deliver(const QPointer<QObject> &context, const std::function<void(const QString &)> &done,
             const QString &text) {
    if (context)
        done(text);
}

} // namespace

void requestText(QClipboard::Mode mode, QObject *context,
                 std::function<void(const QString &)> done) {
    if (selectionReader::request(mode, context, AnswerWaitMs, done))
        return;
    // Other platforms (offscreen, Wayland): Qt's clipboard.
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (mode == QClipboard::Selection && !clipboard->supportsSelection())
        return deliver(context, done, QString());
    deliver(context, done, clipboard->text(mode));
}

} // namespace paste
