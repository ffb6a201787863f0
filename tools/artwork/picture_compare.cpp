// Comparing drawn pictures with committed ones as pixels, within the rounding of other machines.

#include "picture_compare.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>

namespace artwork {
namespace {

// How far two drawings of the same picture may lie apart. The tool draws in premultiplied ARGB
// and stores straight ARGB (PNG) or RGB (PPM). Another machine's rasteriser or maths library
// rounds the coverage or colour of a few antialiased pixels one level the other way: 4 to 8
// pixels of a ball or icon, one level off in one channel.
// - Alpha: within one level.
// - Colour as it shows, weighted by its alpha (c * a / 255, as drawn): storing straight colour
//   divides by the alpha, so at alpha 3 one level drawn is 85 levels stored, while multiplied
//   back each file lies within half a level of its drawing. One level of drawing plus half a
//   level for each file: within 2 levels.
// - Only a few pixels may differ at all: 2 % of a picture's pixels, and at least 10, as a 16 x 16
//   icon has only 256 pixels. A colour shifted by one level all over changes every pixel it
//   covers and fails on the count; a moved edge, a changed colour or a missing part changes some
//   pixel by far more than 2 levels and fails on that.
constexpr int kAlphaLevels = 1;
constexpr int kColourLevels = 2;
constexpr int kDifferingPercent = 2;
constexpr qsizetype kDifferingFloor = 10;

QString levels(double value) {
    return QString::number(value, 'f', 1);
}

// One element of an icon container: a picture and what kind of element holds it.
struct Element {
    QString name;    // as a failure line names it
    QByteArray kind; // what must be the same in both files
    QByteArray data;
};

struct Container {
    QList<Element> elements;
    QString error;
};

// An ICO file: a directory of images, each a PNG or a bitmap, anywhere in the file.
Container readIco(const QByteArray &bytes) {
    Container ico;
    const auto *raw = reinterpret_cast<const uchar *>(bytes.constData());
    if (bytes.size() < 6 || qFromLittleEndian<quint16>(raw) != 0 ||
        qFromLittleEndian<quint16>(raw + 2) != 1) {
        ico.error = QStringLiteral("is not an ICO icon file");
        return ico;
    }
    const qsizetype count = qFromLittleEndian<quint16>(raw + 4);
    if (bytes.size() < 6 + 16 * count) {
        ico.error = QStringLiteral("its directory of %1 images is cut short").arg(count);
        return ico;
    }
    quint64 end = 6 + 16 * count;
    for (qsizetype i = 0; i < count; ++i) {
        const uchar *entry = raw + 6 + 16 * i;
        const quint64 size = qFromLittleEndian<quint32>(entry + 8);
        const quint64 offset = qFromLittleEndian<quint32>(entry + 12);
        if (offset + size > quint64(bytes.size())) {
            ico.error = QStringLiteral("image %1 lies beyond the end of the file").arg(i);
            return ico;
        }
        end = std::max(end, offset + size);
        // A side of 0 stands for 256.
        const int width = entry[0] ? entry[0] : 256;
        const int height = entry[1] ? entry[1] : 256;
        const int bits = qFromLittleEndian<quint16>(entry + 6);
        ico.elements.append({QStringLiteral("%1x%2x%3").arg(width).arg(height).arg(bits),
                             bytes.mid(6 + 16 * i, 8),
                             bytes.mid(qsizetype(offset), qsizetype(size))});
    }
    // Nothing may hide after the images either.
    if (end != quint64(bytes.size()))
        ico.error =
            QStringLiteral("holds more after its last image (%1 bytes)").arg(bytes.size() - end);
    return ico;
}

// An ICNS file: a typed list of elements, each a PNG or another kind of image, one after the
// other.
Container readIcns(const QByteArray &bytes) {
    Container icns;
    const auto *raw = reinterpret_cast<const uchar *>(bytes.constData());
    if (bytes.size() < 8 || !bytes.startsWith("icns")) {
        icns.error = QStringLiteral("is not an ICNS file");
        return icns;
    }
    if (qFromBigEndian<quint32>(raw + 4) != quint64(bytes.size())) {
        icns.error = QStringLiteral("its header says %1 bytes, the file holds %2")
                         .arg(qFromBigEndian<quint32>(raw + 4))
                         .arg(bytes.size());
        return icns;
    }
    for (qsizetype at = 8; at < bytes.size();) {
        const quint64 length = at + 8 <= bytes.size() ? qFromBigEndian<quint32>(raw + at + 4) : 0;
        if (length < 8 || at + length > quint64(bytes.size())) {
            icns.error = QStringLiteral("element %1 runs past the end of the file")
                             .arg(icns.elements.size());
            return icns;
        }
        const QByteArray type = bytes.mid(at, 4);
        icns.elements.append({QString::fromLatin1(type), type, bytes.mid(at + 8, length - 8)});
        at += qsizetype(length);
    }
    return icns;
}

QString elementNames(const Container &container) {
    QStringList names;
    for (const Element &element : container.elements)
        names << element.name;
    return names.join(QLatin1Char(' '));
}

// Both files must hold the same kinds of element in the same order; each PNG inside is compared
// as a picture, anything else byte for byte.
QString compareContainers(const Container &drawn, const Container &committed) {
    if (!drawn.error.isEmpty())
        return QStringLiteral("the drawn file ") + drawn.error;
    if (!committed.error.isEmpty())
        return QStringLiteral("the committed file ") + committed.error;
    const auto sameKind = [](const Element &a, const Element &b) { return a.kind == b.kind; };
    if (!std::equal(drawn.elements.cbegin(), drawn.elements.cend(), committed.elements.cbegin(),
                    committed.elements.cend(), sameKind)) {
        return QStringLiteral("other elements: drawn %1; committed %2")
            .arg(elementNames(drawn), elementNames(committed));
    }
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n");
    for (qsizetype i = 0; i < drawn.elements.size(); ++i) {
        const Element &a = drawn.elements.at(i);
        const Element &b = committed.elements.at(i);
        if (!a.data.startsWith(pngSignature) || !b.data.startsWith(pngSignature)) {
            if (a.data != b.data)
                return QStringLiteral("element %1 (%2) differs").arg(i).arg(a.name);
            continue;
        }
        const QImage drawnPicture = QImage::fromData(a.data, "PNG");
        const QImage committedPicture = QImage::fromData(b.data, "PNG");
        if (drawnPicture.isNull() || committedPicture.isNull())
            return QStringLiteral("element %1 (%2) is not a readable PNG").arg(i).arg(a.name);
        const PictureDifference difference = comparePictures(drawnPicture, committedPicture);
        if (!difference.same())
            return QStringLiteral("element %1 (%2): %3").arg(i).arg(a.name, difference.failure);
    }
    return {};
}

QSet<QString> filesBelow(const QString &dir, const QStringList &excluded) {
    QSet<QString> files;
    const QDir root(QDir(dir).absolutePath());
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        const QStringList parts = relative.split(QLatin1Char('/'));
        if (std::none_of(parts.cbegin(), parts.cend(),
                         [&](const QString &part) { return excluded.contains(part); }))
            files.insert(relative);
    }
    return files;
}

} // namespace

PictureDifference comparePictures(const QImage &drawn, const QImage &committed) {
    PictureDifference difference;
    if (drawn.size() != committed.size()) {
        difference.failure = QStringLiteral("drawn %1 x %2 pixels, committed %3 x %4")
                                 .arg(drawn.width())
                                 .arg(drawn.height())
                                 .arg(committed.width())
                                 .arg(committed.height());
        return difference;
    }
    const QImage a = drawn.convertToFormat(QImage::Format_ARGB32);
    const QImage b = committed.convertToFormat(QImage::Format_ARGB32);
    const qsizetype pixels = qsizetype(a.width()) * a.height();
    difference.allowedPixels = std::max(kDifferingFloor, pixels * kDifferingPercent / 100);
    bool beyondRounding = false;
    for (int y = 0; y < a.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = lineA[x];
            const QRgb q = lineB[x];
            const int alpha = std::abs(qAlpha(p) - qAlpha(q));
            // A colour as it shows, in 255ths of a level.
            int colour = 0;
            for (const int shift : {16, 8, 0}) {
                const int channelP = int(p >> shift) & 0xff;
                const int channelQ = int(q >> shift) & 0xff;
                colour = std::max(colour, std::abs(channelP * qAlpha(p) - channelQ * qAlpha(q)));
            }
            if (alpha == 0 && colour == 0)
                continue;
            ++difference.differingPixels;
            beyondRounding |= alpha > kAlphaLevels || colour > kColourLevels * 255;
            const double largest = std::max<double>(alpha, colour / 255.0);
            if (largest > difference.largest) {
                difference.largest = largest;
                difference.largestAt = QPoint(x, y);
            }
        }
    }
    if (beyondRounding || difference.differingPixels > difference.allowedPixels) {
        difference.failure =
            QStringLiteral("%1 of %2 pixels differ, the largest by %3 levels at (%4, %5); "
                           "rounding allows %6 pixels, by %7 level of alpha and %8 of colour")
                .arg(difference.differingPixels)
                .arg(pixels)
                .arg(levels(difference.largest))
                .arg(difference.largestAt.x())
                .arg(difference.largestAt.y())
                .arg(difference.allowedPixels)
                .arg(kAlphaLevels)
                .arg(kColourLevels);
    }
    return difference;
}

QString compareFiles(const QString &drawnPath, const QString &committedPath) {
    QFile drawnFile(drawnPath);
    QFile committedFile(committedPath);
    if (!drawnFile.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the drawn file ") + drawnPath;
    if (!committedFile.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the committed file ") + committedPath;
    const QByteArray drawn = drawnFile.readAll();
    const QByteArray committed = committedFile.readAll();

    const QString suffix = QFileInfo(committedPath).suffix().toLower();
    if (suffix == QLatin1String("png") || suffix == QLatin1String("ppm")) {
        const QByteArray format = suffix.toUpper().toLatin1();
        const QImage drawnPicture = QImage::fromData(drawn, format.constData());
        const QImage committedPicture = QImage::fromData(committed, format.constData());
        if (drawnPicture.isNull())
            return QStringLiteral("the drawn file is not a readable picture");
        if (committedPicture.isNull())
            return QStringLiteral("the committed file is not a readable picture");
        return comparePictures(drawnPicture, committedPicture).failure;
    }
    if (suffix == QLatin1String("ico"))
        return compareContainers(readIco(drawn), readIco(committed));
    if (suffix == QLatin1String("icns"))
        return compareContainers(readIcns(drawn), readIcns(committed));
    return drawn == committed ? QString() : QStringLiteral("differs");
}

QStringList compareTrees(const QString &drawnDir, const QString &committedDir,
                         const QStringList &excluded) {
    for (const QString &dir : {drawnDir, committedDir}) {
        if (!QFileInfo(dir).isDir())
            return {dir + QStringLiteral(": no such folder")};
    }
    const QSet<QString> drawn = filesBelow(drawnDir, excluded);
    const QSet<QString> committed = filesBelow(committedDir, excluded);
    QStringList names = (drawn | committed).values();
    names.sort();

    QStringList failures;
    const QDir drawnRoot(drawnDir);
    const QDir committedRoot(committedDir);
    for (const QString &name : std::as_const(names)) {
        const QString path = committedRoot.filePath(name);
        if (!committed.contains(name)) {
            failures << path + QStringLiteral(": drawn but not committed");
        } else if (!drawn.contains(name)) {
            failures << path + QStringLiteral(": committed but not drawn");
        } else if (const QString failure = compareFiles(drawnRoot.filePath(name), path);
                   !failure.isEmpty()) {
            failures << path + QStringLiteral(": ") + failure;
        }
    }
    return failures;
}

} // namespace artwork
