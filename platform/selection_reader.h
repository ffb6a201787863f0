// Asking the holder of the clipboard for its text through the system's own protocol, where the
// program speaks it (X11), without waiting on the answer.
#pragma once

#include <QClipboard>
#include <QString>
#include <functional>

class QObject;

namespace selectionReader {

// Asks for the text of the clipboard (or of the primary selection) through the X server's
// selection protocol, and returns true: done then runs once on the user-interface thread,
// unless context is gone by then, with the text when the holder answers, or with an empty text
// when there is none, it is not text, or no answer came within waitMs. Nothing waits for the
// answer; a program that never answers costs nothing but the wait. Returns false, asking
// nothing and never running done, where the program has no reader of its own (another system,
// another display server): the caller reads Qt's clipboard then.
bool request(QClipboard::Mode mode, QObject *context, int waitMs,
             const std::function<void(const QString &)> &done);

} // namespace selectionReader
