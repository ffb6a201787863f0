// The match countdown's rules.
#include "timer/countdown.h"

namespace countdown {

ColourSet colourFor(int secondsLeft) {
    return secondsLeft > 30 ? Green : secondsLeft >= 11 ? Orange : Red;
}

ClockFace faceFor(int secondsLeft, ColourSet colour) {
    // 149 seconds gives 149/60 = 2, (149 % 60)/10 = 2 and 149 % 10 = 9, so the face reads 2:29.
    return {secondsLeft / 60, (secondsLeft % 60) / 10, secondsLeft % 10, colour};
}

QLatin1String colourName(ColourSet colour) {
    static const char *const names[] = {"red", "orange", "green"};
    // Indexed by the enum's value, so this order must stay red, orange, green, as in ColourSet.
    return QLatin1String(names[colour]);
}

QString reading(const ClockView &view) {
    const auto digit = [&view](int box) { return view.digits[box] % 10; };
    // With only the tens box showing, the view is the pre-start count. Otherwise the colour comes
    // from the tens picture's row: picture 29 reads digit 9, green.
    if (!view.digitShown[0] && !view.digitShown[2] && !view.colonShown)
        return QStringLiteral("Pre-start count %1").arg(digit(1));
    return QStringLiteral("%1:%2%3, %4")
        .arg(digit(0))
        .arg(digit(1))
        .arg(digit(2))
        .arg(colourName(ColourSet(view.digits[1] / 10)));
}

ClockView viewOf(const ClockFace &face) {
    ClockView view;
    view.digits = {face.pictureOf(face.minutes), face.pictureOf(face.tens),
                   face.pictureOf(face.units)};
    view.colonColour = face.colour;
    return view;
}

ClockView countView(int n) {
    ClockView view;
    // Picture n is row 0, so the count digit is red.
    view.digits = {0, n, 0};
    view.digitShown = {false, true, false};
    view.colonShown = false;
    return view;
}

int preStartCue(int n) {
    // Digit 5 gives 105, just below the 106 of 0:30.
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
