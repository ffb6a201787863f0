// The match countdown's rules.
#include "timer/countdown.h"

namespace countdown {

ColourSet colourFor(int secondsLeft) {
    return secondsLeft > 30 ? Green : secondsLeft >= 11 ? Orange : Red;
}

ClockFace faceFor(int secondsLeft, ColourSet colour) {
    return {secondsLeft / 60, (secondsLeft % 60) / 10, secondsLeft % 10, colour};
}

QString ClockFace::reading() const {
    static const char *const names[] = {"red", "orange", "green"};
    return QStringLiteral("%1:%2%3, %4")
        .arg(minutes)
        .arg(tens)
        .arg(units)
        .arg(QLatin1String(names[colour]));
}

QString countReading(int n) {
    return QStringLiteral("Pre-start count %1").arg(n);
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
