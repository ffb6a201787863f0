// Colours the two windows share.
#pragma once

#include <QColor>
#include <QRgb>

class QWidget;

namespace colours {

constexpr QRgb White = qRgb(0xFF, 0xFF, 0xFF);
// The side labels: light blue marks the blue side, light red the red side.
constexpr QRgb LightBlue = qRgb(0x80, 0x80, 0xFF);
constexpr QRgb LightRed = qRgb(0xFF, 0x80, 0x80);
constexpr QRgb LightOrange = qRgb(0xFF, 0xC0, 0x80);

// Background colour of a widget, as the rules compare it.
QRgb background(const QWidget *widget);
void setBackground(QWidget *widget, QRgb colour);

} // namespace colours
