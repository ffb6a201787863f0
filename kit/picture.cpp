// Pictures as shared objects: pixels, patched pixels and drawings.
#include "kit/picture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRectF>
#include <QResource>
#include <atomic>
#include <cctype>

struct Picture::Content {
    qint64 key = nextKey++;
    QPixmap pixels; // the whole picture, or the base under the patch
    QImage patch;
    QPointF patchAt;
    QSizeF naturalSize; // of a drawing
    Shapes shapes;

    static inline std::atomic<qint64> nextKey = 1;
};

Picture::Picture(std::shared_ptr<const Content> content)
    : m_content(std::move(content)) {}

Picture::Picture(const QPixmap &pixels) {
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
        painter.drawPixmap(target.topLeft(), m_content->pixels);
        if (!m_content->patch.isNull())
            painter.drawImage(target.topLeft() + m_content->patchAt, m_content->patch);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_content->pixels, QRectF());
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

} // namespace

QImage pixelsInPlace(const QString &resource) {
    const qreal density = qApp->devicePixelRatio() > 1.0 ? 2.0 : 1.0;
    QResource file(resource);
    if (density > 1.0) {
        QString doubled = resource;
        doubled.insert(resource.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        if (QResource sharp(doubled); sharp.isValid())
            file.setFileName(doubled);
    }
    const qreal ratio = file.fileName() == resource ? 1.0 : density;
    QImage image;
    if (file.compressionAlgorithm() == QResource::NoCompression && file.size() > 2 &&
        file.data()[0] == 'P' && file.data()[1] == '6') {
        // The header: "P6", width, height and the largest sample value, each after whitespace,
        // then one whitespace character and the rows of red, green and blue bytes.
        const uchar *at = file.data() + 2;
        const uchar *end = file.data() + file.size();
        const int width = headerNumber(at, end);
        const int height = headerNumber(at, end);
        const int largest = headerNumber(at, end);
        if (width > 0 && height > 0 && largest == 255 && end - at > 3LL * width * height)
            image = QImage(at + 1, width, height, 3 * width, QImage::Format_RGB888);
    }
    if (image.isNull()) // not stored as expected: decode a copy instead
        image = QImage::fromData(file.uncompressedData(), "PPM");
    image.setDevicePixelRatio(ratio);
    return image;
}
