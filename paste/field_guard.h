// Every text field of the program, pasted into and dropped on without waiting on another program.
#pragma once

#include <QClipboard>
#include <QPoint>
#include <functional>

class QAbstractSpinBox;
class QLineEdit;
class QMenu;

namespace paste {

// Watches every text field of the application, wherever it lies: a line edit, the field of a
// spin box or date field, the editor an item view opens. Ctrl+V, Shift+Insert, Ctrl+Shift+Insert
// and the middle button paste when the holder of the clipboard answers (requestText), never
// waiting on it; the context menu opens at once, with Paste offered when the text has come; a
// drag from another program is refused, since reading what it carries waits on that program.
// A drag within the program is read from the program itself and goes on as usual. The count
// boxes' PasteLineEdit keeps its own paste and menu, and has its drops checked here too.
void guardTextFields();

// Qt's context menu for a line edit (with the step entries of a spin box when spin is given),
// opened at once at the point given: Paste is greyed until the clipboard's text comes, and
// choosing it then calls paste with that text. The menu deletes itself when closed.
QMenu *openEditMenu(QLineEdit *edit, const QPoint &globalPos,
                    std::function<void(const QString &)> paste, QAbstractSpinBox *spin = nullptr);

} // namespace paste
