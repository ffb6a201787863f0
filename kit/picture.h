// What a picture box shows: decoded pixels, a small patch of pixels laid over another picture,
// or shapes drawn at whatever size the box has. A picture is one shared object: copies show the
// very same content, and sameAs() tells whether two pictures are one.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <functional>
#include <memory>

class QPainter;
class QRectF;

class Picture {
public:
    // Draws the shapes of a drawing in its own coordinates, 0 to its natural size.
    using Shapes = std::function<void(QPainter &)>;

    Picture() = default;
    explicit Picture(const QImage &pixels);
    // The base picture with patch laid over it, its top-left corner at `at` in the base's
    // logical pixels; the base itself stays untouched.
    static Picture patched(const Picture &base, const QImage &patch, QPointF at);
    // Shapes with a natural size, drawn afresh at the size of each box that shows them.
    static Picture drawing(QSizeF naturalSize, Shapes shapes);

    bool isNull() const { return !m_content; }
    QSizeF deviceIndependentSize() const;
    // Device pixels per logical pixel of the pixels (1 for a drawing, which has none).
    qreal devicePixelRatio() const;
    // The same for copies of one picture, different for every other picture.
    qint64 cacheKey() const;
    bool sameAs(const Picture &other) const { return m_content == other.m_content; }

    // Paints the picture into target: at its natural size when target has it, else stretched
    // (smoothly, for pixels).
    void paint(QPainter &painter, const QRectF &target) const;

private:
    struct Content;
    explicit Picture(std::shared_ptr<const Content> content);
    std::shared_ptr<const Content> m_content;
};

// The pixels of an embedded picture, in the density of the screen where one is made for it
// ("name@2x.ppm"). A picture stored uncompressed, as binary PPM, is used where it lies in the
// program's memory: nothing is decoded or copied, so it is ready at once and takes no memory of
// its own. Other formats (PNG, for pictures with transparency) are decoded.
QImage embeddedPixels(const QString &resource);

// The program's window icon, from its embedded picture. Made from the pixels: an icon made from
// a file name loads every image plugin to learn the file's format.
QIcon programIcon();
