// A team's progress over a season.
#include "log/progress.h"

#include <QLocale>
#include <QMap>
#include <algorithm>
#include <limits>
#include <optional>

namespace practice {

// Pairs each run's time with its total and hands them to the other overload.
QList<DayFigures> perDay(const QList<Run> &runs) {
    QList<std::pair<QDateTime, int>> scored;
    scored.reserve(runs.size());
    for (const Run &run : runs)
        scored.append({run.scoredAt, run.total()});
    return perDay(scored);
}

// Keyed by QDate, the maps iterate in date order, which makes the result earliest first whatever
// order the runs come in. The sums are kept apart in 64 bits.
QList<DayFigures> perDay(const QList<std::pair<QDateTime, int>> &scored) {
    QMap<QDate, DayFigures> days;
    QMap<QDate, qint64> sums;
    // The local date of a moment: the offset from UTC is asked once an hour of UTC when it is
    // the same at both ends of the hour, and for each run in an hour when the clocks change.
    const auto offsetAt = [](qint64 ms) {
        return qint64(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().offsetFromUtc()) *
               1000;
    };
    constexpr qint64 Hour = 3'600'000;
    qint64 hourSeen = std::numeric_limits<qint64>::min();
    std::optional<qint64> hourOffset;
    for (const auto &[when, total] : scored) {
        const qint64 ms = when.toMSecsSinceEpoch();
        // Floor division, so negative instants fall in the right hour. For ms = -1, (-1 - 3600000
        // + 1) / 3600000 gives -1, while plain -1 / Hour would give 0.
        const qint64 hour = ms >= 0 ? ms / Hour : (ms - Hour + 1) / Hour;
        // Runs in the order scored share their hour, so the offset is looked up twice per hour.
        // Unsorted runs only cost more lookups.
        if (hour != hourSeen) {
            hourSeen = hour;
            const qint64 start = offsetAt(hour * Hour), end = offsetAt(hour * Hour + Hour - 1);
            // Different offsets at the two ends mean the clocks change inside this hour, so each
            // of its runs is looked up on its own.
            hourOffset = start == end ? std::optional(start) : std::nullopt;
        }
        const qint64 offsetMs = hourOffset ? *hourOffset : offsetAt(ms);
        // Shifting the UTC instant by the offset and reading its UTC date gives the local date.
        // For example, 23:30 UTC at +2 hours falls at 01:30 on the next day.
        const QDate day = QDateTime::fromMSecsSinceEpoch(ms + offsetMs, Qt::UTC).date();
        DayFigures &figures = days[day];
        // The first run of a day seeds lowest and highest. Otherwise their default 0 would stand:
        // totals 150 and 210 would report a lowest of 0.
        if (figures.runs == 0) {
            figures.day = day;
            figures.lowest = figures.highest = total;
        }
        ++figures.runs;
        sums[day] += total;
        figures.lowest = std::min(figures.lowest, total);
        figures.highest = std::max(figures.highest, total);
    }
    QList<DayFigures> list;
    list.reserve(days.size());
    for (auto it = days.begin(); it != days.end(); ++it) {
        // Every day in the map was created by a run, so runs is at least 1.
        it->mean = double(sums[it.key()]) / it->runs;
        list.append(*it);
    }
    return list;
}

// Keeps a running sum: each step adds the newest total and, once the window is full, drops the one
// that left it. For window 3 and totals 10, 20, 30, 40, the means are 10, 15, 20 and 30.
QList<double> movingMean(const QList<int> &totals, int window) {
    QList<double> means;
    means.reserve(totals.size());
    qint64 sum = 0;
    for (qsizetype k = 0; k < totals.size(); ++k) {
        sum += totals[k];
        if (k >= window)
            sum -= totals[k - window];
        means.append(double(sum) / std::min<qsizetype>(k + 1, window));
    }
    return means;
}

const Breakdown &untouchedPoints() {
    // Computed once, on the first call, from a default sheet.
    static const Breakdown points = pointsByMission(ScoreSheet{});
    return points;
}

bool achieved(const Run &run, int mission) {
    // Strictly greater, so a mission scoring exactly what an untouched sheet scores does not
    // count. mission must lie in 0..MissionCount-1.
    return run.points.points[mission] > untouchedPoints().points[mission];
}

PeriodFigures figuresOf(const QList<Run> &runs) {
    PeriodFigures figures;
    figures.runs = int(runs.size());
    // An empty period keeps zero best, mean and rates; comparisonRows shows these as "none".
    if (runs.isEmpty())
        return figures;
    qint64 sum = 0;
    std::array<int, MissionCount> achievedIn{};
    // Seeded with the first total rather than 0, so a period whose totals are all below 0 still
    // gets its real best.
    figures.best = runs.front().total();
    for (const Run &run : runs) {
        sum += run.total();
        figures.best = std::max(figures.best, run.total());
        for (int m = 0; m < MissionCount; ++m)
            achievedIn[m] += achieved(run, m) ? 1 : 0;
    }
    figures.mean = double(sum) / runs.size();
    for (int m = 0; m < MissionCount; ++m)
        figures.rates[m] = double(achievedIn[m]) / runs.size();
    return figures;
}

Comparison compare(const QList<Run> &first, const QList<Run> &second) {
    return {figuresOf(first), figuresOf(second)};
}

namespace {
QString signedNumber(double value, int decimals = 1) {
    const QString text = QString::number(std::abs(value), 'f', decimals);
    // Positive values get "+", negative ones U+2212 in front of the absolute value, and zero gets
    // no sign. So 12.3 gives "+12.3" and -4 with 0 decimals gives "−4".
    return value > 0 ? u'+' + text : value < 0 ? QChar(0x2212) + text : text;
}
} // namespace

QString describeDay(const DayFigures &day) {
    return QStringLiteral("%1: %2, mean %3, from %4 to %5.")
        .arg(QLocale().toString(day.day, QLocale::LongFormat))
        .arg(day.runs == 1 ? QStringLiteral("1 run") : QStringLiteral("%1 runs").arg(day.runs))
        .arg(QString::number(day.mean, 'f', 1))
        .arg(day.lowest)
        .arg(day.highest);
}

QString describeComparison(const Comparison &c) {
    QString text = QStringLiteral("Best %1 then %2 (%3); mean %4 then %5 (%6).")
                       .arg(c.first.best)
                       .arg(c.second.best)
                       .arg(signedNumber(c.bestChange(), 0))
                       .arg(QString::number(c.first.mean, 'f', 1),
                            QString::number(c.second.mean, 'f', 1), signedNumber(c.meanChange()));
    // The change is taken between the rounded percentages, so it agrees with the figures shown.
    // For 33.4% and 66.6%, shown as 33 and 67, the change is +34, not 33.
    for (int m = 0; m < MissionCount; ++m)
        text += QStringLiteral(" %1: %2% then %3% (%4 points).")
                    .arg(QLatin1String(MissionNames[m]))
                    .arg(qRound(c.first.rates[m] * 100))
                    .arg(qRound(c.second.rates[m] * 100))
                    .arg(signedNumber(
                        qRound(c.second.rates[m] * 100) - qRound(c.first.rates[m] * 100), 0));
    return text;
}

QList<QStringList> comparisonRows(const Comparison &c) {
    // The change column is filled only when both periods have runs; the Runs row always has one.
    const bool both = c.first.runs > 0 && c.second.runs > 0;
    const auto figure = [](const PeriodFigures &p, const QString &text) {
        return p.runs > 0 ? text : QStringLiteral("none");
    };
    QList<QStringList> rows;
    rows.append({QStringLiteral("Runs"), QString::number(c.first.runs),
                 QString::number(c.second.runs), signedNumber(c.second.runs - c.first.runs, 0)});
    rows.append({QStringLiteral("Best"), figure(c.first, QString::number(c.first.best)),
                 figure(c.second, QString::number(c.second.best)),
                 both ? signedNumber(c.bestChange(), 0) : QString()});
    rows.append({QStringLiteral("Mean"), figure(c.first, QString::number(c.first.mean, 'f', 1)),
                 figure(c.second, QString::number(c.second.mean, 'f', 1)),
                 both ? signedNumber(c.meanChange()) : QString()});
    for (int m = 0; m < MissionCount; ++m) {
        // Rounded once here, and the change below is taken from these rounded numbers, as in
        // describeComparison.
        const int first = qRound(c.first.rates[m] * 100);
        const int second = qRound(c.second.rates[m] * 100);
        rows.append(
            {QLatin1String(MissionNames[m]), figure(c.first, QStringLiteral("%1%").arg(first)),
             figure(c.second, QStringLiteral("%1%").arg(second)),
             both ? QStringLiteral("%1 points").arg(signedNumber(second - first, 0)) : QString()});
    }
    return rows;
}

} // namespace practice
