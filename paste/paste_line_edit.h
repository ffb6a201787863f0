// A line edit whose paste never holds the user-interface thread: the keys, the middle button and
// the context menu ask for the clipboard's text and paste it when it comes.
#pragma once

#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>
#include <vector>

class PasteLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PasteLineEdit(QWidget *parent = nullptr);

    // Pastes the clipboard's (or the primary selection's) text once its holder gives it; a later
    // paste replaces one still waiting. Nothing is pasted when no text comes. Keys typed in the
    // meantime wait too, and follow the pasted text in the order they were typed.
    void pasteWhenAnswered(QClipboard::Mode mode);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void finishPaste(const QString &text);
    void closeUndoStep();

    quint64 m_pastes = 0;   // the last paste asked for
    bool m_waiting = false; // whether its text has yet to come
    std::vector<std::unique_ptr<QKeyEvent>> m_keysHeldBack;
};
