// What the log window shows of the runs picked: best, mean and last total, each mission's
// success rate, and the totals over time with their running mean.
#pragma once

#include "log/run.h"

#include <QDate>
#include <QList>
#include <array>
#include <map>
#include <optional>

namespace practice {

enum class Span { Today, ThisWeek, All, Dates };

// The runs to look at, by local date: today, this week (from Monday), all, or from..to
// inclusive. Keeps the order given.
QList<Run> runsIn(const QList<Run> &runs, Span span, const QDateTime &now, QDate from = {},
                  QDate to = {});

struct Summary {
    int count = 0;
    int best = 0;
    double mean = 0;
    int last = 0; // the total of the run scored last
};
// Nothing for no runs.
std::optional<Summary> summaryOf(const QList<Run> &runs);

struct MissionRate {
    Mission mission;
    int achieved = 0; // runs in which the mission scored more than on an untouched sheet
    int count = 0;
    double rate() const { return count ? double(achieved) / count : 0.0; }
};
// Every mission, the least often achieved first (missions of equal rate in the sheet's order).
QList<MissionRate> successRates(const QList<Run> &runs);

struct ChartPoint {
    QDateTime scoredAt;
    int total = 0;
    double runningMean = 0; // the mean of this run's total and all before it
};
// In the order scored.
QList<ChartPoint> totalsOverTime(const QList<Run> &runs);

// The figures of a set of runs that changes one run at a time, kept up to date without reading
// the others again: the same as summaryOf and successRates of the runs it holds.
class RunningFigures {
public:
    void clear();
    void add(const Run &run);
    // A run added before.
    void remove(const Run &run);
    int count() const { return m_count; }
    // `last` is the total of the run scored last (the last of the runs in the order given when
    // more than one was scored at that time).
    std::optional<Summary> summary(int last) const;
    QList<MissionRate> rates() const;

private:
    int m_count = 0;
    qint64 m_sum = 0;
    std::map<int, int> m_totals; // how many runs have each total
    std::array<int, MissionCount> m_achieved{};
};

// The same facts in words, for screen readers.
QString describeSummary(const std::optional<Summary> &summary);
QString describeRates(const QList<MissionRate> &rates);
QString describeChart(const QList<ChartPoint> &points);
// The same with the lowest and highest total known.
QString describeChart(const QList<ChartPoint> &points, int low, int high);

} // namespace practice
