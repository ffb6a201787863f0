// A line edit whose paste never holds the user-interface thread: the keys, the middle button and
// the context menu ask for the clipboard's text and paste it when it comes.
#pragma once

#include <QClipboard>
#include <QLineEdit>

class PasteLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PasteLineEdit(QWidget *parent = nullptr);

    // Pastes the clipboard's (or the primary selection's) text once its holder gives it; a later
    // paste replaces one still waiting. Nothing happens when no text comes.
    void pasteWhenAnswered(QClipboard::Mode mode);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void insertPasted(const QString &text);

    quint64 m_pastes = 0;
};
