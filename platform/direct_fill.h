// Filling shapes straight into a window through the display server, where there is one that
// takes them (X11): a big window is then painted without a picture of its size in the
// program's memory. Elsewhere the program paints its windows itself, with QPainter.
#pragma once

#include <QColor>
#include <QList>
#include <QPolygon>
#include <QRect>
#include <QWindow>
#include <memory>

class DirectFill {
public:
    // A filler for the display the program is on, or nothing where it cannot fill directly.
    static std::unique_ptr<DirectFill> forDisplay();

    virtual ~DirectFill() = default;
    DirectFill(const DirectFill &) = delete;
    DirectFill &operator=(const DirectFill &) = delete;

    // Every fill from here on goes into `window`, within `clip`; all in window pixels.
    virtual void begin(WId window, const QList<QRect> &clip) = 0;
    virtual void setColour(const QColor &colour) = 0;
    virtual void fillRects(const QList<QRect> &rects) = 0;
    virtual void fillConvexPolygon(const QPolygon &polygon) = 0;
    virtual void fillEllipse(const QRect &bounds) = 0;
    // Sends what was filled to the display server.
    virtual void end() = 0;
    // Returns once the display server has drawn everything sent to it.
    virtual void waitUntilDrawn() = 0;

protected:
    DirectFill() = default;
};
