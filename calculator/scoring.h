// The points of the season: the score sheet as the rules read it, and its total.
#pragma once

#include "core/colours.h"
#include "core/int16.h"

#include <QRgb>
#include <QString>

struct ScoreSheet {
    bool option1 = false;                 // chair in base
    bool option2 = false;                 // chair under the table
    bool check1 = false;                  // dog in base
    QString combo1 = QStringLiteral("0"); // pins down
    int beamIndex = 12;
    bool option4 = false;                 // weight between marks
    bool option5 = false;                 // weight higher than marks
    bool check2 = false;                  // burners black
    QString combo2 = QStringLiteral("0"); // flags up
    bool check3 = false;                  // green bottle in base
    bool option7 = false;                 // tilted platform
    bool option8 = false;                 // balanced platform
    QString combo3 = QStringLiteral("0"); // blue squares
    QString combo4 = QStringLiteral("0"); // orange squares
    bool check4 = false;                  // plant's base
    bool check5 = false;                  // pointers parallel
    QString combo5 = QStringLiteral("0"); // loops in base
    int leftBallCount = 3;
    int rightBallCount = 3;
    int centreBallColour = 2;                 // 0 blue, 1 red, 2 yellow, 3 empty
    QRgb leftSideColour = colours::LightBlue; // background of the "L" label
};

// Points of the beam at position b (0..48); position 12 scores nothing.
int16::Value beamPoints(int b);

// The match total, rule by rule in the sheet's order, in checked 16-bit arithmetic.
// Throws TypeMismatchError for a box that holds no number and OverflowError for a step
// that leaves -32768..32767; the message names the box or the step.
int16::Value scoreOf(const ScoreSheet &sheet);
