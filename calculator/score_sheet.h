// The score sheet as the rules read it, and the captions of its inputs.
#pragma once

#include "calculator/ball_rack.h"

#include <QString>

// The captions, exactly as the window shows them; the rules' messages quote them trimmed.
namespace captions {
// Each caption is the text of one input; the orange-squares caption keeps a leading blank and the
// plant caption a trailing one, which named() in the rules trims before a message quotes them.
inline constexpr char ChairInBase[] = "Complete chair in BASE";
inline constexpr char ChairUnderTable[] = "Complete chair under the TABLE";
inline constexpr char DogInBase[] = "Dog in Base";
inline constexpr char PinsDown[] = "Pin(s) down";
inline constexpr char WeightBetweenMarks[] = "Weight BETWEEN red marks";
inline constexpr char WeightHigherThanMarks[] = "Weight HIGHER than marks";
inline constexpr char BurnersBlack[] = "All burners show black";
inline constexpr char FlagsUp[] = "Flag(s) all thw way up";
inline constexpr char GreenBottleInBase[] = "Green bottle in Base";
inline constexpr char TiltedPlatformOnly[] = "Robot touch tilted platform only";
inline constexpr char BalancedPlatformOnly[] = "Robot touch balanced platform only";
inline constexpr char BlueSquares[] = "Blue square(s) touch target";
inline constexpr char OrangeSquares[] = " Orange square(s) touch target";
inline constexpr char PlantsBaseOnWhite[] = "Plant's base touch white area ";
inline constexpr char PointersParallel[] = "Both field pointer is parallel";
inline constexpr char LoopsInBase[] = "Loop(s) in Base";
inline constexpr char None[] = "None";
} // namespace captions

// The defaults form an untouched sheet: beam position 12 is worth 0, count boxes reading 0 add
// nothing, and three balls a side with a yellow centre ball give (3+3)×10 + 10 = 70 points.
struct ScoreSheet {
    bool chairInBase = false;
    bool chairUnderTable = false;
    bool dogInBase = false;
    // Count boxes keep the raw text as typed, so the rules can quote it back when it is empty, not
    // a number or too large to read.
    QString pinsDown = QStringLiteral("0");
    int beamIndex = 12;
    bool weightBetweenMarks = false;
    bool weightHigherThanMarks = false;
    bool burnersBlack = false;
    QString flagsUp = QStringLiteral("0");
    bool greenBottleInBase = false;
    bool tiltedPlatformOnly = false;
    bool balancedPlatformOnly = false;
    QString blueSquares = QStringLiteral("0");
    QString orangeSquares = QStringLiteral("0");
    bool plantsBaseOnWhite = false;
    bool pointersParallel = false;
    QString loopsInBase = QStringLiteral("0");
    int leftBallCount = 3;
    int rightBallCount = 3;
    rack::BallColour centreBallColour = rack::Yellow;
    bool leftSideBlue = true; // the "L" label's background is light blue, not light red

    // Compares every field, the count boxes as text, so two sheets are equal only when each box
    // holds the same characters.
    bool operator==(const ScoreSheet &) const = default;
};
