// The log window's two pictures.
#include "log/charts.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace practice {

const QColor TotalsChart::TotalColour(0x1f, 0x5f, 0xbf);
const QColor TotalsChart::MeanColour(0xd0, 0x60, 0x00);

RatesView::RatesView(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("missionRates"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Mission success rates"));
    // Every mission is shown: the picture beside it takes what room is left.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    const int nameWidth = std::min(
        width() / 2, fontMetrics().horizontalAdvance(QStringLiteral("Field pointers parallel  ")));
    const int percentWidth = fontMetrics().horizontalAdvance(QStringLiteral(" 100%"));
    const int barSpace = std::max(10, width() - nameWidth - percentWidth - 8);
    p.setPen(palette().color(QPalette::WindowText));
    int y = 2;
    for (const MissionRate &r : std::as_const(m_rates)) {
        p.drawText(QRect(4, y, nameWidth, row), Qt::AlignVCenter | Qt::AlignLeft,
                   QLatin1String(MissionNames[int(r.mission)]));
        const int bar = int(barSpace * r.rate() + 0.5);
        p.fillRect(QRect(4 + nameWidth, y + 3, bar, row - 6), TotalsChart::TotalColour);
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
    setAccessibleName(QStringLiteral("Totals over time"));
    setMinimumSize(240, 160);
    setPoints({});
}

void TotalsChart::setPoints(const QList<ChartPoint> &points) {
    m_points = points;
    m_sum = 0;
    m_totals.clear();
    for (const ChartPoint &point : points) {
        m_sum += point.total;
        ++m_totals[point.total];
    }
    describe();
}

void TotalsChart::describe() {
    setAccessibleDescription(m_points.isEmpty() ? describeChart(m_points)
                                                : describeChart(m_points, m_totals.begin()->first,
                                                                m_totals.rbegin()->first));
    setToolTip(accessibleDescription());
    update();
}

void TotalsChart::insertPoint(qsizetype at, const QDateTime &scoredAt, int total) {
    m_points.insert(at, {scoredAt, total, 0});
    m_sum += total;
    ++m_totals[total];
    meansFrom(at);
}

void TotalsChart::removePoint(qsizetype at) {
    const int total = m_points[at].total;
    m_points.remove(at);
    m_sum -= total;
    const auto count = m_totals.find(total);
    if (--count->second == 0)
        m_totals.erase(count);
    meansFrom(at);
}

// Whole numbers, summed exactly: the means are those totalsOverTime computes. A point put in
// last (the run just recorded) needs only the sum of all.
void TotalsChart::meansFrom(qsizetype at) {
    const qsizetype n = m_points.size();
    if (at == n - 1) {
        m_points.last().runningMean = double(m_sum) / double(n);
    } else if (at < n) {
        ChartPoint *points = m_points.data();
        qint64 sum = 0;
        for (qsizetype k = 0; k < at; ++k)
            sum += points[k].total;
        for (qsizetype k = at; k < n; ++k) {
            sum += points[k].total;
            points[k].runningMean = double(sum) / double(k + 1);
        }
    }
    describe();
}

QSize TotalsChart::sizeHint() const {
    return {420, 220};
}

void TotalsChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const QColor text = palette().color(QPalette::Text);
    const int margin = fontMetrics().horizontalAdvance(QStringLiteral("-32768")) + 8;
    const int line = fontMetrics().height();
    const QRect plot = rect().adjusted(margin, line + 6, -8, -line - 6);
    p.setPen(text);
    p.drawText(QRect(margin, 2, width() - margin, line), Qt::AlignLeft,
               QStringLiteral("Totals (dots) and running mean (line)"));
    if (m_points.isEmpty() || plot.width() < 2 || plot.height() < 2) {
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("No runs"));
        return;
    }
    int low = m_points.front().total, high = low;
    for (const ChartPoint &pt : std::as_const(m_points)) {
        low = std::min(low, pt.total);
        high = std::max(high, pt.total);
    }
    if (high == low) {
        low -= 10;
        high += 10;
    }
    const auto yOf = [&](double v) {
        return plot.bottom() - (v - low) * plot.height() / double(high - low);
    };
    // Runs are spaced evenly in the order scored: practice comes in bursts, and a gap of days
    // would squeeze a day's runs into one column.
    const qsizetype n = m_points.size();
    const auto xOf = [&](qsizetype k) {
        return n == 1 ? plot.center().x() : plot.left() + double(k) * plot.width() / double(n - 1);
    };
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.drawText(QRect(0, plot.top() - line / 2, margin - 4, line), Qt::AlignRight,
               QString::number(high));
    p.drawText(QRect(0, plot.bottom() - line / 2, margin - 4, line), Qt::AlignRight,
               QString::number(low));
    const QString format = QStringLiteral("d MMM");
    p.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), line), Qt::AlignLeft,
               m_points.front().scoredAt.toLocalTime().toString(format));
    p.drawText(QRect(plot.left(), plot.bottom() + 4, plot.width(), line), Qt::AlignRight,
               m_points.back().scoredAt.toLocalTime().toString(format));

    // More runs than columns of pixels: each column shows the range of its totals as a bar and
    // the mean line passes through its last running mean, so a repaint costs the same for a
    // season of runs as for a week's.
    if (n > plot.width()) {
        const int columns = plot.width();
        QPainterPath mean;
        p.setPen(QPen(TotalColour, 1));
        for (int c = 0; c < columns; ++c) {
            const qsizetype first = qsizetype(double(c) * n / columns);
            const qsizetype last = std::max(first, qsizetype(double(c + 1) * n / columns) - 1);
            int lo = m_points[first].total, hi = lo;
            for (qsizetype k = first + 1; k <= last; ++k) {
                lo = std::min(lo, m_points[k].total);
                hi = std::max(hi, m_points[k].total);
            }
            const int x = plot.left() + c;
            p.drawLine(QPointF(x, yOf(lo)), QPointF(x, yOf(hi)));
            const QPointF at(x, yOf(m_points[last].runningMean));
            if (c == 0)
                mean.moveTo(at);
            else
                mean.lineTo(at);
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(MeanColour, 2));
        p.drawPath(mean);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(TotalColour);
        for (qsizetype k = 0; k < n; ++k)
            p.drawEllipse(QPointF(xOf(k), yOf(m_points[k].total)), 3.0, 3.0);
        QPainterPath mean;
        mean.moveTo(xOf(0), yOf(m_points[0].runningMean));
        for (qsizetype k = 1; k < n; ++k)
            mean.lineTo(xOf(k), yOf(m_points[k].runningMean));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(MeanColour, 2));
        p.drawPath(mean);
    }
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

} // namespace practice
