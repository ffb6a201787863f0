// The seven-segment digits and colon of the match clock, drawn as shapes: the same drawing
// makes the timer's pictures (tools/artwork) and the projector clock, at any size.
#pragma once

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QSize>

class QPainter;

namespace sevenSegment {

// The design sizes, in pixels: the shapes are laid out in these coordinates, and a painter
// scaled to a box draws them to fill it.
constexpr QSize DigitSize(233, 467);
constexpr QSize ColonSize(58, 467);

// The display colour of colour set 0 (red), 1 (orange) or 2 (green).
QColor displayColour(int colourSet);

// The shapes themselves, in the frames above: the lit segments of a digit, and the colon's two
// dots (the rectangles their circles fill).
QList<QPolygonF> litSegments(int digit);
QList<QRectF> colonDots();

// Lit segments only, in flat fills; what is unlit is left as it is.
void paintDigit(QPainter &painter, int digit, const QColor &colour);
void paintColon(QPainter &painter, const QColor &colour);

} // namespace sevenSegment
