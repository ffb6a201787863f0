// What the log window shows of the runs picked.
#include "log/statistics.h"

#include <algorithm>

namespace practice {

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

QList<MissionRate> successRates(const QList<Run> &runs) {
    QList<MissionRate> rates;
    for (int m = 0; m < MissionCount; ++m) {
        MissionRate rate{Mission(m), 0, int(runs.size())};
        for (const Run &run : runs)
            if (run.points.points[m] > 0)
                ++rate.achieved;
        rates.append(rate);
    }
    std::stable_sort(rates.begin(), rates.end(), [](const MissionRate &a, const MissionRate &b) {
        // Compared as whole numbers: achieved/count of the same count.
        return a.achieved > b.achieved;
    });
    return rates;
}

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

void RunningFigures::add(const Run &run) {
    ++m_count;
    m_sum += run.total();
    ++m_totals[run.total()];
    for (int m = 0; m < MissionCount; ++m)
        if (run.points.points[m] > 0)
            ++m_achieved[m];
}

void RunningFigures::remove(const Run &run) {
    --m_count;
    m_sum -= run.total();
    const auto total = m_totals.find(run.total());
    if (total != m_totals.end() && --total->second == 0)
        m_totals.erase(total);
    for (int m = 0; m < MissionCount; ++m)
        if (run.points.points[m] > 0)
            --m_achieved[m];
}

std::optional<Summary> RunningFigures::summary(int last) const {
    if (m_count == 0)
        return std::nullopt;
    // The sum of whole numbers is exact in a double as in summaryOf: the same mean.
    return Summary{m_count, m_totals.rbegin()->first, double(m_sum) / m_count, last};
}

QList<MissionRate> RunningFigures::rates() const {
    QList<MissionRate> rates;
    for (int m = 0; m < MissionCount; ++m)
        rates.append({Mission(m), m_achieved[m], m_count});
    std::stable_sort(rates.begin(), rates.end(), [](const MissionRate &a, const MissionRate &b) {
        return a.achieved > b.achieved;
    });
    return rates;
}

namespace {
QString number(double value) {
    return QString::number(value, 'f', 1);
}
} // namespace

QString describeSummary(const std::optional<Summary> &s) {
    if (!s)
        return QStringLiteral("No runs in the time picked.");
    return QStringLiteral("%1 %2: best %3, mean %4, last %5.")
        .arg(s->count)
        .arg(s->count == 1 ? QStringLiteral("run") : QStringLiteral("runs"))
        .arg(s->best)
        .arg(number(s->mean))
        .arg(s->last);
}

QString describeRates(const QList<MissionRate> &rates) {
    if (rates.isEmpty() || rates.front().count == 0)
        return QStringLiteral("Mission success rates: no runs.");
    QStringList parts;
    for (const MissionRate &r : rates)
        parts.append(QStringLiteral("%1 %2% (%3 of %4)")
                         .arg(QLatin1String(MissionNames[int(r.mission)]))
                         .arg(qRound(r.rate() * 100))
                         .arg(r.achieved)
                         .arg(r.count));
    return QStringLiteral("Mission success rates, best first: %1.").arg(parts.join(u", "));
}

QString describeChart(const QList<ChartPoint> &points) {
    if (points.isEmpty())
        return QStringLiteral("Totals over time: no runs.");
    int low = points.front().total, high = low;
    for (const ChartPoint &p : points) {
        low = std::min(low, p.total);
        high = std::max(high, p.total);
    }
    const QString format = QStringLiteral("d MMM yyyy hh:mm");
    return QStringLiteral("Totals over time, %1 runs from %2 to %3: lowest %4, highest %5; the "
                          "first total %6, the last %7; the running mean went from %8 to %9.")
        .arg(points.size())
        .arg(points.front().scoredAt.toLocalTime().toString(format),
             points.back().scoredAt.toLocalTime().toString(format))
        .arg(low)
        .arg(high)
        .arg(points.front().total)
        .arg(points.back().total)
        .arg(number(points.front().runningMean), number(points.back().runningMean));
}

} // namespace practice
