// What the log window shows of the runs picked.
#include "log/statistics.h"

#include "log/progress.h"

#include <algorithm>

namespace practice {

// Picks the runs scored on the local days from `from` to `to`, both included; an invalid date
// leaves that side open. Today and ThisWeek set the days themselves, and the week starts on
// Monday: on a Thursday, dayOfWeek is 4, so the week starts 3 days back.
QList<Run> runsIn(const QList<Run> &runs, Span span, const QDateTime &now, QDate from, QDate to) {
    const QDate today = now.toLocalTime().date();
    switch (span) {
    case Span::All:
        return runs;
    case Span::Today:
        from = to = today;
        break;
    case Span::ThisWeek:
        from = today.addDays(1 - today.dayOfWeek());
        to = today;
        break;
    // The caller's own dates stand.
    case Span::Dates:
        break;
    }
    QList<Run> picked;
    for (const Run &run : runs) {
        const QDate day = run.scoredAt.toLocalTime().date();
        if ((!from.isValid() || day >= from) && (!to.isValid() || day <= to))
            picked.append(run);
    }
    return picked;
}

// Nothing for no runs. The last run is the one scored latest; with `>=`, a run scored at the same
// moment as an earlier one in the list takes its place.
std::optional<Summary> summaryOf(const QList<Run> &runs) {
    if (runs.isEmpty())
        return std::nullopt;
    Summary s;
    s.count = int(runs.size());
    s.best = runs.front().total();
    double sum = 0;
    const Run *last = &runs.front();
    for (const Run &run : runs) {
        s.best = std::max(s.best, run.total());
        sum += run.total();
        if (run.scoredAt >= last->scoredAt)
            last = &run;
    }
    s.mean = sum / s.count;
    s.last = last->total();
    return s;
}

// Each mission's count is every run picked. The stable sort keeps missions with equal success in
// mission order.
QList<MissionRate> successRates(const QList<Run> &runs) {
    QList<MissionRate> rates;
    for (int m = 0; m < MissionCount; ++m) {
        MissionRate rate{Mission(m), 0, int(runs.size())};
        for (const Run &run : runs)
            if (achieved(run, m))
                ++rate.achieved;
        rates.append(rate);
    }
    std::stable_sort(rates.begin(), rates.end(), [](const MissionRate &a, const MissionRate &b) {
        // Compared as whole numbers: achieved/count of the same count. The weakest first: the
        // mission a team fails is the one to practise.
        return a.achieved < b.achieved;
    });
    return rates;
}

// The runs are put in time order through pointers, without copying them; runs scored at the same
// moment stay in list order. Each point's running mean covers it and every point before it: totals
// 10, 20, 30 give means 10, 15, 20.
QList<ChartPoint> totalsOverTime(const QList<Run> &runs) {
    QList<const Run *> ordered;
    ordered.reserve(runs.size());
    for (const Run &run : runs)
        ordered.append(&run);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Run *a, const Run *b) { return a->scoredAt < b->scoredAt; });
    QList<ChartPoint> points;
    points.reserve(ordered.size());
    double sum = 0;
    for (const Run *run : ordered) {
        sum += run->total();
        points.append({run->scoredAt, run->total(), sum / double(points.size() + 1)});
    }
    return points;
}

void RunningFigures::clear() {
    *this = RunningFigures();
}

// `m_totals` counts the runs with each total, so the largest key is the best total still held.
// This holds after a removal too, which a single running maximum could not give.
void RunningFigures::add(const Run &run) {
    ++m_count;
    m_sum += run.total();
    ++m_totals[run.total()];
    for (int m = 0; m < MissionCount; ++m)
        if (achieved(run, m))
            ++m_achieved[m];
}

// Only for a run added before: the counts would go below zero otherwise. A total's key goes once
// no run has it, so it can no longer be taken as the best.
void RunningFigures::remove(const Run &run) {
    --m_count;
    m_sum -= run.total();
    const auto total = m_totals.find(run.total());
    if (total != m_totals.end() && --total->second == 0)
        m_totals.erase(total);
    for (int m = 0; m < MissionCount; ++m)
        if (achieved(run, m))
            --m_achieved[m];
}

// The figures keep no times, so the caller gives the last run's total.
std::optional<Summary> RunningFigures::summary(int last) const {
    if (m_count == 0)
        return std::nullopt;
    // The sum of whole numbers is exact in a double as in summaryOf: the same mean.
    return Summary{m_count, m_totals.rbegin()->first, double(m_sum) / m_count, last};
}

// Sorted as in successRates, so both give missions in the same order.
QList<MissionRate> RunningFigures::rates() const {
    QList<MissionRate> rates;
    for (int m = 0; m < MissionCount; ++m)
        rates.append({Mission(m), m_achieved[m], m_count});
    std::stable_sort(rates.begin(), rates.end(), [](const MissionRate &a, const MissionRate &b) {
        return a.achieved < b.achieved;
    });
    return rates;
}

namespace {
QString number(double value) {
    return QString::number(value, 'f', 1);
}

// The local time as toString("d MMM yyyy hh:mm") writes it, without reading the format again
// for every run recorded.
QString minuteText(const QDateTime &t) {
    // Only four-digit years take the fast path below; any other year goes through toString itself.
    const QDateTime local = t.toLocalTime();
    const QDate day = local.date();
    if (day.year() < 1000 || day.year() > 9999)
        return local.toString(QStringLiteral("d MMM yyyy hh:mm"));
    // Indexed by month() - 1, since months run from 1 to 12.
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QTime time = local.time();
    return QString::asprintf("%d %s %d %02d:%02d", day.day(), months[day.month() - 1], day.year(),
                             time.hour(), time.minute());
}
} // namespace

// For example "3 runs: best 120, mean 95.0, last 110."; the mean always has one decimal.
QString describeSummary(const std::optional<Summary> &s) {
    if (!s)
        return QStringLiteral("No runs in the time picked.");
    return QString::number(s->count) +
           (s->count == 1 ? QLatin1String(" run: best ") : QLatin1String(" runs: best ")) +
           QString::number(s->best) + QLatin1String(", mean ") + number(s->mean) +
           QLatin1String(", last ") + QString::number(s->last) + u'.';
}

// A list whose missions counted no runs reads as no runs at all: every mission has the same count.
QString describeRates(const QList<MissionRate> &rates) {
    if (rates.isEmpty() || rates.front().count == 0)
        return QStringLiteral("Mission success rates: no runs.");
    // Put together piece by piece: a window recording runs says this after every run.
    QString text = QStringLiteral("Mission success rates, weakest first: ");
    for (const MissionRate &r : rates) {
        if (&r != &rates.front())
            text += QLatin1String(", ");
        // The percentage is rounded to a whole number: 2 of 3 reads "67% (2 of 3)".
        text += QLatin1String(MissionNames[int(r.mission)]) + u' ' +
                QString::number(qRound(r.rate() * 100)) + QLatin1String("% (") +
                QString::number(r.achieved) + QLatin1String(" of ") + QString::number(r.count) +
                u')';
    }
    return text + u'.';
}

// The lowest and highest totals over the points; an empty list is passed on with 0 and 0 only to
// get the "no runs" sentence.
QString describeChart(const QList<ChartPoint> &points) {
    if (points.isEmpty())
        return describeChart(points, 0, 0);
    int low = points.front().total, high = low;
    for (const ChartPoint &p : points) {
        low = std::min(low, p.total);
        high = std::max(high, p.total);
    }
    return describeChart(points, low, high);
}

// `low` and `high` come from the caller and are written as given, without being checked against
// the points.
QString describeChart(const QList<ChartPoint> &points, int low, int high) {
    if (points.isEmpty())
        return QStringLiteral("Totals over time: no runs.");
    // Put together piece by piece: a window recording runs says this after every run.
    return QLatin1String("Totals over time, ") + QString::number(points.size()) +
           QLatin1String(" runs from ") + minuteText(points.front().scoredAt) +
           QLatin1String(" to ") + minuteText(points.back().scoredAt) + QLatin1String(": lowest ") +
           QString::number(low) + QLatin1String(", highest ") + QString::number(high) +
           QLatin1String("; the first total ") + QString::number(points.front().total) +
           QLatin1String(", the last ") + QString::number(points.back().total) +
           QLatin1String("; the running mean went from ") + number(points.front().runningMean) +
           QLatin1String(" to ") + number(points.back().runningMean) + u'.';
}

} // namespace practice
