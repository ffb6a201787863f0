// compare_pictures: compares the pictures make_artwork draws with the committed ones, within
// the rounding by which other machines draw the same picture; one line per file that differs.

#include "picture_compare.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);

    QStringList dirs;
    QStringList excluded;
    bool unknownOption = false;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--exclude") && i + 1 < args.size())
            excluded << args.at(++i);
        else if (arg.startsWith(QLatin1String("--")))
            unknownOption = true;
        else
            dirs << arg;
    }
    if (unknownOption || dirs.size() != 2) {
        err << "usage: compare_pictures <drawn-dir> <committed-dir> [--exclude NAME]...\n";
        return 2;
    }

    const QStringList failures = artwork::compareTrees(dirs.at(0), dirs.at(1), excluded);
    for (const QString &failure : failures)
        err << failure << '\n';
    return failures.isEmpty() ? 0 : 1;
}
