// The practice log's rules without a display: the exported file written and read back, hostile
// files refused whole with the line named, and the figures the log window shows.
#include "calculator/scoring.h"
#include "log/csv.h"
#include "log/exchange.h"
#include "log/progress.h"
#include "log/run.h"
#include "log/statistics.h"

#include <QTest>

using namespace practice;

namespace {

// A fixed UTC instant used as the scoring time of most runs, so exported rows and comparisons come
// out the same on every run of the tests.
const QDateTime Noon = QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

// Builds a run through newRun with the points pointsByMission gives for the same sheet, so its
// total and its per-mission points agree. Import checks that agreement, as the "total its sheet
// does not earn" case shows. The last argument of newRun is left empty, and the note is set after
// construction.
Run runOf(const ScoreSheet &sheet, const QDateTime &at, const QString &note = {}) {
    Run run = newRun(sheet, pointsByMission(sheet), at, std::nullopt);
    run.note = note;
    return run;
}

// A sheet worth `total` points: the defaults (70) with the beam moved; totals from the beam
// table of the rules (beam 0 gives 10, 13 gives 75, 24 gives 130, 48 gives 188).
ScoreSheet sheetWithBeam(int beam) {
    ScoreSheet sheet;
    sheet.beamIndex = beam;
    return sheet;
}

// The header is formatted by the same record writer as the rows, so hostile files can be built
// from it and a good row.
QByteArray header() {
    return csv::formatRecord(columnNames());
}

// A row of the default run (total 70) with one cell changed.
QByteArray rowWith(const QString &column, const QString &value) {
    // cellsOf gives a run's cells in the order of columnNames, so the column's index there picks
    // the cell to change. The assert stops a misspelt column name from writing at index -1. The
    // changed row is usually no longer consistent, which is what the hostile cases rely on.
    QStringList cells = cellsOf(runOf(ScoreSheet{}, Noon));
    const qsizetype k = columnNames().indexOf(column);
    Q_ASSERT(k >= 0);
    cells[k] = value;
    return csv::formatRecord(cells);
}

// An unchanged row of the default run: import accepts it, as the "no byte-order mark" case reads
// one run from header plus this row.
QByteArray goodRow() {
    return csv::formatRecord(cellsOf(runOf(ScoreSheet{}, Noon)));
}

} // namespace

// QTest data columns need a registered metatype; this registers the list of DayFigures used by
// practiceDays_data.
Q_DECLARE_METATYPE(QList<DayFigures>)

class LogRulesTest : public QObject {
    Q_OBJECT
private slots:
    void practiceDays_data();
    void practiceDays();
    void movingMean_data();
    void movingMean();
    void missionsBeyondAnUntouchedSheet_data();
    void missionsBeyondAnUntouchedSheet();
    void twoPeriods();
    void missionSheet();
    void roundTrip();
    void recordsReadBackAsWritten_data();
    void recordsReadBackAsWritten();
    void formulaCellsStayText_data();
    void formulaCellsStayText();
    void hostileFiles_data();
    void hostileFiles();
    void statistics();
    void runningFigures_data();
    void runningFigures();
    void spans_data();
    void spans();
    void matchWindow_data();
    void matchWindow();
};

// Runs at local times with the beam's totals: 10 (beam 0), 75 (13), 130 (24), 188 (48), 70.
void LogRulesTest::practiceDays_data() {
    QTest::addColumn<QList<Run>>("runs");
    QTest::addColumn<QList<DayFigures>>("days");
    // Each time is built in local time and then converted to UTC, so runs are stored in UTC while
    // perDay groups them by local date; the midnight case depends on this.
    const auto at = [](int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toUTC();
    };
    const auto run = [](int beam, const QDateTime &when) {
        return runOf(sheetWithBeam(beam), when);
    };
    const QDate d1(2026, 3, 1), d2(2026, 3, 2), d4(2026, 3, 4);

    QTest::newRow("no runs") << QList<Run>{} << QList<DayFigures>{};
    // Totals 70, 130 and 10 (beam 12 scores as the default sheet): the figures read as date, count
    // 3, mean 210 / 3 = 70, lowest 10, best 130.
    QTest::newRow("one day") << QList<Run>{run(12, at(1, 9)), run(24, at(1, 11)), run(0, at(1, 15))}
                             << QList<DayFigures>{{d1, 3, 70.0, 10, 130}};
    // Nobody practised on the 2nd and 3rd: no day for them.
    QTest::newRow("a gap, in any order")
        << QList<Run>{run(48, at(4, 10)), run(0, at(1, 9)), run(13, at(4, 9))}
        << QList<DayFigures>{{d1, 1, 10.0, 10, 10}, {d4, 2, 131.5, 75, 188}};
    // 23:30 on the 1st and 00:30 on the 2nd, local time, fall on separate days even when their UTC
    // times share a date.
    QTest::newRow("either side of midnight")
        << QList<Run>{run(24, at(1, 23, 30)), run(48, at(2, 0, 30))}
        << QList<DayFigures>{{d1, 1, 130.0, 130, 130}, {d2, 1, 188.0, 188, 188}};
}

void LogRulesTest::practiceDays() {
    QFETCH(QList<Run>, runs);
    QFETCH(QList<DayFigures>, days);
    QCOMPARE(perDay(runs), days);
}

void LogRulesTest::movingMean_data() {
    QTest::addColumn<QList<int>>("totals");
    QTest::addColumn<int>("window");
    QTest::addColumn<QList<double>>("means");

    // With fewer runs than the window, each mean covers every total so far: 10, then (10 + 20) / 2
    // = 15, then 60 / 3 = 20.
    QTest::newRow("fewer runs than the window")
        << QList<int>{10, 20, 30} << 10 << QList<double>{10, 15, 20};
    // 1..12: the tenth is the mean of 1..10, then of 2..11 and 3..12.
    QList<int> twelve;
    for (int k = 1; k <= 12; ++k)
        twelve << k;
    QTest::newRow("past the window")
        << twelve << 10 << QList<double>{1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6.5, 7.5};
    // A window of three: the fourth mean is (100 + 100 + 10) / 3 = 70, the fifth (100 + 10 + 100)
    // / 3 = 70 again, as the drop is still inside the window.
    QTest::newRow("a window of three, a drop")
        << QList<int>{100, 100, 100, 10, 100} << 3 << QList<double>{100, 100, 100, 70, 70};
    // Negative totals are averaged like any other: (-30 + 30) / 2 = 0.
    QTest::newRow("negative totals") << QList<int>{-30, 30} << 10 << QList<double>{-30, 0};
}

void LogRulesTest::movingMean() {
    QFETCH(QList<int>, totals);
    QFETCH(int, window);
    QFETCH(QList<double>, means);
    // The practice:: qualifier is needed because the slot of the same name hides the free function
    // inside the class.
    QCOMPARE(practice::movingMean(totals, window), means);
}

// The balls rest on their racks on an untouched sheet and score there: a mission counts only
// when it scores more than that.
void LogRulesTest::missionsBeyondAnUntouchedSheet_data() {
    QTest::addColumn<ScoreSheet>("sheet");
    QTest::addColumn<QStringList>("achieved"); // the missions' keys

    QTest::newRow("untouched") << ScoreSheet{} << QStringList{};
    // Beam 24 scores more than the untouched sheet's beam 12, so only the beam counts; beam 0
    // below lowers the score and counts as nothing.
    QTest::newRow("the beam raised") << sheetWithBeam(24) << QStringList{"beam"};
    QTest::newRow("the beam lowered") << sheetWithBeam(0) << QStringList{};
    ScoreSheet fewerBalls;
    fewerBalls.leftBallCount = 1;
    // Taking a ball off a rack only lowers what the rack scores, so no mission is achieved.
    QTest::newRow("balls taken off a rack") << fewerBalls << QStringList{};
    ScoreSheet dog;
    dog.dogInBase = true;
    QTest::newRow("the dog in base") << dog << QStringList{"dog"};
}

void LogRulesTest::missionsBeyondAnUntouchedSheet() {
    QFETCH(ScoreSheet, sheet);
    QFETCH(QStringList, achieved);
    const Run run = runOf(sheet, Noon);
    QStringList found;
    // Missions are visited by index, so the keys found come in sheet order, the order the expected
    // lists are written in.
    for (int m = 0; m < MissionCount; ++m)
        if (practice::achieved(run, m))
            found << QLatin1String(MissionKeys[m]);
    QCOMPARE(found, achieved);
}

// Last week 10 and 70, this week 130, 188 and 70: by hand.
void LogRulesTest::twoPeriods() {
    // Last week totals 10 and 70: best 70, mean 80 / 2 = 40. This week 130, 188 and 70: best 188,
    // mean 388 / 3, so the best changes by 188 - 70 = 118.
    const QList<Run> lastWeek = {runOf(sheetWithBeam(0), Noon), runOf(ScoreSheet{}, Noon)};
    const QList<Run> thisWeek = {runOf(sheetWithBeam(24), Noon), runOf(sheetWithBeam(48), Noon),
                                 runOf(ScoreSheet{}, Noon)};
    const Comparison c = compare(lastWeek, thisWeek);
    QCOMPARE(c.first.runs, 2);
    QCOMPARE(c.first.best, 70);
    QCOMPARE(c.first.mean, 40.0);
    QCOMPARE(c.second.best, 188);
    QCOMPARE(c.second.mean, 388.0 / 3);
    QCOMPARE(c.bestChange(), 118);
    // MissionKeys holds C strings; comparing each with a string_view compares the text, not the
    // pointer, giving the beam's index.
    const int beam =
        int(std::find(MissionKeys.begin(), MissionKeys.end(), std::string_view("beam")) -
            MissionKeys.begin());
    QCOMPARE(c.first.rates[beam], 0.0);
    // The beam beats the untouched sheet in the 130 and 188 runs but not in the default 70 run: 2
    // of 3, while last week's 10 and 70 runs give 0.
    QCOMPARE(c.second.rates[beam], 2.0 / 3);
    QCOMPARE(c.rateChange(beam), 2.0 / 3);
    for (int m = 0; m < MissionCount; ++m)
        if (m != beam)
            QCOMPARE(c.rateChange(m), 0.0);
    // The means print with one decimal: 388 / 3 = 129.33 shows as 129.3, and 129.33 - 40 as +89.3.
    QVERIFY2(describeComparison(c).startsWith("Best 70 then 188 (+118); mean 40.0 then 129.3 "
                                              "(+89.3)."),
             qPrintable(describeComparison(c)));
    // Rates print as whole percents, and their change as percentage points: 2 / 3 rounds to 67%.
    QVERIFY(describeComparison(c).contains(": 0% then 67% (+67 points)."));
    QCOMPARE(figuresOf({}).runs, 0);

    // The table a screen reader reads: the change of the mean and of a rate, and a period
    // without runs, which has no figures to change from.
    const QList<QStringList> rows = comparisonRows(c);
    // Three rows of runs, best and mean come first, then one row per mission, so the beam's row is
    // at 3 + beam.
    QCOMPARE(rows.size(), 3 + MissionCount);
    QCOMPARE(rows[0], (QStringList{"Runs", "2", "3", "+1"}));
    QCOMPARE(rows[1], (QStringList{"Best", "70", "188", "+118"}));
    QCOMPARE(rows[2], (QStringList{"Mean", "40.0", "129.3", "+89.3"}));
    QCOMPARE(rows[3 + beam], (QStringList{MissionNames[beam], "0%", "67%", "+67 points"}));
    const QList<QStringList> falling = comparisonRows(compare(thisWeek, lastWeek));
    // A fall is written with the Unicode minus sign U+2212, not an ASCII hyphen.
    QCOMPARE(falling[2], (QStringList{"Mean", "129.3", "40.0", QChar(0x2212) + QString("89.3")}));
    // An empty first period still counts its runs (0 to 3, +3), but its best and rates read "none"
    // and their change cells stay empty.
    const QList<QStringList> empty = comparisonRows(compare({}, thisWeek));
    QCOMPARE(empty[0], (QStringList{"Runs", "0", "3", "+3"}));
    QCOMPARE(empty[1], (QStringList{"Best", "none", "188", ""}));
    QCOMPARE(empty[3 + beam], (QStringList{MissionNames[beam], "none", "67%", ""}));
}

// A row per mission and a column per run, as a team keeps it by hand.
void LogRulesTest::missionSheet() {
    // The run times are made in local time; the column headings show them in local time, so the
    // headings read 09:30 and 10:30 whatever the zone.
    const QDateTime at = QDateTime(QDate(2026, 3, 4), QTime(9, 30)).toUTC();
    Run first = runOf(sheetWithBeam(0), at), second = runOf(sheetWithBeam(24), at.addSecs(3600)),
        gone = runOf(sheetWithBeam(48), at.addSecs(7200));
    second.team = "=Gearheads";
    gone.deleted = true;
    // The deleted run gets no column: two runs, so each row has a label and two cells.
    const QList<csv::Record> rows = csv::parse(exportMissionSheet({first, second, gone}));
    // A heading row, a team row, one row per mission and a total row at the end.
    QCOMPARE(rows.size(), 2 + MissionCount + 1);
    QCOMPARE(rows[0].cells, (QStringList{"Mission", "2026-03-04 09:30", "2026-03-04 10:30"}));
    // A team name starting with "=" is written with a leading apostrophe so a spreadsheet shows it
    // as text; the first run has no team and an empty cell.
    QCOMPARE(rows[1].cells, (QStringList{"Team", "", "'=Gearheads"}));
    // The 2 skips the heading and team rows. QList indexOf with a string_view also compares the
    // text of each key.
    const qsizetype beam = 2 + QList<const char *>(MissionKeys.begin(), MissionKeys.end())
                                   .indexOf(std::string_view("beam"));
    // Totals 10 and 130 differ from the default 70 by exactly these beam points, -60 and 60.
    QCOMPARE(rows[beam].cells, (QStringList{"Beam", "-60", "60"}));
    QCOMPARE(rows.back().cells, (QStringList{"Total", "10", "130"}));
}

// The typed fields are kept as text: a blank-padded number, a decimal, a sign and an exponent must
// all come back as typed, since the imported runs must equal the exported ones field for field.
void LogRulesTest::roundTrip() {
    ScoreSheet everything;
    everything.chairUnderTable = everything.dogInBase = everything.burnersBlack = true;
    everything.pinsDown = " 6 ";
    everything.blueSquares = "0.5";
    everything.flagsUp = "-1";
    everything.orangeSquares = "+1e1";
    everything.leftSideBlue = false;
    everything.centreBallColour = rack::Red;
    everything.leftBallCount = 2;
    QList<Run> runs = {
        runOf(ScoreSheet{}, Noon, "plain"),
        runOf(everything, Noon.addMSecs(1), "comma, \"quote\"\r\nand a line break\nhere"),
        runOf(sheetWithBeam(0), Noon.addDays(1), "=HYPERLINK(\"x\")"),
        runOf(sheetWithBeam(48), Noon.addDays(2), QString::fromUtf8("'already ✓ ünïcode")),
        runOf(sheetWithBeam(30), Noon.addDays(3), ""),
    };
    // Two runs carry a followed match, one with each flag value, so both values of the flag are
    // read back.
    runs[1].match = MatchFollowed{Noon.addSecs(-200), true};
    runs[2].match = MatchFollowed{Noon.addSecs(-100), false};

    const QByteArray file = exportRuns(runs);
    // The file begins with the UTF-8 byte-order mark and ends each record with CRLF; an empty log
    // exports and reads back as no runs.
    QVERIFY(file.startsWith("\xEF\xBB\xBF"));
    QVERIFY(file.endsWith("\r\n"));
    QCOMPARE(importRuns(file), runs);
    QCOMPARE(importRuns(exportRuns({})), QList<Run>{});
}

void LogRulesTest::recordsReadBackAsWritten_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("plain") << QStringList{"a", "b"};
    QTest::newRow("empty cells") << QStringList{"", "", ""};
    QTest::newRow("one empty cell") << QStringList{""};
    QTest::newRow("quotes and commas") << QStringList{"\"", ",", "a\"\"b"};
    // Line breaks of every kind, including a trailing carriage return, are quoted so they read
    // back as part of the cell.
    QTest::newRow("line breaks") << QStringList{"\r\n", "\n", "\r", "x\r"};
    // At the start of a file, an unquoted mark would be taken for the file's own.
    QTest::newRow("byte-order mark first") << QStringList{QString(QChar(0xFEFF)) + "x", "y"};
    // Spaces and tabs at a cell's edges are kept, not trimmed.
    QTest::newRow("blanks kept") << QStringList{" a ", "\t"};
}

void LogRulesTest::recordsReadBackAsWritten() {
    QFETCH(QStringList, cells);
    // Two copies are joined so the second proves the first record ended exactly where it should;
    // line numbers count from 1.
    const QList<csv::Record> records =
        csv::parse(csv::formatRecord(cells) + csv::formatRecord(cells));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].cells, cells);
    QCOMPARE(records[1].cells, cells);
    QCOMPARE(records[0].line, 1);
}

void LogRulesTest::formulaCellsStayText_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QByteArray>("cell");
    // A note starting with =, +, - or @ gets a leading apostrophe in the file. Each expected
    // pattern includes the commas around it because the note is neither the first nor the last
    // column.
    QTest::newRow("equals") << "=1+1" << QByteArray(",'=1+1,");
    QTest::newRow("plus") << "+1" << QByteArray(",'+1,");
    QTest::newRow("minus") << "-2" << QByteArray(",'-2,");
    QTest::newRow("at") << "@SUM(A1)" << QByteArray(",'@SUM(A1),");
    // A note already starting with an apostrophe gets a second one, so import can always strip
    // exactly one and get "'x" back.
    QTest::newRow("apostrophe") << "'x" << QByteArray(",''x,");
    // A comma forces quoting, and the apostrophe goes inside the quotes.
    QTest::newRow("quoted formula") << "=A1,B1" << QByteArray(",\"'=A1,B1\",");
    // An = that is not the first character leaves the cell as it is.
    QTest::newRow("plain text") << "a=b" << QByteArray(",a=b,");
}

void LogRulesTest::formulaCellsStayText() {
    QFETCH(QString, note);
    QFETCH(QByteArray, cell);
    const Run run = runOf(ScoreSheet{}, Noon, note);
    const QByteArray file = exportRuns({run});
    QVERIFY2(file.contains(cell), file.constData());
    // Import strips the added apostrophe, giving the note back as written.
    QCOMPARE(importRuns(file).front().note, note);
}

void LogRulesTest::hostileFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("runs");      // runs read, when the file is good
    QTest::addColumn<QString>("error"); // else the start of the message

    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray h = header();
    const QByteArray row = goodRow();
    // The same header and row with every CRLF replaced by a bare LF, which is still accepted.
    QByteArray lfOnly = h + row;
    lfOnly.replace("\r\n", "\n");

    QTest::newRow("byte-order mark and CRLF") << bom + h + row + row << 2 << "";
    QTest::newRow("no byte-order mark") << h + row << 1 << "";
    QTest::newRow("line feeds only") << lfOnly << 1 << "";
    // chopped(2) drops the final CRLF; a last row without a line break still reads.
    QTest::newRow("no line break at the end") << h + row.chopped(2) << 1 << "";
    // 4000 characters is the longest note accepted; 1 << 20 = 1048576 is refused with both numbers
    // in the message.
    QTest::newRow("the longest note") << h + rowWith("note", QString(4000, u'x')) << 1 << "";
    QTest::newRow("a note too long")
        << h + rowWith("note", QString(1 << 20, u'x')) << 0
        << "Line 2: the \"note\" cell holds 1048576 characters; a note holds at most 4000.";
    QTest::newRow("empty file") << QByteArray() << 0 << "Line 1: the file is empty";
    QTest::newRow("only a byte-order mark") << bom << 0 << "Line 1: the file is empty";
    QTest::newRow("wrong header") << QByteArray("a,b,c\r\n") + row << 0
                                  << "Line 1: the header is not";
    // A header with one column renamed is refused as a whole, not matched column by column.
    QTest::newRow("header of other columns")
        << QByteArray(h).replace("total", "score") + row << 0 << "Line 1: the header is not";
    // A line break inside a quoted note: the lines after it are counted as the file has them.
    QTest::newRow("line after a note over two lines")
        << h + rowWith("note", "one\r\ntwo") + rowWith("beam_index", "49") << 0
        << "Line 4: the \"beam_index\" cell must be a whole number from 0 to 48";
    QTest::newRow("unclosed quote")
        << h + row + "\"abc,def\r\n" + row << 0 << "Line 3: a quoted cell is not closed";
    // rowWith quotes the note as "a""b"; replacing that with a"b leaves a bare quote inside an
    // unquoted cell.
    QTest::newRow("quote inside a cell")
        << h + rowWith("note", "a\"b").replace("\"a\"\"b\"", "a\"b") << 0
        << "Line 2: a quote stands inside a cell";
    QTest::newRow("text after a closing quote") << h + row + "\"a\"b,c\r\n"
                                                << 0 << "Line 3: a quoted cell goes on after";
    // The row's CRLF becomes a lone carriage return, which is refused rather than taken as a line
    // end.
    QTest::newRow("lone carriage return")
        << h + QByteArray(row).replace("\r\n", "\r") << 0 << "Line 2: a carriage return";
    // A blank line between rows reads as a record of one empty cell and is refused for its cell
    // count.
    QTest::newRow("blank line") << h + row + "\r\n" + row << 0 << "Line 3: it has 1 cells";
    // Cutting at the last comma drops the final cell along with the CRLF, which is then put back.
    QTest::newRow("too few cells") << h + row.left(row.lastIndexOf(',')) + "\r\n"
                                   << 0 << "Line 2: it has";
    // Empty, too large and overlong digit strings all get the same whole-number message; 100000
    // nines must be refused, not read as some other number.
    QTest::newRow("empty total") << h + rowWith("total", "") << 0
                                 << "Line 2: the \"total\" cell must be a whole number";
    QTest::newRow("total out of range") << h + rowWith("total", "40000") << 0
                                        << "Line 2: the \"total\" cell must be a whole number";
    QTest::newRow("huge number") << h + rowWith("total", QString(100000, u'9')) << 0
                                 << "Line 2: the \"total\" cell must be a whole number";
    QTest::newRow("total its sheet does not earn")
        << h + row + rowWith("total", "71") << 0 << "Line 3: its total 71 is not what its sheet";
    // Points moved into one mission leave the row inconsistent with its sheet even where the total
    // may still add up.
    QTest::newRow("points moved between missions")
        << h + rowWith("points_rack_balls", "50") << 0
        << "Line 2: its points for \"Balls on the racks\" are 50";
    // A rack holds at most three balls, so a count of 4 is refused.
    QTest::newRow("rack over three balls")
        << h + rowWith("left_ball_count", "4") << 0 << "Line 2: the \"left_ball_count\" cell";
    QTest::newRow("count that is not a number")
        << h + rowWith("loops_in_base", "abc") << 0 << "Line 2: the \"loops_in_base\" cell is not";
    QTest::newRow("used value not the typed one")
        << h + rowWith("flags_up_used", "1") << 0 << "Line 2: the \"flags_up_used\" cell";
    // Ids and times are checked for their form; a time without a zone is refused rather than taken
    // as local or UTC.
    QTest::newRow("bad run id") << h + rowWith("run_id", "42") << 0
                                << "Line 2: the \"run_id\" cell is not a run id";
    QTest::newRow("time without a zone") << h + rowWith("scored_at", "2026-03-04T12:00:00.000") << 0
                                         << "Line 2: the \"scored_at\" cell is not a time";
    QTest::newRow("not UTF-8 on line 3") << h + row + "\xff\xfe,\r\n"
                                         << 0 << "Line 3: the text is not UTF-8";
}

// Either the import returns and no error was expected, or it throws ImportError whose message
// begins with the expected text and ends with a full stop. A refused file yields no runs at all,
// not the rows before the bad line.
void LogRulesTest::hostileFiles() {
    QFETCH(QByteArray, file);
    QFETCH(int, runs);
    QFETCH(QString, error);
    try {
        const QList<Run> read = importRuns(file);
        QVERIFY2(error.isEmpty(), qPrintable("no error, expected: " + error));
        QCOMPARE(read.size(), runs);
    } catch (const ImportError &e) {
        QVERIFY2(!error.isEmpty() && e.message.startsWith(error), qPrintable(e.message));
        QVERIFY(e.message.endsWith(u'.'));
    }
}

void LogRulesTest::statistics() {
    // Totals 130, 10, 188, 75 in the order scored (listed out of order).
    ScoreSheet dogAndBeam = sheetWithBeam(13);
    // The dog adds 20 to beam 13's 75, giving 95.
    dogAndBeam.dogInBase = true; // 75 + 20
    // Listed out of order; by scoring time the totals run 130 (Noon), 10 (+60 s), 188 (+120 s), 95
    // (+180 s).
    const QList<Run> runs = {
        runOf(sheetWithBeam(0), Noon.addSecs(60)),
        runOf(sheetWithBeam(24), Noon),
        runOf(dogAndBeam, Noon.addSecs(180)),
        runOf(sheetWithBeam(48), Noon.addSecs(120)),
    };
    const std::optional<Summary> summary = summaryOf(runs);
    QVERIFY(summary);
    QCOMPARE(summary->count, 4);
    QCOMPARE(summary->best, 188);
    // The mean is 423 / 4 = 105.75, shown as 105.8; "last" is 95, the latest scored, not the last
    // listed.
    QCOMPARE(summary->mean, (130 + 10 + 188 + 95) / 4.0);
    QCOMPARE(summary->last, 95);
    QCOMPARE(describeSummary(summary), "4 runs: best 188, mean 105.8, last 95.");
    QVERIFY(!summaryOf({}));

    // The chart follows scoring time: running means 130, (130 + 10) / 2 = 70, 328 / 3, 423 / 4.
    const QList<ChartPoint> chart = totalsOverTime(runs);
    QList<int> totals;
    QList<double> means;
    for (const ChartPoint &p : chart) {
        totals << p.total;
        means << p.runningMean;
    }
    QCOMPARE(totals, (QList<int>{130, 10, 188, 95}));
    QCOMPARE(means, (QList<double>{130, 70, 328 / 3.0, 423 / 4.0}));

    // The weakest first. Beam: above zero in 130, 188 and 95 (beam 13); below in 10. Dog only
    // in one. The balls on the racks and the centre ball score as on an untouched sheet in all
    // four, which is not achieving them: 0%, with the other missions no run scored, in the
    // sheet's order.
    const QList<MissionRate> rates = successRates(runs);
    QCOMPARE(rates.size(), MissionCount);
    QCOMPARE(rates[0].mission, Mission::Chair);
    QCOMPARE(rates[12].mission, Mission::RackBalls);
    QCOMPARE(rates[13].mission, Mission::CentreBall);
    QCOMPARE(rates[13].achieved, 0);
    QCOMPARE(rates[14].mission, Mission::Dog);
    QCOMPARE(rates[14].rate(), 0.25);
    // Beam 13 scores more than the untouched beam 12, so the 95 run counts: 3 of 4 runs, the
    // highest rate, last in the list.
    QCOMPARE(rates[15].mission, Mission::Beam);
    QCOMPARE(rates[15].achieved, 3);
    QVERIFY2(describeRates(rates).startsWith("Mission success rates, weakest first: Chair 0% (0 "
                                             "of 4), Pins down 0% (0 of 4)"),
             qPrintable(describeRates(rates)));
    QVERIFY2(describeRates(rates).endsWith("Dog in Base 25% (1 of 4), Beam 75% (3 of 4)."),
             qPrintable(describeRates(rates)));
}

// The figures kept one run at a time equal those computed from scratch after every change.
void LogRulesTest::runningFigures_data() {
    // Each change: a beam (a run of that beam's sheet, the dog in base when above 30, added
    // at the next minute), or a negative number -k (the k-th run still held taken out).
    QTest::addColumn<QList<int>>("changes");
    QTest::newRow("none") << QList<int>{};
    QTest::newRow("one run, then none") << QList<int>{24, -1};
    QTest::newRow("the same total twice, one taken out") << QList<int>{48, 48, -1, 0};
    QTest::newRow("the best taken out") << QList<int>{0, 48, 24, -2, -1, 13};
    QTest::newRow("all taken out and again") << QList<int>{5, 40, -1, -1, 40, 5, 45};
    // A season of 400 changes: each k adds a run of beam (k * 17) % 49, then every seventh k takes
    // out the (k % 5 + 1)-th run held, else adds another run. Each k adds at least one run and
    // takes out at most one, so a run is always there to remove.
    QList<int> season;
    for (int k = 0; k < 200; ++k)
        season << (k * 17) % 49 << (k % 7 == 6 ? -(k % 5 + 1) : (k * 5) % 49);
    QTest::newRow("a season with some taken out") << season;
}

void LogRulesTest::runningFigures() {
    QFETCH(QList<int>, changes);
    RunningFigures figures;
    QList<Run> held;
    int minute = 0;
    for (int change : changes) {
        if (change >= 0) {
            ScoreSheet sheet = sheetWithBeam(change);
            sheet.dogInBase = change > 30;
            // Each added run is one minute later than the one before, so the last held run is
            // always the latest, which is the total passed as "last" below.
            held << runOf(sheet, Noon.addSecs(60 * ++minute));
            figures.add(held.back());
        } else {
            // -1 takes out index 0, -2 index 1 and so on.
            figures.remove(held[-change - 1]);
            held.removeAt(-change - 1);
        }
        QCOMPARE(figures.count(), held.size());
        const std::optional<Summary> expected = summaryOf(held);
        // RunningFigures takes the latest total from its caller; with no runs held, 0 is passed
        // and the summary must be empty.
        const std::optional<Summary> got =
            figures.summary(held.isEmpty() ? 0 : held.back().total());
        QCOMPARE(got.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(got->count, expected->count);
            QCOMPARE(got->best, expected->best);
            QCOMPARE(got->mean, expected->mean); // exactly: the same sum
            QCOMPARE(got->last, expected->last);
        }
        QCOMPARE(describeSummary(got), describeSummary(expected));
        // Rates are compared field by field and in order, so the running figures must keep the
        // same sort, including its ties, as those computed from scratch.
        const QList<MissionRate> rates = figures.rates(), fromScratch = successRates(held);
        QCOMPARE(rates.size(), fromScratch.size());
        for (qsizetype m = 0; m < rates.size(); ++m) {
            QCOMPARE(rates[m].mission, fromScratch[m].mission);
            QCOMPARE(rates[m].achieved, fromScratch[m].achieved);
            QCOMPARE(rates[m].count, fromScratch[m].count);
        }
        QCOMPARE(describeRates(rates), describeRates(fromScratch));
    }
}

void LogRulesTest::spans_data() {
    QTest::addColumn<int>("span");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("days"); // days of March 2026 of the runs picked
    // 4 March 2026 is a Wednesday; runs on 1 (Sunday), 2 (Monday), 4 and 5 March.
    QTest::newRow("today") << int(Span::Today) << QDate() << QDate() << QList<int>{4};
    // The week starts on Monday the 2nd, so Sunday the 1st is left out, and so is the 5th, after
    // "now".
    QTest::newRow("this week from Monday")
        << int(Span::ThisWeek) << QDate() << QDate() << QList<int>{2, 4};
    // "All" picks every run, including the one on the 5th after "now".
    QTest::newRow("all") << int(Span::All) << QDate() << QDate() << QList<int>{1, 2, 4, 5};
    // Both end dates are included; the other spans ignore the two dates, which are passed as null.
    QTest::newRow("dates inclusive")
        << int(Span::Dates) << QDate(2026, 3, 1) << QDate(2026, 3, 2) << QList<int>{1, 2};
}

void LogRulesTest::spans() {
    QFETCH(int, span);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, days);
    QList<Run> runs;
    // Every run is at 10:00 local time on 1, 2, 4 and 5 March, converted to UTC for storage.
    for (int day : {1, 2, 4, 5})
        runs << runOf(ScoreSheet{}, QDateTime(QDate(2026, 3, day), QTime(10, 0)).toUTC());
    // "Now" is 15:00 local on Wednesday 4 March; the run on the 5th lies after it.
    const QDateTime now(QDate(2026, 3, 4), QTime(15, 0));
    QList<int> picked;
    for (const Run &run : runsIn(runs, Span(span), now, from, to))
        picked << run.scoredAt.toLocalTime().date().day();
    QCOMPARE(picked, days);
}

void LogRulesTest::matchWindow_data() {
    QTest::addColumn<qint64>("secondsBefore");
    QTest::addColumn<bool>("followed");
    // A match counts as followed from its start up to exactly 15 minutes after, inclusive; a start
    // later than now, as when the clock was set back, counts as no match.
    QTest::newRow("just started") << qint64(0) << true;
    QTest::newRow("14:59 before") << qint64(14 * 60 + 59) << true;
    QTest::newRow("15:00 before") << qint64(15 * 60) << true;
    QTest::newRow("15:01 before") << qint64(15 * 60 + 1) << false;
    QTest::newRow("clock set back") << qint64(-5) << false;
}

void LogRulesTest::matchWindow() {
    QFETCH(qint64, secondsBefore);
    QFETCH(bool, followed);
    const MatchFollowed last{Noon.addSecs(-secondsBefore), true};
    QCOMPARE(matchWithinWindow(last, Noon).has_value(), followed);
    // Without a last match there is nothing to follow.
    QVERIFY(!matchWithinWindow(std::nullopt, Noon));
}

// The tests need no display, so the test main uses a core application only.
QTEST_GUILESS_MAIN(LogRulesTest)
#include "tst_log_rules.moc"
