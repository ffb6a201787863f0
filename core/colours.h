// Colours the two windows and the rules share.
#pragma once

namespace colours {

// The layout of Qt's QRgb (0xAARRGGBB, the same type), without needing Qt's GUI module.
using Rgb = unsigned int;
constexpr Rgb rgb(unsigned red, unsigned green, unsigned blue) {
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

constexpr Rgb White = rgb(0xFF, 0xFF, 0xFF);
// The side labels: light blue marks the blue side, light red the red side.
constexpr Rgb LightBlue = rgb(0x80, 0x80, 0xFF);
constexpr Rgb LightRed = rgb(0xFF, 0x80, 0x80);
constexpr Rgb LightOrange = rgb(0xFF, 0xC0, 0x80);

} // namespace colours
