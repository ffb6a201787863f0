// The beam dial's steering rules: from a pointer position, or from a key, to one of the 49 beam
// positions.
#pragma once

#include <optional>

namespace beam {

constexpr int Positions = 49;
// The pivot of the beam, in twips relative to the dial's top-left corner.
constexpr float PivotX = 2023.0f;
constexpr float PivotY = 2026.0f;

// The position chosen by a press or move with the given button state (1 left, 2 right,
// 4 middle) at (x, y) twips, or nothing when the event is ignored: any button state but the
// left button alone, and any point below the line through the pivot (y > 2025).
std::optional<int> positionFor(int buttonState, float x, float y);

// The scale's numbers 1 to 9 stand every sixth position.
constexpr int PositionsPerNumber = 6;

// The position after a key on the dial, or nothing for a key that does not steer. Left turns the
// beam one position towards 9 (up the positions), Right one towards 1; Page Up and Page Down
// one number; Home and End to the ends, position 0 and position 48. The beam stops at the ends.
std::optional<int> positionAfterKey(int position, int key);

// The position as the printed scale reads it: the number at or below the beam, and the tick
// past that number (the five ticks between two numbers are labelled 1 to 5, counting away from
// the lower number), written number.tick: 3.0 on the number 3, 3.1 one tick past it, 9.0 at the
// end. Screen readers speak the dial in these readings.
double scaleReading(int position);
// The position nearest to a reading of the scale, within the dial; a tick past 5 counts as 5.
int positionOfReading(double reading);

} // namespace beam
