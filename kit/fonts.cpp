// The fonts of the two windows.
#include "kit/fonts.h"

#include "platform/font_configuration.h"

#include <QFontDatabase>
#include <QStringList>

namespace fonts {

namespace {

// The first family of a list that the system has (the whole list if it has none): asking for a
// family the system lacks sets the font database searching the system's fallbacks for it, about
// a millisecond for each font, before it tries the next family of the list; and a font that
// names more than one family has the system's fallbacks sorted for it as soon as it is loaded,
// not only once a character is missing from it (one sort of every font the system has). The
// families are compared by name, not through the system's aliases, which cost as much to
// resolve.
QStringList installed(const QStringList &families) {
    fontConfiguration::waitUntilRead();
    const QStringList system = QFontDatabase::families();
    for (const QString &family : families)
        if (system.contains(family, Qt::CaseInsensitive))
            return {family};
    return families;
}

} // namespace

void startReadingConfiguration() {
    fontConfiguration::startReading();
}

void waitForConfiguration() {
    fontConfiguration::waitUntilRead();
}

QFont song(qreal points, QFont::Weight weight) {
    QFont font;
    static const QStringList families =
        installed({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                   QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")});
    font.setFamilies(families);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont windowDefault() {
    QFont font;
    static const QStringList families =
        installed({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    font.setFamilies(families);
    font.setPointSizeF(7);
    return font;
}

} // namespace fonts
