// The seven-segment digits and colon of the match clock.
#include "drawing/seven_segment.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <array>

namespace sevenSegment {
namespace {

// Segment centre lines. Horizontal segments run between the two column lines, vertical segments
// between neighbouring row lines.
constexpr qreal SegmentThickness = 44;
constexpr qreal LeftX = 38;
constexpr qreal RightX = 195;
constexpr qreal TopY = 37;
constexpr qreal MiddleY = 233.5;
constexpr qreal BottomY = 430;
// Each segment stops this far short of the corner point it shares with its neighbours, which
// leaves a diagonal gap of CornerGap * sqrt(2).
constexpr qreal CornerGap = 4;

constexpr qreal ColonDotDiameter = 34;
constexpr qreal ColonUpperY = 156;
constexpr qreal ColonLowerY = 311;

// A segment along the line from `from` to `to` (horizontal or vertical) with pointed,
// 45-degree bevelled ends.
QPolygonF segmentPolygon(QPointF from, QPointF to) {
    const bool horizontal = from.y() == to.y();
    const QPointF along = horizontal ? QPointF(1, 0) : QPointF(0, 1);
    const QPointF across = horizontal ? QPointF(0, 1) : QPointF(1, 0);
    const qreal half = SegmentThickness / 2;
    const QPointF start = from + along * CornerGap;
    const QPointF end = to - along * CornerGap;
    return QPolygonF({start, start + (along - across) * half, end - (along + across) * half, end,
                      end - (along - across) * half, start + (along + across) * half});
}

enum Segment { A, B, C, D, E, F, G };

QPolygonF segmentShape(Segment segment) {
    const QPointF topLeft(LeftX, TopY), topRight(RightX, TopY);
    const QPointF midLeft(LeftX, MiddleY), midRight(RightX, MiddleY);
    const QPointF bottomLeft(LeftX, BottomY), bottomRight(RightX, BottomY);
    switch (segment) {
    case A:
        return segmentPolygon(topLeft, topRight);
    case B:
        return segmentPolygon(topRight, midRight);
    case C:
        return segmentPolygon(midRight, bottomRight);
    case D:
        return segmentPolygon(bottomLeft, bottomRight);
    case E:
        return segmentPolygon(midLeft, bottomLeft);
    case F:
        return segmentPolygon(topLeft, midLeft);
    case G:
        return segmentPolygon(midLeft, midRight);
    }
    return {};
}

// Lit segments of each digit, as letters a-g.
const std::array<const char *, 10> DigitSegments{"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                                 "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

} // namespace

QColor displayColour(int colourSet) {
    static const std::array<QColor, 3> colours{QColor(255, 0, 0), QColor(255, 102, 0),
                                               QColor(0, 100, 0)};
    return colours.at(colourSet);
}

QList<QPolygonF> litSegments(int digit) {
    QList<QPolygonF> segments;
    for (const char *letter = DigitSegments.at(digit); *letter; ++letter)
        segments << segmentShape(static_cast<Segment>(*letter - 'a'));
    return segments;
}

QList<QRectF> colonDots() {
    const qreal x = ColonSize.width() / 2.0;
    const qreal r = ColonDotDiameter / 2;
    return {QRectF(x - r, ColonUpperY - r, 2 * r, 2 * r),
            QRectF(x - r, ColonLowerY - r, 2 * r, 2 * r)};
}

void paintDigit(QPainter &painter, int digit, const QColor &colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const QPolygonF &segment : litSegments(digit)) {
        QPainterPath path;
        path.addPolygon(segment);
        path.closeSubpath();
        painter.drawPath(path);
    }
}

void paintColon(QPainter &painter, const QColor &colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const QRectF &dot : colonDots())
        painter.drawEllipse(dot);
}

} // namespace sevenSegment
