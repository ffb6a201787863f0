// How the calculator assembles the 49 frames of the beam dial: the bare scale, and over it a
// small patch of pixels that holds the frame's beam and hub. tools/artwork cuts each patch from
// its full frame with this same area (and checks that nothing of the beam lies outside it).
#pragma once

#include <QLineF>
#include <QRect>
#include <QSize>

namespace dialFrames {

constexpr QSize FrameSize(270, 143);
constexpr QPointF Pivot(135, 135);
constexpr qreal DegreesPerPosition = 3.75;
// The beam reaches this far from the pivot at its frame's angle; no pixel of the beam or the
// hub lies farther than Margin from that line (antialiased edges included).
constexpr qreal Reach = 87;
constexpr qreal Margin = 8;

// The part of frame `position`, in the frame's pixels at its design size, that differs from
// the bare scale.
inline QRect beamArea(int position) {
    QLineF beam = QLineF::fromPolar(Reach, position * DegreesPerPosition);
    beam.translate(Pivot);
    const QRectF around =
        QRectF(beam.p1(), beam.p2()).normalized().adjusted(-Margin, -Margin, Margin, Margin);
    return around.toAlignedRect().intersected(QRect(QPoint(0, 0), FrameSize));
}

} // namespace dialFrames
