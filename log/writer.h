// The log's own thread: every read and write of the file happens here, never on the thread of
// the windows. What cannot be written yet waits in memory and is tried again every second.
#pragma once

#include "log/run.h"
#include "log/store.h"

#include <QDate>
#include <QObject>
#include <deque>
#include <memory>

class QPrinter;
class QTimer;

namespace practice {

class Writer : public QObject {
    Q_OBJECT
public:
    explicit Writer(const QString &path);
    ~Writer() override;

public slots:
    // Opens the log and reads its runs; then watches it for other programs' writes.
    void start();
    // Adds the run, or replaces the run of the same id.
    void record(const practice::Run &run);
    // A note edited, a run deleted, at the time the user did it.
    void setNote(const QString &id, const QString &note, const QDateTime &at);
    void setTeam(const QString &id, const QString &team, const QDateTime &at);
    void remove(const QString &id, const QDateTime &at);
    // Reads the runs again and reports them.
    void reload();
    // Writes every run of the log, and those not yet written, to an exported file; reads an
    // exported file and merges it. Each ends with finished().
    void exportTo(const QString &file);
    // The mission sheet of the log's runs; the report of its runs of `team` (every team when
    // empty) from `from` to `to`.
    // The mission sheet of the runs of `team` (empty: every team) between the days given
    // (invalid: open), as the window shows them.
    void exportMissionsTo(const QString &file, const QString &team, QDate from, QDate to);
    void reportTo(const QString &file, const QString &team, QDate from, QDate to);
    // The same report painted on a printer the user set up (also one that prints to a file).
    void printTo(QPrinter &printer, const QString &team, QDate from, QDate to);
    void importFrom(const QString &file);

signals:
    // The file is not a log of ours: nothing will be written to it.
    void refused(const QString &message);
    // Why the log cannot be opened now (it is tried again every second); empty once it is open.
    void availabilityChanged(const QString &problem);
    // Every run of the log, in the order scored, with those not yet written, and how many
    // changes (record, setNote, setTeam, remove) this writer had been handed by then.
    void runsLoaded(const QList<practice::Run> &runs, int changesReceived);
    // At the start, when the log holds many runs: the newest of them in the order scored, with
    // how many there are, the best total and the sum of the totals; runsLoaded follows.
    void newestLoaded(const QList<practice::Run> &newest, int count, int best, qint64 sum,
                      int changesReceived);
    // The runs not yet on disk and why; none when everything is written.
    void pendingChanged(const QList<practice::Run> &runs, const QString &reason);
    // An export or import is done: one sentence for the user.
    void finished(const QString &message);

private:
    struct Change {
        enum Kind { Record, Note, Team, Remove } kind;
        Run run;
        QString id;
        QString note;
        QDateTime at;
    };

    bool ensureOpen();
    void setProblem(const QString &problem);
    QList<Run> allRuns(Store::Deleted deleted);
    void sendNewest();
    void flush();
    void reportPending(const QString &reason);
    void poll();

    QString m_path;
    std::unique_ptr<Store> m_store;
    bool m_refused = false;
    std::deque<Change> m_pending;
    QString m_lastReason;
    QString m_problem;
    bool m_reloadDue = false;
    qint64 m_dataVersion = -1;
    int m_received = 0;
    QTimer *m_retry = nullptr;
    QTimer *m_watch = nullptr;
};

} // namespace practice
