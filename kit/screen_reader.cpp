// The interfaces screen readers see for picture boxes and labels.
#include "kit/screen_reader.h"

#include "kit/controls.h"
#include "kit/keyboard_stop.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace screenReader {
namespace {

const char ReadingProperty[] = "screenReaderReading";
const char AnnouncementName[] = "announcement";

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
            case KeyboardStop::Kind::Reading:
                return QAccessible::StaticText;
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
            return QString::number(stop()->reading(stop()->value()), 'f', decimals());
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

    // The slider's readings. Screen readers speak a value with as many decimals as the step
    // has: with a step of 0.1, "3.0" and "3.1".
    QVariant currentValue() const override { return stop()->reading(stop()->value()); }
    void setCurrentValue(const QVariant &value) override {
        stop()->requestReading(value.toDouble());
    }
    QVariant maximumValue() const override { return stop()->reading(stop()->maximum()); }
    QVariant minimumValue() const override { return stop()->reading(stop()->minimum()); }
    QVariant minimumStepSize() const override { return stop()->step(); }

private:
    KeyboardStop *stop() const { return KeyboardStop::of(widget()); }
    bool isSlider() const {
        const KeyboardStop *s = stop();
        return s && s->kind() == KeyboardStop::Kind::Slider;
    }
    int decimals() const {
        return std::max(0, static_cast<int>(std::ceil(-std::log10(stop()->step()) - 1e-9)));
    }
    bool isPressable() const {
        const KeyboardStop *s = stop();
        return s &&
               (s->kind() == KeyboardStop::Kind::Button || s->kind() == KeyboardStop::Kind::Link);
    }

    bool m_label;
};

// Qt 6.4 tells screen readers of a changed name or description without the new text, and
// Orca 43 then says nothing; a notification that appears it reads out in full. So an
// announcement is an object of the window, never shown, that screen readers are told has just
// appeared as a notification.
class AnnouncementReading : public QAccessibleObject {
public:
    explicit AnnouncementReading(Announcement *announcement)
        : QAccessibleObject(announcement) {}

    QAccessibleInterface *parent() const override {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? static_cast<const Announcement *>(object())->text()
                                      : QString();
    }
    QRect rect() const override { return {}; }
};

QAccessibleInterface *factory(const QString &className, QObject *object) {
    if (className == QLatin1String(Announcement::staticMetaObject.className()))
        return new AnnouncementReading(static_cast<Announcement *>(object));
    if (className == QLatin1String(OptionGroup::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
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

Announcement::Announcement(QWidget *window)
    : QObject(window) {
    setObjectName(QLatin1String(AnnouncementName));
}

Announcement *Announcement::of(QWidget *window) {
    if (auto *announcement =
            window->findChild<Announcement *>(QString(), Qt::FindDirectChildrenOnly))
        return announcement;
    return new Announcement(window);
}

void Announcement::say(const QString &text) {
    m_text = text;
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit said(text);
}

void announce(QWidget *window, const QString &text) {
    Announcement::of(window)->say(text);
}

// A label with an accessible name of its own sends no name changes for new texts.
void holdText(QLabel *label, bool held) {
    label->setAccessibleName(held ? label->text() : QString());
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
