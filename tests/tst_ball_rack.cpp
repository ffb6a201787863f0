// The ball rack's rules without a window: clicks, the limit of the centre ball's side, refills
// and the side swap.
#include "calculator/ball_rack.h"

#include <QTest>

using rack::BallRack;

namespace {

// What the seven balls show, centre first: b, r, y or e per ball.
QString shown(const BallRack &r) {
    QString letters;
    for (int ball = 0; ball < rack::Balls; ++ball)
        letters += QLatin1Char("brye"[r.colourOf(ball)]);
    return letters;
}

BallRack afterClicks(const QString &clicks, BallRack r = BallRack{}) {
    for (const QChar c : clicks) {
        if (c == u's')
            r = r.swapped();
        else
            r = r.afterClickOn(c.digitValue());
    }
    return r;
}

} // namespace

class BallRackTest : public QObject {
    Q_OBJECT
private slots:
    void clicks_data();
    void clicks();
    void invariantHoldsForEveryClickSequence();
};

void BallRackTest::clicks_data() {
    // Clicks as ball digits, "s" for the side swap; counts and what the balls show after them.
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<int>("centre");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QString>("balls");
    QTest::newRow("reset state") << "" << 2 << 3 << 3 << "ybbbrrr";
    QTest::newRow("centre red limits R") << "0" << 1 << 3 << 2 << "rbbbrre";
    QTest::newRow("centre blue limits L") << "00" << 0 << 2 << 2 << "bbberre";
    QTest::newRow("centre empty") << "000" << 3 << 2 << 2 << "ebberre";
    QTest::newRow("centre round to yellow, no refill") << "0000" << 2 << 2 << 2 << "ybberre";
    QTest::newRow("filled L slot 1 empties slot 3") << "1" << 2 << 2 << 3 << "ybberrr";
    QTest::newRow("empty slot 3 fills slot 2") << "113" << 2 << 2 << 3 << "ybberrr";
    QTest::newRow("L emptied") << "111" << 2 << 0 << 3 << "yeeerrr";
    QTest::newRow("L refilled from slot 1") << "1113" << 2 << 1 << 3 << "ybeerrr";
    QTest::newRow("limit undoes a fill") << "003" << 0 << 2 << 2 << "bbberre";
    QTest::newRow("R slot clicks") << "46" << 2 << 3 << 3 << "ybbbrrr";
    QTest::newRow("swap") << "s" << 2 << 3 << 3 << "yrrrbbb";
    QTest::newRow("swap twice") << "ss" << 2 << 3 << 3 << "ybbbrrr";
    QTest::newRow("swap refills and clears the centre") << "011s" << 2 << 3 << 3 << "yrrrbbb";
    QTest::newRow("after swap red limits L") << "s0" << 1 << 2 << 3 << "rrrebbb";
    QTest::newRow("empty rack, click on any slot fills slot 1")
        << "4446" << 2 << 3 << 1 << "ybbbree";
}

void BallRackTest::clicks() {
    QFETCH(QString, clicks);
    QFETCH(int, centre);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QString, balls);
    const BallRack r = afterClicks(clicks);
    QCOMPARE(int(r.centreBallColour), centre);
    QCOMPARE(int(r.leftBallCount), left);
    QCOMPARE(int(r.rightBallCount), right);
    QCOMPARE(shown(r), balls);
}

void BallRackTest::invariantHoldsForEveryClickSequence() {
    // Every sequence of four actions from the reset state: the counts stay within 0..3, the rack
    // of the centre ball's colour never holds three, and a refill or swap ends full and yellow.
    const QString actions = QStringLiteral("0123456s");
    for (int code = 0; code < 8 * 8 * 8 * 8; ++code) {
        QString clicks;
        for (int n = code, i = 0; i < 4; ++i, n /= 8)
            clicks += actions[n % 8];
        const BallRack r = afterClicks(clicks);
        QVERIFY2(r.leftBallCount >= 0 && r.leftBallCount <= 3, qPrintable(clicks));
        QVERIFY2(r.rightBallCount >= 0 && r.rightBallCount <= 3, qPrintable(clicks));
        if (r.centreBallColour == rack::Blue || r.centreBallColour == rack::Red) {
            const bool leftIsCentreColour = (r.centreBallColour == rack::Blue) == r.leftSideBlue;
            QVERIFY2((leftIsCentreColour ? r.leftBallCount : r.rightBallCount) <= 2,
                     qPrintable(clicks));
        }
        if (clicks.endsWith(u's')) {
            QCOMPARE(int(r.centreBallColour), int(rack::Yellow));
            QCOMPARE(shown(r).mid(1).count(u'e'), 0);
        }
    }
}

QTEST_GUILESS_MAIN(BallRackTest)
#include "tst_ball_rack.moc"
