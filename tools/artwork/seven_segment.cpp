// Seven-segment digits and colons for the match timer. Lit segments are flat
// fills of the exact display colour; unlit segments are left white.

#include "artwork.h"
#include "painting.h"

#include <array>

namespace artwork {
namespace {

// Display colours, indexed by colour set.
const std::array<QColor, 3> kDisplayColours{QColor(255, 0, 0), QColor(255, 102, 0),
                                            QColor(0, 100, 0)};

constexpr QSize kDigitSize(233, 467);
constexpr QSize kColonSize(58, 467);

// Segment centre lines. Horizontal segments run between the two column
// lines, vertical segments between neighbouring row lines.
constexpr qreal kSegmentThickness = 44;
constexpr qreal kLeftX = 38;
constexpr qreal kRightX = 195;
constexpr qreal kTopY = 37;
constexpr qreal kMiddleY = 233.5;
constexpr qreal kBottomY = 430;
// Each segment stops this far short of the corner point it shares with its
// neighbours, which leaves a diagonal gap of kCornerGap * sqrt(2).
constexpr qreal kCornerGap = 4;

constexpr qreal kColonDotDiameter = 34;
constexpr qreal kColonUpperY = 156;
constexpr qreal kColonLowerY = 311;

// A segment along the line from `from` to `to` (horizontal or vertical) with
// pointed, 45-degree bevelled ends.
QPainterPath segmentPath(QPointF from, QPointF to) {
    const bool horizontal = from.y() == to.y();
    const QPointF along = horizontal ? QPointF(1, 0) : QPointF(0, 1);
    const QPointF across = horizontal ? QPointF(0, 1) : QPointF(1, 0);
    const qreal half = kSegmentThickness / 2;
    const QPointF start = from + along * kCornerGap;
    const QPointF end = to - along * kCornerGap;
    return polygonPath({start, start + (along - across) * half, end - (along + across) * half, end,
                        end - (along - across) * half, start + (along + across) * half});
}

enum Segment { A, B, C, D, E, F, G, SegmentCount };

QPainterPath segmentShape(Segment segment) {
    const QPointF topLeft(kLeftX, kTopY), topRight(kRightX, kTopY);
    const QPointF midLeft(kLeftX, kMiddleY), midRight(kRightX, kMiddleY);
    const QPointF bottomLeft(kLeftX, kBottomY), bottomRight(kRightX, kBottomY);
    switch (segment) {
    case A:
        return segmentPath(topLeft, topRight);
    case B:
        return segmentPath(topRight, midRight);
    case C:
        return segmentPath(midRight, bottomRight);
    case D:
        return segmentPath(bottomLeft, bottomRight);
    case E:
        return segmentPath(midLeft, bottomLeft);
    case F:
        return segmentPath(topLeft, midLeft);
    case G:
        return segmentPath(midLeft, midRight);
    case SegmentCount:
        break;
    }
    return {};
}

// Lit segments of each digit, as letters a-g.
const std::array<const char *, 10> kDigitSegments{"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                                  "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

void paintDigit(QPainter &p, int digit, const QColor &colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const char *letter = kDigitSegments.at(digit); *letter; ++letter)
        p.drawPath(segmentShape(static_cast<Segment>(*letter - 'a')));
}

void paintColon(QPainter &p, const QColor &colour) {
    const qreal x = kColonSize.width() / 2.0;
    const qreal r = kColonDotDiameter / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QPointF(x, kColonUpperY), r, r);
    p.drawEllipse(QPointF(x, kColonLowerY), r, r);
}

} // namespace

void drawDigits(const QDir &timerDir) {
    for (int set = 0; set < int(kDisplayColours.size()); ++set) {
        for (int digit = 0; digit < 10; ++digit) {
            const QString name =
                QStringLiteral("digit-%1.png").arg(10 * set + digit, 2, 10, QLatin1Char('0'));
            paintPng(timerDir, name, kDigitSize, palette::white,
                     [&](QPainter &p) { paintDigit(p, digit, kDisplayColours.at(set)); });
        }
    }
}

void drawColons(const QDir &timerDir) {
    for (int set = 0; set < int(kDisplayColours.size()); ++set) {
        paintPng(timerDir, QStringLiteral("colon-%1.png").arg(set), kColonSize, palette::white,
                 [&](QPainter &p) { paintColon(p, kDisplayColours.at(set)); });
    }
}

} // namespace artwork
