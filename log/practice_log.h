// What the program sees of the practice log, which lives in a library of its own that is loaded
// only when the log is asked for (so that without it no SQL code is mapped).
#pragma once

#include "log/run.h"

#include <QString>
#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace practice {

// An open log with its window.
class PracticeLog {
public:
    virtual ~PracticeLog() = default;

    // A Calculate succeeded with this sheet at `scoredAt`; `lastMatch` is the timer's last
    // pre-start count, if any. When `replacesLast` is set, the calculation restarted a reveal
    // that had not shown its total yet, and its run takes the place of the previous one.
    virtual void record(const ScoreSheet &sheet, const Breakdown &points, const QDateTime &scoredAt,
                        const std::optional<MatchFollowed> &lastMatch, bool replacesLast) = 0;
    // The "Practice log" window.
    virtual QWidget &window() = 0;
    // Before the program ends: when runs could not be written, offers to export them.
    virtual void offerUnwrittenRuns() = 0;
    // What "Load into the calculator" does with a run's sheet. Calculating that sheet unchanged
    // then records no new run.
    virtual void setSheetLoader(std::function<void(const ScoreSheet &)> load) = 0;
};

// The library's entry points.
struct Module {
    // The log at `path` (the default log when empty), with its window not shown yet.
    PracticeLog *(*open)(const QString &path);
    // Without a display: exports the log to a file, or merges a file into the log. Return the
    // exit status and one sentence for the user.
    int (*exportLog)(const QString &path, const QString &out, QString *message);
    int (*importLog)(const QString &path, const QString &in, QString *message);
    // Without a display (on Qt's offscreen platform): the practice report of the runs of `team`
    // (every team when empty) scored from `from` to `to` (local dates like 2026-03-01, either
    // may be empty), as a PDF file.
    int (*reportLog)(const QString &path, const QString &out, const QString &team,
                     const QString &from, const QString &to, QString *message);
    // Asks the program of this user that has the log at `path` (the default log when empty)
    // open to show its log window; true when it did. False at once when no program has it
    // open, and after at most about a second when the one that has it does not answer.
    bool (*showInRunningProgram)(const QString &path);
    // From now on, until `owner` is destroyed, a later program's showInRunningProgram for the
    // log at `path` calls `show`.
    void (*answerShowRequests)(const QString &path, QObject &owner, void (*show)());
};

} // namespace practice

// The symbol the program looks up in the library.
#define COMPANION_PRACTICE_LOG_ENTRY "companionPracticeLog"
using CompanionPracticeLogEntry = const practice::Module *(*)();
