// The tree check's picture comparison, with the committed pictures as fixtures: a drawing that
// differs by another machine's rounding passes; a moved edge, a changed colour, a missing part or
// another size fails, in a picture, inside an icon container and across two folders.

#include "picture_compare.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <algorithm>
#include <functional>

using namespace artwork;

// Each value names one edit that changed() applies to a committed picture; the data tables pair it
// with whether comparePictures must still call the result the same picture.
enum class Change {
    None,
    FewPixelsOneLevel,   // what another machine draws: six antialiased pixels one level off
    FaintPixelsRecolour, // the faintest pixels, their stored colour moved by one level drawn
    OnePixelFarOff,
    FewPixelsTwoAlpha,
    EveryPixelOneLevel,
    MovedOnePixel,
    FillChanged,
    PartPaintedOver,
    OtherSize,
};
// Needed so QTest::addColumn<Change> and QFETCH can carry the enum through the data table.
Q_DECLARE_METATYPE(Change)

class PictureCompareTest : public QObject {
    Q_OBJECT
private slots:
    // Builds one row for each committed picture and each change; pictures() runs the row.
    void pictures_data();
    void pictures();
    void failureLine();
    void containers_data();
    void containers();
    void trees_data();
    void trees();
};

namespace {

// REPOSITORY_DIR has to be defined when the test is built; `relative` is joined onto it, so
// fixtures are read from the source tree and not from the build folder.
QString repositoryPath(const QString &relative) {
    return QDir(QStringLiteral(REPOSITORY_DIR)).filePath(relative);
}

// Straight ARGB or opaque RGB, as the file holds it.
QImage committedPicture(const QString &relative) {
    // A missing or unreadable file gives a null image, and converting a null image gives a null
    // one, so pictures() catches that with its first QVERIFY2.
    const QImage picture(repositoryPath(relative));
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
}

// An empty array stands for a file that cannot be opened; callers must not take it for an empty
// file.
QByteArray committedBytes(const QString &relative) {
    QFile file(repositoryPath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Assumes a 32-bit pixel format (every caller passes ARGB32, RGB32 or premultiplied ARGB32) and a
// point inside the image; nothing is checked. scanLine detaches a shared image, so writing here
// never changes the image it was copied from.
QRgb *pixelAt(QImage &image, QPoint at) {
    return reinterpret_cast<QRgb *>(image.scanLine(at.y())) + at.x();
}

// Where another machine's rounding shows: pixels partly covered by the drawing (translucent
// pictures) or beside a pixel of another colour (opaque ones); `count` of them, spread out.
QList<QPoint> edgePixels(const QImage &image, int count) {
    // Every candidate in row order; the x loop stops one short of the width, so the last column is
    // never chosen, for translucent pictures too.
    QList<QPoint> edges;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x + 1 < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (image.hasAlphaChannel() ? qAlpha(p) > 0 && qAlpha(p) < 255
                                        : p != image.pixel(x + 1, y))
                edges << QPoint(x, y);
        }
    }
    QList<QPoint> chosen;
    // Index i * size / count spreads the picks: 100 candidates and count 6 give 0, 16, 33, 50, 66,
    // 83. With fewer candidates than `count` a pixel repeats (3 and 6 give 0, 0, 1, 1, 2, 2); with
    // none the list is empty.
    for (int i = 0; i < count && !edges.isEmpty(); ++i)
        chosen << edges.at(i * edges.size() / count);
    return chosen;
}

// One level up or down, staying within 0..limit.
int oneLevel(int value, int limit) {
    // In premultiplied colour a channel cannot exceed alpha, so callers pass the alpha as `limit`
    // to keep the colour valid.
    return value < limit ? value + 1 : value - 1;
}
int farOff(int value) {
    // Always 40 levels away while staying within 0..255: 215 becomes 255, 216 becomes 176.
    return value <= 215 ? value + 40 : value - 40;
}

// Changes as the drawing would, in premultiplied colour, then stores it straight as the files do.
QImage changedAsDrawn(const QImage &picture, const std::function<void(QImage &)> &change) {
    // The edit works on premultiplied values, the way drawing rounds; converting back to straight
    // colour divides by alpha, so one premultiplied level at alpha a lands as up to 255 / a stored
    // levels.
    QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    change(premultiplied);
    return premultiplied.convertToFormat(picture.format());
}

// Returns a changed copy; `picture` itself stays untouched because `image` detaches on its first
// write. Change::None returns an equal image, which pictures() checks.
QImage changed(const QImage &picture, Change change) {
    QImage image = picture;
    switch (change) {
    case Change::None:
        break;
    case Change::FewPixelsOneLevel:
        // Each pass alternates the edits: with i = 0..5 a translucent edge gets alpha, blue,
        // alpha, red, alpha, blue; an opaque one (alpha 255) gets red, blue, blue, red, blue,
        // blue. Raising alpha by one never breaks colour <= alpha, and a stays below 255.
        return changedAsDrawn(picture, [&](QImage &premultiplied) {
            int i = 0;
            for (const QPoint at : edgePixels(picture, 6)) {
                QRgb &p = *pixelAt(premultiplied, at);
                const int a = qAlpha(p);
                if (a < 255 && i % 2 == 0)
                    p = qRgba(qRed(p), qGreen(p), qBlue(p), a + 1);
                else if (i % 3 == 0)
                    p = qRgba(oneLevel(qRed(p), a), qGreen(p), qBlue(p), a);
                else
                    p = qRgba(qRed(p), qGreen(p), oneLevel(qBlue(p), a), a);
                ++i;
            }
        });
    // Worked on the straight image directly, not through changedAsDrawn, so the stored colour
    // moves by many levels while the shown colour moves by under one: at alpha 3 a jump of 80
    // shows as 80 * 3 / 255, about 0.94 levels.
    case Change::FaintPixelsRecolour: {
        // Stored straight, one level drawn at alpha a is 255 / a levels; a jump of 240 / a (80 at
        // alpha 3) stays within one level as the pixel shows.
        QList<QPoint> faintest;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 0)
                    faintest << QPoint(x, y);
            }
        }
        // A stable sort keeps pixels of equal alpha in row order, so the same six are picked on
        // every run.
        std::stable_sort(faintest.begin(), faintest.end(), [&](QPoint a, QPoint b) {
            return qAlpha(image.pixel(a)) < qAlpha(image.pixel(b));
        });
        for (const QPoint at : faintest.first(std::min<qsizetype>(6, faintest.size()))) {
            QRgb &p = *pixelAt(image, at);
            // Alpha is above zero for every listed pixel, so the division is safe; at alpha 255
            // the jump is 0 and the pixel is unchanged.
            const int jump = 240 / qAlpha(p);
            const int red =
                qRed(p) >= 128 ? std::max(0, qRed(p) - jump) : std::min(255, qRed(p) + jump);
            p = qRgba(red, qGreen(p), qBlue(p), qAlpha(p));
        }
        break;
    }
    // Only green at the centre changes, by 40 stored levels, far more than rounding.
    case Change::OnePixelFarOff: {
        const QPoint centre(image.width() / 2, image.height() / 2);
        QRgb &p = *pixelAt(image, centre);
        p = qRgba(qRed(p), farOff(qGreen(p)), qBlue(p), qAlpha(p));
        break;
    }
    case Change::FewPixelsTwoAlpha:
        // Two levels of alpha on a few edge pixels; pixels above 253 are skipped so alpha stays
        // within 255, and the row expects a difference.
        return changedAsDrawn(picture, [&](QImage &premultiplied) {
            for (const QPoint at : edgePixels(picture, 6)) {
                QRgb &p = *pixelAt(premultiplied, at);
                if (qAlpha(p) <= 253)
                    p = qRgba(qRed(p), qGreen(p), qBlue(p), qAlpha(p) + 2);
            }
        });
    case Change::EveryPixelOneLevel:
        // Each pixel that is not fully transparent gets one level of green; each pixel alone looks
        // like rounding, but the row expects a difference, so how many pixels differ matters and
        // not only by how much.
        return changedAsDrawn(picture, [](QImage &premultiplied) {
            for (int y = 0; y < premultiplied.height(); ++y) {
                for (int x = 0; x < premultiplied.width(); ++x) {
                    QRgb &p = *pixelAt(premultiplied, QPoint(x, y));
                    if (qAlpha(p) > 0)
                        p = qRgba(qRed(p), oneLevel(qGreen(p), qAlpha(p)), qBlue(p), qAlpha(p));
                }
            }
        });
    case Change::MovedOnePixel:
        // One pixel to the right; the first column stays as it was.
        image = picture.copy(QRect(-1, 0, picture.width(), picture.height()));
        for (int y = 0; y < image.height(); ++y)
            *pixelAt(image, QPoint(0, y)) = picture.pixel(0, y);
        break;
    case Change::FillChanged: {
        // Everything of the colour at the centre (a ball's fill, the gear) in another colour.
        const QRgb fill = picture.pixel(picture.width() / 2, picture.height() / 2);
        // Only pixels exactly equal to the centre colour change, so antialiased pixels at the
        // fill's edge keep their colour.
        const QRgb other = qRgba(farOff(qRed(fill)), qGreen(fill), qBlue(fill), qAlpha(fill));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == fill)
                    *pixelAt(image, QPoint(x, y)) = other;
            }
        }
        break;
    }
    case Change::PartPaintedOver: {
        // A part of the drawing left out: the background where it was.
        const QRgb background = picture.hasAlphaChannel() ? qRgba(0, 0, 0, 0) : picture.pixel(0, 0);
        // The second quarter across and down: in a 66-pixel-wide picture x runs 16..31, as QRect's
        // right is left + width - 1.
        const QRect part(picture.width() / 4, picture.height() / 4, picture.width() / 4,
                         picture.height() / 4);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x)
                *pixelAt(image, QPoint(x, y)) = background;
        }
        break;
    }
    case Change::OtherSize:
        // One row shorter; the comparison must report the size, since the pixels no longer line
        // up.
        image = picture.copy(0, 0, picture.width(), picture.height() - 1);
        break;
    }
    return image;
}

// The result of save is not checked; an encoding failure leaves an empty array.
QByteArray pngBytes(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An icon container taken apart and put together again, as the artwork tool writes it: for an
// ICO file each element's head is its 16-byte directory entry, for an ICNS file its type.
struct Packed {
    // Kept as read, so pack() writes back every field it does not recompute.
    QByteArray head;
    // The element's bytes without its head: a PNG picture, as containers_data decodes it.
    QByteArray data;
};

// ICO: a 6-byte header with the little-endian count at byte 4, then 16-byte entries whose bytes 8
// and 12 hold the data's size and offset. ICNS: an 8-byte header, then elements of a 4-byte type
// and a big-endian length that counts those 8 bytes too; the loop stops once fewer than 8 bytes
// remain.
QList<Packed> unpack(const QByteArray &file, bool ico) {
    QList<Packed> elements;
    const auto *raw = reinterpret_cast<const uchar *>(file.constData());
    if (ico) {
        for (int i = 0; i < qFromLittleEndian<quint16>(raw + 4); ++i) {
            const QByteArray entry = file.mid(6 + 16 * i, 16);
            const auto *fields = reinterpret_cast<const uchar *>(entry.constData());
            elements.append({entry, file.mid(qFromLittleEndian<quint32>(fields + 12),
                                             qFromLittleEndian<quint32>(fields + 8))});
        }
    } else {
        for (qsizetype at = 8; at + 8 <= file.size();) {
            const quint32 length = qFromBigEndian<quint32>(raw + at + 4);
            elements.append({file.mid(at, 4), file.mid(at + 8, length - 8)});
            at += length;
        }
    }
    return elements;
}

QByteArray pack(const QList<Packed> &elements, bool ico) {
    QByteArray file;
    char field[4];
    if (ico) {
        // Reserved 0 and type 1, the ICO icon header, before the count.
        file = QByteArray::fromHex("00000100");
        qToLittleEndian<quint16>(quint16(elements.size()), field);
        file.append(field, 2);
        // Data follows all entries in element order, so sizes and offsets are recomputed: with
        // five elements the first data starts at 6 + 80 = 86. Removing, adding or swapping
        // elements therefore still gives a readable file.
        quint32 offset = quint32(6 + 16 * elements.size());
        for (const Packed &element : elements) {
            QByteArray entry = element.head;
            qToLittleEndian<quint32>(quint32(element.data.size()), entry.data() + 8);
            qToLittleEndian<quint32>(offset, entry.data() + 12);
            file.append(entry);
            offset += quint32(element.data.size());
        }
        for (const Packed &element : elements)
            file.append(element.data);
    } else {
        for (const Packed &element : elements) {
            file.append(element.head);
            qToBigEndian<quint32>(quint32(8 + element.data.size()), field);
            file.append(field, 4).append(element.data);
        }
        qToBigEndian<quint32>(quint32(8 + file.size()), field);
        // The total length (the 8-byte header included) is prepended first and "icns" in front of
        // it, giving type then length.
        file.prepend(QByteArray(field, 4)).prepend("icns");
    }
    return file;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    // Creates parent folders first; true only when every byte is written.
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size();
}

} // namespace

using Repack = std::function<void(QList<Packed> &elements)>;
// Lets a std::function travel in a QTest data column, as containers_data needs.
Q_DECLARE_METATYPE(Repack)
using Arrange = std::function<void(const QDir &drawn, const QDir &committed)>;
Q_DECLARE_METATYPE(Arrange)

void PictureCompareTest::pictures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("same");

    const struct {
        const char *name;
        const char *file;
    } pictures[] = {
        {"ball-3", "assets/calculator/ball-3.png"},
        {"ball-0", "assets/calculator/ball-0.png"},
        {"icon", "assets/calculator/icon.png"},
        {"icon 16", "packaging/icons/hicolor/16x16/apps/com.example.OrvexCompanion.png"},
        {"mission", "assets/calculator/mission-1.ppm"},
    };
    // Rows marked translucentOnly are added only for PNG pictures, since their edits act on
    // partial alpha.
    const struct {
        const char *name;
        Change change;
        bool same;
        bool translucentOnly;
    } changes[] = {
        {"unchanged", Change::None, true, false},
        {"few pixels one level", Change::FewPixelsOneLevel, true, false},
        {"faint pixels recoloured", Change::FaintPixelsRecolour, true, true},
        {"one pixel far off", Change::OnePixelFarOff, false, false},
        {"few pixels two alpha", Change::FewPixelsTwoAlpha, false, true},
        {"every pixel one level", Change::EveryPixelOneLevel, false, false},
        {"moved one pixel", Change::MovedOnePixel, false, false},
        {"fill changed", Change::FillChanged, false, false},
        {"part painted over", Change::PartPaintedOver, false, false},
        {"other size", Change::OtherSize, false, false},
    };
    for (const auto &picture : pictures) {
        // The PPM picture has no alpha channel, so it gets eight rows and each PNG ten: 48 rows in
        // all.
        const bool translucent = QString::fromLatin1(picture.file).endsWith(QLatin1String(".png"));
        for (const auto &change : changes) {
            if (!change.translucentOnly || translucent) {
                QTest::addRow("%s, %s", picture.name, change.name)
                    << QString::fromLatin1(picture.file) << change.change << change.same;
            }
        }
    }
}

void PictureCompareTest::pictures() {
    QFETCH(QString, file);
    QFETCH(Change, change);
    QFETCH(bool, same);

    const QImage committed = committedPicture(file);
    QVERIFY2(!committed.isNull(), qPrintable(file));
    const QImage drawn = changed(committed, change);
    // Every change but None must really alter the picture, so a row cannot pass only because its
    // edit found nothing to do.
    QVERIFY2((change == Change::None) == (drawn == committed), "the fixture changed nothing");

    const PictureDifference difference = comparePictures(drawn, committed);
    QVERIFY2(difference.same() == same, qPrintable(difference.failure));
    // A failure must stay one line, as the tree check prints one line per file.
    if (!same)
        QVERIFY(!difference.failure.contains(QLatin1Char('\n')));
}

void PictureCompareTest::failureLine() {
    // Two opaque fill pixels get green moved by 40 and by 1; the line must count both, give 4356
    // as the picture's pixel count, and name the larger one and where it is.
    const QImage committed = committedPicture(QStringLiteral("assets/calculator/ball-3.png"));
    QImage drawn = committed;
    for (const auto &[at, change] : {std::pair{QPoint(33, 45), 40}, {QPoint(40, 45), 1}}) {
        QRgb &fill = *pixelAt(drawn, at);
        QCOMPARE(qAlpha(fill), 255);
        fill = qRgb(qRed(fill), qGreen(fill) >= 128 ? qGreen(fill) - change : qGreen(fill) + change,
                    qBlue(fill));
    }

    const QString failure = comparePictures(drawn, committed).failure;
    QVERIFY2(failure.startsWith(QLatin1String("2 of 4356 pixels differ, the largest by 40.0 "
                                              "levels at (33, 45)")),
             qPrintable(failure));
}

void PictureCompareTest::containers_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Repack>("repack");
    QTest::addColumn<bool>("same");

    // The 128-pixel picture in both files, and the one after it.
    constexpr int k = 3;
    // Decoding, changing and re-encoding always rewrites the PNG bytes, so even the one-level row
    // passes only if pictures inside a container are compared as pictures.
    const auto redrawn = [](Change change) {
        return [change](QList<Packed> &elements) {
            elements[k].data = pngBytes(changed(QImage::fromData(elements[k].data), change));
        };
    };
    for (const char *suffix : {"ico", "icns"}) {
        const QString file =
            QStringLiteral("packaging/icons/com.example.OrvexCompanion.") + QLatin1String(suffix);
        const bool ico = qstrcmp(suffix, "ico") == 0;
        // The identity repack gives back the exact committed bytes, as containers() checks.
        QTest::addRow("%s repacked", suffix) << file << Repack([](QList<Packed> &) {}) << true;
        QTest::addRow("%s few pixels one level", suffix)
            << file << Repack(redrawn(Change::FewPixelsOneLevel)) << true;
        QTest::addRow("%s element missing", suffix)
            << file << Repack([](QList<Packed> &elements) { elements.removeAt(k); }) << false;
        QTest::addRow("%s element added", suffix)
            << file << Repack([](QList<Packed> &elements) { elements.append(elements.at(k)); })
            << false;
        QTest::addRow("%s part painted over", suffix)
            << file << Repack(redrawn(Change::PartPaintedOver)) << false;
        QTest::addRow("%s every pixel one level", suffix)
            << file << Repack(redrawn(Change::EveryPixelOneLevel)) << false;
        QTest::addRow("%s pictures swapped", suffix) << file << Repack([](QList<Packed> &elements) {
            std::swap(elements[k].data, elements[k + 1].data);
        }) << false;
        // Same picture under another type: in ICO byte 6 of the entry becomes 24, in ICNS the type
        // becomes ic09; both must fail.
        QTest::addRow("%s other type", suffix) << file << Repack([ico](QList<Packed> &elements) {
            if (ico)
                elements[k].head[6] = 24; // bits per pixel
            else
                elements[k].head = "ic09";
        }) << false;
    }
}

void PictureCompareTest::containers() {
    QFETCH(QString, file);
    QFETCH(Repack, repack);
    QFETCH(bool, same);

    const QByteArray committed = committedBytes(file);
    const bool ico = file.endsWith(QLatin1String(".ico"));
    QList<Packed> elements = unpack(committed, ico);
    // More than four elements, so k + 1 exists for the swap row.
    QVERIFY(elements.size() > 4);
    // The round trip must be byte-exact, so any difference comes from `repack` alone.
    QCOMPARE(pack(elements, ico), committed);
    repack(elements);

    QTemporaryDir dir;
    // The header requires files of the same name, so the drawn copy keeps the committed file's
    // name.
    const QString drawn = dir.filePath(QFileInfo(file).fileName());
    QVERIFY(writeFile(drawn, pack(elements, ico)));
    const QString failure = compareFiles(drawn, repositoryPath(file));
    QVERIFY2(failure.isEmpty() == same, qPrintable(failure));
    QVERIFY(!failure.contains(QLatin1Char('\n')));
}

void PictureCompareTest::trees_data() {
    QTest::addColumn<Arrange>("arrange");
    QTest::addColumn<QStringList>("failing");

    const auto redraw = [](const QString &name, Change change) {
        return [name, change](const QDir &drawn, const QDir &) {
            // Overwrites the drawn copy in place; the format follows the file's suffix.
            QVERIFY(changed(QImage(drawn.filePath(name)), change).save(drawn.filePath(name)));
        };
    };
    QTest::newRow("same") << Arrange([](const QDir &, const QDir &) {}) << QStringList();
    QTest::newRow("not committed") << Arrange([](const QDir &, const QDir &committed) {
        QVERIFY(QFile::remove(committed.filePath(QStringLiteral("calculator/ball-3.png"))));
    }) << QStringList{QStringLiteral("calculator/ball-3.png: drawn but not committed")};
    QTest::newRow("not drawn") << Arrange([](const QDir &drawn, const QDir &) {
        QVERIFY(QFile::remove(drawn.filePath(QStringLiteral("calculator/mission-1.ppm"))));
    }) << QStringList{QStringLiteral("calculator/mission-1.ppm: committed but not drawn")};
    // Both files sit in folders named "sounds", one at the top of the committed tree and one
    // deeper in the drawn tree; the excluded name must hide both.
    QTest::newRow("excluded folder") << Arrange([](const QDir &drawn, const QDir &committed) {
        QVERIFY(writeFile(committed.filePath(QStringLiteral("sounds/start.wav")), "RIFF"));
        QVERIFY(writeFile(drawn.filePath(QStringLiteral("calculator/sounds/x")), "x"));
    }) << QStringList();
    QTest::newRow("few pixels one level")
        << Arrange(redraw(QStringLiteral("calculator/ball-0.png"), Change::FewPixelsOneLevel))
        << QStringList();
    // Edited mission-1 first, yet ball-0 is expected first, so the failures must come in that
    // order whatever order the edits were made.
    QTest::newRow("two changed") << Arrange([redraw](const QDir &drawn, const QDir &committed) {
        redraw(QStringLiteral("calculator/mission-1.ppm"), Change::FillChanged)(drawn, committed);
        redraw(QStringLiteral("calculator/ball-0.png"), Change::MovedOnePixel)(drawn, committed);
    })
                                 << QStringList{QStringLiteral("calculator/ball-0.png: "),
                                                QStringLiteral("calculator/mission-1.ppm: ")};
}

void PictureCompareTest::trees() {
    QFETCH(Arrange, arrange);
    QFETCH(QStringList, failing);

    // Named relative to the working folder, as the tree check names them.
    QTemporaryDir root;
    // Folders are named relative to the temporary root, so the current folder is switched there.
    const QString working = QDir::currentPath();
    QVERIFY(QDir::setCurrent(root.path()));
    // The guard is created after `root`, so it runs first: the old folder is restored before the
    // temporary one is removed, including when a QVERIFY returns early.
    const auto back = qScopeGuard([&] { QDir::setCurrent(working); });
    const QDir drawn(QStringLiteral("drawn"));
    const QDir committed(QStringLiteral("committed"));
    const QString files[] = {QStringLiteral("calculator/ball-0.png"),
                             QStringLiteral("calculator/ball-3.png"),
                             QStringLiteral("calculator/mission-1.ppm")};
    for (const QString &name : files) {
        const QByteArray bytes = committedBytes(QStringLiteral("assets/") + name);
        QVERIFY(writeFile(drawn.filePath(name), bytes));
        QVERIFY(writeFile(committed.filePath(name), bytes));
    }
    arrange(drawn, committed);
    // A failing QVERIFY inside `arrange` only leaves the lambda, so the failure is checked here.
    if (QTest::currentTestFailed())
        return;

    const QStringList failures = compareTrees(QStringLiteral("drawn"), QStringLiteral("committed"),
                                              {QStringLiteral("sounds")});
    QCOMPARE(failures.size(), failing.size());
    for (qsizetype i = 0; i < failing.size(); ++i)
        QVERIFY2(failures.at(i).startsWith(committed.filePath(failing.at(i))),
                 qPrintable(failures.at(i)));
}

// No window is shown, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(PictureCompareTest)
#include "tst_picture_compare.moc"
