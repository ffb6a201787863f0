// The ball rack as the rules see it: the centre ball's colour, the two racks' counts and which
// side is blue. Balls are numbered as on the window: 0 the centre ball, 1..3 the L rack and
// 4..6 the R rack, slot 1 of each next to the centre.
#pragma once

#include "core/int16.h"

namespace rack {

// Colour indices, also the indices of the ball pictures.
enum BallColour { Blue = 0, Red = 1, Yellow = 2, Empty = 3 };
// Their names, as the ball pictures' screen-reader names and the log's files and pages say them.
inline constexpr const char *ColourNames[] = {"blue", "red", "yellow", "empty"};
constexpr int Balls = 7;

struct BallRack {
    int16::Value centreBallColour = Yellow;
    int16::Value leftBallCount = 3;
    int16::Value rightBallCount = 3;
    bool leftSideBlue = true;

    // After a click on ball k: the centre ball steps yellow, red, blue, empty and round; a
    // click on an empty rack ball adds a ball and on a filled one removes one; then the rack of
    // the centre ball's colour keeps two balls at most.
    BallRack afterClickOn(int ball) const;
    // Yellow centre ball and both racks full; the sides stay as they are.
    BallRack refilled() const;
    // Blue and red sides swapped, then refilled.
    BallRack swapped() const;
    // What ball k shows: racks are filled from slot 1 outwards in their side's colour.
    int colourOf(int ball) const;
};

} // namespace rack
