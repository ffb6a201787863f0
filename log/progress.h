// A team's progress over a season: each practice day's mean and range, the trend of the last
// runs, which missions a run achieved beyond what an untouched sheet scores, and two periods
// side by side.
#pragma once

#include "log/run.h"

#include <QDate>
#include <QList>
#include <array>

namespace practice {

// One practice day (local date): how many runs, their mean, lowest and highest total.
struct DayFigures {
    QDate day;
    int runs = 0;
    double mean = 0;
    int lowest = 0;
    int highest = 0;
    bool operator==(const DayFigures &) const = default;
};
// The days with runs, earliest first; the runs may come in any order.
QList<DayFigures> perDay(const QList<Run> &runs);
// The same from the times and totals of runs.
QList<DayFigures> perDay(const QList<std::pair<QDateTime, int>> &scored);

// For each total, the mean of it and the (window - 1) totals before it (fewer at the start).
QList<double> movingMean(const QList<int> &totals, int window = 10);

// What a sheet left as it is scores, mission by mission (the balls on their racks score).
const Breakdown &untouchedPoints();
// A mission is achieved in a run when its points beat those of an untouched sheet.
bool achieved(const Run &run, int mission);

// The figures of one period.
struct PeriodFigures {
    int runs = 0;
    int best = 0;
    double mean = 0;
    std::array<double, MissionCount> rates{}; // the share of runs achieving each mission, 0..1
};
PeriodFigures figuresOf(const QList<Run> &runs);

// Two periods and the change from the first to the second.
struct Comparison {
    PeriodFigures first, second;
    int bestChange() const { return second.best - first.best; }
    double meanChange() const { return second.mean - first.mean; }
    double rateChange(int mission) const { return second.rates[mission] - first.rates[mission]; }
};
Comparison compare(const QList<Run> &first, const QList<Run> &second);

// The same facts in words, for screen readers.
QString describeDay(const DayFigures &day);
QString describeComparison(const Comparison &comparison);
// The comparison as a table of text: a row for the runs, the best, the mean and each mission's
// rate, each with the figure's name, the first period's, the second's and the change. A period
// without runs has no best, mean or rates ("none"), and those rows no change.
QList<QStringList> comparisonRows(const Comparison &comparison);

} // namespace practice
