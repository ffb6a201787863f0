// The log's own thread.
#include "log/writer.h"

#include "core/typed_text.h"
#include "log/exchange.h"
#include "log/report.h"
#include "platform/freed_memory.h"

#include <QFileInfo>
#include <QPrinter>
#include <QSet>
#include <QTimer>
#include <algorithm>

namespace practice {

Writer::Writer(const QString &path)
    : m_path(path) {}

Writer::~Writer() = default;

void Writer::start() {
    m_retry = new QTimer(this);
    m_retry->setInterval(1000);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &Writer::flush);
    m_watch = new QTimer(this);
    m_watch->setInterval(1000);
    connect(m_watch, &QTimer::timeout, this, &Writer::poll);
    m_watch->start();
    // A log that cannot be opened to write (a read-only disk) still shows the runs it holds.
    if (ensureOpen())
        sendNewest();
    else if (!m_refused)
        m_retry->start();
    if (!m_refused)
        reload();
}

// The window shows these while every run is read.
void Writer::sendNewest() {
    constexpr int First = 200;
    if (!m_pending.empty())
        return;
    try {
        Store::Totals all;
        const QList<Run> newest = m_store->newestRuns(First, &all);
        if (all.count > First && !newest.isEmpty())
            emit newestLoaded(newest, all.count, all.best, all.sum, m_received);
    } catch (const StoreError &) {
        // The whole read that follows says why.
    }
}

bool Writer::ensureOpen() {
    if (m_refused)
        return false;
    if (m_store)
        return true;
    auto store = std::make_unique<Store>(m_path);
    try {
        store->open();
    } catch (const StoreError &e) {
        if (e.foreign) {
            m_refused = true;
            emit refused(e.message);
        } else {
            m_lastReason = e.message;
            setProblem(e.message);
        }
        return false;
    }
    m_store = std::move(store);
    m_dataVersion = m_store->dataVersion();
    // What is shown was read before, or never: read the log again once it is open.
    m_reloadDue = true;
    setProblem(QString());
    return true;
}

void Writer::setProblem(const QString &problem) {
    if (problem == m_problem)
        return;
    m_problem = problem;
    emit availabilityChanged(problem);
}

void Writer::record(const Run &run) {
    ++m_received;
    m_pending.push_back({Change::Record, run, run.id, {}, {}});
    flush();
}

void Writer::setNote(const QString &id, const QString &note, const QDateTime &at) {
    ++m_received;
    m_pending.push_back({Change::Note, {}, id, note, at});
    flush();
}

void Writer::setTeam(const QString &id, const QString &team, const QDateTime &at) {
    ++m_received;
    m_pending.push_back({Change::Team, {}, id, team, at});
    flush();
}

void Writer::remove(const QString &id, const QDateTime &at) {
    ++m_received;
    m_pending.push_back({Change::Remove, {}, id, {}, at});
    flush();
}

// Writes what waits, in the order it came; stops at the first failure and tries again later.
void Writer::flush() {
    const bool hadPending = !m_pending.empty();
    if (!ensureOpen()) {
        if (!m_refused)
            m_retry->start();
        reportPending(m_refused ? QString() : m_lastReason);
        return;
    }
    while (!m_pending.empty()) {
        const Change &change = m_pending.front();
        try {
            switch (change.kind) {
            case Change::Record:
                m_store->record(change.run);
                break;
            case Change::Note:
                m_store->setNote(change.id, change.note, change.at);
                break;
            case Change::Team:
                m_store->setTeam(change.id, change.note, change.at);
                break;
            case Change::Remove:
                m_store->remove(change.id, change.at);
                break;
            }
        } catch (const StoreError &e) {
            m_lastReason = e.message;
            // A fresh connection next time: the old one may hold a file that has gone.
            m_store.reset();
            m_retry->start();
            reportPending(m_lastReason);
            return;
        }
        m_pending.pop_front();
    }
    if (hadPending)
        reportPending(QString());
    if (m_reloadDue)
        reload();
}

void Writer::reportPending(const QString &reason) {
    QList<Run> runs;
    for (const Change &change : m_pending)
        if (change.kind == Change::Record)
            runs.append(change.run);
    emit pendingChanged(runs, runs.isEmpty() && m_pending.empty() ? QString() : reason);
}

void Writer::reload() {
    m_reloadDue = false;
    emit runsLoaded(allRuns(Store::Deleted::Left), m_received);
    if (m_store)
        m_store->releaseMemory();
    // Reading a season of runs leaves megabytes of freed cells and rows behind in this thread's
    // heap: they go back to the system rather than stay with the program.
    freedMemory::giveBack();
}

QList<Run> Writer::allRuns(Store::Deleted deleted) {
    QList<Run> runs;
    if (ensureOpen()) {
        try {
            runs = m_store->runs(deleted);
            m_dataVersion = m_store->dataVersion();
        } catch (const StoreError &e) {
            m_lastReason = e.message;
            m_store.reset();
        }
    } else if (!m_refused) {
        try {
            Store reader(m_path);
            reader.openToRead();
            runs = reader.runs(deleted);
        } catch (const StoreError &) {
            // Nothing to show: why is said already.
        }
    }
    // Runs still waiting to be written are shown as well.
    QSet<QString> ids;
    for (const Run &run : runs)
        ids.insert(run.id);
    for (const Change &change : m_pending)
        if (change.kind == Change::Record && !ids.contains(change.run.id))
            runs.append(change.run);
    return runs;
}

void Writer::exportTo(const QString &file) {
    emit finished(exportRunsTo(allRuns(Store::Deleted::Kept), file, m_path, false).message);
}

void Writer::exportMissionsTo(const QString &file, const QString &team, QDate from, QDate to) {
    const QList<Run> runs = runsChosen(allRuns(Store::Deleted::Left), ReportChoice{team, from, to});
    const QString problem = writeExported(file, exportMissionSheet(runs), m_path);
    emit finished(problem.isEmpty()
                      ? QStringLiteral("The missions of %1 exported to %2.")
                            .arg(counted(runs.size(), "run", "runs"), quotedPath(file))
                      : problem);
}

// Drawn here, on the log's thread: a season's report takes a while.
void Writer::reportTo(const QString &file, const QString &team, QDate from, QDate to) {
    const ReportChoice choice{team, from, to};
    const QList<Run> runs = runsChosen(allRuns(Store::Deleted::Left), choice);
    const QString problem = writeExported(file, reportPdf(runs, choice), m_path);
    emit finished(problem.isEmpty()
                      ? QStringLiteral("The report of %1 was written to %2.")
                            .arg(counted(runs.size(), "run", "runs"), quotedPath(file))
                      : problem);
}

void Writer::printTo(QPrinter &printer, const QString &team, QDate from, QDate to) {
    const QString file = printer.outputFileName();
    if (!file.isEmpty() &&
        QFileInfo(file).canonicalFilePath() == QFileInfo(m_path).canonicalFilePath()) {
        emit finished(QStringLiteral("%1 is the practice log itself, so the report was not "
                                     "printed to it.")
                          .arg(quotedPath(file)));
        return;
    }
    const ReportChoice choice{team, from, to};
    const QList<Run> runs = runsChosen(allRuns(Store::Deleted::Left), choice);
    const QString where =
        file.isEmpty() ? QStringLiteral("the printer %1").arg(quotedAsTyped(printer.printerName()))
                       : quotedPath(file);
    emit finished(paintReport(printer, runs, choice)
                      ? QStringLiteral("The report of %1 was printed to %2.")
                            .arg(counted(runs.size(), "run", "runs"), where)
                      : QStringLiteral("The report could not be printed to %1.").arg(where));
}

void Writer::importFrom(const QString &file) {
    QList<Run> runs;
    try {
        runs = importFile(file);
    } catch (const ImportError &e) {
        emit finished(e.message);
        return;
    }
    if (!ensureOpen()) {
        emit finished(
            notImported(m_refused ? QStringLiteral("the log is not one of ours.") : m_lastReason));
        return;
    }
    try {
        const Store::Merged merged = m_store->merge(runs);
        emit finished(importedMessage(merged.added, merged.changed, file, runs.size()));
    } catch (const StoreError &e) {
        m_store.reset();
        emit finished(notImported(e.message));
        return;
    }
    reload();
}

// Another program writing to the same log changes its data version: read the runs again.
void Writer::poll() {
    // A log that could not be opened is tried again, and read once it opens.
    if (!m_store) {
        if (!m_refused && m_pending.empty() && ensureOpen())
            reload();
        return;
    }
    const qint64 version = m_store->dataVersion();
    if (version != m_dataVersion && version >= 0)
        reload();
}

} // namespace practice
