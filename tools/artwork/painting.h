#pragma once

// Shared drawing helpers: creating and saving pictures, outlined shapes in a
// clip-art style, and a few parts used by more than one picture.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <functional>
#include <initializer_list>

namespace artwork {

namespace palette {
inline const QColor ink{0x2b, 0x2b, 0x2b};
inline const QColor white{0xff, 0xff, 0xff};
// Ball colours, shared by the ball pictures and the mission drawings.
inline const QColor ballBlue{0x28, 0x16, 0x6f};
inline const QColor ballRed{0xda, 0x25, 0x1d};
inline const QColor ballYellow{0xff, 0xf5, 0x00};
// Clip-art colours.
inline const QColor red{0xd8, 0x30, 0x2a};
inline const QColor orange{0xf2, 0x8c, 0x28};
inline const QColor yellow{0xf2, 0xc2, 0x30};
inline const QColor green{0x3a, 0xa8, 0x45};
inline const QColor blue{0x2f, 0x6f, 0xd6};
inline const QColor brown{0x8b, 0x5a, 0x2b};
inline const QColor lightGrey{0xe3, 0xe8, 0xee};
inline const QColor grey{0x9a, 0xa3, 0xad};
inline const QColor darkGrey{0x6f, 0x78, 0x82};
inline const QColor slate{0x3a, 0x3f, 0x46};
} // namespace palette

// Outline width of the clip-art drawings, in pixels.
inline constexpr qreal kInkWidth = 1.4;

using PaintFunction = std::function<void(QPainter &)>;

// One rendering of a picture at `scale` times its size, as paintPng writes it.
QImage render(QSize size, qreal scale, const QColor &background, const PaintFunction &paint);

// Creates a picture of the given size filled with `background`, lets `paint`
// draw on it with antialiasing and writes it to dir/fileName, as PNG or, for a
// name ending in ".ppm", as uncompressed binary PPM. A translucent background
// gives a picture with an alpha channel (PNG only). A second file,
// "name@2x.png", holds the same drawing at twice the size. With a shownSize,
// what is written is the picture as a box of that size shows it, stretched.
void paintPicture(const QDir &dir, const QString &fileName, QSize size, const QColor &background,
                  const PaintFunction &paint, QSize shownSize = QSize());

// Like paintPicture, but one PNG file only, drawn at `scale` times the size.
void paintScaledPng(const QDir &dir, const QString &fileName, QSize size, qreal scale,
                    const QColor &background, const PaintFunction &paint);

QPainterPath rectPath(const QRectF &rect, qreal cornerRadius = 0);
QPainterPath ellipsePath(const QPointF &centre, qreal rx, qreal ry);
QPainterPath polygonPath(std::initializer_list<QPointF> points);
// The outline of a line of the given width with round ends.
QPainterPath strokedPath(const QPainterPath &centreLine, qreal width);
QPainterPath thickLine(const QPointF &from, const QPointF &to, qreal width);

// Fills the shape and draws its ink outline.
void drawOutlined(QPainter &p, const QPainterPath &shape, const QColor &fill,
                  qreal inkWidth = kInkWidth);

// A box seen slightly from above: the front face, plus top and side faces
// shifted by `depth` (x to the right, negative y upwards). A zero component
// leaves that face out.
void drawPrism(QPainter &p, const QRectF &front, const QPointF &depth, const QColor &colour);

// A flat cylinder seen from above: an elliptic top face over a band of the
// given thickness.
void drawDisc(QPainter &p, const QPointF &topCentre, qreal rx, qreal ry, qreal thickness,
              const QColor &top, const QColor &side);

void drawWheel(QPainter &p, const QPointF &centre, qreal radius);

// A round ball: a dark rim of `rimWidth` around a flat fill, with an optional
// small highlight in the upper left.
void drawBall(QPainter &p, const QPointF &centre, qreal radius, const QColor &fill, qreal rimWidth,
              bool highlight = true);

QFont artFont(qreal pixelSize, bool bold);

// The point `radius` away from `origin` at `degrees` counter-clockwise from
// the right-pointing horizontal (screen y grows downwards).
QPointF polarPoint(const QPointF &origin, qreal radius, qreal degrees);

} // namespace artwork
