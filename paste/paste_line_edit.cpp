// A line edit whose paste never holds the user-interface thread.
#include "paste/paste_line_edit.h"

#include "paste/field_guard.h"
#include "paste/selection_text.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace {

// While it lives, what the line edit's own text engine says of its selection and cursor reaches
// no one: the line edit draws itself again once it ends.
class QuietSelection {
public:
    explicit QuietSelection(QLineEdit *edit)
        : m_edit(edit) {
        for (QObject *child : edit->children())
            if (qstrcmp(child->metaObject()->className(), "QWidgetLineControl") == 0)
                m_engine = child;
        if (m_engine)
            m_wasBlocked = m_engine->blockSignals(true);
    }
    ~QuietSelection() {
        if (m_engine)
            m_engine->blockSignals(m_wasBlocked);
        m_edit->update();
    }
    QuietSelection(const QuietSelection &) = delete;
    QuietSelection &operator=(const QuietSelection &) = delete;

private:
    QLineEdit *m_edit;
    QObject *m_engine = nullptr;
    bool m_wasBlocked = false;
};

} // namespace

PasteLineEdit::PasteLineEdit(QWidget *parent)
    : QLineEdit(parent) {}

void PasteLineEdit::pasteWhenAnswered(QClipboard::Mode mode) {
    const quint64 paste = ++m_pastes;
    m_waiting = true;
    paste::requestText(mode, this, [this, paste](const QString &text) {
        if (paste == m_pastes)
            finishPaste(text);
    });
}

// As Qt's paste: the text replaces the selection; an empty text only clears a selection. Then
// the keys typed while it was on its way.
void PasteLineEdit::finishPaste(const QString &text) {
    m_waiting = false;
    if (!isReadOnly() && (!text.isEmpty() || hasSelectedText())) {
        closeUndoStep();
        insert(text);
        closeUndoStep();
    }
    while (!m_waiting && !m_keysHeldBack.empty()) {
        const std::unique_ptr<QKeyEvent> key = std::move(m_keysHeldBack.front());
        m_keysHeldBack.erase(m_keysHeldBack.begin());
        keyPressEvent(key.get());
    }
}

// One undo takes back a paste and nothing typed around it, as with Qt's own paste, which closes
// the step of the undo history before and after the text goes in. The line edit closes a step
// whenever its cursor moves: selecting the whole text and going back to the cursor and selection
// there were moves it and leaves no other trace. Nobody is told of the round trip, screen
// readers included.
void PasteLineEdit::closeUndoStep() {
    if (text().isEmpty())
        return;
    const int cursor = cursorPosition();
    const int start = selectionStart();
    const int length = int(selectedText().size());
    const QSignalBlocker quiet(this);
    const QAccessible::UpdateHandler screenReaders =
        QAccessible::installUpdateHandler([](QAccessibleEvent *) {});
    selectAll();
    if (length == 0)
        setCursorPosition(cursor);
    else if (cursor == start)
        setSelection(start + length, -length);
    else
        setSelection(start, length);
    QAccessible::installUpdateHandler(screenReaders);
}

void PasteLineEdit::keyPressEvent(QKeyEvent *event) {
    if (m_waiting) {
        m_keysHeldBack.emplace_back(event->clone());
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        if (!isReadOnly()) {
            // Ctrl+Shift+Insert pastes the primary selection where there is one.
            const bool selection = QGuiApplication::clipboard()->supportsSelection() &&
                                   event->key() == Qt::Key_Insert &&
                                   event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
            pasteWhenAnswered(selection ? QClipboard::Selection : QClipboard::Clipboard);
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void PasteLineEdit::mouseReleaseEvent(QMouseEvent *event) {
    // The middle button pastes the primary selection where the press put the cursor.
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        pasteWhenAnswered(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

// Qt's menu for a line edit reads the clipboard to decide whether Paste can be chosen. This one
// has the same entries, opens at once with Paste greyed, and offers Paste when the clipboard's
// text comes and is not empty; choosing it pastes that text.
void PasteLineEdit::contextMenuEvent(QContextMenuEvent *event) {
    paste::openEditMenu(this, event->globalPos(), [this](const QString &text) {
        ++m_pastes; // a paste still waiting is overtaken by this one
        finishPaste(text);
    });
}

// Tab into the box selects its text, so that what is typed replaces it, as in any line edit; and
// leaving it clears the selection. Screen readers are not told of either: they would say "0,
// selected" before the box's name, and "Text unselected" on the way out. They hear the box by its
// name and its text.
void PasteLineEdit::focusInEvent(QFocusEvent *event) {
    const QuietSelection quiet(this);
    QLineEdit::focusInEvent(event);
}

void PasteLineEdit::focusOutEvent(QFocusEvent *event) {
    const QuietSelection quiet(this);
    QLineEdit::focusOutEvent(event);
}
