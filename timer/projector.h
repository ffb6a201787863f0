// The projector clock: the match clock as the timer window shows it, drawn as shapes at any
// size, for a projector or a second screen. It only mirrors: no sound, no clock of its own.
#pragma once

#include "timer/countdown.h"

#include <QRectF>
#include <QTransform>
#include <QWidget>

struct xcb_connection_t;

class ProjectorClock : public QWidget {
    Q_OBJECT
public:
    explicit ProjectorClock(QWidget *parent = nullptr);
    ~ProjectorClock() override;

    // Shows what the timer window's clock shows; painted at once, in the caller's event.
    void showClock(const countdown::ClockView &view);
    const countdown::ClockView &clock() const { return m_view; }

    // Where the clock is drawn in the window: the timer window's clock area, scaled to fit
    // and centred.
    QRectF clockArea() const;
    // The timer window's clock area, in its own pixels.
    static QRectF designArea();

    void toggleFullScreen();

protected:
    QPaintEngine *paintEngine() const override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void describe();
    // From a shape's own frame to the window, for a box of the timer's layout.
    QTransform frameToWindow(const QRectF &box, const QSizeF &frame) const;
    void paintWithQPainter(const QRegion &region);
    void paintOnX11(const QRegion &region);

    countdown::ClockView m_view;
    // On X11 the shapes are filled by the X server straight into the window: a big screen
    // then needs no picture of its size in the program's memory.
    xcb_connection_t *m_x11 = nullptr;
    quint32 m_gc = 0;
};
