// The count boxes' line edit in ordinary use: its paste and its context menu do what Qt's own
// line edit does, read here from a plain QLineEdit given the same text, selection and clipboard.
#include "paste/paste_line_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <memory>

namespace {

struct State {
    QString text;
    int selectionStart;
    int selectionLength;
    bool readOnly;
    QString typed; // typed at the end of the text, so that there is something to undo
    QString clipboard;
};

// The columns of a state, for a _data() function.
void addStateColumns() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clipboard");
}

// The state of the test row running.
State fetchState() {
    QFETCH(QString, text);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    QFETCH(bool, readOnly);
    QFETCH(QString, typed);
    QFETCH(QString, clipboard);
    return {text, selectionStart, selectionLength, readOnly, typed, clipboard};
}

void give(QLineEdit &edit, const State &state) {
    edit.setText(state.text);
    edit.setCursorPosition(int(state.text.size()));
    if (!state.typed.isEmpty())
        QTest::keyClicks(&edit, state.typed);
    if (state.selectionStart >= 0)
        edit.setSelection(state.selectionStart, state.selectionLength);
    edit.setReadOnly(state.readOnly);
}

// What a menu offers: each entry's text and whether it can be chosen, or a line.
QStringList entries(const QMenu &menu) {
    QStringList entries;
    for (const QAction *action : menu.actions())
        entries << (action->isSeparator()
                        ? QStringLiteral("----")
                        : action->text() +
                              (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return entries;
}

// Shows the box in the state given and opens its context menu as a right click does; the menu,
// or null when none opened.
QMenu *openedMenu(PasteLineEdit &edit, const State &state) {
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit))
        return nullptr;
    give(edit, state);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&edit, &event);
    return edit.findChild<QMenu *>(QStringLiteral("qt_edit_menu"));
}

} // namespace

class PasteLineEditTest : public QObject {
    Q_OBJECT

private slots:
    void contextMenuOffersWhatQtsOffers_data() { addStates(); }
    void contextMenuOffersWhatQtsOffers();
    void pasteKeysPasteAsQtsDo_data();
    void pasteKeysPasteAsQtsDo();
    void menusPastePastesAsQtsDoes_data() { addStates(); }
    void menusPastePastesAsQtsDoes();

private:
    void addStates();
};

void PasteLineEditTest::addStates() {
    addStateColumns();
    QTest::newRow("empty box, empty clipboard") << "" << -1 << 0 << false << ""
                                                << "";
    QTest::newRow("empty box") << "" << -1 << 0 << false << ""
                               << "7";
    QTest::newRow("cursor at the end") << "12" << -1 << 0 << false << ""
                                       << "7";
    QTest::newRow("part selected") << "123" << 1 << 1 << false << ""
                                   << "0.5";
    QTest::newRow("all selected") << "12" << 0 << 2 << false << ""
                                  << "-1";
    QTest::newRow("selected, empty clipboard") << "12" << 0 << 1 << false << ""
                                               << "";
    QTest::newRow("typed: undo") << "1" << -1 << 0 << false << "45"
                                 << "7";
    QTest::newRow("read-only") << "12" << 0 << 1 << true << ""
                               << "7";
}

void PasteLineEditTest::contextMenuOffersWhatQtsOffers() {
    const State state = fetchState();
    QGuiApplication::clipboard()->setText(state.clipboard);

    QLineEdit plain;
    give(plain, state);
    const std::unique_ptr<QMenu> qts(plain.createStandardContextMenu());

    PasteLineEdit edit;
    QMenu *ours = openedMenu(edit, state);
    QVERIFY(ours);
    QCOMPARE(entries(*ours), entries(*qts));
    ours->close();
}

void PasteLineEditTest::pasteKeysPasteAsQtsDo_data() {
    addStateColumns();
    QTest::addColumn<QKeySequence>("keys");
    const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_V),
                                 QKeySequence(Qt::SHIFT | Qt::Key_Insert)};
    for (const QKeySequence &key : keys) {
        const QByteArray name = key.toString().toLatin1();
        QTest::newRow(name + ": at the end") << "12" << -1 << 0 << false << ""
                                             << "7" << key;
        QTest::newRow(name + ": over a selection") << "123" << 1 << 1 << false << ""
                                                   << "0.5" << key;
        QTest::newRow(name + ": nothing over a selection") << "12" << 0 << 1 << false << ""
                                                           << "" << key;
        QTest::newRow(name + ": then typing") << "1" << -1 << 0 << false << "4"
                                              << "7" << key;
        QTest::newRow(name + ": read-only") << "12" << -1 << 0 << true << ""
                                            << "7" << key;
    }
}

void PasteLineEditTest::pasteKeysPasteAsQtsDo() {
    const State state = fetchState();
    QFETCH(QKeySequence, keys);
    QGuiApplication::clipboard()->setText(state.clipboard);

    QLineEdit plain;
    PasteLineEdit edit;
    for (QLineEdit *line : {&plain, static_cast<QLineEdit *>(&edit)}) {
        give(*line, state);
        QTest::keySequence(line, keys);
        QTest::keyClicks(line, QStringLiteral("9"));
    }
    QCOMPARE(edit.text(), plain.text());
    QCOMPARE(edit.cursorPosition(), plain.cursorPosition());
    // One undo takes back what Qt's takes back.
    edit.undo();
    plain.undo();
    QCOMPARE(edit.text(), plain.text());
}

void PasteLineEditTest::menusPastePastesAsQtsDoes() {
    const State state = fetchState();
    if (state.readOnly)
        QSKIP("a read-only box offers no Paste");
    QGuiApplication::clipboard()->setText(state.clipboard);

    QLineEdit plain;
    give(plain, state);
    plain.paste();

    PasteLineEdit edit;
    QMenu *menu = openedMenu(edit, state);
    QVERIFY(menu);
    QAction *paste = nullptr;
    for (QAction *action : menu->actions())
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            paste = action;
    QVERIFY(paste);
    // Qt offers Paste when the clipboard holds text; choosing it then pastes.
    QCOMPARE(paste->isEnabled(), !state.clipboard.isEmpty());
    if (paste->isEnabled()) {
        paste->trigger();
        QCOMPARE(edit.text(), plain.text());
    }
    menu->close();
}

QTEST_MAIN(PasteLineEditTest)
#include "tst_paste_line_edit.moc"
