// A seeded random walk of user actions over both windows, checking after every step what must
// always hold: the rack and the dial agree with their state, the total shown is the last
// successful total or a reveal in progress, and the clock shows a state it can be in. Each total
// is worked out here on the test's own: the season's point values written out below and the
// sheet read back from the window's controls.
#include "app/windows.h"
#include "core/colours.h"
#include "kit/backgrounds.h"
#include "window_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <optional>

class RandomWalkTest : public QObject {
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
    void cleanup() { app::destroyWindows(); }

private:
    Form1 *calculator = nullptr;
    QRandomGenerator random;
    QString lastTotal; // the text of the last successful total, once there is one
    QString failure;

    template <typename T = QWidget> T *on(QWidget *window, const QString &name) {
        return controlOf<T>(window, name);
    }
    QWidget *visibleWindow() const;
    QString step();
    QString calculate();
    std::optional<int> expectedTotal();
    void check(const QString &action);
    void checkCalculator(const QString &action);
    void checkTimer(const QString &action);
    void fail(const QString &action, const QString &what) {
        if (failure.isEmpty())
            failure = QStringLiteral("after \"%1\": %2").arg(action, what);
    }
};

namespace {

// What users type into count boxes, sensible and not, and the number each one is. A box may
// hold a plain decimal number with a sign, a point, an exponent and blanks around it; anything
// else, and a number beyond a double, is no number (nullopt) and must be refused.
struct Typed {
    const char *text; // UTF-8
    std::optional<double> value;
};
const Typed typedTexts[] = {
    {"0", 0},         {"1", 1},           {"2", 2},       {"6", 6},
    {"-1", -1},       {"5.5", 5.5},       {"0.5", 0.5},   {" 3 ", 3},
    {"", {}},         {"abc", {}},        {"1e2", 100},   {"1e999", {}},
    {"-1e999", {}},   {"1092", 1092},     {"1093", 1093}, {"-2190", -2190},
    {"32767", 32767}, {"-32768", -32768}, {"nan", {}},    {"inf", {}},
    {"0x10", {}},     {"1,5", {}},        {"++1", {}},    {"\uff17", {}}, // a full-width seven
    {"1e-400", 0},    {"100", 100},       {"1638", 1638}, {"99999999", 99999999},
};

std::optional<double> numberOf(const QString &text) {
    for (const Typed &typed : typedTexts)
        if (text == QString::fromUtf8(typed.text))
            return typed.value;
    qFatal("a count box holds \"%s\", which the walk never typed", qPrintable(text));
}

const QStringList inputs = {"Option1", "Option2", "Option3", "Option4", "Option5",
                            "Option6", "Option7", "Option8", "Option9", "Check1",
                            "Check2",  "Check3",  "Check4",  "Check5"};

// The season's points, row by row in the order the total is added up.
enum class Rule { Selected, Ticked, Pins, Box, Beam, Balls, CentreBall };
struct Row {
    Rule rule;
    const char *control;
    int points; // the points of an option or a box, or a count box's factor
};
const Row rows[] = {
    {Rule::Selected, "Option1", 15},  {Rule::Selected, "Option2", 25},
    {Rule::Ticked, "Check1", 20},     {Rule::Pins, "Combo1", 7},
    {Rule::Beam, "Image2", 0},        {Rule::Selected, "Option4", 15},
    {Rule::Selected, "Option5", 25},  {Rule::Ticked, "Check2", 25},
    {Rule::Box, "Combo2", 20},        {Rule::Ticked, "Check3", 25},
    {Rule::Selected, "Option7", 45},  {Rule::Selected, "Option8", 65},
    {Rule::Box, "Combo3", 15},        {Rule::Box, "Combo4", 30},
    {Rule::Ticked, "Check4", 25},     {Rule::Ticked, "Check5", 45},
    {Rule::Box, "Combo5", 20},        {Rule::Balls, "Image5", 10},
    {Rule::CentreBall, "Image5", 10},
};
// More than five pins down earn a flat 60.
constexpr int AllPins = 60;
// A centre ball in the colour of the L side earns this on top of its 10.
constexpr int CentreBallOnItsSide = 60;

// The beam's points by position: from `first` on, `base` plus `step` for each position past
// `origin`.
struct BeamRange {
    int first;
    int origin;
    int step;
    int base;
};
const BeamRange beamRanges[] = {
    {0, 12, 5, 0}, {13, 12, 5, 0}, {25, 24, 3, 60}, {31, 30, 3, 88}, {37, 36, 1, 106},
};
int beamPointsAt(int b) {
    const BeamRange *range = nullptr;
    for (const BeamRange &r : beamRanges)
        if (b >= r.first)
            range = &r;
    return range->base + (b - range->origin) * range->step;
}

// Whole points of a step: the nearest whole number, halves to the even one; nothing outside
// 16 bits.
std::optional<int> wholePoints(double value) {
    const double whole = std::nearbyint(value);
    if (!(whole >= -32768 && whole <= 32767))
        return std::nullopt;
    return int(whole);
}

} // namespace

QWidget *RandomWalkTest::visibleWindow() const {
    if (calculator->isVisible())
        return calculator;
    return app::existingTimerWindow();
}

std::optional<int> RandomWalkTest::expectedTotal() {
    const Form1Inspector state{*calculator};
    // The balls as they show, centre first, then the L rack and the R rack from slot 1 out.
    const QString balls = state.balls();
    const int left = 3 - int(balls.mid(1, 3).count('e'));
    const int right = 3 - int(balls.mid(4, 3).count('e'));
    const QChar centre = balls.at(0);
    // The side colour as the "L" label shows it, away from its letter.
    const QImage label = on(calculator, "Label1")->grab().toImage();
    const QColor leftSide = label.pixelColor(2, 2);
    const QChar leftSideBall = leftSide == QColor(0x80, 0x80, 0xFF)   ? 'b'
                               : leftSide == QColor(0xFF, 0x80, 0x80) ? 'r'
                                                                      : '?';
    int score = 0;
    // Adds points whole, or gives up when the sum leaves 16 bits.
    const auto add = [&score](double points) {
        const std::optional<int> next = wholePoints(points + score);
        if (next)
            score = *next;
        return next.has_value();
    };
    for (const Row &row : rows) {
        bool ok = true;
        switch (row.rule) {
        case Rule::Selected:
            if (on<QRadioButton>(calculator, row.control)->isChecked())
                ok = add(row.points);
            break;
        case Rule::Ticked:
            if (on<QCheckBox>(calculator, row.control)->checkState() == Qt::Checked)
                ok = add(row.points);
            break;
        case Rule::Pins:
        case Rule::Box: {
            const std::optional<double> v =
                numberOf(on<QComboBox>(calculator, row.control)->currentText());
            if (!v)
                return std::nullopt;
            ok = row.rule == Rule::Pins && *v > 5 ? add(AllPins) : add(*v * row.points);
            break;
        }
        case Rule::Beam:
            ok = add(beamPointsAt(state.beamIndex()));
            break;
        case Rule::Balls:
            ok = add((left + right) * row.points);
            break;
        case Rule::CentreBall:
            if (centre != 'e')
                ok = add(row.points);
            if (ok && centre == leftSideBall)
                ok = add(CentreBallOnItsSide);
            break;
        }
        if (!ok)
            return std::nullopt;
    }
    return score;
}

QString RandomWalkTest::calculate() {
    const Form1Inspector state{*calculator};
    const std::optional<int> total = expectedTotal();
    const bool expectError = !total;
    const int expected = total.value_or(0);

    const int scoreBefore = state.score();
    const bool revealing = on<QTimer>(calculator, "Timer2")->isActive();
    const QString shownBefore = on<QLabel>(calculator, "Label4")->text();
    MessageCatcher catcher;
    QTest::mouseClick(on(calculator, "Command3"), Qt::LeftButton);
    if (expectError) {
        if (catcher.seen != 1)
            fail("Calculate", "no message for a sheet that cannot be scored");
        if (state.score() != scoreBefore)
            fail("Calculate", "a failed calculation changed the total");
        // A running reveal goes on ticking while the message is open; otherwise nothing moves.
        if (!revealing && on<QLabel>(calculator, "Label4")->text() != shownBefore)
            fail("Calculate", "a failed calculation changed the display");
        return QStringLiteral("Calculate (fails)");
    }
    if (catcher.seen != 0)
        fail("Calculate", "a message for a valid sheet: " + catcher.text);
    if (state.score() != expected)
        fail("Calculate", QStringLiteral("total %1, expected %2").arg(state.score()).arg(expected));
    lastTotal = QString::number(expected) + QStringLiteral("Points");
    return QStringLiteral("Calculate (%1)").arg(expected);
}

QString RandomWalkTest::step() {
    Form2 *timer = app::existingTimerWindow();
    const int choice = random.bounded(100);
    if (!calculator->isVisible() && timer && choice < 45) {
        // On the timer window.
        const int t = random.bounded(10);
        if (t < 2) {
            QTest::mouseClick(on(timer, "Command3"), Qt::LeftButton);
            return "START!";
        }
        if (t < 3) {
            QTest::mouseClick(on(timer, "Command2"), Qt::LeftButton);
            return "timer Reset";
        }
        if (t < 4) {
            QTest::mouseClick(on(timer, "Command1"), Qt::LeftButton);
            return "Points Calculator";
        }
    }
    if (choice < 20) {
        const int ball = random.bounded(7);
        QTest::mouseClick(on(calculator, arrayName("Image5", ball)), Qt::LeftButton);
        return QStringLiteral("ball %1").arg(ball);
    }
    if (choice < 23) {
        QTest::mouseClick(on(calculator, "Command6"), Qt::LeftButton);
        return "Change Blue and Red";
    }
    if (choice < 26) {
        QTest::mouseClick(on(calculator, "Command2"), Qt::LeftButton);
        return "Reset";
    }
    if (choice < 36) {
        const QString name = inputs[random.bounded(inputs.size())];
        QTest::mouseClick(on(calculator, name), Qt::LeftButton, {}, QPoint(4, 4));
        return name;
    }
    if (choice < 46) {
        const QString box = QStringLiteral("Combo%1").arg(1 + random.bounded(5));
        const QString text =
            QString::fromUtf8(typedTexts[random.bounded(int(std::size(typedTexts)))].text);
        typeInto(on<QComboBox>(calculator, box), text);
        return QStringLiteral("type \"%1\" into %2").arg(text, box);
    }
    if (choice < 56) {
        QWidget *dial = on(calculator, "Image2");
        const Qt::MouseButton button = random.bounded(5) == 0 ? Qt::RightButton : Qt::LeftButton;
        const QPoint from(random.bounded(-60, 330), random.bounded(-60, 180));
        const QPoint to(random.bounded(-60, 330), random.bounded(-60, 180));
        QTest::mousePress(dial, button, {}, from);
        QTest::mouseMove(dial, to);
        QTest::mouseRelease(dial, button, {}, to);
        return QStringLiteral("drag %1,%2 to %3,%4 (button %5)")
            .arg(from.x())
            .arg(from.y())
            .arg(to.x())
            .arg(to.y())
            .arg(int(button));
    }
    if (choice < 64)
        return calculate();
    if (choice < 80) {
        // A tick of whichever timers run, as the event loop would deliver them.
        QStringList ticked;
        for (QWidget *window :
             {static_cast<QWidget *>(calculator), static_cast<QWidget *>(timer)}) {
            if (!window)
                continue;
            for (const char *name : {"Timer1", "Timer2"}) {
                if (window->findChild<QTimer *>(name)->isActive() && random.bounded(2)) {
                    invokeHandler(window, (QByteArray(name) + "_Timer").constData());
                    ticked << window->objectName() + "." + name;
                }
            }
        }
        return "tick " + ticked.join(", ");
    }
    if (choice < 84 && calculator->isVisible()) {
        QTest::mouseClick(on(calculator, "Command1"), Qt::LeftButton);
        return "Timer";
    }
    if (timer && !calculator->isVisible()) {
        QTest::mouseClick(on(timer, "Command1"), Qt::LeftButton);
        return "Points Calculator";
    }
    return "nothing";
}

void RandomWalkTest::check(const QString &action) {
    checkCalculator(action);
    checkTimer(action);
    if (calculator->isVisible() ==
        (app::existingTimerWindow() && app::existingTimerWindow()->isVisible()))
        fail(action, "exactly one window must show");
}

void RandomWalkTest::checkCalculator(const QString &action) {
    const Form1Inspector state{*calculator};
    const int left = state.leftBallCount();
    const int right = state.rightBallCount();
    const int centre = state.centreBallColour();
    if (left < 0 || left > 3 || right < 0 || right > 3 || centre < 0 || centre > 3)
        return fail(action,
                    QStringLiteral("counts %1 %2, centre %3").arg(left).arg(right).arg(centre));
    const QRgb l = colours::background(on(calculator, "Label1"));
    const QRgb r = colours::background(on(calculator, "Label2"));
    if (!((l == colours::LightBlue && r == colours::LightRed) ||
          (l == colours::LightRed && r == colours::LightBlue)))
        return fail(action, "side colours");
    QString expected = QString(QLatin1Char("brye"[centre]));
    for (int slot = 1; slot <= 3; ++slot)
        expected += slot <= left ? (l == colours::LightBlue ? 'b' : 'r') : 'e';
    for (int slot = 1; slot <= 3; ++slot)
        expected += slot <= right ? (r == colours::LightBlue ? 'b' : 'r') : 'e';
    if (state.balls() != expected)
        return fail(action, QStringLiteral("balls %1, expected %2").arg(state.balls(), expected));
    if (state.beamIndex() < 0 || state.beamIndex() > 48 || !state.dialShowsItsIndex())
        return fail(action, QStringLiteral("dial at %1").arg(state.beamIndex()));

    const QString shown = on<QLabel>(calculator, "Label4")->text();
    const bool revealing = on<QTimer>(calculator, "Timer2")->isActive();
    static const QRegularExpression flicker(QStringLiteral("^[1-6][0-9][0-9]Points$"));
    if (revealing) {
        if (shown != QStringLiteral("You Get...") && !flicker.match(shown).hasMatch())
            fail(action, "during the reveal the display shows " + shown);
    } else if (shown != lastTotal) {
        fail(action, QStringLiteral("display \"%1\", last total \"%2\"").arg(shown, lastTotal));
    }
    if (on<QTimer>(calculator, "Timer1")->isActive() && !revealing)
        fail(action, "flicker without a reveal");
}

void RandomWalkTest::checkTimer(const QString &action) {
    Form2 *timer = app::existingTimerWindow();
    if (!timer)
        return;
    const Form2Inspector state{*timer};
    const int s = state.secondsLeft();
    if (s < 0 || s > 150 || state.preStartCount() < 0 || state.preStartCount() > 5)
        return fail(action,
                    QStringLiteral("seconds %1, count %2").arg(s).arg(state.preStartCount()));
    const bool counting = timer->findChild<QTimer *>("Timer1")->isActive();
    const bool running = timer->findChild<QTimer *>("Timer2")->isActive();
    const QString display = state.display();
    if (!counting && !running) {
        if (display != QStringLiteral("red 2:30 :") && display != QStringLiteral("red 0:00 :"))
            fail(action, "idle clock shows " + display);
    } else if (counting) {
        // The count shows one red digit; while an old clock runs on, its ticks may write
        // the clock's tens digit there instead, but minutes and units stay hidden.
        const bool loneDigit =
            !state.visibleBoxes().contains('1') && !state.visibleBoxes().contains('3');
        if (!loneDigit || (!running && state.tensBox() > 9))
            fail(action, "the count shows " + display);
    } else {
        const QString colour = s > 30 ? "green" : s >= 11 ? "orange" : "red";
        const QString time =
            QStringLiteral("%1 %2:%3").arg(colour).arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
        if (!display.startsWith(time))
            fail(action, QStringLiteral("clock shows %1 with %2 s left").arg(display).arg(s));
    }
}

void RandomWalkTest::walk_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    for (quint32 seed : {1u, 2u, 3u, 20261213u})
        QTest::addRow("seed %u", seed) << seed << 3000;
}

void RandomWalkTest::walk() {
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    app::destroyWindows();
    app::startProgram();
    calculator = &app::calculatorWindow();
    random.seed(seed);
    lastTotal.clear();
    failure.clear();
    QStringList recent;
    QMap<QString, int> kinds;
    for (int i = 0; i < steps && failure.isEmpty(); ++i) {
        const QString action = step();
        ++kinds[action.section(' ', 0, 0)];
        recent << action;
        if (recent.size() > 12)
            recent.removeFirst();
        check(action);
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure + "\nlast steps: " + recent.join(" | ")));
    QStringList summary;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        summary << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    qInfo().noquote() << "actions:" << summary.join(", ");
}

QTEST_MAIN(RandomWalkTest)
#include "tst_random_walk.moc"
