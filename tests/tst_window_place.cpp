// Where the practice log's window goes beside the calculator: worked out by hand for a
// 960×600 window that can shrink to 640×493, and a frame of 4 px with a 28 px title bar.
#include "core/window_place.h"

#include <QTest>

class WindowPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void logWindowBesideTheCalculator_data();
    void logWindowBesideTheCalculator();
};

void WindowPlaceTest::logWindowBesideTheCalculator_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("calculator");
    QTest::addColumn<QPoint>("placed");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("over"); // how far it may cover the calculator's side

    const QRect wide(0, 0, 1920, 1080);
    const QRect laptop(0, 0, 1366, 740); // 1366×768 less a 28 px panel
    // Room for the whole window on the right.
    QTest::newRow("right, whole") << wide << QRect(0, 0, 801, 578) << QPoint(801, 0)
                                  << QSize(960, 600) << 0;
    // 1366 − 700 = 666 px of room, 658 inside the frame: narrower, as tall as it was.
    QTest::newRow("right, narrower")
        << laptop << QRect(0, 40, 700, 578) << QPoint(700, 40) << QSize(658, 600) << 0;
    QTest::newRow("left, narrower")
        << laptop << QRect(666, 40, 700, 578) << QPoint(0, 40) << QSize(658, 600) << 0;
    // Kept on the screen: 740 − 600 − 32 = 108 is as low as it can start.
    QTest::newRow("right, moved up")
        << laptop << QRect(0, 150, 700, 578) << QPoint(700, 108) << QSize(658, 600) << 0;
    // Neither side has 648 px; below has 1200 − 578 − 32 = 590 px of height.
    QTest::newRow("below") << QRect(0, 0, 1920, 1200) << QRect(100, 0, 1720, 578)
                           << QPoint(100, 578) << QSize(960, 590) << 0;
    // No side has room for 640×493 (1366 − 801 = 565 on the right): the roomier side, against
    // the screen's edge, 640 wide, over the calculator's right 648 − 565 = 83 px.
    QTest::newRow("least over, right")
        << laptop << QRect(0, 0, 801, 578) << QPoint(718, 0) << QSize(640, 600) << 83;
    QTest::newRow("least over, left")
        << laptop << QRect(565, 0, 801, 578) << QPoint(0, 0) << QSize(640, 600) << 83;
    // Centred (282 px on the left, 283 on the right): the right, its frame from 718 to the
    // calculator's right edge at 1083.
    QTest::newRow("least over, centred")
        << laptop << QRect(282, 0, 801, 578) << QPoint(718, 0) << QSize(640, 600) << 365;
    // A screen lower than the window: as tall as the screen lets it.
    QTest::newRow("low screen") << QRect(0, 0, 1366, 500) << QRect(0, 0, 801, 478) << QPoint(718, 0)
                                << QSize(640, 468) << 83;
}

void WindowPlaceTest::logWindowBesideTheCalculator() {
    QFETCH(QRect, available);
    QFETCH(QRect, calculator);
    QFETCH(QPoint, placed);
    QFETCH(QSize, size);
    QFETCH(int, over);
    const QMargins frame(4, 28, 4, 4);
    const windowPlace::Place place = windowPlace::besideOrLeastOver(
        available, calculator, frame, QSize(960, 600), QSize(640, 493));
    QCOMPARE(place.frameTopLeft, placed);
    QCOMPARE(place.size, size);
    // Whole on the screen, and over the calculator by no more than it must be.
    const QRect outer(place.frameTopLeft, place.size.grownBy(frame));
    QVERIFY(available.contains(outer));
    QCOMPARE(outer.intersected(calculator).width(), over);
}

QTEST_MAIN(WindowPlaceTest)
#include "tst_window_place.moc"
