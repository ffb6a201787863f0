// How text the user typed is quoted inside a message.
#include "core/typed_text.h"

#include <QList>
#include <algorithm>

namespace {

// Longer texts would make a message box wider than the screen.
constexpr qsizetype LongestShown = 60;

QString visible(char32_t c) {
    if (c < 0x20)
        return QString(QChar(char16_t(0x2400 + c))); // U+2400..U+241F, the control pictures
    if (c == 0x7f)
        return QString(QChar(char16_t(0x2421)));
    const QChar::Category category = QChar::category(c);
    const bool invisible =
        category == QChar::Other_Control || category == QChar::Other_Format ||
        category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
        category == QChar::Other_Surrogate || category == QChar::Other_NotAssigned;
    if (invisible)
        return QStringLiteral("<U+%1>").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    return QString::fromUcs4(&c, 1);
}

QString visibleRange(const QList<uint> &characters, qsizetype from, qsizetype to) {
    QString shown;
    for (qsizetype i = from; i < to; ++i)
        shown += visible(characters[i]);
    return shown;
}

// A path's start and end, and how many characters of each a long one keeps.
constexpr qsizetype PathStartShown = 40;
constexpr qsizetype PathEndShown = 80;

} // namespace

QString quotedAsTyped(const QString &text) {
    const QList<uint> characters = text.toUcs4();
    const qsizetype count = std::min<qsizetype>(characters.size(), LongestShown);
    const QString shown = visibleRange(characters, 0, count);
    if (characters.size() > LongestShown)
        return QStringLiteral("\"%1…\" (%2 characters)")
            .arg(shown, QString::number(characters.size()));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QString quotedPath(const QString &path) {
    const QList<uint> characters = path.toUcs4();
    const qsizetype n = characters.size();
    if (n <= PathStartShown + PathEndShown)
        return QLatin1Char('"') + visibleRange(characters, 0, n) + QLatin1Char('"');
    return QStringLiteral("\"%1…%2\" (%3 characters)")
        .arg(visibleRange(characters, 0, PathStartShown),
             visibleRange(characters, n - PathEndShown, n), QString::number(n));
}
