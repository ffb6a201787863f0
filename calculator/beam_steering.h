// The beam dial's steering rule: from a pointer position to one of the 49 beam positions.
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

} // namespace beam
