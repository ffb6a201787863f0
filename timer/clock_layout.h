// Where the clock's boxes stand in the timer window, in twips. The projector draws the same clock
// from the same boxes, at its own scale.
#pragma once

#include "kit/twips.h"

namespace clockLayout {

// Minutes, tens and units: each stretches its digit to the box.
constexpr twips::Rect DigitBoxes[3] = {
    {240, 240, 3255, 6840}, {4800, 240, 3255, 6840}, {8400, 240, 3255, 6840}};
// The colon shows at its natural size from the box's top-left corner.
constexpr twips::Rect ColonBox = {3720, 120, 870, 7005};

} // namespace clockLayout
