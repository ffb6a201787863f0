// The projector clock: the match clock as the timer window shows it, drawn as shapes at any
// size, for a projector or a second screen. It only mirrors: no sound, no clock of its own.
#pragma once

#include "timer/countdown.h"

#include <QRectF>
#include <QWidget>

class ProjectorClock : public QWidget {
    Q_OBJECT
public:
    explicit ProjectorClock(QWidget *parent = nullptr);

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
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void describe();

    countdown::ClockView m_view;
};
