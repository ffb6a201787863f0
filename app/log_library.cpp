// Finding and loading the practice log's library.
#include "app/log_library.h"

#include "log/practice_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#if !defined(COMPANION_LOG_LIBRARY_DIR) || !defined(COMPANION_LOG_LIBRARY_NAME)
#error                                                                                             \
    "the build defines COMPANION_LOG_LIBRARY_DIR (where the log's library is installed, from the program's folder) and COMPANION_LOG_LIBRARY_NAME (its file name)"
#endif

namespace app {

const practice::Module *loadPracticeLog(QString *error) {
    static const practice::Module *module = nullptr;
    if (module)
        return module;
    // Beside the program in the build tree, else where it is installed.
    const QString name = QStringLiteral(COMPANION_LOG_LIBRARY_NAME);
    const QString here = QCoreApplication::applicationDirPath();
    const QString installed =
        QDir::cleanPath(here + u'/' + QStringLiteral(COMPANION_LOG_LIBRARY_DIR));
    QStringList tried;
    for (const QString &dir : {here, installed}) {
        const QString path = dir + u'/' + name;
        if (!QFileInfo::exists(path))
            continue;
        // Loaded until the program ends: a QLibrary unloads only when asked to, and the log's
        // objects live as long as the program.
        QLibrary library(path);
        const auto entry = reinterpret_cast<CompanionPracticeLogEntry>(
            library.resolve(COMPANION_PRACTICE_LOG_ENTRY));
        if (entry && (module = entry()))
            return module;
        tried << library.errorString();
    }
    *error = tried.isEmpty()
                 ? QStringLiteral("The practice log cannot be used: its library %1 is not "
                                  "installed in %2.")
                       .arg(name, installed)
                 : QStringLiteral("The practice log cannot be used: %1.").arg(tried.join(u"; "));
    return nullptr;
}

} // namespace app
