// The match countdown's rules.
#include "timer/countdown.h"

namespace countdown {

ColourSet colourFor(int secondsLeft) {
    return secondsLeft > 30 ? Green : secondsLeft >= 11 ? Orange : Red;
}

ClockFace faceFor(int secondsLeft, ColourSet colour) {
    return {secondsLeft / 60, (secondsLeft % 60) / 10, secondsLeft % 10, colour};
}

int preStartCue(int n) {
    return 100 + n;
}

std::optional<int> matchCue(int secondsLeft) {
    if (secondsLeft == 30)
        return 106;
    if (secondsLeft >= 1 && secondsLeft <= 5)
        return preStartCue(secondsLeft);
    if (matchEnds(secondsLeft))
        return 107;
    return std::nullopt;
}

} // namespace countdown
