// The ball rack's rules.
#include "calculator/ball_rack.h"

namespace rack {

BallRack BallRack::afterClickOn(int ball) const {
    BallRack next = *this;
    if (ball == 0)
        next.centreBallColour =
            centreBallColour == Blue ? int16::Value{Empty} : int16::subtract(centreBallColour, 1);
    // Emptiness is read from the rack before the click, so a click on any empty slot adds one ball
    // at the next free slot. For example, clicking slot 3 with count 1 gives count 2 and fills
    // slot 2.
    const bool empty = colourOf(ball) == Empty;
    if (ball >= 1 && ball <= 3)
        next.leftBallCount =
            empty ? int16::add(leftBallCount, 1) : int16::subtract(leftBallCount, 1);
    if (ball >= 4 && ball <= 6)
        next.rightBallCount =
            empty ? int16::add(rightBallCount, 1) : int16::subtract(rightBallCount, 1);

    // The rack of the centre ball's colour holds two balls at most; whichever ball was clicked.
    int16::Value *limited = nullptr;
    if (next.centreBallColour == Blue)
        limited = leftSideBlue ? &next.leftBallCount : &next.rightBallCount;
    else if (next.centreBallColour == Red)
        limited = !leftSideBlue ? &next.leftBallCount : &next.rightBallCount;
    // For example, a centre ball turning blue with the L side blue and an L count of 3 brings that
    // count down to 2.
    if (limited && *limited >= 3)
        *limited = 2;
    return next;
}

BallRack BallRack::refilled() const {
    return BallRack{Yellow, 3, 3, leftSideBlue};
}

BallRack BallRack::swapped() const {
    return BallRack{Yellow, 3, 3, !leftSideBlue};
}

int BallRack::colourOf(int ball) const {
    if (ball == 0)
        return centreBallColour;
    const bool left = ball <= 3;
    const int slot = left ? ball : ball - 3;
    const int count = left ? leftBallCount : rightBallCount;
    // For example, ball 5 is R slot 2; with an R count of 1, it shows empty.
    if (slot > count)
        return Empty;
    return left == leftSideBlue ? Blue : Red;
}

} // namespace rack
