// An open practice log.
#include "log/session.h"

#include "core/program_error.h"
#include "log/exchange.h"
#include "log/log_window.h"
#include "log/store.h"
#include "log/writer.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <algorithm>

namespace practice {

Session::Session(const QString &path)
    : m_path(path.isEmpty() ? defaultLogPath() : path)
    , m_writer(new Writer(m_path))
    , m_window(std::make_unique<LogWindow>()) {
    m_thread.setObjectName(QStringLiteral("practice log"));
    m_writer->moveToThread(&m_thread);
    connect(&m_thread, &QThread::started, m_writer, &Writer::start);
    connect(&m_thread, &QThread::finished, m_writer, &QObject::deleteLater);

    LogWindow *window = m_window.get();
    connect(m_writer, &Writer::runsLoaded, this, &Session::showLoaded);
    connect(m_writer, &Writer::newestLoaded, this, &Session::showNewest);
    connect(m_writer, &Writer::finished, window, &LogWindow::showMessage);
    connect(m_writer, &Writer::refused, this, [this](const QString &message) {
        m_refusal = message;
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
        change({Change::Note, {}, id, note});
    });
    connect(window, &LogWindow::runDeleted, this, [this](const QString &id) {
        change({Change::Remove, {}, id, {}});
    });
    connect(window, &LogWindow::runRestored, this, [this](const Run &run) {
        change({Change::Put, run, run.id, {}});
    });
    connect(window, &LogWindow::exportRequested, writer, &Writer::exportTo);
    connect(window, &LogWindow::importRequested, writer, &Writer::importFrom);
    m_thread.start();
}

Session::~Session() {
    drain();
    m_thread.quit();
    m_thread.wait();
}

// Waits until the log's thread has tried every change handed to it, and takes in what it
// reported: at the end of the program, so that no run is left in a queue.
void Session::drain() {
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(
        m_writer, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::sendPostedEvents(this);
}

void Session::record(const ScoreSheet &sheet, int total, const QDateTime &scoredAt,
                     const std::optional<MatchFollowed> &lastMatch, bool replacesLast) {
    Breakdown points;
    try {
        points = pointsByMission(sheet);
    } catch (const ProgramError &) {
        return; // a calculation that failed reveals nothing and records nothing
    }
    Q_ASSERT(points.total == total);
    Run run = newRun(sheet, points, scoredAt, matchWithinWindow(lastMatch, scoredAt));
    const bool replaces = replacesLast && m_last;
    if (replaces)
        run.id = m_last->id;
    m_last = run;
    m_window->addRun(run, replaces);
    change({Change::Put, run, run.id, {}});
}

void Session::change(Change c) {
    ++m_sent;
    Writer *writer = m_writer;
    switch (c.kind) {
    case Change::Put:
        QMetaObject::invokeMethod(writer, [writer, run = c.run] { writer->record(run); });
        break;
    case Change::Note:
        QMetaObject::invokeMethod(
            writer, [writer, id = c.id, note = c.note] { writer->setNote(id, note); });
        break;
    case Change::Remove:
        QMetaObject::invokeMethod(writer, [writer, id = c.id] { writer->remove(id); });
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
    m_window->setStatus(status);
}

bool Session::exportUnwritten(const QString &file) const {
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(exportRuns(m_unwritten)) >= 0 &&
           out.commit();
}

void Session::offerUnwrittenRuns() {
    drain();
    while (!m_unwritten.isEmpty()) {
        const auto answer = QMessageBox::question(
            nullptr, QStringLiteral("Practice log"),
            QStringLiteral("%1 runs could not be written to the practice log %2. Export them to "
                           "a file before the program ends?")
                .arg(m_unwritten.size())
                .arg(m_path),
            QMessageBox::Save | QMessageBox::Discard, QMessageBox::Save);
        if (answer != QMessageBox::Save)
            return;
        const QString file = QFileDialog::getSaveFileName(
            nullptr, QStringLiteral("Export the unwritten runs"),
            QStringLiteral("unwritten-runs.csv"), QStringLiteral("Comma-separated values (*.csv)"));
        if (!file.isEmpty() && exportUnwritten(file))
            return;
    }
}

} // namespace practice
