// The season emblem shown as the calculator's icon, and the maker's logo.

#include "artwork.h"
#include "painting.h"

#include <QFile>
#include <QMap>
#include <QRadialGradient>
#include <QtEndian>
#include <stdexcept>

namespace artwork {
namespace {

constexpr QSize kIconSize(48, 48);
const QPointF kIconCentre(24, 24);
constexpr qreal kBadgeRadius = 23;
constexpr int kGearTeeth = 10;
constexpr qreal kGearOuterRadius = 17;
constexpr qreal kGearRootRadius = 13.5;
constexpr qreal kGearHoleRadius = 10;
const QColor kBadgeLight{0xff, 0xc1, 0x3b};
const QColor kBadgeDark{0xe0, 0x5a, 0x16};
const QColor kGearColour{0x7a, 0x2e, 0x12};
const QColor kFaceColour{0xff, 0xf4, 0xdc};

QPainterPath gearPath(const QPointF &centre) {
    // Each tooth takes half of its pitch at the outer radius.
    const qreal pitch = 360.0 / kGearTeeth;
    QPolygonF outline;
    for (int tooth = 0; tooth < kGearTeeth; ++tooth) {
        const qreal start = tooth * pitch + 90;
        outline << polarPoint(centre, kGearRootRadius, start - pitch * 0.3)
                << polarPoint(centre, kGearOuterRadius, start - pitch * 0.18)
                << polarPoint(centre, kGearOuterRadius, start + pitch * 0.18)
                << polarPoint(centre, kGearRootRadius, start + pitch * 0.3);
    }
    QPainterPath gear;
    gear.addPolygon(outline);
    gear.closeSubpath();
    return gear.subtracted(ellipsePath(centre, kGearHoleRadius, kGearHoleRadius));
}

// A small robot head looking out of the gear's hole.
void drawRobotHead(QPainter &p, const QPointF &centre) {
    const QRectF head(centre.x() - 6, centre.y() - 3, 12, 9);
    p.setPen(QPen(kGearColour, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(centre.x(), head.top()), QPointF(centre.x(), head.top() - 3.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kGearColour);
    p.drawEllipse(QPointF(centre.x(), head.top() - 4.5), 1.8, 1.8);
    p.drawRoundedRect(head, 2.5, 2.5);
    p.setBrush(kBadgeLight);
    for (const qreal dx : {-2.8, 2.8})
        p.drawEllipse(QPointF(centre.x() + dx, head.top() + 3.5), 1.6, 1.6);
}

void paintIcon(QPainter &p) {
    QRadialGradient glow(kIconCentre + QPointF(-6, -8), kBadgeRadius * 1.6);
    glow.setColorAt(0, kBadgeLight);
    glow.setColorAt(1, kBadgeDark);
    p.setPen(QPen(kGearColour, 1.5));
    p.setBrush(glow);
    p.drawEllipse(kIconCentre, kBadgeRadius, kBadgeRadius);

    p.setPen(Qt::NoPen);
    p.setBrush(kFaceColour);
    p.drawEllipse(kIconCentre, kGearHoleRadius, kGearHoleRadius);
    p.setBrush(kGearColour);
    p.drawPath(gearPath(kIconCentre));
    drawRobotHead(p, kIconCentre + QPointF(0, 1));
}

constexpr QSize kLogoSize(888, 206);
constexpr QSize kLogoShownSize(241, 49);
const QRectF kLogoNameBox(64, 28, 760, 104);
const QRectF kLogoSubtitleBox(64, 156, 760, 26);
constexpr qreal kLogoRuleY = 144;
constexpr qreal kLogoRuleWidth = 3;

QPainterPath textPath(const QString &text, const QFont &font) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    return path;
}

// Scales `path` to fit `box` keeping its proportions and centres it there.
QPainterPath fittedPath(const QPainterPath &path, const QRectF &box) {
    const QRectF bounds = path.boundingRect();
    const qreal scale = qMin(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform transform;
    transform.translate(box.center().x(), box.center().y());
    transform.scale(scale, scale);
    transform.translate(-bounds.center().x(), -bounds.center().y());
    return transform.map(path);
}

void paintLogo(QPainter &p) {
    QFont nameFont = artFont(200, true);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, 14);
    QFont subtitleFont = artFont(200, true);
    subtitleFont.setLetterSpacing(QFont::AbsoluteSpacing, 90);

    p.setPen(Qt::NoPen);
    p.setBrush(palette::white);
    const QPainterPath name =
        fittedPath(textPath(QStringLiteral("VANTREL"), nameFont), kLogoNameBox);
    p.drawPath(name);
    const QRectF nameBounds = name.boundingRect();
    p.drawRect(QRectF(nameBounds.left(), kLogoRuleY - kLogoRuleWidth / 2, nameBounds.width(),
                      kLogoRuleWidth));
    p.drawPath(fittedPath(textPath(QStringLiteral("ROBOTICS"), subtitleFont),
                          QRectF(nameBounds.left(), kLogoSubtitleBox.top(), nameBounds.width(),
                                 kLogoSubtitleBox.height())));
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

template <typename T> void appendLittleEndian(QByteArray &bytes, T value) {
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

template <typename T> void appendBigEndian(QByteArray &bytes, T value) {
    char raw[sizeof(T)];
    qToBigEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

// The icon of the program's file on Windows: an icon directory whose every image is one of the
// desktop PNGs, as they are (Windows reads PNG images in icon files).
QByteArray windowsIcon(const QMap<int, QByteArray> &pngs) {
    QByteArray ico;
    appendLittleEndian<quint16>(ico, 0); // reserved
    appendLittleEndian<quint16>(ico, 1); // an icon, not a cursor
    appendLittleEndian<quint16>(ico, quint16(pngs.size()));
    quint32 offset = quint32(6 + 16 * pngs.size());
    for (auto it = pngs.cbegin(); it != pngs.cend(); ++it) {
        const char side = char(it.key() >= 256 ? 0 : it.key()); // 0 stands for 256
        ico.append(side).append(side);
        ico.append(char(0)).append(char(0));  // no palette, reserved
        appendLittleEndian<quint16>(ico, 1);  // colour planes
        appendLittleEndian<quint16>(ico, 32); // bits per pixel
        appendLittleEndian<quint32>(ico, quint32(it.value().size()));
        appendLittleEndian<quint32>(ico, offset);
        offset += quint32(it.value().size());
    }
    for (const QByteArray &png : pngs)
        ico.append(png);
    return ico;
}

// The icon of the application bundle on macOS: the PNGs under the element types that take a
// PNG of their size, those of twice the density included.
QByteArray appleIcon(const QMap<int, QByteArray> &pngs) {
    const struct {
        const char *type;
        int pixels;
    } elements[] = {{"icp4", 16},  {"icp5", 32}, {"icp6", 64}, {"ic07", 128},
                    {"ic08", 256}, {"ic11", 32}, {"ic12", 64}, {"ic13", 256}};
    QByteArray body;
    for (const auto &element : elements) {
        const QByteArray &png = pngs.value(element.pixels);
        body.append(element.type, 4);
        appendBigEndian<quint32>(body, quint32(8 + png.size()));
        body.append(png);
    }
    QByteArray icns("icns");
    appendBigEndian<quint32>(icns, quint32(8 + body.size()));
    return icns + body;
}

} // namespace

void drawSeasonIcon(const QDir &calculatorDir) {
    paintPicture(calculatorDir, QStringLiteral("icon.png"), kIconSize, Qt::transparent, paintIcon);
}

void drawDesktopIcons(const QDir &iconsDir, const QString &appId) {
    // Drawn afresh at each size rather than scaled from a picture, so that every size is sharp.
    QMap<int, QByteArray> pngs;
    for (const int pixels : {16, 24, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(pixels).arg(appId);
        paintScaledPng(iconsDir, name, kIconSize, qreal(pixels) / kIconSize.width(),
                       Qt::transparent, paintIcon);
        pngs.insert(pixels, readFile(iconsDir.filePath(name)));
    }
    writeFile(iconsDir.filePath(appId + QStringLiteral(".ico")), windowsIcon(pngs));
    writeFile(iconsDir.filePath(appId + QStringLiteral(".icns")), appleIcon(pngs));
}

void drawLogo(const QDir &assetsDir) {
    // Written as the windows show it, in their 241 x 49 logo boxes: the program has nothing
    // to decode or scale.
    paintPicture(assetsDir, QStringLiteral("logo.ppm"), kLogoSize, QColor(Qt::black), paintLogo,
                 kLogoShownSize);
}

} // namespace artwork
