// An open practice log.
#include "log/session.h"

#include "core/typed_text.h"
#include "log/club_address.h"
#include "log/club_link.h"
#include "log/exchange.h"
#include "log/log_window.h"
#include "log/store.h"
#include "log/writer.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QSemaphore>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace practice {

Session::Session(const QString &path)
    : m_path(localLogPath(path))
    , m_thread(new QThread)
    , m_writer(new Writer(m_path))
    , m_window(std::make_unique<LogWindow>()) {
    m_thread->setObjectName(QStringLiteral("practice log"));
    m_writer->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_writer, &Writer::start);
    connect(m_thread, &QThread::finished, m_writer, &QObject::deleteLater);

    LogWindow *window = m_window.get();
    connect(m_writer, &Writer::runsLoaded, this, &Session::showLoaded);
    connect(m_writer, &Writer::newestLoaded, this, &Session::showNewest);
    connect(m_writer, &Writer::finished, window, &LogWindow::showMessage);
    connect(m_writer, &Writer::refused, this, [this](const QString &message) {
        m_refusal = message;
        showPending();
        // Also for the user who started the program from a terminal.
        std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    connect(m_writer, &Writer::availabilityChanged, this, [this](const QString &problem) {
        if (!problem.isEmpty() && m_problem.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(problem));
        m_problem = problem;
        showPending();
    });
    connect(m_writer, &Writer::pendingChanged, this,
            [this](const QList<Run> &runs, const QString &reason) {
                m_unwritten = runs;
                m_pendingReason = reason;
                showPending();
            });
    Writer *writer = m_writer;
    connect(window, &LogWindow::noteEdited, this, [this](const QString &id, const QString &note) {
        change({Change::Note, {}, id, note, QDateTime::currentDateTimeUtc()});
    });
    connect(window, &LogWindow::teamEdited, this, [this](const QString &id, const QString &team) {
        change({Change::Team, {}, id, team, QDateTime::currentDateTimeUtc()});
    });
    connect(window, &LogWindow::runDeleted, this, [this](const QString &id) {
        change({Change::Remove, {}, id, {}, QDateTime::currentDateTimeUtc()});
    });
    connect(window, &LogWindow::runRestored, this, [this](Run run) {
        // Restored after the deletion, so it stays on every laptop the deletion reached.
        run.deleted = false;
        run.deletedChangedAt = QDateTime::currentDateTimeUtc();
        change({Change::Put, run, run.id, {}, {}});
    });
    connect(window, &LogWindow::loadRequested, this, [this](const ScoreSheet &sheet) {
        if (!m_loadSheet)
            return;
        m_loaded = sheet;
        m_loadSheet(sheet);
    });
    connect(window, &LogWindow::exportRequested, writer, &Writer::exportTo);
    connect(window, &LogWindow::missionSheetRequested, writer, &Writer::exportMissionsTo);
    connect(window, &LogWindow::reportRequested, writer, &Writer::reportTo);
    connect(window, &LogWindow::importRequested, writer, &Writer::importFrom);
    connect(window, &LogWindow::printRequested, this,
            [writer](std::shared_ptr<QPrinter> printer, const QString &team, QDate from, QDate to) {
                QMetaObject::invokeMethod(writer, [writer, printer, team, from, to] {
                    writer->printTo(*printer, team, from, to);
                });
            });
    if (isClubAddress(path)) {
        m_club = std::make_unique<ClubLink>(path, m_path, *window);
        connect(m_club.get(), &ClubLink::merged, writer, &Writer::reload);
        // Sent as soon as it is in the laptop's log, rather than at the next look at the file.
        connect(writer, &Writer::pendingChanged, m_club.get(), &ClubLink::localChanged);
    }
    m_thread->start();
}

Session::~Session() {
    m_club.reset();
    if (drain()) {
        m_thread->quit();
        if (m_thread->wait(DrainMilliseconds)) {
            delete m_thread;
            return;
        }
    }
    // The log's thread waits on its file (a stalled network folder): it is left to the end of
    // the program, with its writer, rather than keep the program from ending.
    disconnect(m_writer, nullptr, this, nullptr);
    m_thread->quit();
    static QList<QThread *> leftRunning;
    leftRunning.append(m_thread);
}

// Waits until the log's thread has tried every change handed to it, and takes in what it
// reported: at the end of the program, so that no run is left in a queue. A thread that does not
// answer in time leaves the changes it has not confirmed unwritten.
bool Session::drain() {
    if (!m_thread->isRunning())
        return true;
    const auto answered = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(m_writer, [answered] { answered->release(); });
    if (answered->tryAcquire(1, DrainMilliseconds)) {
        QCoreApplication::sendPostedEvents(this);
        return true;
    }
    QCoreApplication::sendPostedEvents(this);
    for (const Change &c : m_unconfirmed)
        if (c.kind == Change::Put &&
            std::none_of(m_unwritten.begin(), m_unwritten.end(),
                         [&](const Run &run) { return run.id == c.run.id; }))
            m_unwritten.append(c.run);
    m_pendingReason = QStringLiteral("The practice log %1 did not answer within %2 seconds.")
                          .arg(quotedPath(m_path))
                          .arg(DrainMilliseconds / 1000);
    showPending();
    return false;
}

void Session::setSheetLoader(std::function<void(const ScoreSheet &)> load) {
    m_loadSheet = std::move(load);
}

void Session::record(const ScoreSheet &sheet, const Breakdown &points, const QDateTime &scoredAt,
                     const std::optional<MatchFollowed> &lastMatch, bool replacesLast) {
    // A run loaded from the log and calculated as it was is in the log already.
    if (m_loaded && *m_loaded == sheet)
        return;
    m_loaded.reset();
    Run run = newRun(sheet, points, scoredAt, matchWithinWindow(lastMatch, scoredAt));
    run.team = m_window->teamName();
    if (m_club)
        m_club->stamp(run);
    const bool replaces = replacesLast && m_last;
    if (replaces)
        run.id = m_last->id;
    m_last = run;
    m_window->addRun(run, replaces);
    change({Change::Put, run, run.id, {}, {}});
}

void Session::change(Change c) {
    ++m_sent;
    Writer *writer = m_writer;
    switch (c.kind) {
    case Change::Put:
        QMetaObject::invokeMethod(writer, [writer, run = c.run] { writer->record(run); });
        break;
    case Change::Note:
        QMetaObject::invokeMethod(writer, [writer, id = c.id, note = c.note, at = c.at] {
            writer->setNote(id, note, at);
        });
        break;
    case Change::Team:
        QMetaObject::invokeMethod(writer, [writer, id = c.id, team = c.note, at = c.at] {
            writer->setTeam(id, team, at);
        });
        break;
    case Change::Remove:
        QMetaObject::invokeMethod(writer,
                                  [writer, id = c.id, at = c.at] { writer->remove(id, at); });
        break;
    }
    m_unconfirmed.push_back(std::move(c));
}

// The writer hands on changes in the order they came: the first `changesReceived` changes made
// here are in the list already, the others are laid over it.
void Session::showLoaded(QList<Run> runs, int changesReceived) {
    confirm(changesReceived);
    for (const Change &c : m_unconfirmed)
        apply(runs, c);
    // The runs shown until now are let go on the log's thread, which read most of them: freeing
    // a season of runs takes a while.
    QMetaObject::invokeMethod(m_writer, [old = m_window->runs()] { (void)old; });
    if (m_club)
        m_club->showRuns(runs);
    m_window->setRuns(runs);
}

void Session::confirm(int changesReceived) {
    const int confirmed = changesReceived - (m_sent - int(m_unconfirmed.size()));
    for (int k = 0; k < confirmed && !m_unconfirmed.empty(); ++k)
        m_unconfirmed.pop_front();
}

// The newest runs first, while the log's thread reads the others; not when changes made here
// are still to be laid over them (the figures of all runs would not hold them).
void Session::showNewest(const QList<Run> &newest, int count, int best, qint64 sum,
                         int changesReceived) {
    confirm(changesReceived);
    if (m_unconfirmed.empty())
        m_window->setNewestRuns(newest, count, best, sum);
}

void Session::apply(QList<Run> &runs, const Change &c) {
    const auto same =
        std::find_if(runs.begin(), runs.end(), [&](const Run &run) { return run.id == c.id; });
    switch (c.kind) {
    case Change::Put:
        if (same != runs.end())
            *same = c.run;
        else
            runs.append(c.run);
        break;
    case Change::Note:
        if (same != runs.end())
            same->note = c.note;
        break;
    case Change::Team:
        if (same != runs.end()) {
            same->team = c.note;
            same->teamEditedAt = c.at;
        }
        break;
    case Change::Remove:
        if (same != runs.end())
            runs.erase(same);
        break;
    }
}

QWidget &Session::window() {
    return *m_window;
}

void Session::showPending() {
    QString status = m_refusal;
    if (status.isEmpty() && !m_unwritten.isEmpty())
        status = QStringLiteral("%1 %2 not written to the log yet: %3 %4 kept and written as soon "
                                "as the log can be written.")
                     .arg(m_unwritten.size())
                     .arg(m_unwritten.size() == 1 ? QStringLiteral("run is")
                                                  : QStringLiteral("runs are"))
                     .arg(m_pendingReason, m_unwritten.size() == 1 ? QStringLiteral("It is")
                                                                   : QStringLiteral("They are"));
    if (status.isEmpty() && !m_problem.isEmpty())
        status = QStringLiteral("%1 Runs scored now are kept and written as soon as it can be.")
                     .arg(m_problem);
    m_window->setStatus(status);
}

QString Session::exportUnwritten(const QString &file) const {
    return writeExported(file, exportRuns(m_unwritten), m_path);
}

void Session::offerUnwrittenRuns() {
    drain();
    while (!m_unwritten.isEmpty()) {
        const auto answer = QMessageBox::question(
            nullptr, QStringLiteral("Practice log"),
            QStringLiteral("%1 could not be written to the practice log %2. Export %3 to a file "
                           "before the program ends?")
                .arg(m_unwritten.size() == 1 ? QStringLiteral("1 run")
                                             : QStringLiteral("%1 runs").arg(m_unwritten.size()),
                     quotedPath(m_path),
                     m_unwritten.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")),
            QMessageBox::Save | QMessageBox::Discard, QMessageBox::Save);
        if (answer != QMessageBox::Save)
            return;
        const QString file = QFileDialog::getSaveFileName(
            nullptr, QStringLiteral("Export the unwritten runs"),
            QStringLiteral("unwritten-runs.csv"), QStringLiteral("Comma-separated values (*.csv)"));
        if (file.isEmpty())
            continue;
        const QString problem = exportUnwritten(file);
        if (problem.isEmpty())
            return;
        // Asked again: the runs are still only here.
        QMessageBox::warning(nullptr, QStringLiteral("Practice log"), problem);
    }
}

} // namespace practice
