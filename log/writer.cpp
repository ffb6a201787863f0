// The log's own thread.
#include "log/writer.h"

#include "log/exchange.h"
#include "log/store.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QTimer>
#ifdef __GLIBC__
#include <malloc.h>
#endif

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
    if (ensureOpen()) {
        sendNewest();
        reload();
    }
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
        }
        return false;
    }
    m_store = std::move(store);
    m_dataVersion = m_store->dataVersion();
    return true;
}

void Writer::record(const Run &run) {
    ++m_received;
    m_pending.push_back({Change::Record, run, run.id, {}});
    flush();
}

void Writer::setNote(const QString &id, const QString &note) {
    ++m_received;
    m_pending.push_back({Change::Note, {}, id, note});
    flush();
}

void Writer::remove(const QString &id) {
    ++m_received;
    m_pending.push_back({Change::Remove, {}, id, {}});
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
                m_store->setNote(change.id, change.note);
                break;
            case Change::Remove:
                m_store->remove(change.id);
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
}

void Writer::reportPending(const QString &reason) {
    QList<Run> runs;
    for (const Change &change : m_pending)
        if (change.kind == Change::Record)
            runs.append(change.run);
    emit pendingChanged(runs, runs.isEmpty() && m_pending.empty() ? QString() : reason);
}

void Writer::reload() {
    emit runsLoaded(allRuns(), m_received);
    if (m_store)
        m_store->releaseMemory();
#ifdef __GLIBC__
    // Reading a season of runs leaves megabytes of freed cells and rows behind in this thread's
    // heap: they go back to the system rather than stay with the program.
    malloc_trim(0);
#endif
}

QList<Run> Writer::allRuns() {
    QList<Run> runs;
    if (ensureOpen()) {
        try {
            runs = m_store->runs();
            m_dataVersion = m_store->dataVersion();
        } catch (const StoreError &e) {
            m_lastReason = e.message;
            m_store.reset();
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
    const QList<Run> runs = allRuns();
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(exportRuns(runs)) < 0 || !out.commit()) {
        emit finished(QStringLiteral("The runs could not be exported to %1: %2.")
                          .arg(file, out.errorString()));
        return;
    }
    emit finished(QStringLiteral("%1 runs exported to %2.").arg(runs.size()).arg(file));
}

void Writer::importFrom(const QString &file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        emit finished(
            QStringLiteral("The file %1 could not be read: %2.").arg(file, in.errorString()));
        return;
    }
    QList<Run> runs;
    try {
        runs = importRuns(in.readAll());
    } catch (const ImportError &e) {
        emit finished(
            QStringLiteral("Nothing was imported from %1: %2").arg(file, lowerFirst(e.message)));
        return;
    }
    if (!ensureOpen()) {
        emit finished(QStringLiteral("Nothing was imported: %1")
                          .arg(m_refused ? QStringLiteral("the log is not one of ours.")
                                         : lowerFirst(m_lastReason)));
        return;
    }
    try {
        const int added = m_store->merge(runs);
        emit finished(QStringLiteral("%1 new runs imported from %2 (it holds %3).")
                          .arg(added)
                          .arg(file)
                          .arg(runs.size()));
    } catch (const StoreError &e) {
        m_store.reset();
        emit finished(QStringLiteral("Nothing was imported: %1").arg(lowerFirst(e.message)));
        return;
    }
    reload();
}

// Another program writing to the same log changes its data version: read the runs again.
void Writer::poll() {
    if (!m_store)
        return;
    const qint64 version = m_store->dataVersion();
    if (version != m_dataVersion && version >= 0)
        reload();
}

} // namespace practice
