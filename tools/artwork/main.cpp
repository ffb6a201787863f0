// make_artwork: draws every picture the program shows and writes them as PNG
// files below the given assets directory, and the desktop icons below the given
// icons directory.

#include "artwork.h"

#include <QGuiApplication>
#include <QTextStream>
#include <exception>

int main(int argc, char *argv[]) {
    // Text is drawn without a display, so default to the offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        err << "usage: make_artwork <output-assets-dir> <output-icons-dir>\n";
        return 2;
    }

    const QDir assets(args.at(1));
    for (const char *sub : {"calculator", "timer"}) {
        if (!assets.mkpath(QString::fromLatin1(sub))) {
            err << "cannot create " << assets.filePath(QString::fromLatin1(sub)) << '\n';
            return 1;
        }
    }
    const QDir calculator(assets.filePath(QStringLiteral("calculator")));
    const QDir timer(assets.filePath(QStringLiteral("timer")));

    try {
        artwork::drawMissionPictures(calculator);
        artwork::drawBeamDial(calculator);
        artwork::drawBallPictures(calculator);
        artwork::drawBallRack(calculator);
        artwork::drawSeasonIcon(calculator);
        artwork::drawDesktopIcons(QDir(args.at(2)), QStringLiteral("com.example.OrvexCompanion"));
        artwork::drawLogo(assets);
        artwork::drawDigits(timer);
        artwork::drawColons(timer);
    } catch (const std::exception &e) {
        err << "make_artwork: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
