// Reading the text of the clipboard or of the primary selection without waiting on the program
// that holds it.
#pragma once

#include <QClipboard>
#include <QString>
#include <functional>

class QObject;

namespace paste {

// How long the holder of the clipboard has to answer before a paste is given up.
constexpr int AnswerWaitMs = 2000;

// Asks for the text of the clipboard (or of the primary selection). done
// runs once on the user-interface thread, unless context is gone by then: with the text when
// the holder answers, or with an empty text when there is none, it is not text, or no answer
// came within AnswerWaitMs. On X11 the holder is asked through the X server's selection
// protocol and nothing waits for its answer; a program that never answers costs nothing but
// the wait. Elsewhere Qt's own clipboard is read, and done runs before this returns.
void requestText(QClipboard::Mode mode, QObject *context,
                 std::function<void(const QString &)> done);

} // namespace paste
