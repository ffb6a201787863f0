// The match countdown's rules: what the clock shows for a number of seconds left, and which
// cue sounds with each step of the pre-start count and each second of the match.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace countdown {

// The colour sets of the display, also the rows of the digit and colon pictures.
enum ColourSet { Red = 0, Orange = 1, Green = 2 };

constexpr int MatchSeconds = 150;
constexpr int PreStartSteps = 5;
constexpr int StartCue = 108;

// The clock face: minutes, tens of seconds and seconds, all in one colour.
struct ClockFace {
    int minutes;
    int tens;
    int units;
    ColourSet colour;

    // Index into the digit pictures (10 per colour set).
    int pictureOf(int digit) const { return 10 * colour + digit; }
    bool operator==(const ClockFace &) const = default;
};

// What the clock shows at a moment, box by box: the digit pictures of the minutes, tens and
// units (10 x colour set + digit) and whether each shows, and the colon's colour and whether it
// shows. Before a match the tens box alone shows the count digit. The default is the red 2:30
// of a clock at rest.
struct ClockView {
    std::array<int, 3> digits{2, 3, 0};
    std::array<bool, 3> digitShown{true, true, true};
    ColourSet colonColour = Red;
    bool colonShown = true;
    bool operator==(const ClockView &) const = default;
};

// "red", "orange" or "green", as screen readers say the colour.
QLatin1String colourName(ColourSet colour);

// The clock as one text, as screen readers read it: "2:29, green" for the clock face (whose
// colour is the tens digit's), "Pre-start count 5" for the lone digit of the count.
QString reading(const ClockView &view);
// The view of a whole face, every box showing, and of the count's lone red digit n.
ClockView viewOf(const ClockFace &face);
ClockView countView(int n);

// Green while more than 30 seconds are left, orange down to 11, red from 10.
ColourSet colourFor(int secondsLeft);
ClockFace faceFor(int secondsLeft, ColourSet colour);
inline ClockFace faceFor(int secondsLeft) {
    return faceFor(secondsLeft, colourFor(secondsLeft));
}

// The cue of pre-start digit n (1..5): the recording of that digit.
int preStartCue(int n);
// The cue of a match tick that leaves s seconds: 106 at 0:30, the digit's recording for the
// last five seconds, 107 at the end; none otherwise.
std::optional<int> matchCue(int secondsLeft);
// The match tick that leaves s seconds stops the clock.
inline bool matchEnds(int secondsLeft) {
    return secondsLeft <= 0;
}

} // namespace countdown
