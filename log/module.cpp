// The practice log library's entry point: the program finds it by name when it loads the log.
#include "core/typed_text.h"
#include "log/club_address.h"
#include "log/exchange.h"
#include "log/practice_log.h"
#include "log/report.h"
#include "log/running_log.h"
#include "log/session.h"
#include "log/store.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>
#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

namespace {

// The laptop's own log: for a club's server, the default log, which is merged with it.
QString logPath(const QString &path) {
    return practice::localLogPath(path);
}

// The Session is made with new and returned as is, so the caller owns it and must delete it;
// PracticeLog's virtual destructor lets that delete reach Session.
practice::PracticeLog *open(const QString &path) {
    return new practice::Session(path);
}

// A log or a file on a stalled network folder can keep a read or a write waiting for good:
// the work runs on a thread of its own, waited for this long.
constexpr int StallSeconds = 30;

// Runs work on a detached thread and waits at most StallSeconds for it. It returns work's status
// and sentence, or 1 and a sentence about the stall when the wait runs out.
int bounded(const QString &path, std::function<int(QString *)> work, QString *message) {
    struct Outcome {
        QMutex mutex;
        QWaitCondition done;
        bool finished = false;
        int status = 1;
        QString message;
    };
    // Shared by the waiting caller and the thread. After a timeout bounded returns while the
    // thread still runs, and the shared pointer keeps the Outcome alive until the thread's last
    // write.
    const auto outcome = std::make_shared<Outcome>();
    // Left to the end of the program if it never returns.
    std::thread([outcome, work = std::move(work)] {
        // The thread writes into its own string and copies it in under the lock. It never touches
        // the caller's *message, which the caller may no longer expect once it has given up.
        QString said;
        const int status = work(&said);
        // The flag is set under the same mutex the waiter holds while checking it, so a wakeAll
        // cannot fall between the waiter's check and its wait.
        const QMutexLocker lock(&outcome->mutex);
        outcome->finished = true;
        outcome->status = status;
        outcome->message = said;
        outcome->done.wakeAll();
    }).detach();
    QMutexLocker lock(&outcome->mutex);
    // When the work already finished before the lock was taken, its wakeAll has passed. Waiting
    // now would sleep the full 30 seconds.
    if (!outcome->finished)
        outcome->done.wait(&outcome->mutex, QDeadlineTimer(StallSeconds * 1000));
    // Checked again after the single wait: the thread is abandoned and any later result lands only
    // in the Outcome.
    if (!outcome->finished) {
        *message = QStringLiteral("The practice log %1 or the file named did not answer within %2 "
                                  "seconds (a stalled network folder?), so the program gives up.")
                       .arg(quotedPath(logPath(path)))
                       .arg(StallSeconds);
        return 1;
    }
    *message = outcome->message;
    return outcome->status;
}

// Deleted runs are read too (Deleted::Kept). A StoreError's message goes to the user as it is,
// with status 1.
int exportNow(const QString &path, const QString &out, QString *message) {
    const QString log = logPath(path);
    QList<practice::Run> runs;
    try {
        // To read only: a log on a read-only disk can be exported too.
        practice::Store store(log);
        store.openToRead();
        runs = store.runs(practice::Store::Deleted::Kept);
    } catch (const practice::StoreError &e) {
        *message = e.message;
        return 1;
    }
    const practice::Exported exported = practice::exportRunsTo(runs, out, log, true);
    *message = exported.message;
    return exported.ok ? 0 : 1;
}

// The file is read before the log is opened, so a file that fails to import leaves the log
// unopened. A store failure gets its own wording through notImported.
int importNow(const QString &path, const QString &in, QString *message) {
    const QString log = logPath(path);
    QList<practice::Run> runs;
    try {
        runs = practice::importFile(in);
    } catch (const practice::ImportError &e) {
        *message = e.message;
        return 1;
    }
    try {
        practice::Store store(log);
        store.open();
        const practice::Store::Merged merged = store.merge(runs);
        *message = practice::importedMessage(merged.added, merged.changed, in, runs.size(), log);
    } catch (const practice::StoreError &e) {
        *message = practice::notImported(e.message);
        return 1;
    }
    return 0;
}

// The lambda copies path and out. It may run after this call returns, on a thread bounded has
// given up on.
int exportLog(const QString &path, const QString &out, QString *message) {
    return bounded(
        path, [=](QString *said) { return exportNow(path, out, said); }, message);
}

int importLog(const QString &path, const QString &in, QString *message) {
    return bounded(
        path, [=](QString *said) { return importNow(path, in, said); }, message);
}

// Dates and the team's length are checked before the disk is touched. The log is read in one
// bounded call, the PDF is built on this thread, and the file is written in a second bounded call.
int reportLog(const QString &path, const QString &out, const QString &team, const QString &from,
              const QString &to, QString *message) {
    practice::ReportChoice choice{team, {}, {}};
    // Each text is paired with the date it fills. An empty text leaves that end of the range
    // unset; a non-ISO text such as "01/03/2026" yields an invalid date and stops with status 1.
    for (const auto &[text, date] : {std::pair{from, &choice.from}, std::pair{to, &choice.to}}) {
        if (text.isEmpty())
            continue;
        *date = QDate::fromString(text, Qt::ISODate);
        if (!date->isValid()) {
            *message = QStringLiteral("%1 is not a date like 2026-03-01.").arg(quotedAsTyped(text));
            return 1;
        }
    }
    if (team.size() > practice::TeamLongest) {
        *message =
            QStringLiteral("A team's name holds at most %1 characters.").arg(practice::TeamLongest);
        return 1;
    }
    const QString log = logPath(path);
    // Read and written on a thread that may be given up (see bounded()); drawn here.
    const auto runs = std::make_shared<QList<practice::Run>>();
    // A nonzero status, from a read failure or the timeout, is returned with the sentence bounded
    // already set.
    if (const int status = bounded(
            path,
            [=](QString *said) {
                try {
                    practice::Store store(log);
                    store.openToRead();
                    *runs = practice::runsChosen(store.runs(), choice);
                } catch (const practice::StoreError &e) {
                    *said = e.message;
                    return 1;
                }
                return 0;
            },
            message))
        return status;
    const auto pdf = std::make_shared<QByteArray>(practice::reportPdf(*runs, choice));
    if (const int status = bounded(
            path,
            [=](QString *said) {
                *said = practice::writeExported(out, *pdf, log);
                // writeExported's returned sentence is empty only when the write succeeded, so an
                // empty sentence means status 0.
                return said->isEmpty() ? 0 : 1;
            },
            message))
        return status;
    *message = QStringLiteral("The report of %1 was written to %2.")
                   .arg(practice::counted(runs->size(), "run", "runs"), quotedPath(out));
    return 0;
}

void answerShowRequests(const QString &path, QObject &owner, void (*show)()) {
    // The RunningLog is not kept here: owner is passed as its last argument.
    new practice::RunningLog(logPath(path), show, &owner);
}

bool showInRunningProgram(const QString &path) {
    return practice::showInRunningProgram(logPath(path));
}

// The initializer order must match the field order of Module: open, exportLog, importLog,
// reportLog, showInRunningProgram, answerShowRequests.
const practice::Module TheModule{
    &open, &exportLog, &importLog, &reportLog, &showInRunningProgram, &answerShowRequests};

} // namespace

// extern "C" keeps the symbol unmangled, so it matches COMPANION_PRACTICE_LOG_ENTRY. The returned
// address is that of a static object and stays valid while the library is loaded.
extern "C" Q_DECL_EXPORT const practice::Module *companionPracticeLog() {
    return &TheModule;
}
