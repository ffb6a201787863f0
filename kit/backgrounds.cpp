// Background colours of controls.
#include "kit/backgrounds.h"

#include <QWidget>

namespace colours {

QRgb background(const QWidget *widget) {
    return widget->palette().color(widget->backgroundRole()).rgb();
}

void setBackground(QWidget *widget, QRgb colour) {
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), QColor(colour));
    // Edit fields (the editable count boxes) paint their text area in the base colour.
    palette.setColor(QPalette::Base, QColor(colour));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace colours
