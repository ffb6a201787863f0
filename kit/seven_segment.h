// The match clock's seven-segment digits and colons, drawn as shapes: the timer window draws
// them at the size of its boxes, and tools/artwork draws the same shapes into its reference
// pictures. Qt GUI alone, so any program that draws the clock can take this file.
#pragma once

#include <QColor>
#include <QSize>

class QPainter;

namespace sevenSegment {

// The design sizes, in pixels: the shapes are laid out in these coordinates and scale with
// the painter.
constexpr QSize DigitSize(233, 467);
constexpr QSize ColonSize(58, 467);

// The display colour of colour set 0 (red), 1 (orange) or 2 (green).
QColor displayColour(int colourSet);

// The lit segments of digit 0..9 as flat fills of the colour; unlit segments are not drawn.
void paintDigit(QPainter &painter, int digit, const QColor &colour);
// Two round dots, one above the other.
void paintColon(QPainter &painter, const QColor &colour);

} // namespace sevenSegment
