// The points of the season: the score sheet as the rules read it, and its total.
#pragma once

#include "calculator/score_sheet.h"
#include "core/int16.h"

#include <array>

// Points of the beam at position b (0..48); position 12 scores nothing.
int16::Value beamPoints(int b);

// The missions of the season, in the sheet's order; each gathers the rules of one cell of the
// sheet (the two chair options, the beam, the balls on the racks, the centre ball...).
enum class Mission {
    Chair,
    Dog,
    Pins,
    Beam,
    Weight,
    Burners,
    Flags,
    GreenBottle,
    Platform,
    BlueSquares,
    OrangeSquares,
    Plant,
    Pointers,
    Loops,
    RackBalls,
    CentreBall,
};
inline constexpr int MissionCount = 16;

// Short names (for files) and names people read, indexed by Mission.
extern const std::array<const char *, MissionCount> MissionKeys;
extern const std::array<const char *, MissionCount> MissionNames;

// The total and what each mission added to it. A box's points are the change of the running
// total it made, rounding of the sum included, so the parts always add up to the total.
struct Breakdown {
    int16::Value total = 0;
    // A share is the difference of two 16-bit totals, so it may lie outside their range.
    std::array<int, MissionCount> points{};

    bool operator==(const Breakdown &) const = default;
};

// The match total, rule by rule, with each mission's share; the same rules and errors as
// scoreOf.
Breakdown pointsByMission(const ScoreSheet &sheet);

// The match total, rule by rule in the sheet's order, in checked 16-bit arithmetic.
// Throws TypeMismatchError for a box that holds no number and OverflowError for a step
// that leaves -32768..32767; the message names the box or the step.
int16::Value scoreOf(const ScoreSheet &sheet);
