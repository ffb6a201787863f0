// The log window's two pictures.
#include "log/charts.h"

#include "log/progress_chart.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace practice {

// Besides the totals line, this colour fills the mission bars in RatesView, so both pictures share
// it.
const QColor TotalsChart::TotalColour(0x1f, 0x5f, 0xbf);
const QColor TotalsChart::MeanColour(0xd0, 0x60, 0x00);

RatesView::RatesView(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("missionRates"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Mission success rates"));
    // Every mission is shown: the picture beside it takes what room is left.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Starting empty gives the view a description and tool tip before any rates arrive.
    setRates({});
}

void RatesView::setRates(const QList<MissionRate> &rates) {
    m_rates = rates;
    setAccessibleDescription(describeRates(rates));
    setToolTip(accessibleDescription());
    update();
}

QSize RatesView::sizeHint() const {
    // A row per mission, as paintEvent draws them.
    return {360, (fontMetrics().height() + 2) * MissionCount + 4};
}

void RatesView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const int row = fontMetrics().height() + 2;
    // The name column is as wide as a long sample name plus two spaces, but never more than half
    // the view.
    const int nameWidth = std::min(
        width() / 2, fontMetrics().horizontalAdvance(QStringLiteral("Field pointers parallel  ")));
    const int percentWidth = fontMetrics().horizontalAdvance(QStringLiteral(" 100%"));
    // Bars keep at least 10 pixels even in a narrow view; 4 of the 8 pixels are the left margin.
    const int barSpace = std::max(10, width() - nameWidth - percentWidth - 8);
    p.setPen(palette().color(QPalette::WindowText));
    int y = 2;
    for (const MissionRate &r : std::as_const(m_rates)) {
        p.drawText(QRect(4, y, nameWidth, row), Qt::AlignVCenter | Qt::AlignLeft,
                   QLatin1String(MissionNames[int(r.mission)]));
        // Rounds to the nearest pixel: with barSpace 200 and a rate of 0.37, int(74.5) gives 74.
        const int bar = int(barSpace * r.rate() + 0.5);
        p.fillRect(QRect(4 + nameWidth, y + 3, bar, row - 6), TotalsChart::TotalColour);
        // The outline spans the whole bar space, so the fill reads as a share of it.
        p.drawRect(QRect(4 + nameWidth, y + 3, barSpace, row - 6));
        p.drawText(QRect(4 + nameWidth + barSpace, y, percentWidth, row),
                   Qt::AlignVCenter | Qt::AlignRight,
                   r.count ? QStringLiteral("%1%").arg(qRound(r.rate() * 100)) : QString());
        y += row;
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

TotalsChart::TotalsChart(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("totalsChart"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Totals over time; Left and Right read each practice day"));
    setMinimumSize(240, 160);
    // Clears the sum and the counts of totals and sets the description for no points.
    setPoints({});
}

void TotalsChart::setPoints(const QList<ChartPoint> &points) {
    m_points = points;
    m_sum = 0;
    m_totals.clear();
    for (const ChartPoint &point : points) {
        m_sum += point.total;
        // Counting each total lets describe() read the lowest and highest from the ends of the
        // ordered map, and lets removePoint take one away.
        ++m_totals[point.total];
    }
    describe();
}

void TotalsChart::describe() {
    // The map is ordered, so begin and rbegin give the smallest and largest total; they are read
    // only when there are points.
    setAccessibleDescription(m_points.isEmpty() ? describeChart(m_points)
                                                : describeChart(m_points, m_totals.begin()->first,
                                                                m_totals.rbegin()->first));
    setToolTip(accessibleDescription());
    // Any change drops the cached picture, so picture() rebuilds it, and forgets the stepped-to
    // day, which may no longer exist.
    m_picture.reset();
    m_day = -1;
    update();
}

const ProgressPicture &TotalsChart::picture() {
    // Worked out again only after the runs changed.
    if (!m_picture) {
        QList<std::pair<QDateTime, int>> scored;
        scored.reserve(m_points.size());
        for (const ChartPoint &point : std::as_const(m_points))
            scored.append({point.scoredAt, point.total});
        m_picture = progressOf(scored);
    }
    return *m_picture;
}

void TotalsChart::keyPressEvent(QKeyEvent *event) {
    const qsizetype days = picture().days.size();
    qsizetype day = m_day;
    switch (event->key()) {
    case Qt::Key_Left:
        // With no day chosen, Left and Right both start at the last day: with 5 days, m_day -1
        // becomes 4.
        day = m_day < 0 ? days - 1 : std::max<qsizetype>(0, m_day - 1);
        break;
    case Qt::Key_Right:
        day = m_day < 0 ? days - 1 : std::min(days - 1, m_day + 1);
        break;
    case Qt::Key_Home:
        day = 0;
        break;
    case Qt::Key_End:
        day = days - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when nothing changes, so these keys never reach the parent.
    event->accept();
    // With no days, day would be -1 or 0, so days[day] is never read.
    if (days == 0 || day == m_day)
        return;
    m_day = day;
    setAccessibleDescription(describeDay(picture().days[m_day]));
    update();
}

void TotalsChart::insertPoint(qsizetype at, const QDateTime &scoredAt, int total) {
    // The running mean starts at 0 and is set by meansFrom.
    m_points.insert(at, {scoredAt, total, 0});
    m_sum += total;
    ++m_totals[total];
    meansFrom(at);
}

void TotalsChart::removePoint(qsizetype at) {
    const int total = m_points[at].total;
    m_points.remove(at);
    m_sum -= total;
    // Every point's total was counted, so the find succeeds; erasing a count at zero keeps the
    // map's ends the true extremes.
    const auto count = m_totals.find(total);
    if (--count->second == 0)
        m_totals.erase(count);
    meansFrom(at);
}

// Whole numbers, summed exactly: the means are those totalsOverTime computes. A point put in
// last (the run just recorded) needs only the sum of all.
void TotalsChart::meansFrom(qsizetype at) {
    const qsizetype n = m_points.size();
    // Totals 10, 20 then 30 appended: n is 3, m_sum 60, mean 20.
    if (at == n - 1) {
        m_points.last().runningMean = double(m_sum) / double(n);
    } else if (at < n) {
        ChartPoint *points = m_points.data();
        qint64 sum = 0;
        // Sums the totals before at, then each later mean: totals 10, 20, 30 with 20 inserted at 1
        // give means 15 and 20.
        for (qsizetype k = 0; k < at; ++k)
            sum += points[k].total;
        for (qsizetype k = at; k < n; ++k) {
            sum += points[k].total;
            points[k].runningMean = double(sum) / double(k + 1);
        }
    }
    // Also drops the cached picture and the stepped-to day.
    describe();
}

QSize TotalsChart::sizeHint() const {
    return {420, 220};
}

void TotalsChart::paintEvent(QPaintEvent *) {
    const ProgressPicture &shown = picture();
    QPainter p(this);
    // m_day is passed as it stands, -1 when no day has been stepped to.
    paintProgress(p, rect(), shown,
                  {palette().color(QPalette::Text), palette().color(QPalette::Midlight),
                   TotalColour, MeanColour, palette().color(QPalette::Base)},
                  m_day);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

} // namespace practice
