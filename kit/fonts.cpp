// The fonts of the two windows.
#include "kit/fonts.h"

#include <QStringList>

namespace fonts {

QFont song(qreal points, QFont::Weight weight) {
    QFont font;
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                      QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")});
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont windowDefault() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(7);
    return font;
}

} // namespace fonts
