// The points of the season.
#include "calculator/scoring.h"

#include "core/number_text.h"
#include "core/program_error.h"
#include "core/typed_text.h"

namespace {

const QString Range = QStringLiteral("-32768 to 32767");

[[noreturn]] void overflowAt(const QString &step) {
    throw OverflowError(QStringLiteral("The total went out of range (%1) at %2.").arg(Range, step));
}

// A count box as the rules see it: its text and the caption of the label beside it.
struct CountBox {
    const QString &text;
    QString name;
};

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

int16::Value addIf(int16::Value score, bool achieved, int points, const QString &mission) {
    return achieved ? addPoints(score, points, QStringLiteral("\"%1\"").arg(mission)) : score;
}

// A caption as the messages quote it, without the blanks the window shows around it.
QString named(const char *caption) {
    return QString::fromUtf8(caption).trimmed();
}

} // namespace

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

int16::Value scoreOf(const ScoreSheet &s) {
    using namespace captions;
    const CountBox pins{s.pinsDown, named(PinsDown)};
    const CountBox flags{s.flagsUp, named(FlagsUp)};
    const CountBox blue{s.blueSquares, named(BlueSquares)};
    const CountBox orange{s.orangeSquares, named(OrangeSquares)};
    const CountBox loops{s.loopsInBase, named(LoopsInBase)};

    int16::Value score = 0;
    score = addIf(score, s.chairInBase, 15, named(ChairInBase));
    score = addIf(score, s.chairUnderTable, 25, named(ChairUnderTable));
    score = addIf(score, s.dogInBase, 20, named(DogInBase));
    // The pins box is read twice: a value above 5 earns a flat 60, anything else counts 7 a pin.
    if (valueOf(pins) > 5)
        score = addPoints(score, 60, QStringLiteral("the \"%1\" box").arg(pins.name));
    else
        score = applyBox(score, pins, valueOf(pins), 7);
    score = addPoints(score, beamPoints(s.beamIndex), QStringLiteral("the beam"));
    score = addIf(score, s.weightBetweenMarks, 15, named(WeightBetweenMarks));
    score = addIf(score, s.weightHigherThanMarks, 25, named(WeightHigherThanMarks));
    score = addIf(score, s.burnersBlack, 25, named(BurnersBlack));
    score = applyBox(score, flags, valueOf(flags), 20);
    score = addIf(score, s.greenBottleInBase, 25, named(GreenBottleInBase));
    score = addIf(score, s.tiltedPlatformOnly, 45, named(TiltedPlatformOnly));
    score = addIf(score, s.balancedPlatformOnly, 65, named(BalancedPlatformOnly));
    score = applyBox(score, blue, valueOf(blue), 15);
    score = applyBox(score, orange, valueOf(orange), 30);
    score = addIf(score, s.plantsBaseOnWhite, 25, named(PlantsBaseOnWhite));
    score = addIf(score, s.pointersParallel, 45, named(PointersParallel));
    score = applyBox(score, loops, valueOf(loops), 20);
    try {
        score =
            int16::add(int16::multiply(int16::add(s.leftBallCount, s.rightBallCount), 10), score);
    } catch (const OverflowError &) {
        overflowAt(QStringLiteral("the balls on the racks"));
    }
    score = addIf(score, s.centreBallColour != 3, 10, named("centre ball"));
    score = addIf(score, s.centreBallColour == 0 && s.leftSideColour == colours::LightBlue, 60,
                  named("centre ball in the L side's colour"));
    score = addIf(score, s.centreBallColour == 1 && s.leftSideColour == colours::LightRed, 60,
                  named("centre ball in the L side's colour"));
    return score;
}
