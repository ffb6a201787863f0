// One scored run of the practice log, and its cells.
#include "log/run.h"

#include "calculator/ball_rack.h"
#include "core/number_text.h"
#include "core/program_error.h"
#include "log/csv.h"

#include <QUuid>
#include <algorithm>
#include <functional>

namespace practice {

// Gives the run a new random UUID in the 36-character form without braces, which is the form the
// run_id column accepts when read back. The time is stored in UTC, so its exported text ends in Z.
Run newRun(const ScoreSheet &sheet, const Breakdown &points, const QDateTime &scoredAt,
           const std::optional<MatchFollowed> &match) {
    Run run;
    run.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    run.scoredAt = scoredAt.toUTC();
    run.sheet = sheet;
    run.points = points;
    run.match = match;
    return run;
}

std::optional<MatchFollowed> matchWithinWindow(const std::optional<MatchFollowed> &last,
                                               const QDateTime &now) {
    // When no match is recorded, or its count time is invalid, the run followed no match.
    if (!last || !last->countStartedAt.isValid())
        return std::nullopt;
    const qint64 age = last->countStartedAt.secsTo(now);
    // A negative age (the count started after now) or an age over MatchWindowSeconds drops the
    // match. The bound is inclusive, so a count 900 seconds earlier still counts and one 901
    // seconds earlier does not.
    if (age < 0 || age > MatchWindowSeconds)
        return std::nullopt;
    return last;
}

namespace {

// Every cell failure goes through here as a CellError whose text names the column in quotes.
// [[noreturn]] lets callers such as flagFrom end without a return.
[[noreturn]] void bad(const char *column, const QString &why) {
    throw CellError{QStringLiteral("the \"%1\" cell %2").arg(QLatin1String(column), why)};
}

// Times are written in UTC with milliseconds, so they end in Z and read back through timeFrom
// unchanged.
QString timeText(const QDateTime &t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

QDateTime timeFrom(const char *column, const QString &cell) {
    QDateTime t = QDateTime::fromString(cell, Qt::ISODateWithMs);
    // Only UTC text is accepted: a time that parses but carries an offset instead of a trailing Z
    // is refused.
    if (!t.isValid() || !cell.endsWith(u'Z'))
        bad(column, QStringLiteral("is not a time like 2026-03-01T14:05:09.250Z"));
    return t.toUTC();
}

int wholeFrom(const char *column, const QString &cell, int low, int high) {
    bool ok = false;
    const int value = cell.toInt(&ok);
    // The round-trip comparison refuses text that parses but is not in the plain form this code
    // writes, such as "05", which parses to 5 but is written back as "5".
    if (!ok || value < low || value > high || cell != QString::number(value))
        bad(column, QStringLiteral("must be a whole number from %1 to %2").arg(low).arg(high));
    return value;
}

bool flagFrom(const char *column, const QString &cell) {
    // Only the exact texts 1 and 0 are flags; anything else, an empty cell included, fails.
    if (cell == u'1')
        return true;
    if (cell == u'0')
        return false;
    bad(column, QStringLiteral("must be 1 or 0"));
}

// A time that may be missing: an empty cell.
QString optionalTimeText(const QDateTime &t) {
    return t.isValid() ? timeText(t) : QString();
}

// Reads back what optionalTimeText writes: an empty cell gives an invalid time, and any other cell
// must be a full UTC time.
QDateTime optionalTimeFrom(const char *column, const QString &cell) {
    return cell.isEmpty() ? QDateTime() : timeFrom(column, cell);
}

// A count as typed, and the number the rules used; a calculated run holds only numbers.
QString countFrom(const char *column, const QString &cell) {
    // The length is checked before any parsing. The typed text itself is what is kept, not the
    // parsed number.
    if (cell.size() > CountLongest)
        bad(column,
            QStringLiteral("is longer than a count box holds (%1 characters)").arg(CountLongest));
    // numberFromText is called only as a check; its ProgramError becomes a CellError for this
    // column.
    try {
        (void)numberFromText(cell);
    } catch (const ProgramError &) {
        bad(column, QStringLiteral("is not a number"));
    }
    return cell;
}

// Seventeen significant digits make the text read back as the same double, which the used column's
// exact comparison relies on.
QString usedValue(const QString &typed) {
    return QString::number(numberFromText(typed), 'g', 17);
}

// One column of the file: its header name, how a run's cell is written, and how a cell is read
// into a run (throwing CellError when it does not fit).
struct Column {
    const char *name;
    std::function<QString(const Run &)> write;
    std::function<void(Run &, const QString &)> read;
};

// Binds the column to one bool of the sheet through a member pointer. The name is captured as a
// raw pointer, so it must live as long as the table, which a string literal does.
Column flagColumn(const char *name, bool ScoreSheet::*field) {
    return {name, [field](const Run &r) { return QString::number(r.sheet.*field ? 1 : 0); },
            [name, field](Run &r, const QString &c) { r.sheet.*field = flagFrom(name, c); }};
}

// The count as typed, then as used (checked against the typed text when read).
QList<Column> countColumns(const char *name, const char *usedName, QString ScoreSheet::*field) {
    // The typed column comes first, so by the time the used column is read the typed text is
    // already in the sheet and its value can be compared against it.
    return {{name, [field](const Run &r) { return r.sheet.*field; },
             [name, field](Run &r, const QString &c) { r.sheet.*field = countFrom(name, c); }},
            {usedName, [field](const Run &r) { return usedValue(r.sheet.*field); },
             [usedName, field](Run &r, const QString &c) {
                 bool ok = false;
                 const double used = c.toDouble(&ok);
                 // The used cell is only checked, never stored: it must equal the typed count's
                 // value exactly.
                 if (!ok || used != numberFromText(r.sheet.*field))
                     bad(usedName, QStringLiteral("is not the value of the count typed"));
             }}};
}

const QList<Column> &columns() {
    // Built once, on the first call, and shared afterwards. The order here is the order of cells
    // in files and rows, so a column may only be appended, never moved.
    static const QList<Column> table = [] {
        QList<Column> t;
        t.append({"run_id", [](const Run &r) { return r.id; },
                  [](Run &r, const QString &c) {
                      // The length test refuses braced and other forms that QUuid also parses, so
                      // only the 36-character form passes. It is stored in lower case so the same
                      // id compares equal across files.
                      if (QUuid::fromString(c).isNull() || c.size() != 36)
                          bad("run_id", QStringLiteral("is not a run id"));
                      r.id = c.toLower();
                  }});
        t.append({"scored_at", [](const Run &r) { return timeText(r.scoredAt); },
                  [](Run &r, const QString &c) { r.scoredAt = timeFrom("scored_at", c); }});
        t.append({"total", [](const Run &r) { return QString::number(r.total()); },
                  [](Run &r, const QString &c) {
                      // The total is bounded to the int16 range before it is narrowed.
                      r.points.total =
                          static_cast<int16::Value>(wholeFrom("total", c, -32768, 32767));
                  }});
        t.append({"note", [](const Run &r) { return csv::guardedText(r.note); },
                  [](Run &r, const QString &c) {
                      // The length limit applies to the note after its guard is removed.
                      r.note = csv::unguardedText(c);
                      if (r.note.size() > NoteLongest)
                          bad("note", QStringLiteral("holds %1 characters; a note holds at most "
                                                     "%2")
                                          .arg(r.note.size())
                                          .arg(NoteLongest));
                  }});
        t.append(
            {"match_count_started_at",
             [](const Run &r) { return r.match ? timeText(r.match->countStartedAt) : QString(); },
             [](Run &r, const QString &c) {
                 // An empty cell means no match. Otherwise reachedZero starts false and is set by
                 // the next column, which must therefore be read after this one.
                 if (c.isEmpty())
                     r.match.reset();
                 else
                     r.match = MatchFollowed{timeFrom("match_count_started_at", c), false};
             }});
        t.append({"match_reached_zero",
                  [](const Run &r) {
                      return r.match ? QString::number(r.match->reachedZero ? 1 : 0) : QString();
                  },
                  [](Run &r, const QString &c) {
                      // A run without a match must have an empty reached-zero cell; a run with one
                      // needs 1 or 0.
                      if (!r.match) {
                          if (!c.isEmpty())
                              bad("match_reached_zero", QStringLiteral("must be empty without a "
                                                                       "match"));
                          return;
                      }
                      r.match->reachedZero = flagFrom("match_reached_zero", c);
                  }});
        t.append(flagColumn("chair_in_base", &ScoreSheet::chairInBase));
        t.append(flagColumn("chair_under_table", &ScoreSheet::chairUnderTable));
        t.append(flagColumn("dog_in_base", &ScoreSheet::dogInBase));
        t.append(countColumns("pins_down", "pins_down_used", &ScoreSheet::pinsDown));
        t.append({"beam_index", [](const Run &r) { return QString::number(r.sheet.beamIndex); },
                  [](Run &r, const QString &c) {
                      // Beam positions run from 0 to 48.
                      r.sheet.beamIndex = wholeFrom("beam_index", c, 0, 48);
                  }});
        t.append(flagColumn("weight_between_marks", &ScoreSheet::weightBetweenMarks));
        t.append(flagColumn("weight_higher_than_marks", &ScoreSheet::weightHigherThanMarks));
        t.append(flagColumn("burners_black", &ScoreSheet::burnersBlack));
        t.append(countColumns("flags_up", "flags_up_used", &ScoreSheet::flagsUp));
        t.append(flagColumn("green_bottle_in_base", &ScoreSheet::greenBottleInBase));
        t.append(flagColumn("tilted_platform_only", &ScoreSheet::tiltedPlatformOnly));
        t.append(flagColumn("balanced_platform_only", &ScoreSheet::balancedPlatformOnly));
        t.append(countColumns("blue_squares", "blue_squares_used", &ScoreSheet::blueSquares));
        t.append(countColumns("orange_squares", "orange_squares_used", &ScoreSheet::orangeSquares));
        t.append(flagColumn("plants_base_on_white", &ScoreSheet::plantsBaseOnWhite));
        t.append(flagColumn("pointers_parallel", &ScoreSheet::pointersParallel));
        t.append(countColumns("loops_in_base", "loops_in_base_used", &ScoreSheet::loopsInBase));
        t.append({"left_ball_count",
                  [](const Run &r) { return QString::number(r.sheet.leftBallCount); },
                  [](Run &r, const QString &c) {
                      r.sheet.leftBallCount = wholeFrom("left_ball_count", c, 0, 3);
                  }});
        t.append({"right_ball_count",
                  [](const Run &r) { return QString::number(r.sheet.rightBallCount); },
                  [](Run &r, const QString &c) {
                      r.sheet.rightBallCount = wholeFrom("right_ball_count", c, 0, 3);
                  }});
        t.append({"centre_ball_colour",
                  [](const Run &r) {
                      // Masking with 3 keeps the index within the four colour names.
                      return QString::fromLatin1(rack::ColourNames[r.sheet.centreBallColour & 3]);
                  },
                  [](Run &r, const QString &c) {
                      // The cell must equal one of the four names exactly, and that name's
                      // position becomes the colour.
                      for (int k = 0; k < 4; ++k)
                          if (c == QLatin1String(rack::ColourNames[k])) {
                              r.sheet.centreBallColour = static_cast<rack::BallColour>(k);
                              return;
                          }
                      bad("centre_ball_colour",
                          QStringLiteral("must be blue, red, yellow or empty"));
                  }});
        t.append({"left_side_colour",
                  [](const Run &r) {
                      return QString::fromLatin1(r.sheet.leftSideBlue ? "blue" : "red");
                  },
                  [](Run &r, const QString &c) {
                      // Any other text, an empty cell included, is refused.
                      if (c == QLatin1String("blue"))
                          r.sheet.leftSideBlue = true;
                      else if (c == QLatin1String("red"))
                          r.sheet.leftSideBlue = false;
                      else
                          bad("left_side_colour", QStringLiteral("must be blue or red"));
                  }});
        // Static because each point column keeps a raw pointer to its name, so the bytes must
        // outlive this builder and the table. Each name is "points_" followed by the mission's
        // key.
        static std::array<QByteArray, MissionCount> pointNames;
        for (int m = 0; m < MissionCount; ++m) {
            pointNames[m] = QByteArray("points_") + MissionKeys[m];
            const char *name = pointNames[m].constData();
            t.append({name, [m](const Run &r) { return QString::number(r.points.points[m]); },
                      [name, m](Run &r, const QString &c) {
                          // Points per mission may be from -65535 to 65535.
                          r.points.points[m] = wholeFrom(name, c, -65535, 65535);
                      }});
        }
        // Added later, so at the end (see FirstColumnCount).
        t.append({"note_edited_at", [](const Run &r) { return optionalTimeText(r.noteEditedAt); },
                  [](Run &r, const QString &c) {
                      r.noteEditedAt = optionalTimeFrom("note_edited_at", c);
                  }});
        t.append({"deleted", [](const Run &r) { return QString::number(r.deleted ? 1 : 0); },
                  [](Run &r, const QString &c) { r.deleted = flagFrom("deleted", c); }});
        t.append({"deleted_changed_at",
                  [](const Run &r) { return optionalTimeText(r.deletedChangedAt); },
                  [](Run &r, const QString &c) {
                      r.deletedChangedAt = optionalTimeFrom("deleted_changed_at", c);
                  }});
        t.append({"team", [](const Run &r) { return csv::guardedText(r.team); },
                  [](Run &r, const QString &c) {
                      r.team = csv::unguardedText(c);
                      // The length is measured after unguarding, as for the note.
                      if (r.team.size() > TeamLongest)
                          bad("team", QStringLiteral("holds %1 characters; a team name holds at "
                                                     "most %2")
                                          .arg(r.team.size())
                                          .arg(TeamLongest));
                  }});
        t.append({"team_edited_at", [](const Run &r) { return optionalTimeText(r.teamEditedAt); },
                  [](Run &r, const QString &c) {
                      r.teamEditedAt = optionalTimeFrom("team_edited_at", c);
                  }});
        t.append({"table_name", [](const Run &r) { return csv::guardedText(r.table); },
                  [](Run &r, const QString &c) {
                      r.table = csv::unguardedText(c);
                      // Table names share the team name's length limit.
                      if (r.table.size() > TeamLongest)
                          bad("table_name", QStringLiteral("holds %1 characters; a table's name "
                                                           "holds at most %2")
                                                .arg(r.table.size())
                                                .arg(TeamLongest));
                  }});
        return t;
    }();
    return table;
}

} // namespace

// Header names in column order, the same order cellsOf writes.
QStringList columnNames() {
    QStringList names;
    for (const Column &c : columns())
        names.append(QString::fromLatin1(c.name));
    return names;
}

// One cell per column, in table order.
QStringList cellsOf(const Run &run) {
    QStringList cells;
    cells.reserve(columns().size());
    for (const Column &c : columns())
        cells.append(c.write(run));
    return cells;
}

Run runFromCells(const QStringList &cells, bool checkPoints) {
    const QList<Column> &table = columns();
    // Any count listed in ColumnCounts is accepted. The error message names the current full
    // count.
    if (std::find(std::begin(ColumnCounts), std::end(ColumnCounts), cells.size()) ==
        std::end(ColumnCounts))
        throw CellError{
            QStringLiteral("it has %1 cells, not %2").arg(cells.size()).arg(table.size())};
    Run run;
    // Only the cells present are read. With 51 cells from a version 2 file, for example, the team,
    // its edit time and the table name keep their defaults (empty or invalid).
    for (qsizetype k = 0; k < cells.size(); ++k)
        table[k].read(run, cells[k]);
    // Without the check, the points in the cells are taken as they stand.
    if (!checkPoints)
        return run;
    // The points must be those the rules give for the sheet, so a run cannot claim a total its
    // sheet does not earn.
    Breakdown expected;
    try {
        expected = pointsByMission(run.sheet);
    } catch (const ProgramError &e) {
        // A sheet the scoring refuses is reported as a CellError that carries the scoring message.
        throw CellError{QStringLiteral("its sheet cannot be scored: %1").arg(e.message())};
    }
    // The total is compared first, then each mission in order, and the first difference is the one
    // reported. A stored total of 120 where the sheet scores 115, for example, fails on the total
    // alone.
    if (expected.total != run.points.total)
        throw CellError{QStringLiteral("its total %1 is not what its sheet scores (%2)")
                            .arg(run.points.total)
                            .arg(expected.total)};
    for (int m = 0; m < MissionCount; ++m)
        if (expected.points[m] != run.points.points[m])
            throw CellError{QStringLiteral("its points for \"%1\" are %2, but its sheet scores %3")
                                .arg(QLatin1String(MissionNames[m]))
                                .arg(run.points.points[m])
                                .arg(expected.points[m])};
    return run;
}

} // namespace practice
