/*
 * Draws pictures through a caller's paint function and writes them to files, and gives shape
 * helpers for an ink-outlined clip-art style. render makes one antialiased image at a scale.
 * paintPicture renders at 1x and 2x, optionally resamples each to a shown size, and saves it.
 * paintScaledPng saves a single render after creating its folder. The shape functions return paths
 * that drawOutlined fills and outlines, and the prism, disc and wheel helpers are built from them.
 */
#include "painting.h"

#include <QFileInfo>
#include <QImage>
#include <QPainterPathStroker>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace artwork {

QImage render(QSize size, qreal scale, const QColor &background, const PaintFunction &paint) {
    // Any alpha below 255 selects premultiplied ARGB so the drawing blends over the translucent
    // fill; opaque backgrounds use RGB32, which has no alpha.
    const bool translucent = background.alpha() < 255;
    QImage image(size * scale,
                 translucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(background);
    {
        // The painter lives in its own block so it has finished before the image is converted or
        // returned.
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                         QPainter::SmoothPixmapTransform);
        // Paint code works in 1x coordinates; scaling by 2 turns a 16 x 16 drawing into a 32 x 32
        // image.
        p.scale(scale, scale);
        paint(p);
    }
    // Stored files hold straight, not premultiplied, alpha.
    if (translucent)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

void paintPicture(const QDir &dir, const QString &fileName, QSize size, const QColor &background,
                  const PaintFunction &paint, QSize shownSize) {
    // Every picture also comes at twice the size, "name@2x.png", for screens of twice the
    // density; the drawing code works in the 1x pixel coordinates either way.
    QString doubled = fileName;
    doubled.insert(fileName.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
    for (const auto &[scale, name] : {std::pair<qreal, QString>{1.0, fileName}, {2.0, doubled}}) {
        QImage picture = render(size, scale, background, paint);
        // A default QSize is invalid, so no resampling happens; otherwise a 100 x 50 picture with
        // shownSize 200 x 50 becomes 400 x 100 in the 2x pass.
        if (shownSize.isValid()) {
            // As a stretching picture box shows it, smoothly scaled.
            QImage shown(shownSize * scale, picture.format());
            QPainter p(&shown);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(QPointF(0, 0), shown.size()), picture);
            // The painter must be ended before its target replaces the picture.
            p.end();
            picture = shown;
        }
        const QString path = dir.filePath(name);
        // The format follows the name: PNG, or PPM for pictures the program uses uncompressed.
        if (!picture.save(path))
            throw std::runtime_error("cannot write " + path.toStdString());
    }
}

void paintScaledPng(const QDir &dir, const QString &fileName, QSize size, qreal scale,
                    const QColor &background, const PaintFunction &paint) {
    const QString path = dir.filePath(fileName);
    // fileName may contain subfolders, created below dir. The short-circuit skips rendering when
    // the folder cannot be made.
    if (!dir.mkpath(QFileInfo(fileName).path()) ||
        !render(size, scale, background, paint).save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

QPainterPath rectPath(const QRectF &rect, qreal cornerRadius) {
    QPainterPath path;
    // A radius of zero or less gives sharp corners.
    if (cornerRadius > 0)
        path.addRoundedRect(rect, cornerRadius, cornerRadius);
    else
        path.addRect(rect);
    return path;
}

QPainterPath ellipsePath(const QPointF &centre, qreal rx, qreal ry) {
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

QPainterPath polygonPath(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // Closing joins the last point to the first, so the outline has no gap.
    path.closeSubpath();
    return path;
}

QPainterPath strokedPath(const QPainterPath &centreLine, qreal width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // simplified merges the stroke's overlapping pieces into one area, so an ink outline follows
    // only its outer edge.
    return stroker.createStroke(centreLine).simplified();
}

QPainterPath thickLine(const QPointF &from, const QPointF &to, qreal width) {
    QPainterPath line(from);
    line.lineTo(to);
    return strokedPath(line, width);
}

void drawOutlined(QPainter &p, const QPainterPath &shape, const QColor &fill, qreal inkWidth) {
    // Saving and restoring leaves the caller's pen and brush unchanged.
    p.save();
    p.setPen(QPen(palette::ink, inkWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(shape);
    p.restore();
}

// The top and side faces go first, so the front face's outline lies over their shared edges.
void drawPrism(QPainter &p, const QRectF &front, const QPointF &depth, const QColor &colour) {
    if (depth.y() != 0) {
        drawOutlined(p,
                     polygonPath({front.topLeft(), front.topRight(), front.topRight() + depth,
                                  front.topLeft() + depth}),
                     colour.lighter(125));
    }
    if (depth.x() != 0) {
        drawOutlined(p,
                     polygonPath({front.topRight(), front.topRight() + depth,
                                  front.bottomRight() + depth, front.bottomRight()}),
                     colour.darker(130));
    }
    drawOutlined(p, rectPath(front), colour);
}

void drawDisc(QPainter &p, const QPointF &topCentre, qreal rx, qreal ry, qreal thickness,
              const QColor &top, const QColor &side) {
    const QPointF down(0, thickness);
    // The band joins the bottom ellipse to a rectangle down from the top's centre line. The top
    // ellipse, drawn afterwards, covers the band's upper part.
    const QPainterPath band =
        ellipsePath(topCentre + down, rx, ry)
            .united(rectPath(QRectF(topCentre.x() - rx, topCentre.y(), 2 * rx, thickness)));
    drawOutlined(p, band, side);
    drawOutlined(p, ellipsePath(topCentre, rx, ry), top);
}

void drawWheel(QPainter &p, const QPointF &centre, qreal radius) {
    constexpr qreal kHubShare = 0.45;
    drawOutlined(p, ellipsePath(centre, radius, radius), palette::slate);
    // With radius 10 the hub has radius 4.5.
    drawOutlined(p, ellipsePath(centre, radius * kHubShare, radius * kHubShare), palette::grey);
}

void drawBall(QPainter &p, const QPointF &centre, qreal radius, const QColor &fill, qreal rimWidth,
              bool highlight) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(palette::ink);
    // The rim is a full ink disc with the fill disc drawn on top of it. With radius 10 and rim
    // 1.5, the fill has radius 8.5.
    p.drawEllipse(centre, radius, radius);
    const qreal inner = radius - rimWidth;
    p.setBrush(fill);
    p.drawEllipse(centre, inner, inner);
    if (highlight) {
        constexpr qreal kOffset = 0.45; // of the inner radius, up and to the left
        constexpr qreal kLength = 0.22;
        constexpr qreal kWidth = 0.13;
        // With inner 8.5, the highlight sits 3.8 up and left of centre, with half-axes 1.9 by 1.1.
        // It is tilted so its long axis runs towards the upper right.
        p.translate(centre + QPointF(-kOffset * inner, -kOffset * inner));
        p.rotate(-45);
        p.setBrush(QColor(255, 255, 255, 170));
        p.drawEllipse(QPointF(0, 0), kLength * inner, kWidth * inner);
    }
    p.restore();
}

QFont artFont(qreal pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // Pixel sizes are whole numbers, so 12.6 becomes 13.
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPointF polarPoint(const QPointF &origin, qreal radius, qreal degrees) {
    const qreal rad = degrees * std::numbers::pi / 180.0;
    // Sine is negated because screen y grows downwards: 90 degrees at radius 10 gives a point 10
    // above the origin.
    return origin + QPointF(radius * std::cos(rad), -radius * std::sin(rad));
}

} // namespace artwork
