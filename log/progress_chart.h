// The picture of a season's progress: a real time axis (dates, with gaps where nobody
// practised), a gridline per 100 points, each practice day's mean with its lowest and highest
// total, and the moving mean of the last ten runs. Drawn by the log window and by the report.
#pragma once

#include "log/progress.h"

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;

namespace practice {

// What the picture shows, worked out once for the runs picked.
struct ProgressPicture {
    QList<DayFigures> days;
    // The trend: at each run's time, the mean of its total and the nine before it.
    QList<std::pair<QDateTime, double>> trend;
    int low = 0, high = 0; // the range of totals shown, on whole hundreds
    QDateTime first, last;

    static constexpr int TrendWindow = 10;
};
// From runs in the order scored.
ProgressPicture progressOf(const QList<Run> &runs);
// From the times and totals of runs in the order scored.
ProgressPicture progressOf(const QList<std::pair<QDateTime, int>> &scored);

struct ProgressColours {
    QColor text, grid, day, trend, background;
};
inline const QColor DayColour(0x1f, 0x5f, 0xbf);
inline const QColor TrendColour(0xd0, 0x50, 0x10);

// Draws the picture in `area` with the painter's font; the day of index `marked` (of
// picture.days) ringed, when there is one.
void paintProgress(QPainter &p, const QRectF &area, const ProgressPicture &picture,
                   const ProgressColours &colours, qsizetype marked = -1);

// The picture in words, for screen readers: the span, the days and the trend's last value.
QString describeProgress(const ProgressPicture &picture);

} // namespace practice
