// Where the projector clock's window goes.
#include "timer/projector_place.h"

#include <algorithm>

namespace projectorPlace {

// Fits the wanted size into each strip around the reference, keeps the best strip, then sets the
// frame against the reference on that side.
Place beside(const QRect &available, const QRect &reference, const QMargins &frame,
             const QSize &wanted, const QSize &least) {
    // Frame thickness per axis: taken off each strip to get the room for the window's own area,
    // and added back for its outer size.
    const QSize outside(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The room of each strip around the reference, frame included.
    const QSize strips[] = {
        {available.right() - reference.right(), available.height()},  // right
        {reference.left() - available.left(), available.height()},    // left
        {available.width(), available.bottom() - reference.bottom()}, // below
        {available.width(), reference.top() - available.top()},       // above
    };
    int best = -1;
    QSize bestSize;
    // Beside it first (right, left), else below or above it.
    for (int i = 0; i < 4 && !(best >= 0 && i == 2); ++i) {
        const QSize room = strips[i] - outside;
        if (room.width() <= 0 || room.height() <= 0)
            continue;
        // Example: wanted 640x400 in a room of 500x900: boundedTo gives 500x400, which is not
        // wanted, so it is scaled to 500x312.
        const QSize fitted =
            wanted.boundedTo(room) == wanted ? wanted : wanted.scaled(room, Qt::KeepAspectRatio);
        if (fitted.width() < least.width() || fitted.height() < least.height())
            continue;
        // A later strip wins only over a shrunk best with more area, so a full-size or equal fit
        // on the right stays.
        if (best < 0 || (bestSize != wanted &&
                         fitted.width() * fitted.height() > bestSize.width() * bestSize.height())) {
            best = i;
            bestSize = fitted;
        }
    }
    if (best < 0)
        return {{available.right() + 1 - wanted.width() - outside.width(), available.top()},
                wanted};
    const QSize size = bestSize + outside;
    const auto within = [](int value, int low, int high) {
        return std::max(low, std::min(value, high));
    };
    // Clamped to keep the frame on screen, and aligned with the reference's left or top.
    const int x = within(reference.left(), available.left(), available.right() + 1 - size.width());
    const int y = within(reference.top(), available.top(), available.bottom() + 1 - size.height());
    const QPoint places[] = {{reference.right() + 1, y},
                             {reference.left() - size.width(), y},
                             {x, reference.bottom() + 1},
                             {x, reference.top() - size.height()}};
    return {places[best], bestSize};
}

} // namespace projectorPlace
