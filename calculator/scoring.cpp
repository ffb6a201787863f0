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

int16::Value addIf(int16::Value score, bool achieved, int points, const char *mission) {
    return achieved ? addPoints(score, points, QStringLiteral("\"%1\"").arg(QLatin1String(mission)))
                    : score;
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
    const CountBox pins{s.combo1, QStringLiteral("Pin(s) down")};
    const CountBox flags{s.combo2, QStringLiteral("Flag(s) all thw way up")};
    const CountBox blue{s.combo3, QStringLiteral("Blue square(s) touch target")};
    const CountBox orange{s.combo4, QStringLiteral("Orange square(s) touch target")};
    const CountBox loops{s.combo5, QStringLiteral("Loop(s) in Base")};

    int16::Value score = 0;
    score = addIf(score, s.option1, 15, "Complete chair in BASE");
    score = addIf(score, s.option2, 25, "Complete chair under the TABLE");
    score = addIf(score, s.check1, 20, "Dog in Base");
    // The pins box is read twice: a value above 5 earns a flat 60, anything else counts 7 a pin.
    if (valueOf(pins) > 5)
        score = addPoints(score, 60, QStringLiteral("the \"Pin(s) down\" box"));
    else
        score = applyBox(score, pins, valueOf(pins), 7);
    score = addPoints(score, beamPoints(s.beamIndex), QStringLiteral("the beam"));
    score = addIf(score, s.option4, 15, "Weight BETWEEN red marks");
    score = addIf(score, s.option5, 25, "Weight HIGHER than marks");
    score = addIf(score, s.check2, 25, "All burners show black");
    score = applyBox(score, flags, valueOf(flags), 20);
    score = addIf(score, s.check3, 25, "Green bottle in Base");
    score = addIf(score, s.option7, 45, "Robot touch tilted platform only");
    score = addIf(score, s.option8, 65, "Robot touch balanced platform only");
    score = applyBox(score, blue, valueOf(blue), 15);
    score = applyBox(score, orange, valueOf(orange), 30);
    score = addIf(score, s.check4, 25, "Plant's base touch white area");
    score = addIf(score, s.check5, 45, "Both field pointer is parallel");
    score = applyBox(score, loops, valueOf(loops), 20);
    try {
        score =
            int16::add(int16::multiply(int16::add(s.leftBallCount, s.rightBallCount), 10), score);
    } catch (const OverflowError &) {
        overflowAt(QStringLiteral("the balls on the racks"));
    }
    score = addIf(score, s.centreBallColour != 3, 10, "centre ball");
    score = addIf(score, s.centreBallColour == 0 && s.leftSideColour == colours::LightBlue, 60,
                  "centre ball in the L side's colour");
    score = addIf(score, s.centreBallColour == 1 && s.leftSideColour == colours::LightRed, 60,
                  "centre ball in the L side's colour");
    return score;
}
