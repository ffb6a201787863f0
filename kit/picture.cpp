// Pictures as shared objects: pixels, patched pixels and drawings.
#include "kit/picture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QResource>
#include <atomic>
#include <cctype>

struct Picture::Content {
    qint64 key = nextKey++;
    QImage pixels; // the whole picture, or the base under the patch
    QImage patch;
    QPointF patchAt;
    QSizeF naturalSize; // of a drawing
    Shapes shapes;

    static inline std::atomic<qint64> nextKey = 1;
};

Picture::Picture(std::shared_ptr<const Content> content)
    : m_content(std::move(content)) {}

Picture::Picture(const QImage &pixels) {
    if (pixels.isNull())
        return;
    auto content = std::make_shared<Content>();
    content->pixels = pixels;
    m_content = std::move(content);
}

Picture Picture::patched(const Picture &base, const QImage &patch, QPointF at) {
    auto content = std::make_shared<Content>();
    if (base.m_content)
        content->pixels = base.m_content->pixels;
    content->patch = patch;
    content->patchAt = at;
    return Picture(std::move(content));
}

Picture Picture::drawing(QSizeF naturalSize, Shapes shapes) {
    auto content = std::make_shared<Content>();
    content->naturalSize = naturalSize;
    content->shapes = std::move(shapes);
    return Picture(std::move(content));
}

QSizeF Picture::deviceIndependentSize() const {
    if (!m_content)
        return {};
    return m_content->shapes ? m_content->naturalSize : m_content->pixels.deviceIndependentSize();
}

qreal Picture::devicePixelRatio() const {
    return m_content && !m_content->shapes ? m_content->pixels.devicePixelRatio() : 1.0;
}

qint64 Picture::cacheKey() const {
    return m_content ? m_content->key : 0;
}

void Picture::paint(QPainter &painter, const QRectF &target) const {
    if (!m_content)
        return;
    const QSizeF natural = deviceIndependentSize();
    if (m_content->shapes) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(target.topLeft());
        painter.scale(target.width() / natural.width(), target.height() / natural.height());
        m_content->shapes(painter);
        painter.restore();
        return;
    }
    if (target.size() == natural) {
        painter.drawImage(target.topLeft(), m_content->pixels);
        if (!m_content->patch.isNull())
            painter.drawImage(target.topLeft() + m_content->patchAt, m_content->patch);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_content->pixels);
    if (!m_content->patch.isNull()) {
        const qreal sx = target.width() / natural.width();
        const qreal sy = target.height() / natural.height();
        const QSizeF size = m_content->patch.deviceIndependentSize();
        painter.drawImage(QRectF(target.x() + m_content->patchAt.x() * sx,
                                 target.y() + m_content->patchAt.y() * sy, size.width() * sx,
                                 size.height() * sy),
                          m_content->patch);
    }
    painter.restore();
}

namespace {

// Reads the next decimal number of a PPM header, after whitespace.
int headerNumber(const uchar *&at, const uchar *end) {
    while (at < end && std::isspace(*at))
        ++at;
    int value = 0;
    const uchar *start = at;
    while (at < end && *at >= '0' && *at <= '9' && value < 1 << 16)
        value = 10 * value + (*at++ - '0');
    return at == start ? -1 : value;
}

// A binary PPM stored uncompressed, as the pixels where they lie; null if it is not one.
QImage inPlace(const QResource &file) {
    if (file.compressionAlgorithm() != QResource::NoCompression || file.size() < 2 ||
        file.data()[0] != 'P' || file.data()[1] != '6')
        return {};
    // The header: "P6", width, height and the largest sample value, each after whitespace,
    // then one whitespace character and the rows of red, green and blue bytes.
    const uchar *at = file.data() + 2;
    const uchar *end = file.data() + file.size();
    const int width = headerNumber(at, end);
    const int height = headerNumber(at, end);
    const int largest = headerNumber(at, end);
    if (width <= 0 || height <= 0 || largest != 255 || end - at <= 3LL * width * height)
        return {};
    return QImage(at + 1, width, height, 3 * width, QImage::Format_RGB888);
}

} // namespace

QImage embeddedPixels(const QString &resource) {
    // On a screen of more than one device pixel per logical pixel, the picture drawn at twice
    // the size keeps edges sharp; it covers the same logical size.
    QResource file(resource);
    qreal ratio = 1.0;
    if (qApp->devicePixelRatio() > 1.0) {
        QString doubled = resource;
        doubled.insert(resource.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        if (QResource sharp(doubled); sharp.isValid()) {
            file.setFileName(doubled);
            ratio = 2.0;
        }
    }
    QImage image = inPlace(file);
    if (image.isNull()) {
        // Read as the format its suffix names: guessing would load every image plugin.
        QByteArray bytes = file.uncompressedData();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, QFileInfo(resource).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
        // Blended as the screen blends, once here rather than at every paint.
        if (image.hasAlphaChannel())
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    image.setDevicePixelRatio(ratio);
    return image;
}

QIcon programIcon() {
    return QIcon(QPixmap::fromImage(embeddedPixels(QStringLiteral(":/calculator/icon.png"))));
}
