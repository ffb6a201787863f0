// Where a window goes beside the window in use.
#include "core/window_place.h"

#include <algorithm>

namespace windowPlace {

namespace {

// The frame's total thickness on each axis; margins of 8, 30, 8, 8 give 16 x 38.
QSize outsideOf(const QMargins &frame) {
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

// When high is below low, low wins, since max is applied last.
int within(int value, int low, int high) {
    return std::max(low, std::min(value, high));
}

} // namespace

std::optional<Place> besideIfRoom(const QRect &available, const QRect &reference,
                                  const QMargins &frame, const QSize &wanted, const QSize &least,
                                  Shape shape) {
    // QRect's right() and bottom() are the last pixel inside, so each difference counts the free
    // pixels beyond the reference.
    const QSize outside = outsideOf(frame);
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
        const QSize fitted = wanted.boundedTo(room) == wanted ? wanted
                             : shape == Shape::Proportional
                                 ? wanted.scaled(room, Qt::KeepAspectRatio)
                                 : wanted.boundedTo(room);
        // A strip whose fitted size falls under `least` on either side is skipped.
        if (fitted.width() < least.width() || fitted.height() < least.height())
            continue;
        // The first fit is kept unless it was shrunk and a later strip fits a larger area; wanted
        // 400x300 fitted to 200x150 on the right loses to 400x300 on the left.
        if (best < 0 || (bestSize != wanted &&
                         fitted.width() * fitted.height() > bestSize.width() * bestSize.height())) {
            best = i;
            bestSize = fitted;
        }
    }
    if (best < 0)
        return std::nullopt;
    const QSize size = bestSize + outside;
    // Aligned with the reference's top-left, pushed back inside the screen; with the screen's
    // bottom at 1079, a 338-high frame and the reference's top at 900, y is 742.
    const int x = within(reference.left(), available.left(), available.right() + 1 - size.width());
    const int y = within(reference.top(), available.top(), available.bottom() + 1 - size.height());
    // In the same order as strips; the right place starts one pixel past the reference, the left
    // one ends one pixel before it.
    const QPoint places[] = {{reference.right() + 1, y},
                             {reference.left() - size.width(), y},
                             {x, reference.bottom() + 1},
                             {x, reference.top() - size.height()}};
    return Place{places[best], bestSize};
}

Place beside(const QRect &available, const QRect &reference, const QMargins &frame,
             const QSize &wanted, const QSize &least) {
    // Half of least is tried only when no strip has room for least itself.
    for (const QSize &smallest : {least, least / 2})
        if (const auto place =
                besideIfRoom(available, reference, frame, wanted, smallest, Shape::Proportional))
            return *place;
    // The frame's right edge meets the screen's right edge.
    return {{available.right() + 1 - wanted.width() - outsideOf(frame).width(), available.top()},
            wanted};
}

Place besideOrLeastOver(const QRect &available, const QRect &reference, const QMargins &frame,
                        const QSize &wanted, const QSize &least) {
    if (const auto place = besideIfRoom(available, reference, frame, wanted, least, Shape::Free))
        return *place;
    const QSize outside = outsideOf(frame);
    const QSize room = available.size() - outside;
    // Height is the larger of wanted and least, each capped by the room: wanted 600, least 400,
    // room 1000 gives 600; room 500 gives 500.
    const QSize size(std::min(least.width(), room.width()),
                     std::max(std::min(wanted.height(), room.height()),
                              std::min(least.height(), room.height())));
    // The side with more free columns beside the reference; a tie goes right.
    const bool right = available.right() - reference.right() >= reference.left() - available.left();
    const int x = right ? available.right() + 1 - size.width() - outside.width() : available.left();
    // Same top alignment as above, but the frame's height is counted here because size is the
    // inside only.
    const int y = within(reference.top(), available.top(),
                         available.bottom() + 1 - size.height() - outside.height());
    return {{x, y}, size};
}

} // namespace windowPlace
