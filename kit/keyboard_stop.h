// Picture boxes and labels that the keyboard reaches: a stop of the Tab order that draws its
// focus around the control, leaving what the control shows untouched, and hands its keys, and a
// screen reader's requests, to the window as signals.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QFocusFrame;
class QWidget;

class KeyboardStop : public QObject {
    Q_OBJECT
public:
    // What the control is to a keyboard or screen-reader user.
    enum class Kind {
        Slider,  // takes the arrow keys, Page Up, Page Down, Home and End
        Button,  // Space or Return presses it
        Link,    // Space or Return follows it
        Reading, // shows a reading that changes by itself; Space or Return asks for it again
    };

    // The stop belongs to the control, which from now on takes the focus by Tab (never by a click).
    KeyboardStop(QWidget *control, Kind kind);
    // The stop of a control, if it has one.
    static KeyboardStop *of(const QWidget *control);

    Kind kind() const { return m_kind; }
    QWidget *control() const { return m_control; }

    // How a slider's positions read on its own printed scale: the reading of a position, the
    // position nearest to a reading, and the step between two neighbouring readings. Without
    // one, a position reads as its number.
    struct Scale {
        std::function<double(int)> reading;
        std::function<int(double)> position;
        double step = 1;
    };

    // A slider's range and position. Setting the position tells screen readers of the change.
    void setRange(int minimum, int maximum);
    void setScale(Scale scale);
    void setValue(int value);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int value() const { return m_value; }
    // Positions as screen readers are told them: readings of the scale.
    double reading(int position) const;
    double step() const { return m_scale.step; }

    // A screen reader presses the button or follows the link. The press is made from the event
    // loop, after the screen reader's call has returned: what it opens (a modal message) must
    // not hold the screen reader up.
    void press();
    // A screen reader asks for a slider reading; the position nearest to it, kept within the
    // range, is asked for.
    void requestReading(double reading);

signals:
    // Space or Return on a button or link, or a screen reader's press.
    void activated();
    // One of a slider's keys (Qt::Key_Left, Key_Right, Key_PageUp, Key_PageDown, Key_Home,
    // Key_End), held down or not.
    void keyPressed(int key);
    // A screen reader sets the slider.
    void valueRequested(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showFocus(bool shown);

    QWidget *m_control;
    Kind m_kind;
    int m_minimum = 0;
    int m_maximum = 0;
    int m_value = 0;
    Scale m_scale;
    bool m_focusByKeyboard = false;
    QPointer<QFocusFrame> m_frame;
};
