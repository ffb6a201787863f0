// The timer window as a user meets it: layout, the whole run tick by tick, restarts, reset,
// the cues, with no sound server needed, and the clock as screen readers read it.
#include "app/windows.h"
#include "calculator/form1.h"
#include "kit/controls.h"
#include "timer/form2.h"
#include "window_helpers.h"

#include <QAccessible>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TimerWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void storesDrawTheReferencePictures_data();
    void storesDrawTheReferencePictures();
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

void TimerWindowTest::storesDrawTheReferencePictures_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("picture");
    for (int i = 0; i < 30; ++i)
        QTest::addRow("Image5(%d)", i)
            << QStringLiteral("Image5(%1)").arg(i)
            << QStringLiteral("digit-%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int c = 0; c < 3; ++c)
        QTest::addRow("Image6(%d)", c)
            << QStringLiteral("Image6(%1)").arg(c) << QStringLiteral("colon-%1").arg(c);
}

void TimerWindowTest::storesDrawTheReferencePictures() {
    // The window draws its digits and colons; drawn at their design size they are, pixel for
    // pixel, the artwork tool's reference pictures: digit d in colour set c at Image5(10c + d).
    QFETCH(QString, store);
    QFETCH(QString, picture);
    const qreal density = qApp->devicePixelRatio() > 1 ? 2.0 : 1.0;
    const QImage reference =
        QImage(QStringLiteral(TIMER_REFERENCE_PICTURES "/%1%2.png")
                   .arg(picture, density > 1 ? QStringLiteral("@2x") : QString()))
            .convertToFormat(QImage::Format_RGB32);
    QVERIFY(!reference.isNull());
    const Picture &drawing = controlOf<PictureBox>(form, store)->picture();
    QImage drawn(reference.size(), QImage::Format_RGB32);
    drawn.setDevicePixelRatio(density);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    drawing.paint(painter, QRectF(QPointF(0, 0), drawing.deviceIndependentSize()));
    painter.end();
    drawn.setDevicePixelRatio(1);
    QVERIFY(drawn == reference);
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
    // The timers themselves, not driven by hand: five count ticks and the start take 6 s.
    press("Command3");
    QTRY_COMPARE_WITH_TIMEOUT(lastCue(), 108, 8000);
    QCOMPARE(cues->size(), 6);
    QCOMPARE(state().display(), QStringLiteral("green 2:30 :"));
    press("Command2");
}

QTEST_MAIN(TimerWindowTest)
#include "tst_timer_window.moc"
