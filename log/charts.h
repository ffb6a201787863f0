// The log window's two pictures, drawn here: each mission's success rate as a bar list, and the
// totals over time with their running mean. Each also tells screen readers its facts in words.
#pragma once

#include "log/progress_chart.h"
#include "log/statistics.h"

#include <QWidget>
#include <map>

namespace practice {

class RatesView : public QWidget {
    Q_OBJECT
public:
    explicit RatesView(QWidget *parent = nullptr);
    void setRates(const QList<MissionRate> &rates);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MissionRate> m_rates;
};

class TotalsChart : public QWidget {
    Q_OBJECT
public:
    explicit TotalsChart(QWidget *parent = nullptr);
    void setPoints(const QList<ChartPoint> &points);
    // One run's point put in at `at` (in the order scored) or taken out; the running means of
    // those after it follow, as totalsOverTime gives them.
    void insertPoint(qsizetype at, const QDateTime &scoredAt, int total);
    void removePoint(qsizetype at);
    const QList<ChartPoint> &points() const { return m_points; }
    QSize sizeHint() const override;

    // The colours of the two lines, also named in the legend.
    static const QColor TotalColour;
    static const QColor MeanColour;

protected:
    void paintEvent(QPaintEvent *event) override;
    // Left and Right step through the practice days (Home and End: the first and the last), and
    // the day's runs, mean and range are told as the chart's description.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void meansFrom(qsizetype at);
    void describe();
    const ProgressPicture &picture();

    QList<ChartPoint> m_points;
    // What paintEvent draws, worked out from the points when they have changed.
    std::optional<ProgressPicture> m_picture;
    qsizetype m_day = -1;        // the day stepped to, of m_picture's days; none after a change
    qint64 m_sum = 0;            // of the totals
    std::map<int, int> m_totals; // how many points have each total
};

} // namespace practice
