// The projector clock: what it draws against what the timer window shows, through a whole run
// and a restart; its proportions at any size; closing it.
#include "app/windows.h"
#include "calculator/form1.h"
#include "core/window_place.h"
#include "kit/handlers.h"
#include "timer/form2.h"
#include "timer/projector.h"
#include "window_helpers.h"

#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

// Segment centres in the digit pictures' own pixels, and the lit segments of each digit.
const struct {
    char name;
    QPointF centre;
} Segments[] = {{'a', {116, 37}}, {'b', {195, 135}}, {'c', {195, 332}}, {'d', {116, 430}},
                {'e', {38, 332}}, {'f', {38, 135}},  {'g', {116, 233}}};
const char *const DigitSegments[] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                     "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
const char *const ColourNames[] = {"red", "orange", "green"};
const QColor DisplayColours[] = {QColor(255, 0, 0), QColor(255, 102, 0), QColor(0, 100, 0)};

QString colourName(QRgb pixel) {
    for (int c = 0; c < 3; ++c) {
        const QColor want = DisplayColours[c];
        if (std::abs(qRed(pixel) - want.red()) < 20 &&
            std::abs(qGreen(pixel) - want.green()) < 20 &&
            std::abs(qBlue(pixel) - want.blue()) < 20)
            return QLatin1String(ColourNames[c]);
    }
    return qGray(pixel) > 235 ? QString() : QStringLiteral("?");
}

// What the projector draws, read from its pixels as a person reads a clock: each digit box as
// "<digit> <colour>" or "-" when blank, then the colon's colour or "-".
QString projectorReading(ProjectorClock &projector) {
    const QImage shot = projector.grab().toImage();
    const QRectF design = ProjectorClock::designArea();
    const QRectF area = projector.clockArea();
    const qreal scale = area.width() / design.width();
    const auto at = [&](QPointF timerPixel) {
        const QPointF p = area.topLeft() + (timerPixel - design.topLeft()) * scale;
        return shot.pixel(qRound(p.x()), qRound(p.y()));
    };
    const QRectF boxes[] = {{16, 16, 217, 456}, {320, 16, 217, 456}, {560, 16, 217, 456}};
    QStringList parts;
    for (const QRectF &box : boxes) {
        QString lit, colour;
        for (const auto &segment : Segments) {
            const QPointF inBox(segment.centre.x() * box.width() / 233,
                                segment.centre.y() * box.height() / 467);
            const QString c = colourName(at(box.topLeft() + inBox));
            if (!c.isEmpty()) {
                lit += QLatin1Char(segment.name);
                colour = c;
            }
        }
        int digit = -1;
        for (int d = 0; d < 10; ++d)
            if (lit == QLatin1String(DigitSegments[d]))
                digit = d;
        parts << (lit.isEmpty() ? QStringLiteral("-")
                                : QStringLiteral("%1 %2").arg(digit).arg(colour));
    }
    const QString colon = colourName(at({277, 163}));
    parts << (colon.isEmpty() ? QStringLiteral("-") : colon);
    return parts.join(QStringLiteral(" | "));
}

// What the timer window shows, in the same words, from its boxes.
QString timerReading(const Form2 &form) {
    const Form2Inspector state{form};
    QStringList parts;
    for (const char *name : {"Image1", "Image2", "Image3"}) {
        const auto *box = controlOf<PictureBox>(&form, QLatin1String(name));
        const int index = state.storeIndex(box);
        parts << (box->isVisibleTo(&form)
                      ? QStringLiteral("%1 %2").arg(index % 10).arg(ColourNames[index / 10])
                      : QStringLiteral("-"));
    }
    const bool colon = controlOf<PictureBox>(&form, QStringLiteral("Image4"))->isVisibleTo(&form);
    parts << (colon ? QLatin1String(ColourNames[state.colonColour()]) : QStringLiteral("-"));
    return parts.join(QStringLiteral(" | "));
}

} // namespace

class ProjectorTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { app::destroyWindows(); }
    void showsItsIconWithoutImagePlugins();
    void mirrorsTheTimer_data();
    void mirrorsTheTimer();
    void keepsItsProportions_data();
    void keepsItsProportions();
    void closingLeavesTheProgramAndTheMatchAlone();
    void opensFromTheClockAndTogglesFullScreen();
    void opensFullScreenOnAScreenTheTimerIsNotOn();
    void placedBesideNeverOver_data();
    void placedBesideNeverOver();

private:
    ProjectorClock *projector = nullptr;
    void act(const QString &action);
};

void ProjectorTest::init() {
    app::destroyWindows();
    app::startProgram();
    projector = &app::projectorWindow();
    projector->resize(900, 500);
}

// One step: "timer" opens the timer window; "start" and "reset" press its buttons; "tick"
// ticks whichever of its timers runs, "count" and "clock" tick Timer1 or Timer2; "*n" repeats.
void ProjectorTest::act(const QString &action) {
    const QString verb = action.section(QLatin1Char('*'), 0, 0);
    const int times = action.contains(QLatin1Char('*')) ? action.section('*', 1).toInt() : 1;
    for (int i = 0; i < times; ++i) {
        if (verb == "timer") {
            QTest::mouseClick(controlOf<QPushButton>(&app::calculatorWindow(), "Command1"),
                              Qt::LeftButton);
            // On screen, as a window is by the time a person can click it.
            QVERIFY(app::existingTimerWindow());
            QVERIFY(QTest::qWaitForWindowExposed(app::existingTimerWindow()));
            continue;
        }
        Form2 *form = app::existingTimerWindow();
        QVERIFY2(form, "the timer window is not open");
        if (verb == "start" || verb == "reset") {
            QTest::mouseClick(
                controlOf<QPushButton>(form, verb == "start" ? "Command3" : "Command2"),
                Qt::LeftButton);
        } else if (verb == "tick" || verb == "count" || verb == "clock") {
            const bool counting = verb == "count" ||
                                  (verb == "tick" && controlOf<QTimer>(form, "Timer1")->isActive());
            invokeHandler(form, counting ? "Timer1_Timer" : "Timer2_Timer");
            // What a timer's tick tells besides running the handler (the end-to-end test
            // checks that real ticks do).
            emit form->clockChanged();
        } else {
            QFAIL(qPrintable("unknown action " + action));
        }
    }
}

void ProjectorTest::mirrorsTheTimer_data() {
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("shown");
    QTest::newRow("before the timer opens") << ""
                                            << "2 red | 3 red | 0 red | red";
    QTest::newRow("timer opened") << "timer"
                                  << "2 red | 3 red | 0 red | red";
    QTest::newRow("START!") << "timer start"
                            << "- | 5 red | - | -";
    QTest::newRow("count 4") << "timer start tick*2"
                             << "- | 4 red | - | -";
    QTest::newRow("count 1") << "timer start tick*5"
                             << "- | 1 red | - | -";
    QTest::newRow("the start") << "timer start tick*6"
                               << "2 green | 3 green | 0 green | green";
    QTest::newRow("2:29") << "timer start tick*7"
                          << "2 green | 2 green | 9 green | -";
    QTest::newRow("0:30") << "timer start tick*126"
                          << "0 orange | 3 orange | 0 orange | orange";
    QTest::newRow("0:10") << "timer start tick*146"
                          << "0 red | 1 red | 0 red | red";
    QTest::newRow("0:00") << "timer start tick*156"
                          << "0 red | 0 red | 0 red | red";
    // A restart: the count's digit and the running clock's ticks take turns in the tens box.
    QTest::newRow("restart during a match") << "timer start tick*20 start"
                                            << "- | 5 red | - | -";
    QTest::newRow("restart, a clock tick") << "timer start tick*20 start clock"
                                           << "- | 1 green | - | green";
    QTest::newRow("restart, then the count") << "timer start tick*20 start clock count"
                                             << "- | 5 red | - | -";
    QTest::newRow("Reset in a match") << "timer start tick*20 reset"
                                      << "2 red | 3 red | 0 red | red";
}

void ProjectorTest::mirrorsTheTimer() {
    QFETCH(QString, actions);
    QFETCH(QString, shown);
    for (const QString &action : actions.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        act(action);
    QCOMPARE(projectorReading(*projector), shown);
    if (Form2 *form = app::existingTimerWindow())
        QCOMPARE(projectorReading(*projector), timerReading(*form));
}

void ProjectorTest::keepsItsProportions_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(160, 100);
    QTest::newRow("least beside") << QSize(320, 200);
    QTest::newRow("wide") << QSize(1920, 600);
    QTest::newRow("tall") << QSize(600, 1200);
    QTest::newRow("4K") << QSize(3840, 2160);
}

void ProjectorTest::keepsItsProportions() {
    QFETCH(QSize, size);
    projector->resize(size);
    QCOMPARE(projector->size(), size);
    const QRectF area = projector->clockArea();
    const QRectF design = ProjectorClock::designArea();
    QVERIFY(qAbs(area.width() / area.height() - design.width() / design.height()) < 1e-9);
    QVERIFY(QRectF(projector->rect()).contains(area));
    // It fills one dimension and is centred in the other.
    QVERIFY(qFuzzyCompare(area.width(), qreal(size.width())) ||
            qFuzzyCompare(area.height(), qreal(size.height())));
    QCOMPARE(area.center(), QRectF(projector->rect()).center());
    QCOMPARE(projectorReading(*projector), QStringLiteral("2 red | 3 red | 0 red | red"));
}

// Runs first, while nothing in this process has loaded an image plugin yet.
void ProjectorTest::showsItsIconWithoutImagePlugins() {
    QVERIFY(QTest::qWaitForWindowExposed(&app::calculatorWindow()));
    app::openProjector();
    QVERIFY(QTest::qWaitForWindowExposed(projector));
    QVERIFY(!projector->windowIcon().pixmap(32).isNull());
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY2(!maps.readAll().contains("/imageformats/"), "an image plugin was loaded");
}

void ProjectorTest::closingLeavesTheProgramAndTheMatchAlone() {
    act("timer");
    act("start");
    act("tick*7");
    app::openProjector();
    QVERIFY(projector->isVisible());
    QVERIFY(projector->close());
    QVERIFY(!projector->isVisible());
    Form2 *form = app::existingTimerWindow();
    QVERIFY(form->isVisible());
    QVERIFY(controlOf<QTimer>(form, "Timer2")->isActive());
    QVERIFY(!handlers::stopped());
    act("tick");
    QCOMPARE(timerReading(*form), QStringLiteral("2 green | 2 green | 8 green | green"));
    // Opened again, it shows the clock as it is now.
    app::openProjector();
    QCOMPARE(projectorReading(*projector), timerReading(*form));
}

void ProjectorTest::opensFromTheClockAndTogglesFullScreen() {
    act("timer");
    Form2 *form = app::existingTimerWindow();
    QVERIFY(!projector->isVisible());
    QTest::mouseDClick(controlOf<QWidget>(form, "Image2"), Qt::LeftButton);
    QVERIFY(projector->isVisible());
    QCOMPARE(projector->windowTitle().left(5), QStringLiteral("Orvex"));
    // Full screen from the start where there is another screen to fill.
    const bool fullAtFirst = projector->isFullScreen();
    QCOMPARE(fullAtFirst, QGuiApplication::screens().size() > 1);
    QTest::keyClick(projector, Qt::Key_F11);
    QCOMPARE(projector->isFullScreen(), !fullAtFirst);
    if (!projector->isFullScreen())
        QTest::keyClick(projector, Qt::Key_F11);
    QTest::keyClick(projector, Qt::Key_Escape);
    QVERIFY(!(projector->windowState() & Qt::WindowFullScreen));
    QTest::mouseDClick(projector, Qt::LeftButton);
    QVERIFY(projector->windowState() & Qt::WindowFullScreen);
    // A double-click on the clock changes nothing of the timer's.
    QCOMPARE(timerReading(*form), QStringLiteral("2 red | 3 red | 0 red | red"));
}

void ProjectorTest::opensFullScreenOnAScreenTheTimerIsNotOn() {
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        QSKIP("one screen only (the two-screen run of this test checks it)");
    act("timer");
    Form2 *form = app::existingTimerWindow();
    QCOMPARE(form->screen(), screens.first());
    app::openProjector();
    QVERIFY(projector->isFullScreen());
    QVERIFY(projector->screen() != form->screen());
    QCOMPARE(projector->geometry(), projector->screen()->geometry());
    QCOMPARE(projectorReading(*projector), timerReading(*form));
}

void ProjectorTest::placedBesideNeverOver_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("reference");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("placed");
    QTest::addColumn<QSize>("size");
    // Whether the clock is clear of the reference window.
    QTest::addColumn<bool>("clear");
    // The clock asks for 960 x 600 (8:5) and 320 x 200 at least; a framed window takes 8 more
    // pixels across and 32 more down.
    const QRect screen(0, 0, 1920, 1080);
    const QMargins framed(4, 28, 4, 4);
    QTest::newRow("right") << screen << QRect(0, 0, 808, 632) << framed << QPoint(808, 0)
                           << QSize(960, 600) << true;
    QTest::newRow("right, exactly")
        << screen << QRect(0, 0, 952, 632) << framed << QPoint(952, 0) << QSize(960, 600) << true;
    QTest::newRow("right, kept on the screen") << screen << QRect(0, 600, 808, 480) << framed
                                               << QPoint(808, 448) << QSize(960, 600) << true;
    QTest::newRow("no frame") << screen << QRect(0, 0, 800, 600) << QMargins() << QPoint(800, 0)
                              << QSize(960, 600) << true;
    QTest::newRow("left") << screen << QRect(1112, 100, 808, 632) << framed << QPoint(144, 100)
                          << QSize(960, 600) << true;
    // Neither side has the room: the roomier one, the clock shrunk to fit it.
    QTest::newRow("shrunk, left roomier")
        << screen << QRect(600, 0, 808, 632) << framed << QPoint(0, 0) << QSize(592, 370) << true;
    QTest::newRow("shrunk, right roomier") << screen << QRect(512, 10, 808, 632) << framed
                                           << QPoint(1320, 10) << QSize(592, 370) << true;
    // Beside it, shrunk, comes before below it at full size.
    QTest::newRow("shrunk beside, not below")
        << QRect(1920, 32, 1280, 992) << QRect(1920, 32, 808, 632) << framed << QPoint(2728, 32)
        << QSize(464, 290) << true;
    QTest::newRow("below") << screen << QRect(100, 0, 1720, 548) << framed << QPoint(100, 548)
                           << QSize(800, 500) << true;
    QTest::newRow("above") << screen << QRect(100, 532, 1720, 548) << framed << QPoint(100, 0)
                           << QSize(800, 500) << true;
    QTest::newRow("above, kept on the screen")
        << QRect(0, 0, 1100, 1080) << QRect(300, 532, 800, 548) << framed << QPoint(292, 0)
        << QSize(800, 500) << true;
    // A 1366×768 laptop (a 28 px panel) with the calculator centred: 283 px on the right, 282
    // on the left, 81 above and below. No side has room for 320×200; the right has it for the
    // clock at 275×171, which is no less than half that.
    QTest::newRow("half size, beside a centred calculator")
        << QRect(0, 0, 1366, 740) << QRect(282, 81, 801, 578) << framed << QPoint(1083, 81)
        << QSize(275, 171) << true;
    // No room around it at all: the screen's top right, at the size asked for.
    QTest::newRow("covers the screen") << screen << QRect(0, 0, 1920, 1080) << framed
                                       << QPoint(952, 0) << QSize(960, 600) << false;
    QTest::newRow("too small a room") << QRect(0, 0, 1024, 768) << QRect(100, 68, 808, 632)
                                      << framed << QPoint(56, 0) << QSize(960, 600) << false;
}

void ProjectorTest::placedBesideNeverOver() {
    QFETCH(QRect, available);
    QFETCH(QRect, reference);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, placed);
    QFETCH(QSize, size);
    QFETCH(bool, clear);
    const windowPlace::Place place =
        windowPlace::beside(available, reference, frame, QSize(960, 600), QSize(320, 200));
    QCOMPARE(place.frameTopLeft, placed);
    QCOMPARE(place.size, size);
    // Whole on the screen, and never over the reference when there is any room around it.
    const QRect outer(place.frameTopLeft, place.size.grownBy(frame));
    QVERIFY(available.contains(outer));
    QCOMPARE(!outer.intersects(reference), clear);
}

QTEST_MAIN(ProjectorTest)
#include "tst_projector.moc"
