// The countdown's rules without a window: the clock face and the cue for each second.
#include "timer/countdown.h"

#include <QTest>

using namespace countdown;

class CountdownTest : public QObject {
    Q_OBJECT
private slots:
    void matchSeconds_data();
    void matchSeconds();
    void wholeRunCuesInOrder();
    void preStartCues();
    void reading_data();
    void reading();
};

void CountdownTest::matchSeconds_data() {
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<QString>("face"); // colour, then m:ss
    QTest::addColumn<int>("cue");      // 0 for none
    QTest::addColumn<bool>("ends");
    QTest::newRow("start") << 150 << "green 2:30" << 0 << false;
    QTest::newRow("first tick") << 149 << "green 2:29" << 0 << false;
    QTest::newRow("one minute") << 60 << "green 1:00" << 0 << false;
    QTest::newRow("31 still green") << 31 << "green 0:31" << 0 << false;
    QTest::newRow("30 turns orange with its cue") << 30 << "orange 0:30" << 106 << false;
    QTest::newRow("11 orange") << 11 << "orange 0:11" << 0 << false;
    QTest::newRow("10 red, no cue") << 10 << "red 0:10" << 0 << false;
    QTest::newRow("6 silent") << 6 << "red 0:06" << 0 << false;
    QTest::newRow("5") << 5 << "red 0:05" << 105 << false;
    QTest::newRow("1") << 1 << "red 0:01" << 101 << false;
    QTest::newRow("end") << 0 << "red 0:00" << 107 << true;
}

void CountdownTest::matchSeconds() {
    QFETCH(int, secondsLeft);
    QFETCH(QString, face);
    QFETCH(int, cue);
    QFETCH(bool, ends);
    static const char *const names[] = {"red", "orange", "green"};
    const ClockFace f = faceFor(secondsLeft);
    QCOMPARE(QStringLiteral("%1 %2:%3%4")
                 .arg(QLatin1String(names[f.colour]))
                 .arg(f.minutes)
                 .arg(f.tens)
                 .arg(f.units),
             face);
    QCOMPARE(matchCue(secondsLeft).value_or(0), cue);
    QCOMPARE(matchEnds(secondsLeft), ends);
    // The picture of each digit is in its colour's row of ten.
    QCOMPARE(f.pictureOf(f.units), 10 * f.colour + f.units);
}

void CountdownTest::wholeRunCuesInOrder() {
    QList<int> cues{StartCue};
    for (int s = MatchSeconds - 1; s >= 0; --s)
        if (const std::optional<int> cue = matchCue(s))
            cues << *cue;
    QCOMPARE(cues, (QList<int>{108, 106, 105, 104, 103, 102, 101, 107}));
    QList<int> count;
    for (int n = PreStartSteps; n >= 1; --n)
        count << preStartCue(n);
    QCOMPARE(count, (QList<int>{105, 104, 103, 102, 101}));
}

void CountdownTest::preStartCues() {
    // The last five seconds of the match repeat the count's recordings.
    for (int n = 1; n <= PreStartSteps; ++n)
        QCOMPARE(matchCue(n).value_or(0), preStartCue(n));
}

Q_DECLARE_METATYPE(countdown::ClockView)

// What a screen reader hears for the clock, from the boxes as they show: a lone tens digit
// is the count; anything more is the clock, in the colour of its tens digit.
void CountdownTest::reading_data() {
    QTest::addColumn<ClockView>("view");
    QTest::addColumn<QString>("text");
    const auto clock = [](std::array<int, 3> digits, std::array<bool, 3> shown, bool colon) {
        ClockView view;
        view.digits = digits;
        view.digitShown = shown;
        view.colonShown = colon;
        return view;
    };
    QTest::newRow("at rest") << ClockView{} << "2:30, red";
    QTest::newRow("green 2:29") << clock({22, 22, 29}, {true, true, true}, false) << "2:29, green";
    QTest::newRow("orange 0:30") << clock({10, 13, 10}, {true, true, true}, true) << "0:30, orange";
    QTest::newRow("count 5") << clock({0, 5, 0}, {false, true, false}, false)
                             << "Pre-start count 5";
    QTest::newRow("count 1 over a hidden face")
        << clock({20, 21, 27}, {false, true, false}, false) << "Pre-start count 1";
    QTest::newRow("old clock's colon over the count")
        << clock({0, 0, 5}, {false, true, false}, true) << "0:05, red";
    QTest::newRow("whole face") << viewOf(faceFor(149)) << "2:29, green";
    QTest::newRow("end") << viewOf(faceFor(0)) << "0:00, red";
    QTest::newRow("count view") << countView(3) << "Pre-start count 3";
}

void CountdownTest::reading() {
    QFETCH(ClockView, view);
    QFETCH(QString, text);
    QCOMPARE(countdown::reading(view), text);
}

QTEST_GUILESS_MAIN(CountdownTest)
#include "tst_countdown.moc"
