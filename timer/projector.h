// The projector clock: the match clock as the timer window shows it, drawn as shapes at any
// size, for a projector or a second screen. It only mirrors: no sound, no clock of its own.
#pragma once

#include "timer/countdown.h"

#include <QRectF>
#include <QTransform>
#include <QWidget>
#include <memory>

class DirectFill;

class ProjectorClock : public QWidget {
    Q_OBJECT
public:
    explicit ProjectorClock(QWidget *parent = nullptr);
    ~ProjectorClock() override;

    // The least size the clock opens at beside the window in use, where the screen has room.
    static constexpr QSize LeastBeside{320, 200};

    // Shows what the timer window's clock shows; painted at once, in the caller's event.
    void showClock(const countdown::ClockView &view);
    const countdown::ClockView &clock() const { return m_view; }

    // Where the clock is drawn in the window: the timer window's clock area, scaled to fit
    // and centred.
    QRectF clockArea() const;
    // The timer window's clock area, in its own pixels.
    static QRectF designArea();

    void toggleFullScreen();
    // For figures: returns once the display server has drawn what the clock sent it, where
    // it fills the shapes itself; at once elsewhere.
    void waitUntilDrawn();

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
    void paintDirectly(const QRegion &region);

    countdown::ClockView m_view;
    // Where the display server fills the shapes straight into the window (X11), a big screen
    // needs no picture of its size in the program's memory.
    std::unique_ptr<DirectFill> m_direct;
};
