// The beam dial: a half-circle scale over a pivot, with a red beam drawn at
// each of the 49 scale positions. The program assembles each frame from the
// bare scale and a small patch of that frame (calculator/dial_frames.h), so this
// writes the scale as a picture and, per position, the patch of the full frame
// that holds the beam, uncompressed (PPM) so that it is ready at once.

#include "artwork.h"
#include "calculator/dial_frames.h"
#include "painting.h"

#include <stdexcept>

namespace artwork {
namespace {

constexpr QSize kDialSize = dialFrames::FrameSize;
constexpr QPointF kPivot = dialFrames::Pivot;

constexpr int kPositionCount = 49;
constexpr qreal kDegreesPerPosition = dialFrames::DegreesPerPosition;
constexpr int kPositionsPerNumber = 6;
// Dots from this position on (the left part of the scale) are red.
constexpr int kFirstRedPosition = 31;

// Radii, measured from the pivot.
constexpr qreal kArcRadius = 110;
constexpr qreal kMinorTickEnd = 115;
constexpr qreal kMajorTickEnd = 120;
constexpr qreal kNumberRadius = 128;
constexpr qreal kSmallLabelRadius = 103;
constexpr qreal kDotRadius = 94;
constexpr qreal kBeamLength = 86;

constexpr qreal kNumberPixelSize = 12;
constexpr qreal kSmallLabelPixelSize = 7;
constexpr qreal kDotDiameter = 4.2;
constexpr qreal kBeamWidth = 9;
constexpr qreal kBeamTail = 4; // how far the beam reaches behind the pivot
constexpr qreal kHoleDiameter = 3.6;
constexpr int kHoleCount = 5;
constexpr qreal kFirstHole = 20;
constexpr qreal kHoleSpacing = 14;
constexpr qreal kHubRadius = 6;

const QColor kScaleColour{0x33, 0x33, 0x33};
const QColor kSmallLabelColour{0x77, 0x77, 0x77};
const QColor kGreenDot{0x2e, 0x9d, 0x3a};
const QColor kRedDot{0xd6, 0x28, 0x28};
const QColor kBeamColour{0xd8, 0x25, 0x1d};

qreal positionAngle(int position) {
    return position * kDegreesPerPosition;
}

void drawCentredText(QPainter &p, const QPointF &centre, const QString &text) {
    const QRectF box(centre.x() - 20, centre.y() - 20, 40, 40);
    p.drawText(box, Qt::AlignCenter, text);
}

void drawScale(QPainter &p) {
    p.setPen(QPen(kScaleColour, 1.2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF arcBox(kPivot.x() - kArcRadius, kPivot.y() - kArcRadius, 2 * kArcRadius,
                        2 * kArcRadius);
    p.drawArc(arcBox, 0, 180 * 16);

    for (int position = 0; position < kPositionCount; ++position) {
        const bool major = position % kPositionsPerNumber == 0;
        const qreal angle = positionAngle(position);
        p.setPen(QPen(kScaleColour, major ? 2.0 : 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(polarPoint(kPivot, kArcRadius, angle),
                   polarPoint(kPivot, major ? kMajorTickEnd : kMinorTickEnd, angle));
    }
}

void drawLabels(QPainter &p) {
    p.setPen(kScaleColour);
    p.setFont(artFont(kNumberPixelSize, true));
    for (int position = 0; position < kPositionCount; position += kPositionsPerNumber) {
        const int number = position / kPositionsPerNumber + 1;
        drawCentredText(p, polarPoint(kPivot, kNumberRadius, positionAngle(position)),
                        QString::number(number));
    }

    // Between two numbers the steps count up from the lower one.
    p.setPen(kSmallLabelColour);
    p.setFont(artFont(kSmallLabelPixelSize, false));
    for (int position = 0; position < kPositionCount; ++position) {
        const int step = position % kPositionsPerNumber;
        if (step != 0) {
            drawCentredText(p, polarPoint(kPivot, kSmallLabelRadius, positionAngle(position)),
                            QString::number(step));
        }
    }
}

void drawDots(QPainter &p) {
    p.setPen(Qt::NoPen);
    for (int position = 0; position < kPositionCount; ++position) {
        p.setBrush(position >= kFirstRedPosition ? kRedDot : kGreenDot);
        p.drawEllipse(polarPoint(kPivot, kDotRadius, positionAngle(position)), kDotDiameter / 2,
                      kDotDiameter / 2);
    }
}

void drawBeam(QPainter &p, qreal angle) {
    p.save();
    p.translate(kPivot);
    p.rotate(-angle);
    const qreal half = kBeamWidth / 2;
    drawOutlined(p, rectPath(QRectF(-kBeamTail, -half, kBeamLength + kBeamTail, kBeamWidth), half),
                 kBeamColour, 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::white);
    for (int hole = 0; hole < kHoleCount; ++hole) {
        p.drawEllipse(QPointF(kFirstHole + hole * kHoleSpacing, 0), kHoleDiameter / 2,
                      kHoleDiameter / 2);
    }
    p.restore();
    drawOutlined(p, ellipsePath(kPivot, kHubRadius, kHubRadius), palette::slate, 1.0);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::grey);
    p.drawEllipse(kPivot, kHubRadius / 3, kHubRadius / 3);
}

void paintBareScale(QPainter &p) {
    drawScale(p);
    drawLabels(p);
    drawDots(p);
}

} // namespace

void drawBeamDial(const QDir &calculatorDir) {
    paintPicture(calculatorDir, QStringLiteral("dial.ppm"), kDialSize, palette::white,
                 paintBareScale);
    for (const qreal scale : {1.0, 2.0}) {
        const QImage bare = render(kDialSize, scale, palette::white, paintBareScale);
        for (int frame = 0; frame < kPositionCount; ++frame) {
            const QImage full = render(kDialSize, scale, palette::white, [&](QPainter &p) {
                paintBareScale(p);
                drawBeam(p, positionAngle(frame));
            });
            const QRect area = dialFrames::beamArea(frame);
            const QRect patch(area.topLeft() * scale, area.size() * scale);
            // The program shows the bare scale wherever the patch does not reach.
            for (int y = 0; y < full.height(); ++y)
                for (int x = 0; x < full.width(); ++x)
                    if (!patch.contains(x, y) && full.pixel(x, y) != bare.pixel(x, y))
                        throw std::runtime_error("the beam of frame " + std::to_string(frame) +
                                                 " reaches outside its patch");
            const QString name = QStringLiteral("beam-%1%2.ppm")
                                     .arg(frame, 2, 10, QLatin1Char('0'))
                                     .arg(scale > 1 ? QStringLiteral("@2x") : QString());
            const QString path = calculatorDir.filePath(name);
            if (!full.copy(patch).save(path, "PPM"))
                throw std::runtime_error("cannot write " + path.toStdString());
        }
    }
}

} // namespace artwork
