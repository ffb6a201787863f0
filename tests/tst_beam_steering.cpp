// The beam dial's steering rule: worked positions, ignored events and the band edges.
#include "calculator/beam_steering.h"

#include <QTest>
#include <cmath>
#include <optional>

// Data-driven tests of beam::positionFor, beam::scaleReading and beam::positionOfReading;
// coordinates are in twips, taken here as 15 a pixel.
class BeamSteeringTest : public QObject {
    Q_OBJECT
private slots:
    void positions_data();
    void positions();
    void everyAcceptedPointGivesAValidPosition();
    void scaleReadings_data();
    void scaleReadings();
    void readingsAskedFor_data();
    void readingsAskedFor();
};

void BeamSteeringTest::positions_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("expected"); // -1: ignored

    // Worked points for the left button. At y 2025, x 3000 gives 0 and x 1000 gives 48; points
    // near x 2025 above it give 24, straight up.
    const struct {
        float x, y;
        int position;
    } worked[] = {{3000, 2025, 0}, {1000, 2025, 48}, {3015, 1950, 1},  {3900, 1500, 4},
                  {3023, 1560, 6}, {3000, 1500, 8},  {2400, 1800, 8},  {3030, 1020, 12},
                  {2100, 100, 23}, {2025, 1000, 24}, {2010, 1000, 24}, {1000, 1000, 36},
                  {150, 1500, 44}, {1023, 1912, 46}};
    // Each row is named by its coordinates through %g, so a failing row shows the point.
    for (const auto &w : worked)
        QTest::addRow("(%g, %g)", double(w.x), double(w.y)) << 1 << w.x << w.y << w.position;

    // 2040 is ignored while 2025 is accepted, so the cut-off lies between them.
    QTest::newRow("just below the pivot line") << 1 << 3000.0f << 2040.0f << -1;
    QTest::newRow("on the last accepted line") << 1 << 3000.0f << 2025.0f << 0;
    QTest::newRow("right button") << 2 << 3000.0f << 1500.0f << -1;
    QTest::newRow("middle button") << 4 << 3000.0f << 1500.0f << -1;
    // Button 3 is left and right together: it is ignored like every button value but 1.
    QTest::newRow("left and right") << 3 << 3000.0f << 1500.0f << -1;
    QTest::newRow("no button") << 0 << 3000.0f << 1500.0f << -1;
    QTest::newRow("straight above the pivot") << 1 << 2023.0f << 500.0f << 24;
    // Points far outside are still accepted and settle at an end of the scale, not ignored.
    QTest::newRow("far outside to the right") << 1 << 90000.0f << 2000.0f << 0;
    QTest::newRow("far outside above") << 1 << 2030.0f << -90000.0f << 24;
}

void BeamSteeringTest::positions() {
    QFETCH(int, button);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(int, expected);
    const std::optional<int> position = beam::positionFor(button, x, y);
    if (expected < 0)
        QVERIFY(!position.has_value());
    else
        QCOMPARE(position.value_or(-1), expected);
}

void BeamSteeringTest::everyAcceptedPointGivesAValidPosition() {
    // Every pixel of a wide area around the dial, at 15 twips a pixel: the index stays in
    // range and rises monotonically from right to left along any row above the pivot.
    for (int py = -100; py <= 135; py += 5) {
        int previous = -1;
        for (int px = -300; px <= 600; ++px) {
            // An ignored point becomes -1 and fails the range check, so every point of the grid
            // must be accepted; the last row, py 135, is y 2025, the last accepted line.
            const int position = beam::positionFor(1, px * 15.0f, py * 15.0f).value_or(-1);
            QVERIFY(position >= 0 && position <= 48);
            // previous starts at -1, so the first pixel of a row is not compared; positions may
            // only fall as px rises.
            if (previous >= 0)
                QVERIFY2(position <= previous,
                         qPrintable(QStringLiteral("at (%1, %2)").arg(px).arg(py)));
            previous = position;
        }
    }
}

// The printed scale: the number n at position 6 (n - 1), and the five ticks after it labelled
// 1 to 5, read n.1 to n.5.
void BeamSteeringTest::scaleReadings_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("reading");
    QTest::newRow("right end, the 1") << 0 << 1.0;
    QTest::newRow("first tick") << 1 << 1.1;
    QTest::newRow("last tick before the 2") << 5 << 1.5;
    QTest::newRow("the 2") << 6 << 2.0;
    QTest::newRow("after a reset, the 3") << 12 << 3.0;
    QTest::newRow("one past the 3") << 13 << 3.1;
    QTest::newRow("straight up, the 5") << 24 << 5.0;
    QTest::newRow("two past the 8") << 44 << 8.2;
    QTest::newRow("one before the 9") << 47 << 8.5;
    QTest::newRow("left end, the 9") << 48 << 9.0;
}

void BeamSteeringTest::scaleReadings() {
    QFETCH(int, position);
    QFETCH(double, reading);
    QCOMPARE(beam::scaleReading(position), reading);
    // Both directions are checked, so each printed reading maps back to its own position.
    QCOMPARE(beam::positionOfReading(reading), position);
}

// What a screen reader may ask for: any number, also between or beyond the printed ones.
void BeamSteeringTest::readingsAskedFor_data() {
    QTest::addColumn<double>("reading");
    QTest::addColumn<int>("position");
    // 3.0999999 gives 13, the 3.1 tick, not 12.
    QTest::newRow("just under a tick") << 3.0999999 << 13;
    // 3.8 lies past 3.5, the last tick after the 3, and gives 17, not 18.
    QTest::newRow("past the last tick") << 3.8 << 17;
    QTest::newRow("below the scale") << 0.0 << 0;
    QTest::newRow("negative") << -7.5 << 0;
    QTest::newRow("above the scale") << 9.4 << 48;
    QTest::newRow("far above") << 1e9 << 48;
    // NaN gives 0, as a reading below the scale does.
    QTest::newRow("not a number") << std::nan("") << 0;
}

void BeamSteeringTest::readingsAskedFor() {
    QFETCH(double, reading);
    QFETCH(int, position);
    QCOMPARE(beam::positionOfReading(reading), position);
}

QTEST_GUILESS_MAIN(BeamSteeringTest)
#include "tst_beam_steering.moc"
