// The practice log library's entry point: the program finds it by name when it loads the log.
#include "log/exchange.h"
#include "log/practice_log.h"
#include "log/running_log.h"
#include "log/session.h"
#include "log/store.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString logPath(const QString &path) {
    return path.isEmpty() ? practice::defaultLogPath() : path;
}

practice::PracticeLog *open(const QString &path) {
    return new practice::Session(path);
}

int exportLog(const QString &path, const QString &out, QString *message) {
    const QString log = logPath(path);
    if (!QFileInfo::exists(log)) {
        *message = QStringLiteral("There is no practice log at %1.").arg(log);
        return 1;
    }
    QList<practice::Run> runs;
    try {
        practice::Store store(log);
        store.open();
        runs = store.runs();
    } catch (const practice::StoreError &e) {
        *message = e.message;
        return 1;
    }
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(practice::exportRuns(runs)) < 0 ||
        !file.commit()) {
        *message = QStringLiteral("The runs could not be exported to %1: %2.")
                       .arg(out, file.errorString());
        return 1;
    }
    *message = QStringLiteral("%1 runs exported from %2 to %3.").arg(runs.size()).arg(log, out);
    return 0;
}

int importLog(const QString &path, const QString &in, QString *message) {
    const QString log = logPath(path);
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly)) {
        *message = QStringLiteral("The file %1 could not be read: %2.").arg(in, file.errorString());
        return 1;
    }
    QList<practice::Run> runs;
    try {
        runs = practice::importRuns(file.readAll());
    } catch (const practice::ImportError &e) {
        *message = QStringLiteral("Nothing was imported from %1: %2")
                       .arg(in, practice::lowerFirst(e.message));
        return 1;
    }
    try {
        practice::Store store(log);
        store.open();
        const int added = store.merge(runs);
        *message = QStringLiteral("%1 new runs imported from %2 into %3 (the file holds %4).")
                       .arg(added)
                       .arg(in, log)
                       .arg(runs.size());
    } catch (const practice::StoreError &e) {
        *message = QStringLiteral("Nothing was imported: %1").arg(practice::lowerFirst(e.message));
        return 1;
    }
    return 0;
}

void answerShowRequests(const QString &path, QObject &owner, void (*show)()) {
    new practice::RunningLog(path, show, &owner);
}

const practice::Module TheModule{&open, &exportLog, &importLog, &practice::showInRunningProgram,
                                 &answerShowRequests};

} // namespace

extern "C" Q_DECL_EXPORT const practice::Module *companionPracticeLog() {
    return &TheModule;
}
