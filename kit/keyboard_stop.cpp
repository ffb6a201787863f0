// Keyboard stops for picture boxes and labels.
#include "kit/keyboard_stop.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

KeyboardStop::KeyboardStop(QWidget *control, Kind kind)
    : QObject(control)
    , m_control(control)
    , m_kind(kind) {
    // Tab only: a click on the dial, a ball or the link does what it always did and leaves the
    // keyboard where the user was typing.
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(this);
}

KeyboardStop *KeyboardStop::of(const QWidget *control) {
    return control->findChild<KeyboardStop *>(QString(), Qt::FindDirectChildrenOnly);
}

void KeyboardStop::setRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void KeyboardStop::setScale(Scale scale) {
    m_scale = std::move(scale);
}

double KeyboardStop::reading(int position) const {
    return m_scale.reading ? m_scale.reading(position) : position;
}

void KeyboardStop::setValue(int value) {
    if (value == m_value)
        return;
    m_value = value;
    QAccessibleValueChangeEvent event(m_control, reading(value));
    QAccessible::updateAccessibility(&event);
}

void KeyboardStop::press() {
    QTimer::singleShot(0, this, &KeyboardStop::activated);
}

void KeyboardStop::requestReading(double reading) {
    int position = m_minimum;
    if (m_scale.position)
        position = m_scale.position(reading);
    else if (std::isfinite(reading))
        position = static_cast<int>(
            std::lround(std::clamp(reading, double(m_minimum), double(m_maximum))));
    emit valueRequested(std::clamp(position, m_minimum, m_maximum));
}

bool KeyboardStop::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_control)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        // The frame shows where the keyboard is, as the style's own focus marks do: not after a
        // click, and again when the window comes back to the front as it was left.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason)
            m_focusByKeyboard = false;
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_focusByKeyboard = true;
        showFocus(m_focusByKeyboard);
        return false;
    }
    case QEvent::FocusOut:
        showFocus(false);
        return false;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }

    const auto *key = static_cast<QKeyEvent *>(event);
    // Keys with Ctrl, Alt or Shift are not the control's own; the window may have use for them.
    if (key->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier))
        return false;
    switch (m_kind) {
    case Kind::Slider:
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            emit keyPressed(key->key());
            return true;
        default:
            return false;
        }
    case Kind::Button:
    case Kind::Link:
    case Kind::Reading:
        if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return &&
            key->key() != Qt::Key_Enter)
            return false;
        // One press per stroke: a held key does not click on and on.
        if (!key->isAutoRepeat())
            emit activated();
        return true;
    }
    return false;
}

// The frame is drawn around the control, outside it, so that the control's own pictures stay
// exactly as they are, focused or not.
void KeyboardStop::showFocus(bool shown) {
    if (!shown) {
        if (m_frame)
            m_frame->setWidget(nullptr);
        return;
    }
    if (!m_frame)
        m_frame = new QFocusFrame(m_control->parentWidget());
    m_frame->setWidget(m_control);
}
