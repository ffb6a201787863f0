// Where the projector clock's window goes on a screen it shares with the window in use.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace projectorPlace {

struct Place {
    QPoint frameTopLeft; // where the window's frame starts (as QWidget::move takes it)
    QSize size;          // the window's own area, inside the frame
};

// Beside the reference window, never over it: right of it, else left of it, made smaller to fit
// if need be (keeping its proportions, down to `least`); where neither side has room, below or
// above it the same way; on a screen with no room around it at all, at the screen's top right
// at the size it has. `reference` is the reference window's frame; `frame` the width of the
// frame the window manager gives a window, the same for the projector's.
Place beside(const QRect &available, const QRect &reference, const QMargins &frame,
             const QSize &wanted, const QSize &least);

} // namespace projectorPlace
