// Background colours of controls: how the windows set them and how the rules read them back.
#pragma once

#include <QRgb>

class QWidget;

namespace colours {

// Background colour of a widget, as the rules compare it.
QRgb background(const QWidget *widget);
void setBackground(QWidget *widget, QRgb colour);

} // namespace colours
