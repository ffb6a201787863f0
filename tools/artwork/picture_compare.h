#pragma once

// Comparing what make_artwork draws with the committed pictures as pictures, not as bytes: two
// machines draw the same antialiased edge with a few pixels one level apart.

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace artwork {

// How two pictures of the same name differ, and whether that is more than drawing rounding.
struct PictureDifference {
    // Why they are not the same picture (one line); empty when they are.
    QString failure;
    qsizetype differingPixels = 0;
    qsizetype allowedPixels = 0;
    // In levels: of the alpha, or of a colour as it shows (weighted by its alpha).
    double largest = 0;
    QPoint largestAt;

    bool same() const { return failure.isEmpty(); }
};

// `drawn` is what the tool draws now, `committed` what the tree holds; a picture that differs
// only by the rounding of another machine's libraries is the same picture.
PictureDifference comparePictures(const QImage &drawn, const QImage &committed);

// Compares two files of the same name: PNG and PPM pictures as pictures, ICO and ICNS icons as
// containers of PNG pictures, other files byte for byte. Empty when they hold the same, otherwise
// one line that says where they differ (without the file's name).
QString compareFiles(const QString &drawnPath, const QString &committedPath);

// Compares the files below two folders, leaving out every file and folder named in `excluded`.
// One line per file that differs, is drawn but not committed or committed but not drawn; each
// names the file by its path in `committedDir`.
QStringList compareTrees(const QString &drawnDir, const QString &committedDir,
                         const QStringList &excluded = {});

} // namespace artwork
