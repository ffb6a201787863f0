// One scored run of the practice log: when, the sheet as it was read, each mission's points,
// the match it followed and the user's note.
#pragma once

#include "calculator/score_sheet.h"
#include "calculator/scoring.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace practice {

// The match clock's last pre-start count before a run was scored.
struct MatchFollowed {
    QDateTime countStartedAt; // UTC
    bool reachedZero = false; // whether that match's clock reached 0:00

    bool operator==(const MatchFollowed &) const = default;
};

// A count started this long before a Calculate still counts as the match the run followed.
inline constexpr qint64 MatchWindowSeconds = 15 * 60;

struct Run {
    QString id;         // a UUID, the same on every laptop the run is shared with
    QDateTime scoredAt; // UTC, to the millisecond
    ScoreSheet sheet;
    Breakdown points; // the total and each mission's share
    std::optional<MatchFollowed> match;
    QString note;
    // When the note was last edited (UTC); invalid for the note the run came with. Between
    // laptops the later edit wins.
    QDateTime noteEditedAt;
    // A deleted run is kept as a marker, so that the deletion reaches the other laptops; a run
    // restored after its deletion is not deleted again. The later change wins.
    bool deleted = false;
    QDateTime deletedChangedAt;
    // The team or robot that scored it; empty when none was named. The later edit wins.
    QString team;
    QDateTime teamEditedAt;
    // The practice table (the laptop) it was scored at, named when it was recorded.
    QString table;

    int total() const { return points.total; }
    bool operator==(const Run &) const = default;
};

// A new run, with a fresh id, for a sheet whose calculation succeeded.
Run newRun(const ScoreSheet &sheet, const Breakdown &points, const QDateTime &scoredAt,
           const std::optional<MatchFollowed> &match);

// The match a Calculate at `now` followed, if its count started within the last 15 minutes.
std::optional<MatchFollowed> matchWithinWindow(const std::optional<MatchFollowed> &last,
                                               const QDateTime &now);

// The longest note a run keeps, the longest team name, and the longest count it takes (as long
// as a count box holds).
inline constexpr qsizetype NoteLongest = 4000;
inline constexpr qsizetype TeamLongest = 100;
inline constexpr qsizetype CountLongest = 32767;

// A run's cells, one per column, and the run read back from them. The columns are those of the
// exported file and of the log's table; new columns are only ever added at the end, so the
// files of each earlier version hold the first columns only (the later ones are then empty):
// ColumnCounts[v - 1] columns for the log's schema version v. runFromCells throws CellError
// naming the column.
inline constexpr qsizetype ColumnCounts[] = {
    48, // version 1: the runs
    51, // version 2: note edit times and deletion markers
    53, // version 3: team names
    54, // version 4: the table a run was scored at
};
inline constexpr qsizetype FirstColumnCount = ColumnCounts[0];
QStringList columnNames();
QStringList cellsOf(const Run &run);
// Unless `checkPoints` is false (rows the log wrote itself), the points must be those the rules
// give for the sheet. Takes the columns of any version.
Run runFromCells(const QStringList &cells, bool checkPoints = true);

struct CellError {
    QString message;
};

} // namespace practice

Q_DECLARE_METATYPE(practice::Run)
