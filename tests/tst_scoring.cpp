// The points of the season, straight through the rules function: totals and honest errors.
#include "calculator/scoring.h"
#include "core/colours.h"
#include "core/program_error.h"

#include <QTest>
#include <functional>

using SheetChange = std::function<void(ScoreSheet &)>;
// Lets a std::function that edits a sheet be a QTest column, so each row carries its own change to
// a default sheet.
Q_DECLARE_METATYPE(SheetChange)

namespace {

// Every mission achieved as far as the sheet allows, with two balls of each rack and a blue
// centre ball.
SheetChange everythingAchieved() {
    // Sets each yes/no mission and each typed box to its best value; the options and leftSideBlue
    // keep their defaults.
    return [](ScoreSheet &s) {
        s.chairUnderTable = s.dogInBase = s.weightHigherThanMarks = s.burnersBlack =
            s.greenBottleInBase = s.balancedPlatformOnly = s.plantsBaseOnWhite =
                s.pointersParallel = true;
        // Six pins is more than 5, which is worth a flat 60.
        s.pinsDown = "6";
        // Index 48 is the last entry of beamTotals and is worth 118.
        s.beamIndex = 48;
        // Each of these counts is 2, giving 40 for the flags, 30 for blue, 60 for orange and 40
        // for the loops.
        s.flagsUp = s.blueSquares = s.orangeSquares = s.loopsInBase = "2";
        // A blue centre ball with two balls in the left rack gives 50 for the rack balls and 70
        // for the centre ball, as the shares below show.
        s.centreBallColour = rack::Blue;
        s.leftBallCount = 2;
    };
}

} // namespace

class ScoringTest : public QObject {
    Q_OBJECT
private slots:
    void totals_data();
    void totals();
    void beamPointsAreContinuousWhereStated();
    void missionShares_data();
    void missionShares();
    void errors_data();
    void errors();
};

void ScoringTest::totals_data() {
    QTest::addColumn<SheetChange>("change");
    QTest::addColumn<int>("total");
    const auto beamAt = [](int b) { return SheetChange([b](ScoreSheet &s) { s.beamIndex = b; }); };
    // The text is a string literal, so the pointer the lambda captures stays valid until the row
    // runs.
    const auto pins = [](const char *t) {
        return SheetChange([t](ScoreSheet &s) { s.pinsDown = t; });
    };

    // An untouched sheet scores 70: 60 for the rack balls and 10 for the centre ball.
    QTest::newRow("defaults") << SheetChange([](ScoreSheet &) {}) << 70;
    // Against the default 70 the beam scores 5 a step from index 0 (-60) to 24 (+60), then 3 a
    // step to 30 (+78), jumps 13 at 31 (+91), goes 3 a step to 36 (+106), then 1 a step to 48
    // (+118).
    const int beamTotals[][2] = {{0, 10},   {11, 65},  {12, 70},  {13, 75},  {24, 130}, {25, 133},
                                 {30, 148}, {31, 161}, {36, 176}, {37, 177}, {48, 188}};
    for (const auto &[b, total] : beamTotals)
        QTest::addRow("beam %d", b) << beamAt(b) << total;
    // Up to 5 pins score 7 each (5 pins give 35); more than 5, even 5.5 or 100, scores a flat 60;
    // -1 takes 7 away.
    QTest::newRow("pins 5") << pins("5") << 105;
    QTest::newRow("pins 6") << pins("6") << 130;
    QTest::newRow("pins 5.5 counts as more than 5") << pins("5.5") << 130;
    QTest::newRow("pins 100 is a flat 60") << pins("100") << 130;
    QTest::newRow("pins -1") << pins("-1") << 63;
    // Blue squares are 15 each, so half a square is 7.5; the running total is rounded, and 20 +
    // 7.5 = 27.5 goes to 28.
    QTest::newRow("dog and half a blue square: 27.5 to 28") << SheetChange([](ScoreSheet &s) {
        s.dogInBase = true;
        s.blueSquares = "0.5";
    }) << 98;
    // 25 + 7.5 = 32.5 rounds to the even 32, so here the same half square adds only 7.
    QTest::newRow("burners and half a blue square: 32.5 to 32") << SheetChange([](ScoreSheet &s) {
        s.burnersBlack = true;
        s.blueSquares = "0.5";
    }) << 102;
    // Flags are 20 each, so -1 flag takes 20 from 70.
    QTest::newRow("flags -1") << SheetChange([](ScoreSheet &s) { s.flagsUp = "-1"; }) << 50;
    QTest::newRow("centre blue on blue L, L rack 2") << SheetChange([](ScoreSheet &s) {
        s.centreBallColour = rack::Blue;
        s.leftBallCount = 2;
    }) << 120;
    // This row and the next each give 10 less than the defaults' 70.
    QTest::newRow("centre red on blue L, R rack 2") << SheetChange([](ScoreSheet &s) {
        s.centreBallColour = rack::Red;
        s.rightBallCount = 2;
    }) << 60;
    QTest::newRow("centre empty") << SheetChange([](ScoreSheet &s) {
        s.centreBallColour = rack::Empty;
    }) << 60;
    // With the sides swapped, a red centre ball and two balls in the left rack score the 120 that
    // a blue centre scored before.
    QTest::newRow("sides swapped, centre red, L rack 2") << SheetChange([](ScoreSheet &s) {
        s.leftSideBlue = false;
        s.centreBallColour = rack::Red;
        s.leftBallCount = 2;
    }) << 120;
    // A blue centre ball is now the other side's colour and scores only 60.
    QTest::newRow("sides swapped, centre blue earns no bonus") << SheetChange([](ScoreSheet &s) {
        s.leftSideBlue = false;
        s.centreBallColour = rack::Blue;
        s.rightBallCount = 2;
    }) << 60;
    // 723 is the sum of the everything-achieved shares listed below.
    QTest::newRow("everything achieved") << everythingAchieved() << 723;
    // Beam index 0 scores -60 and nothing else scores, so the total is negative.
    QTest::newRow("nothing achieved") << SheetChange([](ScoreSheet &s) {
        s.beamIndex = 0;
        s.leftBallCount = s.rightBallCount = 0;
        s.centreBallColour = rack::Empty;
    }) << -60;
    // Chair in base and weight between marks are 15 each, and the tilted platform is 45.
    QTest::newRow("options are worth their points") << SheetChange([](ScoreSheet &s) {
        s.chairInBase = s.weightBetweenMarks = s.tiltedPlatformOnly = true;
    }) << 70 + 15 + 15 + 45;
    // Orange squares are 30 each, so 1000 of them add 30000 to the default 70.
    QTest::newRow("typed values drive the total far")
        << SheetChange([](ScoreSheet &s) { s.orangeSquares = "1000"; }) << 30070;
}

void ScoringTest::totals() {
    QFETCH(SheetChange, change);
    QFETCH(int, total);
    ScoreSheet sheet;
    change(sheet);
    // scoreOf gives only the total; pointsByMission below also gives each mission's share.
    QCOMPARE(scoreOf(sheet), total);
}

void ScoringTest::beamPointsAreContinuousWhereStated() {
    // 24 -> 25 and 36 -> 37 continue in steps; 30 -> 31 jumps by 13.
    QCOMPARE(beamPoints(25) - beamPoints(24), 3);
    QCOMPARE(beamPoints(37) - beamPoints(36), 1);
    QCOMPARE(beamPoints(31) - beamPoints(30), 13);
    // Every index below 12 loses points; at 12 the beam scores 0, matching the defaults' total of
    // 70.
    for (int b = 0; b < 12; ++b)
        QVERIFY(beamPoints(b) < 0);
}

// Each mission's points, worked out by hand from the point values; rows list the missions
// in the sheet's order: chair, dog, pins, beam, weight, burners, flags, bottle, platform,
// blue, orange, plant, pointers, loops, rack balls, centre ball.
using Shares = QList<int>;

void ScoringTest::missionShares_data() {
    QTest::addColumn<SheetChange>("change");
    // Sixteen entries, in the mission order listed above.
    QTest::addColumn<Shares>("shares");
    QTest::addColumn<int>("total");
    QTest::newRow("defaults") << SheetChange([](ScoreSheet &) {})
                              << Shares{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 10} << 70;
    QTest::newRow("everything achieved")
        << everythingAchieved()
        << Shares{25, 20, 60, 118, 25, 25, 40, 25, 65, 30, 60, 25, 45, 40, 50, 70} << 723;
    // At index 0 the beam's -60 is the whole total.
    QTest::newRow("beam below its start takes points") << SheetChange([](ScoreSheet &s) {
        s.beamIndex = 0;
        s.leftBallCount = s.rightBallCount = 0;
        s.centreBallColour = rack::Empty;
    }) << Shares{0, 0, 0, -60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                                                       << -60;
    // 20 + 7.5 = 27.5 goes to 28: the half square is worth 8 here ...
    QTest::newRow("half a square after the dog") << SheetChange([](ScoreSheet &s) {
        s.dogInBase = true;
        s.blueSquares = "0.5";
    }) << Shares{0, 20, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 60, 10}
                                                 << 98;
    // ... and 7 here, after 25 (32.5 goes to 32).
    QTest::newRow("half a square after the burners") << SheetChange([](ScoreSheet &s) {
        s.burnersBlack = true;
        s.blueSquares = "0.5";
    }) << Shares{0, 0, 0, 0, 0, 25, 0, 0, 0, 7, 0, 0, 0, 0, 60, 10}
                                                     << 102;
    // Pins 3 score 21, beam 31 scores 91 and the flag below zero takes 20; a red centre ball with
    // one ball in the right rack gives 40 and 10, for 217 in all.
    QTest::newRow("options and negative counts") << SheetChange([](ScoreSheet &s) {
        s.chairInBase = s.weightBetweenMarks = s.tiltedPlatformOnly = true;
        s.pinsDown = "3";
        s.flagsUp = "-1";
        s.beamIndex = 31;
        s.centreBallColour = rack::Red;
        s.rightBallCount = 1;
    }) << Shares{15, 0, 21, 91, 15, 0, -20, 0, 45, 0, 0, 0, 0, 0, 40, 10}
                                                 << 217;
    // Flags -> 32760, then the loops take 65528 off: a share beyond 16 bits.
    QTest::newRow("a share wider than the total's range") << SheetChange([](ScoreSheet &s) {
        // Flags come before loops in the sheet's order, so the running total reaches 32760 before
        // the loops bring it to exactly -32768, the bottom of the range.
        s.flagsUp = "1638";
        s.loopsInBase = "-3276.4";
        s.leftBallCount = s.rightBallCount = 0;
        s.centreBallColour = rack::Empty;
    }) << Shares{0, 0, 0, 0, 0, 0, 32760, 0, 0, 0, 0, 0, 0, -65528, 0, 0}
                                                          << -32768;
}

void ScoringTest::missionShares() {
    QFETCH(SheetChange, change);
    QFETCH(Shares, shares);
    QFETCH(int, total);
    ScoreSheet sheet;
    change(sheet);
    const Breakdown breakdown = pointsByMission(sheet);
    QCOMPARE(breakdown.total, total);
    // To equal -65528, the per-mission points must be held wider than 16 bits.
    QCOMPARE(Shares(breakdown.points.begin(), breakdown.points.end()), shares);
}

void ScoringTest::errors_data() {
    QTest::addColumn<SheetChange>("change");
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<QString>("message");
    // 1092 * 30 = 32760 still fits at the orange box; the rack balls' 60 later make 32820, so the
    // message names the balls.
    QTest::newRow("1092 oranges overflow at the balls")
        << SheetChange([](ScoreSheet &s) { s.orangeSquares = "1092"; }) << true
        << "The total went out of range (-32768 to 32767) at the balls on the racks.";
    // 1093 * 30 = 32790 is already past 32767 at the orange box itself, and the message quotes the
    // box's text.
    QTest::newRow("1093 oranges overflow at their own box")
        << SheetChange([](ScoreSheet &s) { s.orangeSquares = "1093"; }) << true
        << "The total went out of range (-32768 to 32767) at the \"Orange square(s) touch target\" "
           "box (it holds \"1093\").";
    QTest::newRow("letters in the loops box")
        << SheetChange([](ScoreSheet &s) { s.loopsInBase = "abc"; }) << false
        << "\"abc\" in the \"Loop(s) in Base\" box is not a number.";
    QTest::newRow("empty loops box")
        << SheetChange([](ScoreSheet &s) { s.loopsInBase = ""; }) << false
        << "The \"Loop(s) in Base\" box is empty: it needs a number.";
    // A text too large for a double raises an OverflowError while the box is read, with a message
    // of its own.
    QTest::newRow("pins too large for a number")
        << SheetChange([](ScoreSheet &s) { s.pinsDown = "1e999"; }) << true
        << "\"1e999\" in the \"Pin(s) down\" box is too large to be a number.";
    // Flags give 1638 * 20 = 32760, and the bottle's fixed 25 then makes 32785, so the message
    // names the bottle and quotes no box text.
    QTest::newRow("fixed points overflow after a typed total") << SheetChange([](ScoreSheet &s) {
        s.flagsUp = "1638";
        s.greenBottleInBase = true;
    }) << true << "The total went out of range (-32768 to 32767) at \"Green bottle in Base\".";
    // -2190 * 15 = -32850, below -32768.
    QTest::newRow("negative overflow")
        << SheetChange([](ScoreSheet &s) { s.blueSquares = "-2190"; }) << true
        << "The total went out of range (-32768 to 32767) at the "
           "\"Blue square(s) touch target\" box (it holds \"-2190\").";
    // Flags come before loops in the sheet's order, so only the flags box is reported.
    QTest::newRow("first bad box wins") << SheetChange([](ScoreSheet &s) {
        s.flagsUp = "x";
        s.loopsInBase = "y";
    }) << false << "\"x\" in the \"Flag(s) all thw way up\" box is not a number.";
}

void ScoringTest::errors() {
    QFETCH(SheetChange, change);
    QFETCH(bool, overflow);
    QFETCH(QString, message);
    ScoreSheet sheet;
    change(sheet);
    try {
        scoreOf(sheet);
        // Reached only if scoreOf returned instead of throwing.
        QFAIL("the calculation should have failed");
    } catch (const OverflowError &e) {
        // The overflow column says which of the two error types the row must throw; catching the
        // other type fails the row.
        QVERIFY(overflow);
        QCOMPARE(QString::fromStdString(e.what()), message);
    } catch (const TypeMismatchError &e) {
        QVERIFY(!overflow);
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
}

QTEST_GUILESS_MAIN(ScoringTest)
#include "tst_scoring.moc"
