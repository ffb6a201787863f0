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

} // namespace beam
