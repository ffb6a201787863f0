// The projector clock.
#include "timer/projector.h"

#include "kit/seven_segment.h"
#include "kit/twips.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

namespace {

// The timer window's clock boxes, as laid out there: minutes, tens and units stretch their
// digit to the box; the colon shows at its natural size from the top-left corner.
const QRectF DigitBoxes[3] = {twips::toPixels({240, 240, 3255, 6840}),
                              twips::toPixels({4800, 240, 3255, 6840}),
                              twips::toPixels({8400, 240, 3255, 6840})};
const QRectF ColonBox(QPointF(twips::toPixels(3720), twips::toPixels(120)),
                      sevenSegment::ColonFrame);
const char *const ColourNames[] = {"red", "orange", "green"};

} // namespace

ProjectorClock::ProjectorClock(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("ProjectorClock"));
    setWindowTitle(QStringLiteral("Orvex Projector Clock"));
    setWindowIcon(QIcon(QStringLiteral(":/calculator/icon.png")));
    setMinimumSize(320, 200);
    resize(960, 600);
    // Every pixel is painted each time: no background to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    describe();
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
    const auto digit = [this](int box) { return m_view.digits[box] % 10; };
    const QLatin1String colour(ColourNames[m_view.digits[1] / 10]);
    if (!m_view.digitShown[0] && !m_view.digitShown[2])
        setAccessibleName(QStringLiteral("Pre-start count %1, %2").arg(digit(1)).arg(colour));
    else
        setAccessibleName(
            QStringLiteral("%1:%2%3, %4").arg(digit(0)).arg(digit(1)).arg(digit(2)).arg(colour));
}

void ProjectorClock::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF design = designArea();
    const QRectF area = clockArea();
    painter.translate(area.topLeft());
    painter.scale(area.width() / design.width(), area.height() / design.height());
    painter.translate(-design.topLeft());

    const auto drawIn = [&painter](const QRectF &box, const QSizeF &frame, auto &&draw) {
        painter.save();
        painter.translate(box.topLeft());
        painter.scale(box.width() / frame.width(), box.height() / frame.height());
        draw();
        painter.restore();
    };
    for (int b = 0; b < 3; ++b) {
        if (!m_view.digitShown[b])
            continue;
        const int picture = m_view.digits[b];
        drawIn(DigitBoxes[b], sevenSegment::DigitFrame, [&] {
            sevenSegment::paintDigit(painter, picture % 10, sevenSegment::colourOf(picture / 10));
        });
    }
    if (m_view.colonShown)
        drawIn(ColonBox, sevenSegment::ColonFrame, [&] {
            sevenSegment::paintColon(painter, sevenSegment::colourOf(m_view.colonColour));
        });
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
