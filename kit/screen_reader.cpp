// The interfaces screen readers see for picture boxes and labels.
#include "kit/screen_reader.h"

#include "kit/controls.h"
#include "kit/keyboard_stop.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <cmath>

namespace screenReader {
namespace {

const char ReadingProperty[] = "screenReaderReading";

Reading readingOf(const QWidget *control) {
    const QVariant reading = control->property(ReadingProperty);
    return reading.isValid() ? static_cast<Reading>(reading.toInt()) : Reading::AsItself;
}

// One interface for picture boxes and labels. It asks the control what it is each time, not
// once: Qt makes the interface the first time anything asks, which can be before the window
// has made the control a keyboard stop.
class ControlReading : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ControlReading(QWidget *control, bool label)
        : QAccessibleWidget(control)
        , m_label(label) {}

    QAccessible::Role role() const override {
        if (const KeyboardStop *s = stop()) {
            switch (s->kind()) {
            case KeyboardStop::Kind::Slider:
                return QAccessible::Slider;
            case KeyboardStop::Kind::Button:
                return QAccessible::Button;
            case KeyboardStop::Kind::Link:
                return QAccessible::Link;
            }
        }
        if (readingOf(widget()) == Reading::Status)
            return QAccessible::StatusBar;
        return m_label ? QAccessible::StaticText : QAccessible::Graphic;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (readingOf(widget()) == Reading::LeftOut)
            state.invisible = true;
        return state;
    }

    // A label reads as its text, unless it has been given a name.
    QString text(QAccessible::Text t) const override {
        if (m_label && t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<const QLabel *>(widget())->text();
        if (t == QAccessible::Value && isSlider())
            return QString::number(stop()->value());
        return QAccessibleWidget::text(t);
    }

    // A label names the control it is the buddy of.
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto related = QAccessibleWidget::relations(match);
        if (m_label && (match & QAccessible::Labelled)) {
            if (QWidget *buddy = static_cast<const QLabel *>(widget())->buddy())
                related.append(
                    {QAccessible::queryAccessibleInterface(buddy), QAccessible::Labelled});
        }
        return related;
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && isSlider())
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // A button or link is pressed by its first action, as Qt's push buttons are.
    QStringList actionNames() const override {
        QStringList names;
        if (isPressable())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override {
        if (action == pressAction() && isPressable())
            stop()->press();
        else
            QAccessibleWidget::doAction(action);
    }

    QVariant currentValue() const override { return stop()->value(); }
    void setCurrentValue(const QVariant &value) override {
        stop()->requestValue(static_cast<int>(std::lround(value.toDouble())));
    }
    QVariant maximumValue() const override { return stop()->maximum(); }
    QVariant minimumValue() const override { return stop()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    KeyboardStop *stop() const { return KeyboardStop::of(widget()); }
    bool isSlider() const {
        const KeyboardStop *s = stop();
        return s && s->kind() == KeyboardStop::Kind::Slider;
    }
    bool isPressable() const {
        const KeyboardStop *s = stop();
        return s && s->kind() != KeyboardStop::Kind::Slider;
    }

    bool m_label;
};

QAccessibleInterface *factory(const QString &className, QObject *object) {
    if (className == QLatin1String(PictureBox::staticMetaObject.className()))
        return new ControlReading(static_cast<QWidget *>(object), false);
    if (className == QLatin1String(Label::staticMetaObject.className()))
        return new ControlReading(static_cast<QWidget *>(object), true);
    return nullptr;
}

} // namespace

void install() {
    QAccessible::installFactory(factory);
}

void readAs(QWidget *control, Reading reading) {
    const bool wasLeftOut = readingOf(control) == Reading::LeftOut;
    control->setProperty(ReadingProperty, static_cast<int>(reading));
    if (wasLeftOut != (reading == Reading::LeftOut)) {
        QAccessible::State changed;
        changed.invisible = true;
        QAccessibleStateChangeEvent event(control, changed);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace screenReader
