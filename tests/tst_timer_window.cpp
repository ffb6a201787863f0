// The timer window as a user meets it: layout, the whole run tick by tick, restarts, reset,
// the cues, with no sound server needed, and the clock as screen readers read it.
#include "app/windows.h"
#include "calculator/form1.h"
#include "kit/controls.h"
#include "timer/cue_resource.h"
#include "timer/form2.h"
#include "window_helpers.h"

#include <QAccessible>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Reading seven-segment digits from pixels. Segments are named a (top), b (upper right),
// c (lower right), d (bottom), e (lower left), f (upper left) and g (middle).
const char *const digitSegments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                       "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
// The middle of each segment, and two holes no segment covers, as fractions of a digit's box.
const QPointF segmentMiddles[7] = {{0.5, 0.08},  {0.84, 0.29}, {0.84, 0.71}, {0.5, 0.92},
                                   {0.16, 0.71}, {0.16, 0.29}, {0.5, 0.5}};
const QPointF holes[2] = {{0.5, 0.29}, {0.5, 0.71}};
// Colour sets 0 red, 1 orange, 2 green, on white.
const QColor displayColours[3] = {QColor(255, 0, 0), QColor(255, 102, 0), QColor(0, 100, 0)};
const QColor white(255, 255, 255);

// What a digit's box shows, read from a picture whose pixels are `scale` times the box's
// units: "green 7" or "red -" (blank), or what is wrong, naming each segment with a letter,
// or a '?' where a segment is neither lit nor blank.
QString readDigit(const QImage &shot, const QRectF &box, qreal scale) {
    const auto colourAt = [&](QPointF f, qreal dx, qreal dy) {
        const QPointF p(box.x() + (f.x() + dx) * box.width(),
                        box.y() + (f.y() + dy) * box.height());
        return shot.pixelColor((p * scale).toPoint());
    };
    // A segment is lit when its middle and four points around it all show one display colour,
    // and blank when they are all white.
    const auto read = [&](QPointF middle) -> int {
        const QColor c = colourAt(middle, 0, 0);
        for (const auto &[dx, dy] :
             {std::pair{0.03, 0.0}, {-0.03, 0.0}, {0.0, 0.015}, {0.0, -0.015}})
            if (colourAt(middle, dx, dy) != c)
                return -2;
        if (c == white)
            return -1;
        for (int set = 0; set < 3; ++set)
            if (c == displayColours[set])
                return set;
        return -2;
    };
    QString lit;
    QString wrong;
    int colourSet = -1;
    for (int segment = 0; segment < 7; ++segment) {
        const int seen = read(segmentMiddles[segment]);
        const QChar letter = QLatin1Char(char('a' + segment));
        if (seen == -2 || (seen >= 0 && colourSet >= 0 && seen != colourSet))
            wrong += letter;
        else if (seen >= 0) {
            colourSet = seen;
            lit += letter;
        }
    }
    for (const QPointF &hole : holes)
        if (read(hole) != -1)
            wrong += QLatin1String(" hole");
    if (!wrong.isEmpty())
        return QStringLiteral("segments %1 lit, %2 unclear").arg(lit, wrong);
    if (lit.isEmpty())
        return QStringLiteral("blank");
    static const char *const names[] = {"red", "orange", "green"};
    for (int d = 0; d < 10; ++d)
        if (lit == QLatin1String(digitSegments[d]))
            return QStringLiteral("%1 %2").arg(names[colourSet]).arg(d);
    return QStringLiteral("%1 segments %2").arg(names[colourSet], lit);
}

// What a colon's box shows: "green :", "blank", or what is wrong. Its two dots lie one in
// each half, on the box's middle column.
QString readColon(const QImage &shot, const QRectF &box, qreal scale) {
    QList<int> runs; // the colour set of each run of lit pixels down the middle column
    const int x = int((box.x() + box.width() / 2) * scale);
    int last = -1;
    int litTop = 0;
    for (int y = int(box.top() * scale); y < int(box.bottom() * scale); ++y) {
        const QColor c = shot.pixelColor(x, y);
        int set = -1;
        for (int i = 0; i < 3; ++i)
            if (c == displayColours[i])
                set = i;
        if (set >= 0 && last < 0) {
            runs << set;
            litTop = y;
        } else if (set < 0 && c == white && last >= 0) {
            const bool upper = (litTop + y) / 2.0 < (box.center().y() * scale);
            if (upper != (runs.size() == 1))
                return QStringLiteral("a dot in the wrong half");
        }
        if (set >= 0 || c == white)
            last = set;
    }
    if (runs.isEmpty())
        return QStringLiteral("blank");
    static const char *const names[] = {"red", "orange", "green"};
    if (runs.size() != 2 || runs[0] != runs[1])
        return QStringLiteral("%1 dots").arg(runs.size());
    return QStringLiteral("%1 :").arg(names[runs[0]]);
}

} // namespace

class TimerWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void storesHoldTheDigits_data();
    void storesHoldTheDigits();
    void clockShowsTheTimeInSegments();
    void firstShown();
    void completeRun();
    void startDuringTheCount();
    void startDuringTheMatch();
    void reset_data();
    void reset();
    void runGoesOnWhileHidden();
    void realTimersStartTheMatch();

private:
    Form2 *form = nullptr;
    QSignalSpy *cues = nullptr;
    Form2Inspector state() const { return {*form}; }
    QTimer *timer(const char *name) const { return controlOf<QTimer>(form, QLatin1String(name)); }
    void press(const char *button) {
        QTest::mouseClick(controlOf<QPushButton>(form, QLatin1String(button)), Qt::LeftButton);
    }
    void tick(const char *handler) { invokeHandler(form, handler); }
    // One tick of whichever timer runs (the count first, as when both are due).
    void tickOnce() {
        if (timer("Timer1")->isActive())
            tick("Timer1_Timer");
        else if (timer("Timer2")->isActive())
            tick("Timer2_Timer");
    }
    int lastCue() const { return cues->isEmpty() ? 0 : cues->last().at(0).toInt(); }
};

void TimerWindowTest::init() {
    app::destroyWindows();
    app::startProgram();
    QTest::mouseClick(app::calculatorWindow().findChild<QPushButton *>("Command1"), Qt::LeftButton);
    form = app::existingTimerWindow();
    QVERIFY(form);
    cues = new QSignalSpy(form, &Form2::cueStarted);
}

void TimerWindowTest::cleanup() {
    delete cues;
    cues = nullptr;
    app::destroyWindows();
}

void TimerWindowTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qreal>("points");
    QTest::newRow("Image1") << "Image1" << QRect(240, 240, 3255, 6840) << QString() << 0.0;
    QTest::newRow("Image4") << "Image4" << QRect(3720, 120, 870, 7005) << QString() << 0.0;
    QTest::newRow("Image2") << "Image2" << QRect(4800, 240, 3255, 6840) << QString() << 0.0;
    QTest::newRow("Image3") << "Image3" << QRect(8400, 240, 3255, 6840) << QString() << 0.0;
    QTest::newRow("Command1") << "Command1" << QRect(120, 7440, 1455, 615) << "Points Calculator"
                              << 12.0;
    QTest::newRow("Command2") << "Command2" << QRect(1800, 7440, 1455, 615) << "Reset" << 18.0;
    QTest::newRow("Command3") << "Command3" << QRect(3600, 7440, 2175, 615) << "START!" << 18.0;
    QTest::newRow("Image7") << "Image7" << QRect(8040, 7320, 3615, 735) << QString() << 0.0;
}

void TimerWindowTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    QFETCH(qreal, points);
    QCOMPARE(form->size(), QSize(793, 546));
    QCOMPARE(form->windowTitle(), QStringLiteral("Orvex Timer (power by Vantrel)"));
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form->windowIcon().cacheKey() != app::calculatorWindow().windowIcon().cacheKey());

    QWidget *w = form->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), pixelsOf(twips));
    QVERIFY(w->isVisibleTo(form));
    if (auto *button = qobject_cast<Button *>(w)) {
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->font().pointSizeF(), points);
        const QRect text = caption::boundingRect(button, button->captionArea(), Qt::AlignCenter);
        QVERIFY2(button->rect().contains(text), "caption clipped");
    } else {
        QVERIFY(!w->accessibleName().isEmpty());
    }
    // The stores are hidden and hold every colour of every digit.
    for (int i = 0; i < 30; ++i)
        QVERIFY(
            !form->findChild<QWidget *>(QStringLiteral("Image5(%1)").arg(i))->isVisibleTo(form));
    for (int c = 0; c < 3; ++c)
        QVERIFY(
            !form->findChild<QWidget *>(QStringLiteral("Image6(%1)").arg(c))->isVisibleTo(form));
}

void TimerWindowTest::storesHoldTheDigits_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("shows");
    static const char *const names[] = {"red", "orange", "green"};
    for (int c = 0; c < 3; ++c)
        for (int d = 0; d < 10; ++d)
            QTest::addRow("Image5(%d)", 10 * c + d)
                << QStringLiteral("Image5(%1)").arg(10 * c + d) << QSize(233, 467)
                << QStringLiteral("%1 %2").arg(names[c]).arg(d);
    for (int c = 0; c < 3; ++c)
        QTest::addRow("Image6(%d)", c) << QStringLiteral("Image6(%1)").arg(c) << QSize(58, 467)
                                       << QStringLiteral("%1 :").arg(names[c]);
}

void TimerWindowTest::storesHoldTheDigits() {
    // Digit d in colour set c is Image5(10c + d), a 233 x 467 picture; Image6(c) its colon.
    QFETCH(QString, store);
    QFETCH(QSize, size);
    QFETCH(QString, shows);
    const Picture &picture = controlOf<PictureBox>(form, store)->picture();
    QCOMPARE(picture.deviceIndependentSize(), QSizeF(size));
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    picture.paint(painter, QRectF(QPointF(0, 0), size));
    painter.end();
    const QRectF all(QPointF(0, 0), size);
    QCOMPARE(size.width() > 100 ? readDigit(drawn, all, 1) : readColon(drawn, all, 1), shows);
}

void TimerWindowTest::clockShowsTheTimeInSegments() {
    // A whole run as the pixels show it: each digit box read segment by segment where the
    // layout puts it (minutes at 240,240, tens at 4800,240, units at 8400,240, each 3255 x 6840
    // twips; the colon's natural 870 x 7005 at 3720,120).
    const QRectF minutes = QRectF(pixelsOf(QRect(240, 240, 3255, 6840)));
    const QRectF tens = QRectF(pixelsOf(QRect(4800, 240, 3255, 6840)));
    const QRectF units = QRectF(pixelsOf(QRect(8400, 240, 3255, 6840)));
    const QRectF colon = QRectF(pixelsOf(QRect(3720, 120, 870, 7005)));
    press("Command3");
    for (int t = 0; t <= 156; ++t) {
        if (t > 0)
            tickOnce();
        QStringList expected;
        if (t < 6) {
            expected << "blank" << QStringLiteral("red %1").arg(t == 0 ? 5 : 6 - t) << "blank"
                     << "blank";
        } else {
            // After the count, the clock: green, orange from 0:30, red from 0:10; the colon
            // shows on even seconds.
            const int s = 156 - t;
            const QString colour = s > 30 ? "green" : s > 10 ? "orange" : "red";
            expected << QStringLiteral("%1 %2").arg(colour).arg(s / 60)
                     << QStringLiteral("%1 %2").arg(colour).arg(s % 60 / 10)
                     << QStringLiteral("%1 %2").arg(colour).arg(s % 10)
                     << (s % 2 == 0 ? colour + " :" : QStringLiteral("blank"));
        }
        const QImage shot = form->grab().toImage();
        const qreal scale = qreal(shot.width()) / form->width();
        const QStringList seen = {readDigit(shot, minutes, scale), readDigit(shot, tens, scale),
                                  readDigit(shot, units, scale), readColon(shot, colon, scale)};
        QVERIFY2(seen == expected, qPrintable(QStringLiteral("tick %1: %2, expected %3")
                                                  .arg(t)
                                                  .arg(seen.join(" | "), expected.join(" | "))));
    }
}

void TimerWindowTest::firstShown() {
    QCOMPARE(state().display(), QStringLiteral("red 2:30 :"));
    QCOMPARE(state().reading(), QStringLiteral("2:30, red"));
    QCOMPARE(state().secondsLeft(), 150);
    QVERIFY(!timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());
    QCOMPARE(timer("Timer1")->interval(), 1000);
    QCOMPARE(timer("Timer2")->timerType(), Qt::PreciseTimer);
    QCOMPARE(form->focusWidget(), form->findChild<QWidget *>("Command1"));
    QCOMPARE(form->findChild<QWidget *>("Command1")->nextInFocusChain(),
             form->findChild<QWidget *>("Command3"));
    QCOMPARE(form->findChild<QWidget *>("Command3")->nextInFocusChain(),
             form->findChild<QWidget *>("Command2"));
    QVERIFY(state().soundBuffer().isEmpty());
    // Pixels too: the seven-segment 2 has its top segment lit and its lower-right one dark.
    const QImage shot = form->grab().toImage();
    const QRect minutes = form->findChild<QWidget *>("Image1")->geometry();
    const auto at = [&](double fx, double fy) {
        const QPointF logical(minutes.x() + fx * minutes.width(),
                              minutes.y() + fy * minutes.height());
        return shot.pixelColor((logical * shot.width() / form->width()).toPoint());
    };
    QCOMPARE(at(116 / 233.0, 37 / 467.0), QColor(255, 0, 0));
    QCOMPARE(at(195 / 233.0, 332 / 467.0), QColor(255, 255, 255));
}

void TimerWindowTest::completeRun() {
    struct Step {
        int tick;
        const char *display;
        int cue;
        const char *reading; // what screen readers read for the clock
    };
    const Step checkpoints[] = {
        {0, "red 5", 0, "Pre-start count 5"},    {1, "red 5", 105, "Pre-start count 5"},
        {2, "red 4", 104, "Pre-start count 4"},  {3, "red 3", 103, "Pre-start count 3"},
        {4, "red 2", 102, "Pre-start count 2"},  {5, "red 1", 101, "Pre-start count 1"},
        {6, "green 2:30 :", 108, "2:30, green"}, {7, "green 2:29", 0, "2:29, green"},
        {8, "green 2:28 :", 0, "2:28, green"},   {66, "green 1:30 :", 0, "1:30, green"},
        {96, "green 1:00 :", 0, "1:00, green"},  {97, "green 0:59", 0, "0:59, green"},
        {125, "green 0:31", 0, "0:31, green"},   {126, "orange 0:30 :", 106, "0:30, orange"},
        {145, "orange 0:11", 0, "0:11, orange"}, {146, "red 0:10 :", 0, "0:10, red"},
        {150, "red 0:06 :", 0, "0:06, red"},     {151, "red 0:05", 105, "0:05, red"},
        {152, "red 0:04 :", 104, "0:04, red"},   {153, "red 0:03", 103, "0:03, red"},
        {154, "red 0:02 :", 102, "0:02, red"},   {155, "red 0:01", 101, "0:01, red"},
        {156, "red 0:00 :", 107, "0:00, red"},
    };
    press("Command3");
    qsizetype cueCount = 0;
    int next = 0;
    for (int t = 0; t <= 156; ++t) {
        if (t > 0)
            tickOnce();
        const bool newCue = cues->size() > cueCount;
        QVERIFY2(cues->size() - cueCount <= 1, "one cue at most per tick");
        cueCount = cues->size();
        if (next < int(std::size(checkpoints)) && checkpoints[next].tick == t) {
            const Step &step = checkpoints[next++];
            QVERIFY2(state().display() == QLatin1String(step.display),
                     qPrintable(QStringLiteral("tick %1: %2").arg(t).arg(state().display())));
            QCOMPARE(state().reading(), QLatin1String(step.reading));
            QCOMPARE(newCue ? lastCue() : 0, step.cue);
            if (step.cue)
                QCOMPARE(state().soundBuffer(), cueResource(step.cue));
        } else {
            QVERIFY2(!newCue,
                     qPrintable(QStringLiteral("tick %1 played %2").arg(t).arg(lastCue())));
        }
        if (t >= 7) {
            // Uninterrupted, the colon shows on even seconds.
            const int s = 156 - t;
            QCOMPARE(state().secondsLeft(), s);
            QCOMPARE(state().display().endsWith(" :"), s % 2 == 0);
        }
        QCOMPARE(timer("Timer1")->isActive(), t < 6);
        QCOMPARE(timer("Timer2")->isActive(), t >= 6 && t < 156);
    }
    QCOMPARE(cueCount, 13);
    // The window tests run with no sound server to reach (see CMakeLists.txt).
    QCOMPARE(state().cuesOnADevice(), 0);
    // After the end "START!" starts a new count at once.
    press("Command3");
    QCOMPARE(state().display(), QStringLiteral("red 5"));
    tickOnce();
    QCOMPARE(lastCue(), 105);
}

void TimerWindowTest::startDuringTheCount() {
    press("Command3");
    tickOnce();
    tickOnce();
    QCOMPARE(state().display(), QStringLiteral("red 4"));
    press("Command3");
    QCOMPARE(state().display(), QStringLiteral("red 5"));
    QCOMPARE(state().preStartCount(), 5);
    tickOnce();
    QCOMPARE(state().display(), QStringLiteral("red 5"));
    QCOMPARE(lastCue(), 105);
}

void TimerWindowTest::startDuringTheMatch() {
    press("Command3");
    for (int t = 1; t <= 150; ++t)
        tickOnce();
    QCOMPARE(state().secondsLeft(), 6);
    press("Command3");
    QCOMPARE(state().display(), QStringLiteral("red 5"));
    QVERIFY(timer("Timer1")->isActive());
    QVERIFY(timer("Timer2")->isActive());

    // The old clock runs on: its tick writes its red tens digit 0 into the count's box,
    // blinks the colon back on and plays its cue; minutes and units stay hidden.
    tick("Timer2_Timer");
    QCOMPARE(state().secondsLeft(), 5);
    QCOMPARE(lastCue(), 105);
    QCOMPARE(state().tensBox(), 0);
    QCOMPARE(state().visibleBoxes(), QStringLiteral("24"));
    // Screen readers hear the two alternate as the box does: the old clock, then the count.
    QCOMPARE(state().reading(), QStringLiteral("0:05, red"));
    tick("Timer1_Timer");
    QCOMPARE(state().display(), QStringLiteral("red 5"));
    QCOMPARE(state().visibleBoxes(), QStringLiteral("2"));
    QCOMPARE(state().reading(), QStringLiteral("Pre-start count 5"));
    QCOMPARE(lastCue(), 105);
    for (int i = 0; i < 4; ++i) {
        tick("Timer2_Timer");
        tick("Timer1_Timer");
    }
    QCOMPARE(state().display(), QStringLiteral("red 1"));
    // The old clock ends with its end cue; the count goes on alone.
    tick("Timer2_Timer");
    QCOMPARE(state().secondsLeft(), 0);
    QCOMPARE(lastCue(), 107);
    QVERIFY(!timer("Timer2")->isActive());
    QVERIFY(timer("Timer1")->isActive());
    tick("Timer1_Timer");
    QCOMPARE(state().display(), QStringLiteral("green 2:30 :"));
    QCOMPARE(lastCue(), 108);
    QVERIFY(!timer("Timer1")->isActive());
    QVERIFY(timer("Timer2")->isActive());
    QCOMPARE(state().secondsLeft(), 150);
}

void TimerWindowTest::reset_data() {
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("restart");
    QTest::newRow("idle") << -1 << false;
    QTest::newRow("on START!") << 0 << false;
    QTest::newRow("during the count") << 3 << false;
    QTest::newRow("at the start") << 6 << false;
    QTest::newRow("during the match, colon hidden") << 41 << false;
    QTest::newRow("ended") << 156 << false;
    QTest::newRow("restarting") << 60 << true;
}

void TimerWindowTest::reset() {
    QFETCH(int, ticks);
    QFETCH(bool, restart);
    if (ticks >= 0)
        press("Command3");
    for (int t = 1; t <= ticks; ++t)
        tickOnce();
    if (restart) {
        press("Command3");
        tick("Timer2_Timer");
    }
    const QByteArray lastSound = state().soundBuffer();
    press("Command2");
    QCOMPARE(state().display(), QStringLiteral("red 2:30 :"));
    QCOMPARE(state().reading(), QStringLiteral("2:30, red"));
    QVERIFY(!timer("Timer1")->isActive());
    QVERIFY(!timer("Timer2")->isActive());
    QCOMPARE(state().secondsLeft(), 150);
    QCOMPARE(state().soundBuffer(), lastSound);
    // A following "START!" runs the normal sequence.
    press("Command3");
    for (int t = 1; t <= 7; ++t)
        tickOnce();
    QCOMPARE(state().display(), QStringLiteral("green 2:29"));
}

void TimerWindowTest::runGoesOnWhileHidden() {
    press("Command3");
    tickOnce();
    press("Command1");
    QVERIFY(!form->isVisible());
    QVERIFY(timer("Timer1")->isActive());
    for (int t = 2; t <= 7; ++t)
        tickOnce();
    QCOMPARE(lastCue(), 108);
    QTest::mouseClick(app::calculatorWindow().findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QVERIFY(form->isVisible());
    QCOMPARE(state().display(), QStringLiteral("green 2:29"));
    QVERIFY(timer("Timer2")->isActive());
}

void TimerWindowTest::realTimersStartTheMatch() {
    // The timers themselves wired to their handlers, one real tick of each; the ticks between
    // are driven, as everywhere else.
    press("Command3");
    for (int t = 1; t <= 5; ++t)
        tick("Timer1_Timer");
    QCOMPARE(state().display(), QStringLiteral("red 1"));
    // The count's own timer ticks once more and starts the match.
    QTRY_COMPARE_WITH_TIMEOUT(lastCue(), 108, 3000);
    QCOMPARE(cues->size(), 6);
    QCOMPARE(state().display(), QStringLiteral("green 2:30 :"));
    QVERIFY(!timer("Timer1")->isActive());
    // The clock's timer ticks on its own.
    QTRY_COMPARE_WITH_TIMEOUT(state().secondsLeft(), 149, 3000);
    QCOMPARE(state().display(), QStringLiteral("green 2:29"));
    press("Command2");
}

QTEST_MAIN(TimerWindowTest)
#include "tst_timer_window.moc"
