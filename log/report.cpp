// The practice report.
#include "log/report.h"

#include "log/progress.h"
#include "log/progress_chart.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <numeric>

namespace practice {

// Keeps runs that are not deleted, that match the team when one is named, and whose local calendar
// day falls inside the inclusive range. The day is taken after converting to local time, so a run
// stored in UTC late in the evening counts on the local day it was scored. The order given is
// kept.
QList<Run> runsChosen(const QList<Run> &runs, const ReportChoice &choice) {
    QList<Run> chosen;
    for (const Run &run : runs) {
        // An empty team name matches every run.
        if (run.deleted || (!choice.team.isEmpty() && run.team != choice.team))
            continue;
        const QDate day = run.scoredAt.toLocalTime().date();
        if ((choice.from.isValid() && day < choice.from) ||
            (choice.to.isValid() && day > choice.to))
            continue;
        chosen.append(run);
    }
    return chosen;
}

namespace {

// Runs in the per-run table on each page.
constexpr int RunsPerPage = 8;

// Builds the period phrase for the heading from whichever ends are valid. Both ends give "From …
// to …", one end gives "From …" or "Up to …", and neither gives "All runs". Dates use the system
// locale's long format.
QString periodText(const ReportChoice &choice) {
    const QLocale locale;
    if (choice.from.isValid() && choice.to.isValid())
        return QStringLiteral("From %1 to %2")
            .arg(locale.toString(choice.from, QLocale::LongFormat),
                 locale.toString(choice.to, QLocale::LongFormat));
    if (choice.from.isValid())
        return QStringLiteral("From %1").arg(locale.toString(choice.from, QLocale::LongFormat));
    if (choice.to.isValid())
        return QStringLiteral("Up to %1").arg(locale.toString(choice.to, QLocale::LongFormat));
    return QStringLiteral("All runs");
}

// A cursor moving down a page. Text is drawn from the current y to the area's bottom with word
// wrap, and y then moves down by the height the wrapped text took, so successive calls stack. It
// holds the painter by reference, so it must not outlive it.
struct Page {
    QPainter &p;
    QRectF area;
    double y;
    // One line's height in the painter's current font, used for the gaps between blocks.
    double line() const { return QFontMetricsF(p.font()).height(); }
    void text(const QString &t, int flags = Qt::AlignLeft) {
        const QRectF box(area.left(), y, area.width(), area.bottom() - y);
        const QRectF used = p.boundingRect(box, flags | Qt::TextWordWrap, t);
        p.drawText(box, flags | Qt::TextWordWrap, t);
        y += used.height();
    }
};

// Size and bold are always set together. Bold defaults to false, so every call without it also
// clears an earlier bold.
void setPointSize(QPainter &p, double size, bool bold = false) {
    QFont font = p.font();
    font.setPointSizeF(size);
    font.setBold(bold);
    p.setFont(font);
}

} // namespace

// Paints a summary page (heading, figures, progress chart, mission rates), then table pages of up
// to RunsPerPage runs each. Coordinates are in the device's own units. On a 300 dpi A4 page with
// 15 mm margins, for example, the area is about 2126 wide (180 mm / 25.4 × 300).
bool paintReport(QPagedPaintDevice &device, const QList<Run> &runs, const ReportChoice &choice) {
    QPainter p(&device);
    // An inactive painter means the device could not be opened, so nothing is drawn.
    if (!p.isActive())
        return false;
    const QRectF area(0, 0, device.width(), device.height());
    Page page{p, area, area.top()};
    setPointSize(p, 16, true);
    page.text(QStringLiteral("Practice report"));
    setPointSize(p, 10);
    page.text(QStringLiteral("%1. %2. Made %3.")
                  .arg(choice.team.isEmpty() ? QStringLiteral("Every team") : choice.team,
                       periodText(choice),
                       QLocale().toString(QDate::currentDate(), QLocale::LongFormat)));
    page.y += page.line() / 2;
    const PeriodFigures figures = figuresOf(runs);
    setPointSize(p, 11, true);
    // With no runs, only this line follows the heading. The chart, rates and tables are skipped,
    // and ending the painter still finishes a one-page document.
    if (runs.isEmpty()) {
        page.text(QStringLiteral("No runs in the time picked."));
        return p.end();
    }
    page.text(QStringLiteral("%1 %2: best %3, mean %4, last %5.")
                  .arg(runs.size())
                  .arg(runs.size() == 1 ? QStringLiteral("run") : QStringLiteral("runs"))
                  .arg(figures.best)
                  .arg(QString::number(figures.mean, 'f', 1))
                  .arg(runs.back().total()));
    page.y += page.line() / 2;

    setPointSize(p, 8);
    const ProgressPicture picture = progressOf(runs);
    // The chart takes 36% of the page height below the current y; y then moves one line past its
    // bottom.
    const QRectF chart(area.left(), page.y, area.width(), area.height() * 0.36);
    paintProgress(p, chart, picture,
                  {Qt::black, QColor(0xc8, 0xc8, 0xc8), DayColour, TrendColour, Qt::white});
    page.y = chart.bottom() + page.line();

    // Each mission's rate, the weakest first.
    setPointSize(p, 11, true);
    page.text(QStringLiteral("Missions, the least often achieved first"));
    setPointSize(p, 9);
    std::array<int, MissionCount> order;
    std::iota(order.begin(), order.end(), 0);
    // Lowest rate first. stable_sort keeps missions with equal rates in mission order, so rates
    // 0.5, 0.2, 0.5 for missions 0, 1, 2 give the order 1, 0, 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return figures.rates[a] < figures.rates[b]; });
    const double row = page.line() * 1.15;
    for (int m : order) {
        p.drawText(QRectF(area.left(), page.y, area.width() * 0.45, row), Qt::AlignVCenter,
                   QLatin1String(MissionNames[m]));
        const double barWidth = area.width() * 0.4;
        const QRectF bar(area.left() + area.width() * 0.45, page.y + row * 0.2, barWidth,
                         row * 0.6);
        // The fill is the rate's share of the bar: a rate of 0.25 on a 400-wide bar fills 100 and
        // is printed as 25%.
        p.fillRect(QRectF(bar.topLeft(), QSizeF(barWidth * figures.rates[m], bar.height())),
                   DayColour);
        p.drawRect(bar);
        p.drawText(QRectF(bar.right(), page.y, area.width() * 0.15, row),
                   Qt::AlignVCenter | Qt::AlignRight,
                   QStringLiteral("%1%").arg(qRound(figures.rates[m] * 100)));
        page.y += row;
    }

    // The runs: a column each, a row per mission and the total.
    for (qsizetype first = 0; first < runs.size(); first += RunsPerPage) {
        // Each table page starts a new page, so the first table follows the summary page. With 20
        // runs, first takes 0, 8 and 16, which gives three pages; the last is headed "Runs 17 to
        // 20 of 20".
        device.newPage();
        page.y = area.top();
        setPointSize(p, 11, true);
        page.text(QStringLiteral("Runs %1 to %2 of %3, mission by mission")
                      .arg(first + 1)
                      .arg(std::min<qsizetype>(first + RunsPerPage, runs.size()))
                      .arg(runs.size()));
        setPointSize(p, 8);
        const double nameWidth = area.width() * 0.3;
        // Each column is always an eighth of what the name column leaves, so a last page with
        // fewer runs leaves its right-hand columns empty.
        const double column = (area.width() - nameWidth) / RunsPerPage;
        const double height = page.line() * 1.2;
        const qsizetype last = std::min<qsizetype>(first + RunsPerPage, runs.size());
        for (qsizetype k = first; k < last; ++k) {
            const QDateTime at = runs[k].scoredAt.toLocalTime();
            // The heading cell is three lines tall (date, time, team) and bottom-aligned, so a run
            // without a team shows its date and time just above the first row.
            p.drawText(
                QRectF(area.left() + nameWidth + column * (k - first), page.y, column, height * 3),
                Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
                QLocale().toString(at.date(), QLocale::ShortFormat) + u'\n' +
                    at.time().toString(QStringLiteral("HH:mm")) + u'\n' + runs[k].team);
        }
        page.y += height * 3;
        // The loop runs one row past the missions: index MissionCount is the total row, drawn in
        // bold. Rows with an even index are shaded.
        for (int m = 0; m <= MissionCount; ++m) {
            if (m % 2 == 0)
                p.fillRect(QRectF(area.left(), page.y, area.width(), height),
                           QColor(0xee, 0xee, 0xee));
            const bool total = m == MissionCount;
            setPointSize(p, 8, total);
            p.drawText(QRectF(area.left(), page.y, nameWidth, height), Qt::AlignVCenter,
                       total ? QStringLiteral("Total") : QLatin1String(MissionNames[m]));
            for (qsizetype k = first; k < last; ++k)
                p.drawText(
                    QRectF(area.left() + nameWidth + column * (k - first), page.y, column, height),
                    Qt::AlignCenter,
                    QString::number(total ? runs[k].total() : runs[k].points.points[m]));
            page.y += height;
        }
    }
    // A printer's job is sent, or a file written, as the painter ends.
    return p.end();
}

// Paints the report into an in-memory PDF on A4 with 15 mm margins at 300 dpi and returns its
// bytes. The writer lives in an inner block, so it is destroyed before the buffer's data is taken.
QByteArray reportPdf(const QList<Run> &runs, const ReportChoice &choice) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Practice report"));
        writer.setCreator(QStringLiteral("orvex-companion"));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(300);
        paintReport(writer, runs, choice);
    }
    return buffer.data();
}

} // namespace practice
