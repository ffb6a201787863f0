// The projector clock.
#include "timer/projector.h"

#include "drawing/seven_segment.h"
#include "kit/picture.h"
#include "kit/twips.h"
#include "platform/direct_fill.h"
#include "timer/clock_layout.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace {

// The timer window's clock boxes, in its logical pixels: minutes, tens and units stretch their
// digit to the box; the colon shows at its natural size from the top-left corner.
const QRectF DigitBoxes[3] = {twips::toPixels(clockLayout::DigitBoxes[0]),
                              twips::toPixels(clockLayout::DigitBoxes[1]),
                              twips::toPixels(clockLayout::DigitBoxes[2])};
const QRectF ColonBox(twips::toPixels(clockLayout::ColonBox).topLeft(),
                      QSizeF(sevenSegment::ColonSize));

} // namespace

ProjectorClock::ProjectorClock(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ProjectorClock"));
    setWindowTitle(QStringLiteral("Orvex Projector Clock"));
    setWindowIcon(programIcon());
    // Half the least size it opens at beside the window in use (LeastBeside), for a screen
    // with no more room beside that window.
    setMinimumSize(LeastBeside / 2);
    resize(960, 600);
    // Every pixel is painted each time: no background to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // It only shows: the keyboard stays with the window in use (the calculator or the timer)
    // until the user clicks the clock.
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_direct = DirectFill::forDisplay();
    if (m_direct)
        setAttribute(Qt::WA_PaintOnScreen);
    describe();
}

ProjectorClock::~ProjectorClock() = default;

QPaintEngine *ProjectorClock::paintEngine() const {
    return m_direct ? nullptr : QWidget::paintEngine();
}

QTransform ProjectorClock::frameToWindow(const QRectF &box, const QSizeF &frame) const {
    const QRectF design = designArea();
    const QRectF area = clockArea();
    const qreal scale = area.width() / design.width();
    QTransform transform;
    transform.translate(area.x(), area.y());
    transform.scale(scale, scale);
    transform.translate(box.x() - design.x(), box.y() - design.y());
    transform.scale(box.width() / frame.width(), box.height() / frame.height());
    return transform;
}

QRectF ProjectorClock::designArea() {
    QRectF area = ColonBox;
    for (const QRectF &box : DigitBoxes)
        area |= box;
    return area;
}

QRectF ProjectorClock::clockArea() const {
    const QRectF design = designArea();
    const qreal scale = std::min(width() / design.width(), height() / design.height());
    QRectF area(0, 0, design.width() * scale, design.height() * scale);
    area.moveCenter(QRectF(rect()).center());
    return area;
}

void ProjectorClock::showClock(const countdown::ClockView &view) {
    if (view == m_view)
        return;
    // Only the boxes whose content changed are painted again: on most ticks one or two digits
    // and the colon, a small part of a big screen.
    const QRectF design = designArea();
    const QRectF area = clockArea();
    const qreal scale = area.width() / design.width();
    const auto onScreen = [&](const QRectF &box) {
        return QRectF(area.topLeft() + (box.topLeft() - design.topLeft()) * scale,
                      box.size() * scale)
            .toAlignedRect()
            .adjusted(-1, -1, 1, 1);
    };
    QRegion changed;
    for (int b = 0; b < 3; ++b)
        if (view.digits[b] != m_view.digits[b] || view.digitShown[b] != m_view.digitShown[b])
            changed |= onScreen(DigitBoxes[b]);
    if (view.colonColour != m_view.colonColour || view.colonShown != m_view.colonShown)
        changed |= onScreen(ColonBox);
    m_view = view;
    describe();
    if (isVisible())
        repaint(changed);
}

void ProjectorClock::describe() {
    setAccessibleName(countdown::reading(m_view));
}

void ProjectorClock::paintEvent(QPaintEvent *event) {
    if (m_direct)
        paintDirectly(event->region());
    else
        paintWithQPainter(event->region());
}

void ProjectorClock::paintWithQPainter(const QRegion &region) {
    QPainter painter(this);
    painter.fillRect(region.boundingRect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int b = 0; b < 3; ++b) {
        if (!m_view.digitShown[b])
            continue;
        const int picture = m_view.digits[b];
        painter.setTransform(frameToWindow(DigitBoxes[b], QSizeF(sevenSegment::DigitSize)));
        sevenSegment::paintDigit(painter, picture % 10, sevenSegment::displayColour(picture / 10));
    }
    if (m_view.colonShown) {
        painter.setTransform(frameToWindow(ColonBox, QSizeF(sevenSegment::ColonSize)));
        sevenSegment::paintColon(painter, sevenSegment::displayColour(m_view.colonColour));
    }
}

void ProjectorClock::paintDirectly(const QRegion &region) {
    // Window pixels, which differ from Qt's units on a scaled screen.
    const qreal ratio = devicePixelRatioF();
    const auto device = [ratio](qreal v) { return qRound(v * ratio); };
    const auto deviceRect = [&](const QRectF &r) {
        return QRect(device(r.x()), device(r.y()), device(r.width()), device(r.height()));
    };
    QList<QRect> clip;
    for (const QRect &r : region)
        clip.append(deviceRect(r));
    m_direct->begin(winId(), clip);
    m_direct->setColour(Qt::white);
    m_direct->fillRects(clip);

    for (int b = 0; b < 3; ++b) {
        if (!m_view.digitShown[b])
            continue;
        const int picture = m_view.digits[b];
        m_direct->setColour(sevenSegment::displayColour(picture / 10));
        const QTransform toWindow = frameToWindow(DigitBoxes[b], QSizeF(sevenSegment::DigitSize));
        for (const QPolygonF &segment : sevenSegment::litSegments(picture % 10)) {
            QPolygon points;
            for (const QPointF &p : toWindow.map(segment))
                points.append(QPoint(device(p.x()), device(p.y())));
            m_direct->fillConvexPolygon(points);
        }
    }
    if (m_view.colonShown) {
        m_direct->setColour(sevenSegment::displayColour(m_view.colonColour));
        const QTransform toWindow = frameToWindow(ColonBox, QSizeF(sevenSegment::ColonSize));
        for (const QRectF &dot : sevenSegment::colonDots())
            m_direct->fillEllipse(deviceRect(toWindow.mapRect(dot)));
    }
    m_direct->end();
}

void ProjectorClock::waitUntilDrawn() {
    if (m_direct)
        m_direct->waitUntilDrawn();
}

void ProjectorClock::toggleFullScreen() {
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void ProjectorClock::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F11)
        toggleFullScreen();
    else if (event->key() == Qt::Key_Escape && isFullScreen())
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    else
        QWidget::keyPressEvent(event);
}

void ProjectorClock::mouseDoubleClickEvent(QMouseEvent *) {
    toggleFullScreen();
}
