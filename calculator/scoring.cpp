// The points of the season.
#include "calculator/scoring.h"

#include "calculator/ball_rack.h"
#include "core/number_text.h"
#include "core/program_error.h"
#include "core/typed_text.h"

namespace {

// Quoted in every overflow message as the span the running total has to stay within.
const QString Range = QStringLiteral("-32768 to 32767");

// Every overflow in the rules ends here, so the messages differ only in the step named, such as
// "The total went out of range (-32768 to 32767) at the beam."
[[noreturn]] void overflowAt(const QString &step) {
    throw OverflowError(QStringLiteral("The total went out of range (%1) at %2.").arg(Range, step));
}

// A count box as the rules see it: its text and the caption of the label beside it.
struct CountBox {
    // Refers to the sheet's own text, so a CountBox must not outlive the ScoreSheet it was built
    // from; pointsByMission keeps both alive for one call.
    const QString &text;
    QString name;
};

// Parse failures are rethrown naming the box: blank or whitespace-only text gets the empty-box
// message, and other unreadable text is quoted as typed.
double valueOf(const CountBox &box) {
    try {
        return numberFromText(box.text);
    } catch (const TypeMismatchError &) {
        if (box.text.trimmed().isEmpty())
            throw TypeMismatchError(
                QStringLiteral("The \"%1\" box is empty: it needs a number.").arg(box.name));
        throw TypeMismatchError(QStringLiteral("%1 in the \"%2\" box is not a number.")
                                    .arg(quotedAsTyped(box.text), box.name));
    } catch (const OverflowError &) {
        throw OverflowError(QStringLiteral("%1 in the \"%2\" box is too large to be a number.")
                                .arg(quotedAsTyped(box.text), box.name));
    }
}

// The box rule: the value times its factor joins the running total in floating point, and
// only the sum is rounded (half to even), so fractions of single boxes are not lost.
int16::Value applyBox(int16::Value score, const CountBox &box, double value, int factor) {
    // With 15 already scored and pins "2.5", 2.5×7 + 15 = 32.5 rounds to 32, so the pins share is
    // 17; the box value alone is never rounded first.
    try {
        return int16::fromDouble(value * factor + score);
    } catch (const OverflowError &) {
        overflowAt(
            QStringLiteral("the \"%1\" box (it holds %2)").arg(box.name, quotedAsTyped(box.text)));
    }
}

int16::Value addPoints(int16::Value score, int points, const QString &step) {
    try {
        return int16::add(score, points);
    } catch (const OverflowError &) {
        overflowAt(step);
    }
}

// Adds nothing and cannot throw when the mission was not achieved; otherwise the caption is quoted
// if the addition leaves the range.
int16::Value addIf(int16::Value score, bool achieved, int points, const QString &mission) {
    return achieved ? addPoints(score, points, QStringLiteral("\"%1\"").arg(mission)) : score;
}

// A caption as the messages quote it, without the blanks the window shows around it.
QString named(const char *caption) {
    return QString::fromUtf8(caption).trimmed();
}

} // namespace

// Beam points by dial position, piecewise: 0 gives -60, 12 gives 0, 24 gives 60, 25 gives 63, 30
// gives 78, 31 gives 91, 36 gives 106, and each step past 36 adds 1 more.
int16::Value beamPoints(int b) {
    using namespace int16;
    if (b < 12)
        return multiply(subtract(12, b), -5);
    if (b <= 24)
        return multiply(subtract(b, 12), 5);
    if (b <= 30)
        return add(multiply(subtract(b, 24), 3), 60);
    if (b <= 36)
        return add(multiply(subtract(b, 30), 3), 88);
    return add(subtract(b, 36), 106);
}

// Position i here and in MissionNames describe the same mission, in the order pointsByMission
// scores them.
const std::array<const char *, MissionCount> MissionKeys = {
    "chair",    "dog",    "pins",       "beam",         "weight",         "burners",
    "flags",    "bottle", "platform",   "blue_squares", "orange_squares", "plant",
    "pointers", "loops",  "rack_balls", "centre_ball",
};

const std::array<const char *, MissionCount> MissionNames = {
    "Chair",
    "Dog in Base",
    "Pins down",
    "Beam",
    "Weight",
    "Burners black",
    "Flags up",
    "Green bottle in Base",
    "Robot on platform",
    "Blue squares",
    "Orange squares",
    "Plant's base on white",
    "Field pointers parallel",
    "Loops in Base",
    "Balls on the racks",
    "Centre ball",
};

Breakdown pointsByMission(const ScoreSheet &s) {
    using namespace captions;
    const CountBox pins{s.pinsDown, named(PinsDown)};
    const CountBox flags{s.flagsUp, named(FlagsUp)};
    const CountBox blue{s.blueSquares, named(BlueSquares)};
    const CountBox orange{s.orangeSquares, named(OrangeSquares)};
    const CountBox loops{s.loopsInBase, named(LoopsInBase)};

    // Missions are scored in a fixed order on one running total, so an overflow is reported at the
    // first step that leaves the range even if a later negative box would bring it back, and any
    // throw discards the whole breakdown.
    Breakdown result;
    int16::Value score = 0;
    // Each mission's share is what its rules added to the running total.
    const auto mission = [&](Mission m, auto &&rules) {
        const int16::Value before = score;
        rules();
        // Every change to score happens inside one of these calls and score starts at 0, so the
        // shares add up to total.
        result.points[static_cast<std::size_t>(m)] += score - before;
    };
    mission(Mission::Chair, [&] {
        score = addIf(score, s.chairInBase, 15, named(ChairInBase));
        score = addIf(score, s.chairUnderTable, 25, named(ChairUnderTable));
    });
    mission(Mission::Dog, [&] { score = addIf(score, s.dogInBase, 20, named(DogInBase)); });
    // A pins value of "5.5" earns the flat 60 while "5" earns 35; a negative count subtracts 7 a
    // pin.
    mission(Mission::Pins, [&] {
        // The pins box is read twice: a value above 5 earns a flat 60, anything else counts 7 a
        // pin.
        if (valueOf(pins) > 5)
            score = addPoints(score, 60, QStringLiteral("the \"%1\" box").arg(pins.name));
        else
            score = applyBox(score, pins, valueOf(pins), 7);
    });
    mission(Mission::Beam,
            [&] { score = addPoints(score, beamPoints(s.beamIndex), QStringLiteral("the beam")); });
    mission(Mission::Weight, [&] {
        score = addIf(score, s.weightBetweenMarks, 15, named(WeightBetweenMarks));
        score = addIf(score, s.weightHigherThanMarks, 25, named(WeightHigherThanMarks));
    });
    mission(Mission::Burners,
            [&] { score = addIf(score, s.burnersBlack, 25, named(BurnersBlack)); });
    // Flags, blue squares, orange squares and loops go through the box rule at 20, 15, 30 and 20
    // points each, so fractional text such as "1.5" is accepted.
    mission(Mission::Flags, [&] { score = applyBox(score, flags, valueOf(flags), 20); });
    mission(Mission::GreenBottle,
            [&] { score = addIf(score, s.greenBottleInBase, 25, named(GreenBottleInBase)); });
    mission(Mission::Platform, [&] {
        // Both platform ticks may be set together and then add 45 + 65 = 110; the same holds for
        // the two chair ticks and the two weight ticks.
        score = addIf(score, s.tiltedPlatformOnly, 45, named(TiltedPlatformOnly));
        score = addIf(score, s.balancedPlatformOnly, 65, named(BalancedPlatformOnly));
    });
    mission(Mission::BlueSquares, [&] { score = applyBox(score, blue, valueOf(blue), 15); });
    mission(Mission::OrangeSquares, [&] { score = applyBox(score, orange, valueOf(orange), 30); });
    mission(Mission::Plant,
            [&] { score = addIf(score, s.plantsBaseOnWhite, 25, named(PlantsBaseOnWhite)); });
    mission(Mission::Pointers,
            [&] { score = addIf(score, s.pointersParallel, 45, named(PointersParallel)); });
    mission(Mission::Loops, [&] { score = applyBox(score, loops, valueOf(loops), 20); });
    mission(Mission::RackBalls, [&] {
        try {
            // The defaults of 3 and 3 add 60; each int16 step is checked, and an overflow at any
            // of them is reported as the racks.
            score = int16::add(int16::multiply(int16::add(s.leftBallCount, s.rightBallCount), 10),
                               score);
        } catch (const OverflowError &) {
            overflowAt(QStringLiteral("the balls on the racks"));
        }
    });
    mission(Mission::CentreBall, [&] {
        // A centre ball of any colour earns 10, and 60 more when it is blue with the L side blue
        // or red with the L side red, so a yellow ball earns 10 and a matching one 70.
        score = addIf(score, s.centreBallColour != rack::Empty, 10, named("centre ball"));
        score = addIf(score, s.centreBallColour == rack::Blue && s.leftSideBlue, 60,
                      named("centre ball in the L side's colour"));
        score = addIf(score, s.centreBallColour == rack::Red && !s.leftSideBlue, 60,
                      named("centre ball in the L side's colour"));
    });
    result.total = score;
    return result;
}

// Runs every rule, so it throws exactly as pointsByMission does and only drops the per-mission
// shares.
int16::Value scoreOf(const ScoreSheet &s) {
    return pointsByMission(s).total;
}
