// Where a window goes on a screen it shares with the window in use: beside it, never over it.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace windowPlace {

struct Place {
    QPoint frameTopLeft; // where the window's frame starts (as QWidget::move takes it)
    QSize size;          // the window's own area, inside the frame
};

// How a window is made smaller to fit: keeping its proportions (a picture), or each side alone.
enum class Shape { Proportional, Free };

// Beside the reference window, never over it: right of it, else left of it, made smaller to fit
// if need be (down to `least`); where neither side has room, below or above it the same way.
// None where no side has room for `least`. `reference` is the reference window's frame; `frame`
// the width of the frame the window manager gives a window, the same for this one.
std::optional<Place> besideIfRoom(const QRect &available, const QRect &reference,
                                  const QMargins &frame, const QSize &wanted, const QSize &least,
                                  Shape shape);

// The projector clock's place: beside the reference as above, its proportions kept; where no
// side has room for `least`, the same way at as little as half of it (a small clock out of the
// way rather than one over the reference); on a screen with no room around the reference even
// for that, at the screen's top right at the size it has.
Place beside(const QRect &available, const QRect &reference, const QMargins &frame,
             const QSize &wanted, const QSize &least);

// A window of text and tables (the practice log's): beside the reference as above, each side
// made smaller on its own; where no side has room for `least`, on the roomier side, against
// the screen's edge, as narrow as `least` allows and as tall as the screen lets it, so that it
// covers as little of the reference as it can, and never leaves the screen.
Place besideOrLeastOver(const QRect &available, const QRect &reference, const QMargins &frame,
                        const QSize &wanted, const QSize &least);

} // namespace windowPlace
