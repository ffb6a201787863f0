// The interface screen readers see for a closed list to choose from.
#include "log/choice_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTimer>

namespace practice {
namespace {

// Qt 6.4 gives screen readers the item chosen in such a box only through a selection interface
// it does not have, so Orca 43 says "Show: combo box" with no choice, and nothing when the arrow
// keys change it. Here the box reads as a combo box whose text is the item chosen, all of it
// selected, as a field that shows one choice does; a new choice is that text arriving. The list,
// when open, is a window of its own, read as Qt reads it.
class ChoiceReading : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ChoiceReading(ChoiceBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? chosen() : QAccessibleWidget::text(t);
    }

    // Opens as its button does.
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override {
        if (action == showMenuAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

    // The item chosen, all of it selected; it cannot be edited.
    QString text(int start, int end) const override { return chosen().mid(start, end - start); }
    int characterCount() const override { return int(chosen().size()); }
    int selectionCount() const override { return chosen().isEmpty() ? 0 : 1; }
    void selection(int index, int *start, int *end) const override {
        *start = 0;
        *end = index == 0 ? characterCount() : 0;
    }
    int cursorPosition() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &) const override { return 0; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override {
        *start = *end = offset;
        return {};
    }

private:
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
    QString chosen() const { return box()->currentText(); }
};

QAccessibleInterface *readingOf(const QString &className, QObject *object) {
    if (className == QLatin1String(ChoiceBox::staticMetaObject.className()))
        return new ChoiceReading(static_cast<ChoiceBox *>(object));
    return nullptr;
}

} // namespace

ChoiceBox::ChoiceBox(QWidget *parent)
    : QComboBox(parent) {
    // Before anything asks for the box's interface: Qt keeps the first one it makes.
    static const bool installed = [] {
        QAccessible::installFactory(readingOf);
        return true;
    }();
    Q_UNUSED(installed);
    // A list filled again passes through other items on its way back to the one chosen: only
    // where it settles is told.
    connect(this, &QComboBox::currentTextChanged, this,
            [this] { QTimer::singleShot(0, this, &ChoiceBox::tellChoice); });
    m_told = currentText();
}

void ChoiceBox::tellChoice() {
    const QString text = currentText();
    if (text == m_told)
        return;
    m_told = text;
    if (!QAccessible::isActive() || text.isEmpty())
        return;
    QAccessibleTextInsertEvent arrived(this, 0, text);
    QAccessible::updateAccessibility(&arrived);
}

} // namespace practice
