// Pictures as shared objects: pixels, patched pixels and drawings.
#include "kit/picture.h"

#include <QPainter>
#include <QRectF>
#include <atomic>

struct Picture::Content {
    qint64 key = nextKey++;
    QPixmap pixels; // the whole picture, or the base under the patch
    QPixmap patch;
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

Picture Picture::patched(const Picture &base, const QPixmap &patch, QPointF at) {
    auto content = std::make_shared<Content>();
    if (base.m_content)
        content->pixels = base.m_content->pixels;
    content->patch = patch;
    content->patch.setDevicePixelRatio(content->pixels.devicePixelRatio());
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
            painter.drawPixmap(target.topLeft() + m_content->patchAt, m_content->patch);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, m_content->pixels, QRectF());
    if (!m_content->patch.isNull()) {
        const qreal sx = target.width() / natural.width();
        const qreal sy = target.height() / natural.height();
        const QSizeF size = m_content->patch.deviceIndependentSize();
        painter.drawPixmap(QRectF(target.x() + m_content->patchAt.x() * sx,
                                  target.y() + m_content->patchAt.y() * sy, size.width() * sx,
                                  size.height() * sy),
                           m_content->patch, QRectF());
    }
    painter.restore();
}
