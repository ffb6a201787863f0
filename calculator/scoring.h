// The points of the season: the score sheet as the rules read it, and its total.
#pragma once

#include "calculator/score_sheet.h"
#include "core/int16.h"

// Points of the beam at position b (0..48); position 12 scores nothing.
int16::Value beamPoints(int b);

// The match total, rule by rule in the sheet's order, in checked 16-bit arithmetic.
// Throws TypeMismatchError for a box that holds no number and OverflowError for a step
// that leaves -32768..32767; the message names the box or the step.
int16::Value scoreOf(const ScoreSheet &sheet);
