// Ball pictures and the ball rack they are laid on.

#include "artwork.h"
#include "painting.h"

#include <QLineF>
#include <array>

namespace artwork {
namespace {

constexpr QSize kBallSize(66, 66);
constexpr qreal kBallMargin = 2;
constexpr qreal kBallRim = 5;
constexpr qreal kEmptyCrossWidth = 3;

void paintBall(QPainter &p, const QColor &fill, bool highlight) {
    const QPointF centre(kBallSize.width() / 2.0, kBallSize.height() / 2.0);
    drawBall(p, centre, kBallSize.width() / 2.0 - kBallMargin, fill, kBallRim, highlight);
}

// The empty ball: white, crossed out.
void paintEmptyBall(QPainter &p) {
    paintBall(p, palette::white, false);
    const QPointF centre(kBallSize.width() / 2.0, kBallSize.height() / 2.0);
    const qreal inner = kBallSize.width() / 2.0 - kBallMargin - kBallRim;
    p.setPen(QPen(palette::ink, kEmptyCrossWidth, Qt::SolidLine, Qt::FlatCap));
    for (const qreal angle : {45.0, 135.0}) {
        p.drawLine(polarPoint(centre, inner, angle), polarPoint(centre, inner, angle + 180));
    }
}

// The rack. Balls of kRackBallDiameter are laid on it later at fixed places
// (top-left corners of their boxes, relative to the rack picture); the ramps
// are drawn to carry exactly those balls.
constexpr QSize kRackSize(270, 71);
constexpr qreal kRackBallDiameter = 33;
const QPointF kCentreBall(118, 32);
// Left ramp, from the centre outwards; the right ramp mirrors it.
const std::array<QPointF, 3> kLeftRampBalls{QPointF(86, 7), QPointF(54, -6), QPointF(22, -19)};

constexpr qreal kRampThickness = 6;
constexpr qreal kNotchClearance = 0.5;
constexpr qreal kRackEndX = 5; // outer ends of the ramps
constexpr qreal kPostWidth = 7;
constexpr qreal kMiddlePostX = 62;     // left edge of the left middle post
constexpr qreal kCradleHalfWidth = 27; // the block around the notch
constexpr qreal kBaseTop = 64;
constexpr qreal kBaseBottom = 70;
const QColor kRackColour{0x6b, 0x55, 0x44};
const QColor kRackOutline{0x3b, 0x2e, 0x25};

QPointF ballCentre(const QPointF &topLeft) {
    return topLeft + QPointF(kRackBallDiameter / 2, kRackBallDiameter / 2);
}

// The rack's left half: everything below the line on which the ramp balls
// rest, cut to the ramp band, posts, the block around the notch and the base.
QPainterPath leftRackHalf() {
    const QPointF inner = ballCentre(kLeftRampBalls.front());
    const QPointF outer = ballCentre(kLeftRampBalls.back());
    const QLineF centres(outer, inner);
    // The surface touching each ball from below, one radius from the centres.
    const QPointF normal =
        QPointF(-centres.unitVector().dy(), centres.unitVector().dx()) * (kRackBallDiameter / 2);
    const QLineF surface(outer + normal, inner + normal);
    const qreal middle = kRackSize.width() / 2.0;
    auto surfaceY = [&](qreal x) {
        return surface.y1() + (x - surface.x1()) * surface.dy() / surface.dx();
    };

    const QPointF endTop(kRackEndX, surfaceY(kRackEndX));
    const QPointF middleTop(middle, surfaceY(middle));
    const QPointF down(0, kRampThickness);
    const QPainterPath ramp = polygonPath({endTop, middleTop, middleTop + down, endTop + down});

    const QPainterPath underSurface = polygonPath(
        {endTop, middleTop, QPointF(middle, kBaseBottom), QPointF(kRackEndX, kBaseBottom)});
    auto column = [&](qreal left, qreal width) {
        return underSurface.intersected(rectPath(QRectF(left, 0, width, kRackSize.height())));
    };

    QPainterPath half = ramp;
    // The outer posts reach up to the top edge and stop the outer balls.
    half = half.united(rectPath(QRectF(kRackEndX, 0, kPostWidth, kBaseBottom)));
    half = half.united(column(kMiddlePostX, kPostWidth));
    half = half.united(column(middle - kCradleHalfWidth, kCradleHalfWidth + 1));
    half = half.united(
        rectPath(QRectF(kRackEndX - 3, kBaseTop, middle - kRackEndX + 4, kBaseBottom - kBaseTop)));
    return half;
}

QPainterPath rackShape() {
    const QPainterPath left = leftRackHalf();
    const QPainterPath right = QTransform(-1, 0, 0, 1, kRackSize.width(), 0).map(left);
    const qreal notchRadius = kRackBallDiameter / 2 + kNotchClearance;
    return left.united(right).subtracted(
        ellipsePath(ballCentre(kCentreBall), notchRadius, notchRadius));
}

void paintRack(QPainter &p) {
    p.setPen(QPen(kRackOutline, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kRackColour);
    p.drawPath(rackShape().simplified());
}

} // namespace

void drawBallPictures(const QDir &calculatorDir) {
    struct Ball {
        const char *name;
        QColor fill;
    };
    const std::array<Ball, 3> colouredBalls{Ball{"ball-0.png", palette::ballBlue},
                                            Ball{"ball-1.png", palette::ballRed},
                                            Ball{"ball-2.png", palette::ballYellow}};
    for (const Ball &ball : colouredBalls) {
        paintPicture(calculatorDir, QString::fromLatin1(ball.name), kBallSize, Qt::transparent,
                     [&](QPainter &p) { paintBall(p, ball.fill, true); });
    }
    paintPicture(calculatorDir, QStringLiteral("ball-3.png"), kBallSize, Qt::transparent,
                 paintEmptyBall);
}

void drawBallRack(const QDir &calculatorDir) {
    paintPicture(calculatorDir, QStringLiteral("rack.ppm"), kRackSize, palette::white, paintRack);
}

} // namespace artwork
