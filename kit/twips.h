// Positions and sizes of the layout are kept in twips, as designed: 15 twips to a pixel.
#pragma once

#include <QPointF>
#include <QRect>

namespace twips {

constexpr int PerPixel = 15;

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

// The one place where twips become logical pixels; values between two pixels round
// (the layout has no negative values).
constexpr int toPixels(int value) {
    return (value + PerPixel / 2) / PerPixel;
}

inline QRect toPixels(const Rect &r) {
    return QRect(toPixels(r.left), toPixels(r.top), toPixels(r.width), toPixels(r.height));
}

// Pointer positions travel the other way: logical pixels to single-precision twips.
inline float fromPixels(qreal pixels) {
    return static_cast<float>(pixels) * PerPixel;
}

} // namespace twips
