// Every text field of the program, pasted into and dropped on without waiting on another program.
#include "paste/field_guard.h"

#include "paste/paste_line_edit.h"
#include "paste/selection_text.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <memory>

namespace paste {
namespace {

// A menu entry as Qt's own line edit menu writes it: its shortcut after a tab.
QString entry(const char *context, const char *text,
              QKeySequence::StandardKey key = QKeySequence::UnknownKey) {
    // Translated in the given context, so Qt's own translations of its line edit menu apply. The
    // shortcut is added only when neither the application attribute nor the style hints hide
    // shortcuts in context menus.
    QString caption = QCoreApplication::translate(context, text);
    if (key != QKeySequence::UnknownKey &&
        !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus) &&
        QGuiApplication::styleHints()->showShortcutsInContextMenus())
        caption += QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
    return caption;
}

// The theme icon is set only when the theme has one, so entries stay text-only otherwise.
QAction *addEntry(QMenu *menu, const char *text, QKeySequence::StandardKey key, const char *icon,
                  bool enabled) {
    QAction *action = menu->addAction(entry("QLineEdit", text, key));
    action->setEnabled(enabled);
    const QIcon themed = QIcon::fromTheme(QLatin1String(icon));
    if (!themed.isNull())
        action->setIcon(themed);
    return action;
}

// The spin box's own test of which way it can step, which it keeps to itself.
struct SpinBoxSteps : QAbstractSpinBox {
    // stepEnabled is protected; a member pointer taken through this subclass lets it be called on
    // any spin box. The call is virtual, so a subclass's own rule applies. No SpinBoxSteps is ever
    // made.
    static StepEnabled of(const QAbstractSpinBox *spin) {
        return (spin->*(&SpinBoxSteps::stepEnabled))();
    }
};

// The text field an event for this object reaches: the object itself, or a spin box's field.
QLineEdit *fieldOf(QObject *watched, QAbstractSpinBox **spin) {
    *spin = qobject_cast<QAbstractSpinBox *>(watched);
    // A spin box's text field is its direct QLineEdit child, and may be missing.
    if (*spin)
        return (*spin)->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (edit)
        *spin = qobject_cast<QAbstractSpinBox *>(edit->parentWidget());
    return edit;
}

// Puts the text in as Qt's paste does, once it has come, if the field is still there.
void pasteInto(QLineEdit *edit, QClipboard::Mode mode) {
    requestText(mode, edit, [edit](const QString &text) {
        // Rechecked on arrival, since the field may have turned read-only while waiting. Empty
        // text with a selection still inserts, which removes the selection as Qt's paste does;
        // empty text with no selection does nothing.
        if (!edit->isReadOnly() && (!text.isEmpty() || edit->hasSelectedText()))
            edit->insert(text);
    });
}

// Installed on the application, it sees the events of every object, not only text fields.
class FieldGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    // Drag events are judged for every field; key presses, middle-button releases and context
    // menus are taken over; anything else passes untouched.
    bool eventFilter(QObject *watched, QEvent *event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return refuseOutsideDrop(watched, static_cast<QDropEvent *>(event));
        case QEvent::KeyPress:
        case QEvent::MouseButtonRelease:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        // The count boxes' fields wait on nobody already.
        if (qobject_cast<PasteLineEdit *>(watched))
            return false;
        QAbstractSpinBox *spin = nullptr;
        QLineEdit *edit = fieldOf(watched, &spin);
        // Events for objects that are neither a line edit nor a spin box go on as usual.
        if (!edit)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return pasteKey(edit, static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonRelease:
            return middleButton(edit, static_cast<QMouseEvent *>(event));
        default:
            return menu(edit, spin, static_cast<QContextMenuEvent *>(event));
        }
    }

private:
    // A drag from inside this program has a source and proceeds as usual. One from another program
    // (no source) is refused from DragEnter on and consumed, so the field never sees it.
    static bool refuseOutsideDrop(QObject *watched, QDropEvent *event) {
        QAbstractSpinBox *spin = nullptr;
        if (!fieldOf(watched, &spin) || event->source())
            return false;
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return true;
    }

    static bool pasteKey(QLineEdit *edit, QKeyEvent *event) {
        // Matches every platform binding of Paste, not only one chord.
        if (!event->matches(QKeySequence::Paste))
            return false;
        if (!edit->isReadOnly()) {
            // Ctrl+Shift+Insert pastes the primary selection where there is one.
            const bool selection = QGuiApplication::clipboard()->supportsSelection() &&
                                   event->key() == Qt::Key_Insert &&
                                   event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
            pasteInto(edit, selection ? QClipboard::Selection : QClipboard::Clipboard);
        }
        // On a read-only field the key is still consumed, so Qt's own paste never runs.
        event->accept();
        return true;
    }

    static bool middleButton(QLineEdit *edit, QMouseEvent *event) {
        // The press put the cursor where the text goes.
        if (event->button() != Qt::MiddleButton || edit->isReadOnly() ||
            !QGuiApplication::clipboard()->supportsSelection())
            return false;
        // Without deselecting, insert would replace the selected text rather than go in at the
        // cursor.
        edit->deselect();
        pasteInto(edit, QClipboard::Selection);
        event->accept();
        return true;
    }

    static bool menu(QLineEdit *edit, QAbstractSpinBox *spin, QContextMenuEvent *event) {
        // Only the default policy is taken over; for a spin box's field the spin box's policy
        // decides, and custom menus are left to their widgets.
        if ((spin ? spin->contextMenuPolicy() : edit->contextMenuPolicy()) !=
            Qt::DefaultContextMenu)
            return false;
        openEditMenu(
            edit, event->globalPos(),
            [edit](const QString &text) {
                if (!edit->isReadOnly() && (!text.isEmpty() || edit->hasSelectedText()))
                    edit->insert(text);
            },
            spin);
        event->accept();
        return true;
    }
};

} // namespace

void guardTextFields() {
    // The guard is a child of qApp: once the application is gone, the QPointer turns null. One
    // guard is installed at most, and none before an application exists.
    static QPointer<FieldGuard> guard;
    if (guard || !qApp)
        return;
    guard = new FieldGuard(qApp);
    qApp->installEventFilter(guard);
}

QMenu *openEditMenu(QLineEdit *edit, const QPoint &globalPos,
                    std::function<void(const QString &)> paste, QAbstractSpinBox *spin) {
    // The menu belongs to the field and deletes itself once closed.
    auto *menu = new QMenu(edit);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !edit->isReadOnly();
    const bool selected = edit->hasSelectedText();
    const bool shown = edit->echoMode() == QLineEdit::Normal;

    if (editable) {
        QObject::connect(
            addEntry(menu, "&Undo", QKeySequence::Undo, "edit-undo", edit->isUndoAvailable()),
            &QAction::triggered, edit, &QLineEdit::undo);
        QObject::connect(
            addEntry(menu, "&Redo", QKeySequence::Redo, "edit-redo", edit->isRedoAvailable()),
            &QAction::triggered, edit, &QLineEdit::redo);
        menu->addSeparator();
        // Cut and Copy need a selection in a field that shows its text, so echo-hidden text is
        // never copied out.
        QObject::connect(addEntry(menu, "Cu&t", QKeySequence::Cut, "edit-cut", selected && shown),
                         &QAction::triggered, edit, &QLineEdit::cut);
    }
    QObject::connect(addEntry(menu, "&Copy", QKeySequence::Copy, "edit-copy", selected && shown),
                     &QAction::triggered, edit, &QLineEdit::copy);
    if (editable) {
        // Paste starts disabled and is enabled once non-empty clipboard text arrives. The shared
        // string hands that text to the trigger handler; the QPointer skips enabling an action
        // that has already gone.
        QAction *pasteAction = addEntry(menu, "&Paste", QKeySequence::Paste, "edit-paste", false);
        const auto pasted = std::make_shared<QString>();
        QObject::connect(pasteAction, &QAction::triggered, edit,
                         [paste = std::move(paste), pasted] { paste(*pasted); });
        const QPointer<QAction> offered(pasteAction);
        requestText(QClipboard::Clipboard, menu, [offered, pasted](const QString &text) {
            *pasted = text;
            if (offered)
                offered->setEnabled(!text.isEmpty());
        });
        // Delete needs a selection in a non-empty field.
        QObject::connect(addEntry(menu, "Delete", QKeySequence::UnknownKey, "edit-delete",
                                  selected && !edit->text().isEmpty()),
                         &QAction::triggered, edit, &QLineEdit::del);
    }
    menu->addSeparator();
    // Example: text "abc" with all of "abc" selected leaves Select All disabled, as does empty
    // text.
    QObject::connect(
        addEntry(menu, "Select All", QKeySequence::SelectAll, "edit-select-all",
                 !edit->text().isEmpty() && edit->selectedText().size() != edit->text().size()),
        &QAction::triggered, edit, &QLineEdit::selectAll);
    if (spin) {
        // A spin box adds its steps, as its own menu does.
        const QAbstractSpinBox::StepEnabled steps = SpinBoxSteps::of(spin);
        menu->addSeparator();
        QAction *up = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "&Step up"));
        up->setEnabled(steps.testFlag(QAbstractSpinBox::StepUpEnabled));
        QObject::connect(up, &QAction::triggered, spin, &QAbstractSpinBox::stepUp);
        QAction *down =
            menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "Step &down"));
        down->setEnabled(steps.testFlag(QAbstractSpinBox::StepDownEnabled));
        QObject::connect(down, &QAction::triggered, spin, &QAbstractSpinBox::stepDown);
    }
    // popup does not wait for a choice: the menu is returned at once and acts through its
    // connections.
    menu->popup(globalPos);
    return menu;
}

} // namespace paste
