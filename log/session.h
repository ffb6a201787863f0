// An open practice log: its thread, its window and what the program hands it.
#pragma once

#include "log/practice_log.h"

#include <QObject>
#include <QThread>
#include <deque>
#include <memory>

namespace practice {

class ClubLink;
class LogWindow;
class Writer;

class Session final : public QObject, public PracticeLog {
    Q_OBJECT
public:
    // The log at `path`, the default log when empty; for a club's server (a postgresql://
    // URI), the default log, merged with the server.
    explicit Session(const QString &path);
    ~Session() override;

    void record(const ScoreSheet &sheet, const Breakdown &points, const QDateTime &scoredAt,
                const std::optional<MatchFollowed> &lastMatch, bool replacesLast) override;
    QWidget &window() override;
    void offerUnwrittenRuns() override;
    void setSheetLoader(std::function<void(const ScoreSheet &)> load) override;

    const QString &path() const { return m_path; }
    LogWindow &logWindow() { return *m_window; }
    // The runs recorded but not yet on disk.
    const QList<Run> &unwrittenRuns() const { return m_unwritten; }
    // Writes the unwritten runs to an exported file; one sentence when it cannot be written,
    // nothing when it was.
    QString exportUnwritten(const QString &file) const;
    // How long the end of the program waits for the log's thread to try the last changes: a
    // log on a stalled network folder must not keep the program from ending.
    static constexpr int DrainMilliseconds = 5000;

private:
    // Whether the log's thread has tried every change handed to it, within DrainMilliseconds.
    bool drain();
    void showPending();
    // A change made here, shown at once and handed to the writer; kept until a list of runs
    // read after it arrives, and laid over every list read before.
    struct Change {
        enum Kind { Put, Note, Team, Remove } kind;
        Run run;
        QString id;
        QString note; // or the team
        QDateTime at;
    };
    void change(Change change);
    void showLoaded(QList<Run> runs, int changesReceived);
    void showNewest(const QList<Run> &newest, int count, int best, qint64 sum, int changesReceived);
    void confirm(int changesReceived);
    static void apply(QList<Run> &runs, const Change &change);

    QString m_path;
    // Left running, never destroyed, when it does not end in time (see DrainMilliseconds).
    QThread *m_thread = nullptr;
    Writer *m_writer = nullptr; // lives on m_thread
    std::unique_ptr<LogWindow> m_window;
    std::unique_ptr<ClubLink> m_club;
    std::optional<Run> m_last;
    std::function<void(const ScoreSheet &)> m_loadSheet;
    // The sheet last loaded into the calculator, until a sheet that differs is calculated.
    std::optional<ScoreSheet> m_loaded;
    QList<Run> m_unwritten;
    QString m_pendingReason;
    QString m_refusal;
    QString m_problem;
    std::deque<Change> m_unconfirmed;
    int m_sent = 0;
};

} // namespace practice
