// The log window's two pictures, drawn here: each mission's success rate as a bar list, and the
// totals over time with their running mean. Each also tells screen readers its facts in words.
#pragma once

#include "log/statistics.h"

#include <QWidget>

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
    QSize sizeHint() const override;

    // The colours of the two lines, also named in the legend.
    static const QColor TotalColour;
    static const QColor MeanColour;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<ChartPoint> m_points;
};

} // namespace practice
