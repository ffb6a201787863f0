// The picture of a season's progress.
#include "log/progress_chart.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace practice {

ProgressPicture progressOf(const QList<Run> &runs) {
    QList<std::pair<QDateTime, int>> scored;
    scored.reserve(runs.size());
    for (const Run &run : runs)
        scored.append({run.scoredAt, run.total()});
    return progressOf(scored);
}

ProgressPicture progressOf(const QList<std::pair<QDateTime, int>> &scored) {
    ProgressPicture picture;
    if (scored.isEmpty())
        return picture;
    picture.days = perDay(scored);
    QList<int> totals;
    totals.reserve(scored.size());
    int low = scored.front().second, high = low;
    for (const auto &[when, total] : scored) {
        totals.append(total);
        low = std::min(low, total);
        high = std::max(high, total);
    }
    const QList<double> means = movingMean(totals, ProgressPicture::TrendWindow);
    picture.trend.reserve(scored.size());
    for (qsizetype k = 0; k < scored.size(); ++k)
        picture.trend.append({scored[k].first, means[k]});
    // Whole hundreds around the totals, so that every gridline has a round label.
    picture.low = int(std::floor(low / 100.0)) * 100;
    picture.high = std::max(picture.low + 100, int(std::ceil(high / 100.0)) * 100);
    picture.first = scored.front().first;
    picture.last = scored.back().first;
    return picture;
}

void paintProgress(QPainter &p, const QRectF &area, const ProgressPicture &picture,
                   const ProgressColours &colours, qsizetype marked) {
    p.save();
    p.fillRect(area, colours.background);
    const QFontMetricsF metrics(p.font());
    const double line = metrics.height();
    const double margin = metrics.horizontalAdvance(QStringLiteral("-32800")) + line / 2;
    const QRectF plot = area.adjusted(margin, line * 1.5, -line, -line * 1.8);
    p.setPen(colours.text);
    p.drawText(QRectF(area.left() + margin, area.top(), area.width() - margin, line * 1.3),
               Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Each day's mean with its lowest and highest total, and the mean of "
                              "the last 10 runs"));
    if (picture.days.isEmpty() || plot.width() < 4 || plot.height() < 4) {
        p.drawText(plot, Qt::AlignCenter, QStringLiteral("No runs"));
        p.restore();
        return;
    }
    // Days at their place in time: from the first day's start to the last day's end.
    const QDate firstDay = picture.days.front().day, lastDay = picture.days.back().day;
    const QDateTime start = firstDay.startOfDay(), end = lastDay.addDays(1).startOfDay();
    const double span = std::max<qint64>(1, start.msecsTo(end));
    // From instants, without a conversion to local time for each of a season's runs (which
    // takes longer than the rest of the picture).
    const qint64 startMs = start.toMSecsSinceEpoch();
    const auto xOf = [&](const QDateTime &t) {
        return plot.left() + plot.width() * double(t.toMSecsSinceEpoch() - startMs) / span;
    };
    const auto yOf = [&](double v) {
        return plot.bottom() - (v - picture.low) * plot.height() / (picture.high - picture.low);
    };

    // A gridline and a label per 100 points; fewer labels where they would touch.
    const int hundreds = (picture.high - picture.low) / 100;
    const int labelEvery = std::max(1, int(std::ceil(line * 1.2 * hundreds / plot.height())));
    for (int k = 0; k <= hundreds; ++k) {
        const double y = yOf(picture.low + 100 * k);
        p.setPen(QPen(k == 0 ? colours.text : colours.grid, 0));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (k % labelEvery == 0 || k == hundreds) {
            p.setPen(colours.text);
            p.drawText(QRectF(area.left(), y - line / 2, margin - line / 3, line),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(picture.low + 100 * k));
        }
    }
    p.setPen(QPen(colours.text, 0));
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // Dates under the axis: as many as fit, evenly spread over the days shown.
    const QString format = QStringLiteral("d MMM");
    const double dateWidth = metrics.horizontalAdvance(QStringLiteral("30 May  "));
    const qint64 dayCount = firstDay.daysTo(lastDay) + 1;
    const qint64 dateEvery =
        std::max<qint64>(1, qint64(std::ceil(dayCount * dateWidth / plot.width())));
    for (qint64 d = 0; d < dayCount; d += dateEvery) {
        const QDate day = firstDay.addDays(d);
        const double x = xOf(day.startOfDay().addSecs(12 * 3600));
        p.drawText(QRectF(x - dateWidth / 2, plot.bottom() + line * 0.3, dateWidth, line),
                   Qt::AlignHCenter | Qt::AlignTop, QLocale().toString(day, format));
    }

    // Each day: its range as a bar and its mean as a dot, at noon of the day.
    p.setRenderHint(QPainter::Antialiasing);
    const double dayWidth = plot.width() / double(dayCount);
    const double dot = std::clamp(dayWidth * 0.5, line * 0.25, line * 0.6);
    for (const DayFigures &day : picture.days) {
        const double x = xOf(day.day.startOfDay().addSecs(12 * 3600));
        p.setPen(QPen(colours.day, std::max(1.0, dot / 3)));
        p.drawLine(QPointF(x, yOf(day.lowest)), QPointF(x, yOf(day.highest)));
        p.setPen(Qt::NoPen);
        p.setBrush(colours.day);
        p.drawEllipse(QPointF(x, yOf(day.mean)), dot / 2, dot / 2);
    }
    if (marked >= 0 && marked < picture.days.size()) {
        // The day a keyboard user has stepped to, ringed from its lowest to its highest total.
        const DayFigures &day = picture.days[marked];
        const double x = xOf(day.day.startOfDay().addSecs(12 * 3600));
        p.setPen(QPen(colours.text, std::max(1.0, line / 10)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(QPointF(x - dot, yOf(day.highest) - dot),
                                 QPointF(x + dot, yOf(day.lowest) + dot)),
                          dot, dot);
    }

    // The trend, one point per unit of width at most, with the last mean that falls in it: a
    // season's runs would otherwise draw the line back and forth over each column many times.
    QPolygonF trend;
    trend.reserve(qsizetype(plot.width()) + 2);
    for (const auto &[when, mean] : picture.trend) {
        const QPointF point(xOf(when), yOf(mean));
        if (!trend.isEmpty() && point.x() - trend.back().x() < 1.0)
            trend.back().setY(point.y());
        else
            trend.append(point);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colours.trend, std::max(1.0, line / 8), Qt::SolidLine, Qt::RoundCap));
    // Line by line: one outline of a season's zigzag would be filled as a whole, many times
    // slower.
    QList<QLineF> segments;
    segments.reserve(trend.size());
    for (qsizetype k = 1; k < trend.size(); ++k)
        segments.append(QLineF(trend[k - 1], trend[k]));
    p.drawLines(segments);
    p.restore();
}

QString describeProgress(const ProgressPicture &picture) {
    if (picture.days.isEmpty())
        return QStringLiteral("No runs.");
    QString text =
        QStringLiteral("%1 practice %2 from %3 to %4.")
            .arg(picture.days.size())
            .arg(picture.days.size() == 1 ? QStringLiteral("day") : QStringLiteral("days"))
            .arg(QLocale().toString(picture.days.front().day, QLocale::LongFormat),
                 QLocale().toString(picture.days.back().day, QLocale::LongFormat));
    // The last days, which a screen reader user asks about first.
    const qsizetype from = std::max<qsizetype>(0, picture.days.size() - 7);
    for (qsizetype k = from; k < picture.days.size(); ++k)
        text += u' ' + describeDay(picture.days[k]);
    text += QStringLiteral(" Mean of the last %1 runs: %2.")
                .arg(std::min<qsizetype>(ProgressPicture::TrendWindow, picture.trend.size()))
                .arg(QString::number(picture.trend.back().second, 'f', 1));
    return text;
}

} // namespace practice
