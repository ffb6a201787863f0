// Seven-segment digits and colons for the match timer, drawn by the same routine as the
// timer window draws them (drawing/seven_segment.cpp). The program does not embed these pictures:
// they are the reference for that routine, so a change to the shapes shows in the tree check.

#include "drawing/seven_segment.h"

#include "artwork.h"
#include "painting.h"

namespace artwork {

void drawDigits(const QDir &timerDir) {
    for (int set = 0; set < 3; ++set) {
        for (int digit = 0; digit < 10; ++digit) {
            const QString name =
                QStringLiteral("digit-%1.png").arg(10 * set + digit, 2, 10, QLatin1Char('0'));
            paintPicture(timerDir, name, sevenSegment::DigitSize, palette::white, [&](QPainter &p) {
                sevenSegment::paintDigit(p, digit, sevenSegment::displayColour(set));
            });
        }
    }
}

void drawColons(const QDir &timerDir) {
    for (int set = 0; set < 3; ++set) {
        paintPicture(timerDir, QStringLiteral("colon-%1.png").arg(set), sevenSegment::ColonSize,
                     palette::white, [&](QPainter &p) {
                         sevenSegment::paintColon(p, sevenSegment::displayColour(set));
                     });
    }
}

} // namespace artwork
