// The beam dial's steering rules, by the mouse and by keys.
#include "calculator/beam_steering.h"

#include "core/int16.h"

#include <Qt>
#include <algorithm>
#include <cmath>

namespace beam {

std::optional<int> positionFor(int buttonState, float x, float y) {
    if (buttonState != 1 || y > 2025.0f)
        return std::nullopt;
    // Straight above the pivot the ratio below has no value; both sides tend to 24.
    if (x == PivotX)
        return 24;
    const double r = (static_cast<double>(y) - PivotY) / (static_cast<double>(x) - PivotX);
    // The dial was calibrated with 3.1415926, not pi: keep it, or positions near the
    // band edges move.
    const double d = std::atan(r) / 3.1415926 * 180.0;
    const double q = std::floor(d / 1.875);
    const double v = d < 0 ? (-q - 1) / 2 : 48 - q / 2;
    return int16::fromDouble(v);
}

std::optional<int> positionAfterKey(int position, int key) {
    constexpr int Last = Positions - 1;
    int next = 0;
    switch (key) {
    case Qt::Key_Left:
        next = position + 1;
        break;
    case Qt::Key_Right:
        next = position - 1;
        break;
    case Qt::Key_PageUp:
        next = position + PositionsPerNumber;
        break;
    case Qt::Key_PageDown:
        next = position - PositionsPerNumber;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = Last;
        break;
    default:
        return std::nullopt;
    }
    return std::clamp(next, 0, Last);
}

double scaleReading(int position) {
    const int number = position / PositionsPerNumber + 1;
    const int tick = position % PositionsPerNumber;
    return number + tick / 10.0;
}

int positionOfReading(double reading) {
    if (!std::isfinite(reading))
        return 0;
    // Tenths, rounded, so that 3.1 given as 3.0999... is still one tick past the 3.
    const long tenths = std::lround(std::clamp(reading, 1.0, 9.0) * 10.0);
    const int number = static_cast<int>(tenths / 10);
    const int tick = std::min(static_cast<int>(tenths % 10), PositionsPerNumber - 1);
    return std::min((number - 1) * PositionsPerNumber + tick, Positions - 1);
}

} // namespace beam
