// Seven-segment digits and colons for the match timer, from the program's own drawing of them
// (kit/seven_segment.cpp). Lit segments are flat fills of the exact display colour; unlit
// segments are left white.

#include "kit/seven_segment.h"

#include "artwork.h"
#include "painting.h"

namespace artwork {

void drawDigits(const QDir &timerDir) {
    const QSize size = sevenSegment::DigitFrame.toSize();
    for (int set = 0; set < 3; ++set) {
        for (int digit = 0; digit < 10; ++digit) {
            const QString name =
                QStringLiteral("digit-%1.png").arg(10 * set + digit, 2, 10, QLatin1Char('0'));
            paintPng(timerDir, name, size, palette::white, [&](QPainter &p) {
                sevenSegment::paintDigit(p, digit, sevenSegment::colourOf(set));
            });
        }
    }
}

void drawColons(const QDir &timerDir) {
    const QSize size = sevenSegment::ColonFrame.toSize();
    for (int set = 0; set < 3; ++set) {
        paintPng(timerDir, QStringLiteral("colon-%1.png").arg(set), size, palette::white,
                 [&](QPainter &p) { sevenSegment::paintColon(p, sevenSegment::colourOf(set)); });
    }
}

} // namespace artwork
