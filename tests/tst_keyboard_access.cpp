// Both windows as keyboard and screen-reader users meet them: the dial's keys, Space and Return
// on the balls, the link and the buttons, option groups entered at their selected option, the
// focus frame, and what screen readers are told and can do.
#include "app/windows.h"
#include "calculator/beam_steering.h"
#include "calculator/form1.h"
#include "core/colours.h"
#include "kit/backgrounds.h"
#include "kit/handlers.h"
#include "kit/screen_reader.h"
#include "kit/twips.h"
#include "timer/form2.h"
#include "window_helpers.h"

#include <QAccessible>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {

// Every accessibility check goes through the interface Qt gives the widget. A control without one
// stops the whole run with qFatal, rather than failing one row and then dereferencing null.
QAccessibleInterface *readerOf(QObject *control) {
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(control);
    if (!reader)
        qFatal("no accessible interface for %s", qPrintable(control->objectName()));
    return reader;
}

// The name a screen reader reads for the control, as its accessible interface reports it.
QString nameOf(QWidget *control) {
    return readerOf(control)->text(QAccessible::Name);
}

// The dial's printed scale: the number n at position 6 (n - 1), and the five ticks after it
// labelled 1 to 5, read n.1 to n.5.
double printedReading(int position) {
    // Integer division gives the printed number and the remainder gives the tick. Position 12
    // reads 12/6 + 1 = 3.0, position 17 reads 2 + 1 + 5/10 = 3.5, and position 48, the last, reads
    // 9.0.
    return position / 6 + 1 + (position % 6) / 10.0;
}

// What the window says to screen readers where the focus is not, from now on. Each text is
// checked as screen readers read it: a notification that reads as the text.
class Heard {
public:
    // The checks run inside the slot, at the moment each text is said. A failed QCOMPARE returns
    // from the lambda, so that text is not recorded and the later comparison of texts fails as
    // well.
    explicit Heard(QWidget *window)
        : m_announcement(screenReader::Announcement::of(window)) {
        QObject::connect(m_announcement, &screenReader::Announcement::said, m_announcement,
                         [this](const QString &text) {
                             QAccessibleInterface *reader = readerOf(m_announcement);
                             QCOMPARE(reader->role(), QAccessible::Notification);
                             QCOMPARE(reader->text(QAccessible::Name), text);
                             m_texts << text;
                         });
    }
    // The lambda captures this but is connected through the announcement, which can outlive the
    // Heard. It is therefore disconnected here, before this stops pointing at a live object.
    ~Heard() { QObject::disconnect(m_announcement, nullptr, m_announcement, nullptr); }
    QStringList texts() const { return m_texts; }

private:
    QStringList m_texts;
    // Looked up once from the window at construction; the destructor only disconnects from it and
    // never deletes it.
    screenReader::Announcement *m_announcement;
};

} // namespace

// Drives both windows by keys, clicks and accessibility calls. It then compares what the
// inspectors report, the accessible names, roles and actions, and the texts announced through
// Heard.
class KeyboardAccessTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void dialKeys_data();
    void dialKeys();
    void ballKeys_data();
    void ballKeys();
    void linkKeys_data();
    void linkKeys();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void returnAnswersAMessage();
    void keysGoThroughTheHandlerGuard();
    void tabEntersAGroupAtItsSelectedOption_data();
    void tabEntersAGroupAtItsSelectedOption();
    void focusIsDrawnAroundTheControl_data();
    void focusIsDrawnAroundTheControl();
    void aClickLeavesTheFocusWhereTypingWas_data();
    void aClickLeavesTheFocusWhereTypingWas();

    void screenReadersSeeWhatEachControlIs_data();
    void screenReadersSeeWhatEachControlIs();
    void countBoxesCarryTheirCaptions_data();
    void countBoxesCarryTheirCaptions();
    void screenReaderSetsTheBeam_data();
    void screenReaderSetsTheBeam();
    void screenReaderPressesBallsAndTheLink();
    void countBoxSelectsQuietly();
    void resetIsConfirmedOnce_data();
    void resetIsConfirmedOnce();
    void timeLeftIsSpokenOnDemandOnly();
    void totalReadsAsAStatus();
    void totalIsSpokenOnceItSettles();
    void ballPressesAreSpoken_data();
    void ballPressesAreSpoken();
    void optionGroupsAreNamedByTheirMission_data();
    void optionGroupsAreNamedByTheirMission();

private:
    Form1 *form = nullptr;
    // Finds the named child of the current calculator window through controlOf, typed as T.
    template <typename T = QWidget> T *control(const char *name) const {
        return controlOf<T>(form, QLatin1String(name));
    }
    // A new inspector of the current form on each call, so a read after init sees the new window.
    Form1Inspector state() const { return {*form}; }
    // The seven balls are Image5(0) to Image5(6): the centre, then L slots 1 to 3, then R slots 1
    // to 3, the same order as the letters of the balls string.
    QWidget *ball(int i) const { return control(qPrintable(QStringLiteral("Image5(%1)").arg(i))); }
    // The keyboard's focus on a control, as Tab puts it there.
    void tabTo(QWidget *w) {
        // The window must be active for the widget to hold focus. The Tab reason matters, because
        // focusIsDrawnAroundTheControl shows the frame appears for Tab and Shift+Tab but not for a
        // click.
        QApplication::setActiveWindow(w->window());
        w->setFocus(Qt::TabFocusReason);
        QVERIFY(w->hasFocus());
    }
    void pressBeamAt(int position);
    QString snapshot() const;
};

// The program is rebuilt for every row, so no row sees balls, beam or focus left by an earlier
// one. The form is re-read each time, because the old window has just been destroyed.
void KeyboardAccessTest::init() {
    app::destroyWindows();
    app::startProgram();
    form = &app::calculatorWindow();
}

void KeyboardAccessTest::cleanup() {
    app::destroyWindows();
}

// A press of the left button at a point of the dial that the steering rule takes to the position.
void KeyboardAccessTest::pressBeamAt(int position) {
    // Points are tried on the upper half of a circle of radius 100 pixels around (135, 135) in the
    // dial's coordinates, from 0.5 to 179.75 degrees in quarter-degree steps. Each point is
    // converted to twips and put through beam::positionFor, and the first that gives the position
    // is pressed.
    QWidget *dial = control("Image2");
    for (double degrees = 0.5; degrees < 180; degrees += 0.25) {
        const double a = degrees * M_PI / 180;
        // Screen y grows downwards, so the sine is subtracted to stay above the centre: at 90
        // degrees the point is (135, 35).
        const QPoint p(qRound(135 + 100 * std::cos(a)), qRound(135 - 100 * std::sin(a)));
        if (beam::positionFor(1, twips::fromPixels(p.x()), twips::fromPixels(p.y())) == position) {
            QTest::mousePress(dial, Qt::LeftButton, {}, p);
            QTest::mouseRelease(dial, Qt::LeftButton, {}, p);
            // The press itself must have set the beam index, not only matched the rule on paper.
            QCOMPARE(state().beamIndex(), position);
            return;
        }
    }
    // Reached only when no sampled point maps to the position.
    QFAIL(qPrintable(QStringLiteral("no point of the dial for position %1").arg(position)));
}

void KeyboardAccessTest::dialKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    const auto row = [](const char *name, int start, int key, int expected, int modifiers = 0) {
        QTest::newRow(name) << start << key << modifiers << expected;
    };
    // Left moves the index up, towards the 9 end of the scale, and Right moves it down, towards 1.
    // Each step is one tick, and at the ends the index holds rather than wraps.
    row("Left, towards 9", 12, Qt::Key_Left, 13);
    row("Right, towards 1", 12, Qt::Key_Right, 11);
    row("Left from the right end", 0, Qt::Key_Left, 1);
    row("Right from the left end", 48, Qt::Key_Right, 47);
    row("Left at the left end", 48, Qt::Key_Left, 48);
    row("Right at the right end", 0, Qt::Key_Right, 0);
    // Page Up and Page Down move six positions, one printed number, from wherever the dial is,
    // without snapping to a number (23 goes to 29). They stop at the ends: 45 + 6 is cut to 48,
    // and 3 - 6 to 0.
    row("Page Up, one number", 12, Qt::Key_PageUp, 18);
    row("Page Down, one number", 12, Qt::Key_PageDown, 6);
    row("Page Up between numbers", 23, Qt::Key_PageUp, 29);
    row("Page Up stops at the end", 45, Qt::Key_PageUp, 48);
    row("Page Down stops at the end", 3, Qt::Key_PageDown, 0);
    row("Page Up at the end", 48, Qt::Key_PageUp, 48);
    row("Home", 30, Qt::Key_Home, 0);
    row("End", 30, Qt::Key_End, 48);
    row("Home at 0", 0, Qt::Key_Home, 0);
    // The keypad's arrow counts as the arrow. Up, a letter and Shift+Left leave the index at 12,
    // the position the program starts with.
    row("keypad Left", 24, Qt::Key_Left, 25, Qt::KeypadModifier);
    row("Up is not the dial's", 12, Qt::Key_Up, 12);
    row("a letter is not the dial's", 12, Qt::Key_A, 12);
    row("Shift+Left is not the dial's", 12, Qt::Key_Left, 12, Qt::ShiftModifier);
}

// Rows start from index 12, the position after start-up, so only other starting positions need a
// press on the dial first.
void KeyboardAccessTest::dialKeys() {
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    QWidget *dial = control("Image2");
    if (start != 12)
        pressBeamAt(start);
    tabTo(dial);
    // The int columns are cast back to the key and modifier types that QTest takes.
    QTest::keyClick(dial, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(state().beamIndex(), expected);
    // As a drag leaves it: the dial shows the store's very picture of the position.
    QVERIFY(state().dialShowsItsIndex());
    // Screen readers hear the position on the printed scale, not its index.
    QCOMPARE(nameOf(dial), QStringLiteral("Beam position"));
    // The accessible value is the printed reading, not the index: index 12 reports 3.0, and its
    // Value text is that reading with one decimal, "3.0".
    QCOMPARE(readerOf(dial)->valueInterface()->currentValue().toDouble(), printedReading(expected));
    QCOMPARE(readerOf(dial)->text(QAccessible::Value),
             QString::number(printedReading(expected), 'f', 1));
    // The key must not have moved the focus off the dial.
    QVERIFY(dial->hasFocus());
}

void KeyboardAccessTest::ballKeys_data() {
    // Strokes: ball index and key, s Space, r Return, e keypad Enter, x the letter X, h Space
    // held down (five repeats). Balls: centre, L slots 1-3, R slots 1-3 as b, r, y, e(mpty).
    QTest::addColumn<QString>("strokes");
    // The balls column has seven letters in ball order (b blue, r red, y yellow, e empty). Left
    // and right are the counts of filled slots in each rack.
    QTest::addColumn<QString>("balls");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    // Each press moves the centre one colour on: yellow, red, blue, empty, then yellow again. A
    // red centre empties R slot 3 and a blue one empties L slot 3, and a slot emptied this way is
    // not refilled when the centre moves on.
    QTest::newRow("Space on the centre: red limits R") << "0s"
                                                       << "rbbbrre" << 3 << 2;
    QTest::newRow("Return twice on the centre: blue limits L") << "0r 0r"
                                                               << "bbberre" << 2 << 2;
    QTest::newRow("centre round to yellow, no refill") << "0s 0r 0e 0s"
                                                       << "ybberre" << 2 << 2;
    // Pressing a filled slot empties the highest filled slot of that rack, not the pressed one: 1e
    // on ybbbrrr gives ybberrr.
    QTest::newRow("filled L slot 1 empties slot 3") << "1e"
                                                    << "ybberrr" << 2 << 3;
    // Pressing an empty slot fills the lowest empty slot. Two presses of slot 1 give ybeerrr, and
    // pressing empty slot 3 then fills slot 2, giving ybberrr.
    QTest::newRow("empty slot fills the lowest") << "1s 1s 3r"
                                                 << "ybberrr" << 2 << 3;
    QTest::newRow("L emptied, then filled from slot 1") << "1s 1s 1s 3r"
                                                        << "ybeerrr" << 1 << 3;
    QTest::newRow("R slots") << "6s 4r"
                             << "ybbbree" << 3 << 1;
    // Under a blue centre, the fill that pressing empty L slot 3 would make is held back, so the
    // rack stays at bbberre.
    QTest::newRow("limit undoes a fill") << "0s 0s 3s"
                                         << "bbberre" << 2 << 2;
    QTest::newRow("a letter presses nothing") << "0x 1x 6x"
                                              << "ybbbrrr" << 3 << 3;
    // Only the first of the six presses counts; the other five carry the autorepeat flag.
    QTest::newRow("a held key presses once") << "0h"
                                             << "rbbbrre" << 3 << 2;
}

void KeyboardAccessTest::ballKeys() {
    QFETCH(QString, strokes);
    QFETCH(QString, balls);
    QFETCH(int, left);
    QFETCH(int, right);
    // Each stroke is a ball digit followed by a key letter, and strokes are separated by single
    // spaces. Each ball gets the focus by Tab before its key is sent.
    for (const QString &stroke : strokes.split(' ')) {
        QWidget *target = ball(stroke[0].digitValue());
        tabTo(target);
        switch (stroke[1].toLatin1()) {
        case 's':
            QTest::keyClick(target, Qt::Key_Space);
            break;
        case 'r':
            QTest::keyClick(target, Qt::Key_Return);
            break;
        case 'e':
            QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case 'x':
            QTest::keyClick(target, Qt::Key_X);
            break;
        case 'h':
            // i = 0 sends the first press and i = 1 to 5 send five autorepeats; a single release
            // then ends the hold.
            for (int i = 0; i <= 5; ++i) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", i > 0);
                QApplication::sendEvent(target, &press);
            }
            QTest::keyRelease(target, Qt::Key_Space);
            break;
        }
    }
    QCOMPARE(state().balls(), balls);
    QCOMPARE(state().leftBallCount(), left);
    QCOMPARE(state().rightBallCount(), right);
    // A ball's letter indexes these words through its place in "brye", so b reads blue and e reads
    // empty. The names of the centre and of L slot 3 must follow their new colours.
    const QString colours[] = {"blue", "red", "yellow", "empty"};
    QCOMPARE(
        nameOf(ball(0)),
        QStringLiteral("Centre ball: %1").arg(colours[QStringLiteral("brye").indexOf(balls[0])]));
    QCOMPARE(nameOf(ball(3)), QStringLiteral("L rack, slot 3: %1")
                                  .arg(colours[QStringLiteral("brye").indexOf(balls[3])]));
}

void KeyboardAccessTest::linkKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("copies");
    // Space, Return and keypad Enter copy the page address and show one message; a letter or
    // Ctrl+Return does neither.
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true;
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
    QTest::newRow("a letter") << int(Qt::Key_C) << 0 << false;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
}

void KeyboardAccessTest::linkKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, copies);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Other text goes on the clipboard first, so a row that copies changes it and a row that does
    // not leaves it as it was.
    clipboard->setText(QStringLiteral("something else"));
    QWidget *link = control("Label5");
    tabTo(link);
    MessageCatcher catcher;
    QTest::keyClick(link, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(catcher.seen, copies ? 1 : 0);
    // Form1::PageAddress is the text expected on the clipboard after a copy.
    QCOMPARE(clipboard->text(), copies ? Form1::PageAddress : QStringLiteral("something else"));
    if (copies)
        QVERIFY(catcher.text.startsWith(QStringLiteral("Facebook webside was copy")));
}

// What both windows show, in one line, to compare a key press with a click.
QString KeyboardAccessTest::snapshot() const {
    // The timer window may not exist yet; in that case the clock part reads none instead of going
    // through a null pointer.
    const Form2 *timer = app::existingTimerWindow();
    // Label1's background colour goes in as a hexadecimal number. The visible window records
    // whether a button switched windows.
    return QStringLiteral("total %1, balls %2, L %3, showing %4, clock %5")
        .arg(control<QLabel>("Label4")->text(), state().balls())
        .arg(colours::background(control("Label1")), 0, 16)
        .arg(form->isVisible() ? "calculator" : "timer")
        .arg(timer ? Form2Inspector{*timer}.display() : QStringLiteral("none"));
}

void KeyboardAccessTest::returnPressesTheFocusedButton_data() {
    QTest::addColumn<bool>("timerWindow");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("presses");
    const auto row = [](const char *name, bool timer, const char *button, int key,
                        int modifiers = 0, bool presses = true) {
        QTest::newRow(name) << timer << QString::fromLatin1(button) << key << modifiers << presses;
    };
    // Each row presses one button from the same start twice, once by the key and once by a click,
    // and expects both windows to end alike. Space stays a press, while Ctrl+Return presses
    // nothing.
    row("Calculate", false, "Command3", Qt::Key_Return);
    row("Calculate, keypad Enter", false, "Command3", Qt::Key_Enter, Qt::KeypadModifier);
    row("Calculate, Space as before", false, "Command3", Qt::Key_Space);
    row("Reset", false, "Command2", Qt::Key_Return);
    row("Timer", false, "Command1", Qt::Key_Return);
    row("Change Blue and Red", false, "Command6", Qt::Key_Return);
    row("START!", true, "Command3", Qt::Key_Return);
    row("timer Reset", true, "Command2", Qt::Key_Return);
    row("Points Calculator", true, "Command1", Qt::Key_Return);
    row("Ctrl+Return is not the button's", false, "Command3", Qt::Key_Return, Qt::ControlModifier,
        false);
}

void KeyboardAccessTest::returnPressesTheFocusedButton() {
    QFETCH(bool, timerWindow);
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, presses);
    // The same start each time: a changed rack and, for the timer, a count at 4.
    const auto setUp = [&]() -> QPushButton * {
        // init restarts the program, so the click run starts exactly where the key run did; the
        // key run's windows are destroyed by this call.
        init();
        QTest::mouseClick(ball(0), Qt::LeftButton);
        if (!timerWindow)
            return control<QPushButton>(qPrintable(button));
        // Command1 opens the timer and its Command3 starts it. Two direct calls of its Timer1
        // handler then move it on without waiting for a real timer.
        QTest::mouseClick(control("Command1"), Qt::LeftButton);
        Form2 &timer = app::timerWindow();
        QTest::mouseClick(controlOf<QPushButton>(&timer, "Command3"), Qt::LeftButton);
        invokeHandler(&timer, "Timer1_Timer");
        invokeHandler(&timer, "Timer1_Timer");
        return controlOf<QPushButton>(&timer, button);
    };

    QPushButton *target = setUp();
    // before is taken after setUp, so it already includes the changed rack and the started timer.
    const QString before = snapshot();
    tabTo(target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const QString byKey = snapshot();

    target = setUp();
    QTest::mouseClick(target, Qt::LeftButton);
    const QString byClick = snapshot();
    // The key result must also differ from before; otherwise a key and a click that both did
    // nothing would still compare equal.
    if (presses) {
        QCOMPARE(byKey, byClick);
        QVERIFY(byKey != before);
    } else {
        QCOMPARE(byKey, before);
    }
}

void KeyboardAccessTest::returnAnswersAMessage() {
    // The error message and the link's message both close on Return, at their OK button.
    typeInto(control<QComboBox>("Combo3"), QStringLiteral("abc"));
    MessageCatcher catcher;
    // The catcher answers each message with Return instead of a click, so both closings below rest
    // on that key.
    catcher.answerKey = Qt::Key_Return;
    // Calculate with abc in the count box brings up the error message, whose text quotes what was
    // typed.
    QTest::mouseClick(control("Command3"), Qt::LeftButton);
    QCOMPARE(catcher.seen, 1);
    QVERIFY(catcher.text.contains(QStringLiteral("abc")));
    QTest::mouseClick(control("Label5"), Qt::LeftButton);
    QCOMPARE(catcher.seen, 2);
    QVERIFY(catcher.text.startsWith(QStringLiteral("Facebook webside was copy")));
    QCOMPARE(catcher.keyIgnored, 0);
    QVERIFY(!QApplication::activeModalWidget());
}

void KeyboardAccessTest::keysGoThroughTheHandlerGuard() {
    // Once the program is ending, no handler runs: not from a key either.
    handlers::stopAll();
    tabTo(control("Image2"));
    QTest::keyClick(control("Image2"), Qt::Key_End);
    tabTo(ball(0));
    QTest::keyClick(ball(0), Qt::Key_Space);
    MessageCatcher catcher;
    tabTo(control("Label5"));
    QTest::keyClick(control("Label5"), Qt::Key_Return);
    handlers::allow();
    // Beam 12 and ybbbrrr are the start-up state: End, Space and Return changed nothing, and the
    // link showed no message.
    QCOMPARE(state().beamIndex(), 12);
    QCOMPARE(state().balls(), QStringLiteral("ybbbrrr"));
    QCOMPARE(catcher.seen, 0);
}

void KeyboardAccessTest::tabEntersAGroupAtItsSelectedOption_data() {
    QTest::addColumn<QString>("clicks"); // clicked first, in order
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("lands");
    // from is where the focus starts, and lands is the only option that may receive focus on the
    // way in.
    QTest::newRow("Frame2 by Tab") << ""
                                   << "Check1" << int(Qt::Key_Tab) << "Option6";
    // Qt reports Shift+Tab as Key_Backtab, so from Check2 the group is entered from behind and
    // still lands on its selected option.
    QTest::newRow("Frame2 by Shift+Tab") << ""
                                         << "Check2" << int(Qt::Key_Backtab) << "Option6";
    QTest::newRow("Frame3 at its first option") << "Option7"
                                                << "Combo2" << int(Qt::Key_Tab) << "Option7";
    QTest::newRow("Frame1 at its middle option") << "Option2"
                                                 << "Combo5" << int(Qt::Key_Tab) << "Option2";
    QTest::newRow("Frame1 from behind") << ""
                                        << "Command6" << int(Qt::Key_Backtab) << "Option3";
    // Not where the focus last was in the group: where the selection is now.
    QTest::newRow("Frame3 after Reset") << "Option7 Command2"
                                        << "Combo2" << int(Qt::Key_Tab) << "Option9";
}

void KeyboardAccessTest::tabEntersAGroupAtItsSelectedOption() {
    // Only the option that keeps the focus receives it: a screen reader announces each option
    // the focus enters, even one it passes straight through.
    QFETCH(QString, clicks);
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, lands);
    // Each control is clicked at (5, 5), inside it, so the control named is the one pressed.
    for (const QString &name : clicks.split(' ', Qt::SkipEmptyParts))
        QTest::mouseClick(control(qPrintable(name)), Qt::LeftButton, {}, QPoint(5, 5));
    tabTo(control(qPrintable(from)));

    // Logs focus-in events on the options without consuming them. It is installed after tabTo, so
    // the starting focus is not logged.
    struct FocusLog : QObject {
        QStringList entered;
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() == QEvent::FocusIn)
                entered << watched->objectName();
            return false;
        }
    } log;
    // Every option of the calculator window is watched, so an option merely passed through on the
    // way would show up in the log.
    for (QRadioButton *option : form->findChildren<QRadioButton *>())
        option->installEventFilter(&log);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(log.entered, QStringList{lands});
    QCOMPARE(QApplication::focusWidget()->objectName(), lands);
    // The focused option must read by its own text.
    QCOMPARE(nameOf(QApplication::focusWidget()), control<QRadioButton>(qPrintable(lands))->text());
}

void KeyboardAccessTest::focusIsDrawnAroundTheControl_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("framed");
    for (const char *name : {"Image2", "Image5(0)", "Image5(3)", "Label5"}) {
        QTest::addRow("%s by Tab", name) << name << int(Qt::TabFocusReason) << true;
        QTest::addRow("%s by Shift+Tab", name) << name << int(Qt::BacktabFocusReason) << true;
    }
    QTest::newRow("Image2 by a click") << "Image2" << int(Qt::MouseFocusReason) << false;
    QTest::newRow("Image5(6) by a click") << "Image5(6)" << int(Qt::MouseFocusReason) << false;
}

void KeyboardAccessTest::focusIsDrawnAroundTheControl() {
    QFETCH(QString, name);
    QFETCH(int, reason);
    QFETCH(bool, framed);
    QWidget *target = controlOf(form, name);
    // The focus goes to Check1 first, so the unfocused picture has no frame around the target.
    tabTo(control("Check1"));
    // The grabs are in device pixels, so logical rectangles are scaled: at a ratio of 2, a control
    // at (10, 10) sized 40 by 20 covers (20, 20) sized 80 by 40 in the image.
    const qreal ratio = form->devicePixelRatioF();
    const auto pixels = [&](const QRect &logical) {
        return QRect((QRectF(logical).topLeft() * ratio).toPoint(),
                     (QSizeF(logical.size()) * ratio).toSize());
    };
    // inside is the control itself, cut to the window, and around adds a margin of three logical
    // pixels on each side where a frame is looked for.
    const QRect inside = pixels(target->geometry()).intersected(pixels(form->rect()));
    const QRect around = pixels(target->geometry().adjusted(-3, -3, 3, 3));
    // Pixels around the control that differ between two pictures of the window.
    const auto changedAround = [&](const QImage &a, const QImage &b) {
        // Only pixels in the margin and within the image are compared, so nothing past the
        // window's edge is read.
        int changed = 0;
        for (int y = around.top(); y <= around.bottom(); ++y)
            for (int x = around.left(); x <= around.right(); ++x)
                if (!inside.contains(x, y) && a.rect().contains(x, y) &&
                    a.pixel(x, y) != b.pixel(x, y))
                    ++changed;
        return changed;
    };

    const QImage unfocused = form->grab().toImage();
    target->setFocus(Qt::FocusReason(reason));
    QVERIFY(target->hasFocus());
    const QImage focused = form->grab().toImage();
    // The focus must not change the control's own pixels, only what lies around it.
    QCOMPARE(focused.copy(inside), unfocused.copy(inside));
    // More than twice the control's width in changed pixels counts as a frame, so a few stray
    // pixels do not. Focus that came from a click must change fewer.
    QCOMPARE(changedAround(unfocused, focused) > 2 * target->width(), framed);
    // Focus must leave the dial showing the picture for its index, as a key does.
    if (name == "Image2")
        QVERIFY(state().dialShowsItsIndex());

    tabTo(control("Check1"));
    // Taking the focus away must restore the unfocused picture exactly.
    QCOMPARE(changedAround(unfocused, form->grab().toImage()), 0);
}

// The dial, the balls and the link are keyboard stops, but a click on them keeps the focus where
// the user was typing: the next key goes on into the count box, not to the clicked control.
void KeyboardAccessTest::aClickLeavesTheFocusWhereTypingWas_data() {
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("before"); // clicks that set the control up
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed"); // what the key adds to the box's "2"
    // Each of the five targets is crossed with each of the three keys, giving fifteen rows. The
    // empty rack ball is clicked once beforehand, which empties R slot 3, so the row's click lands
    // on an empty slot.
    const struct {
        const char *name, *clicked, *before;
    } targets[] = {
        {"dial", "Image2", ""},
        {"centre ball", "Image5(0)", ""},
        {"filled rack ball", "Image5(1)", ""},
        {"empty rack ball", "Image5(6)", "Image5(6)"},
        {"link", "Label5", ""},
    };
    // Right is a key the dial would take; in the box it only moves the cursor and adds no text.
    const struct {
        const char *name;
        int key;
        const char *typed;
    } keys[] = {
        {"digit", Qt::Key_1, "1"}, {"Space", Qt::Key_Space, " "}, {"Right", Qt::Key_Right, ""}};
    for (const auto &t : targets)
        for (const auto &k : keys)
            QTest::addRow("%s, %s", t.name, k.name)
                << t.clicked << t.before << k.key << QString::fromLatin1(k.typed);
}

void KeyboardAccessTest::aClickLeavesTheFocusWhereTypingWas() {
    QFETCH(QString, clicked);
    QFETCH(QString, before);
    QFETCH(int, key);
    QFETCH(QString, typed);
    MessageCatcher catcher; // the link's click tells of the copy in a message
    for (const QString &name : before.split(' ', Qt::SkipEmptyParts))
        QTest::mouseClick(controlOf(form, name), Qt::LeftButton, {}, QPoint(5, 5));
    auto *box = control<QComboBox>("Combo1");
    tabTo(box);
    // The box holds "2" and has the focus, which the click must leave where it is.
    typeInto(box, QStringLiteral("2"));
    QWidget *typing = QApplication::focusWidget();

    // Above the dial's pivot, where a press steers the beam.
    QWidget *target = controlOf(form, clicked);
    // Other controls are clicked near their top-left corner.
    const QPoint at = clicked == "Image2" ? QPoint(60, 60) : QPoint(5, 5);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    // Only the link's click brings up a message.
    QCOMPARE(catcher.seen, clicked == "Label5" ? 1 : 0);
    // As a window manager does when the message closes.
    QApplication::setActiveWindow(form);
    QCOMPARE(QApplication::focusWidget(), typing);
    const QString afterClick = snapshot();
    const int beamAfterClick = state().beamIndex();

    // The key goes to whatever holds the focus. If the dial or a ball had taken it, the beam or
    // the rack would change; the snapshot and beam index show that neither did.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), typing);
    QCOMPARE(box->currentText(), QStringLiteral("2") + typed);
    QCOMPARE(snapshot(), afterClick);
    QCOMPARE(state().beamIndex(), beamAfterClick);
}

void KeyboardAccessTest::screenReadersSeeWhatEachControlIs_data() {
    QTest::addColumn<bool>("timerWindow");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("reads");
    QTest::addColumn<bool>("pressable");
    QTest::addColumn<bool>("leftOut");
    // Calculator rows; the helper marks none of them as left out.
    const auto row = [](const char *name, int role, const char *reads, bool pressable = false) {
        QTest::newRow(name) << false << QString::fromLatin1(name) << role
                            << QString::fromUtf8(reads) << pressable << false;
    };
    row("Image2", QAccessible::Slider, "Beam position");
    row("Image5(0)", QAccessible::Button, "Centre ball: yellow", true);
    row("Image5(1)", QAccessible::Button, "L rack, slot 1: blue", true);
    row("Image5(6)", QAccessible::Button, "R rack, slot 3: red", true);
    row("Label5", QAccessible::Link, "FaceBook: https://www.example.com/vantrel", true);
    // At start-up the total's status bar is read with an empty name.
    row("Label4", QAccessible::StatusBar, "");
    row("Image1(0)", QAccessible::Graphic, "Mission picture: a small chair built of bricks");
    row("Image3", QAccessible::Graphic, "Ball rack");
    row("Image7", QAccessible::Graphic, "Maker's logo");
    row("Label3(0)", QAccessible::StaticText, "Pin(s) down");
    row("Label1", QAccessible::StaticText, "L");
    row("Command6", QAccessible::Button, "Change Blue and Red", true);
    // Timer rows are never pressable. Its four unnamed pictures are hidden from screen readers, so
    // their names go unchecked.
    const auto timerRow = [](const char *name, int role, const char *reads, bool leftOut) {
        QTest::addRow("timer %s", name) << true << QString::fromLatin1(name) << role
                                        << QString::fromUtf8(reads) << false << leftOut;
    };
    timerRow("clockReading", QAccessible::StaticText, "2:30, red", false);
    timerRow("Image1", QAccessible::Graphic, "", true);
    timerRow("Image2", QAccessible::Graphic, "", true);
    timerRow("Image3", QAccessible::Graphic, "", true);
    timerRow("Image4", QAccessible::Graphic, "", true);
    timerRow("Image7", QAccessible::Graphic, "Maker's logo", false);
}

void KeyboardAccessTest::screenReadersSeeWhatEachControlIs() {
    QFETCH(bool, timerWindow);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, reads);
    QFETCH(bool, pressable);
    QFETCH(bool, leftOut);
    QWidget *window = form;
    if (timerWindow) {
        QTest::mouseClick(control("Command1"), Qt::LeftButton);
        window = &app::timerWindow();
    }
    QWidget *w = controlOf(window, name);
    QAccessibleInterface *reader = readerOf(w);
    QCOMPARE(int(reader->role()), role);
    // A left-out control must report the invisible state.
    QCOMPARE(reader->state().invisible, leftOut);
    if (!leftOut)
        QCOMPARE(reader->text(QAccessible::Name), reads);
    // Only the dial, the one slider, offers a value interface.
    QCOMPARE(reader->valueInterface() != nullptr, role == QAccessible::Slider);
    const QStringList actions =
        reader->actionInterface() ? reader->actionInterface()->actionNames() : QStringList();
    // Pressable means the first action offered is Press; a control with no action interface counts
    // as not pressable.
    QCOMPARE(!actions.isEmpty() && actions.first() == QAccessibleActionInterface::pressAction(),
             pressable);
    // The clock's position is checked in pixels converted from a rectangle given in twips.
    if (name == "clockReading")
        QCOMPARE(w->geometry(), pixelsOf({240, 120, 11415, 7005}));
}

// Each count box is paired with the caption label beside it. The caption text is compared with its
// surrounding whitespace trimmed.
void KeyboardAccessTest::countBoxesCarryTheirCaptions_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Combo1") << "Combo1"
                            << "Label3(0)"
                            << "Pin(s) down";
    QTest::newRow("Combo2") << "Combo2"
                            << "Label3(2)"
                            << "Flag(s) all thw way up";
    QTest::newRow("Combo3") << "Combo3"
                            << "Label3(4)"
                            << "Blue square(s) touch target";
    QTest::newRow("Combo4") << "Combo4"
                            << "Label3(6)"
                            << "Orange square(s) touch target";
    QTest::newRow("Combo5") << "Combo5"
                            << "Label3(8)"
                            << "Loop(s) in Base";
}

void KeyboardAccessTest::countBoxesCarryTheirCaptions() {
    QFETCH(QString, box);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    auto *combo = controlOf<QComboBox>(form, box);
    QWidget *caption3 = controlOf(form, label);
    // The box is labelled by its caption, the caption labels the box, and the box's text field,
    // where the focus is while typing, is named by it.
    QAccessibleInterface *reader = readerOf(combo);
    QCOMPARE(reader->role(), QAccessible::ComboBox);
    // Exactly one label relation is expected in each direction, each pointing at the other
    // control.
    const auto labels = reader->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), caption3);
    QCOMPARE(labels.first().first->text(QAccessible::Name).trimmed(), caption);
    const auto labelled = readerOf(caption3)->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.first().first->object(), combo);
    QCOMPARE(nameOf(combo->lineEdit()), caption);
    // A box starts at 0 and reports that as its value.
    QCOMPARE(reader->text(QAccessible::Value), QStringLiteral("0"));
}

void KeyboardAccessTest::screenReaderSetsTheBeam_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    // A reading maps to six positions per number plus one per tick: 5.0 gives 4 × 6 = 24, and 6.2
    // gives 30 + 2 = 32. Values outside 1 to 9 are clamped to 0 or 48.
    QTest::newRow("the 5") << 5.0 << 24;
    QTest::newRow("the 1") << 1.0 << 0;
    QTest::newRow("the 9") << 9.0 << 48;
    QTest::newRow("two past the 6") << 6.2 << 32;
    QTest::newRow("past the left end") << 99.0 << 48;
    QTest::newRow("past the right end") << -5.0 << 0;
    // 3.8 names a tick the scale lacks, since each number has five. It lands on position 17, the
    // last tick after 3, which reads 3.5.
    QTest::newRow("beyond the last tick") << 3.8 << 17;
}

void KeyboardAccessTest::screenReaderSetsTheBeam() {
    QFETCH(double, value);
    QFETCH(int, expected);
    QAccessibleValueInterface *slider = readerOf(control("Image2"))->valueInterface();
    // The range is the printed scale, 1 to 9 in steps of 0.1, and the start-up value 3.0 is index
    // 12.
    QCOMPARE(slider->minimumValue().toDouble(), 1.0);
    QCOMPARE(slider->maximumValue().toDouble(), 9.0);
    QCOMPARE(slider->currentValue().toDouble(), 3.0);
    QCOMPARE(slider->minimumStepSize().toDouble(), 0.1);
    slider->setCurrentValue(value);
    QCOMPARE(state().beamIndex(), expected);
    QVERIFY(state().dialShowsItsIndex());
    // The value reads back as the printed reading of where the beam went, not as the value given:
    // 3.8 reads back as 3.5.
    QCOMPARE(slider->currentValue().toDouble(), printedReading(expected));
}

// Tab into a count box selects its number, so that typing replaces it, and leaving clears the
// selection; screen readers hear of neither ("0, selected", "Text unselected"), only of the box.
// Qt tells them of a selection where the line edit signals it (the end-to-end test hears what
// Orca says).
void KeyboardAccessTest::countBoxSelectsQuietly() {
    auto *box = control<QComboBox>("Combo1");
    QLineEdit *typing = box->lineEdit();
    // Counting starts before the Tab, so a selection signalled on entering the box would show up
    // here.
    QSignalSpy told(typing, &QLineEdit::selectionChanged);
    tabTo(box);
    QCOMPARE(typing->selectedText(), QStringLiteral("0"));
    QCOMPARE(told.size(), 0);
    // Typing replaces the selected 0, leaving 3 rather than 03 or 30.
    QTest::keyClick(typing, Qt::Key_3);
    QCOMPARE(box->currentText(), QStringLiteral("3"));
    typing->selectAll();
    // The signal from this selectAll is cleared, so only what leaving the box signals is measured
    // next.
    told.clear();
    tabTo(control<QComboBox>("Combo2"));
    QVERIFY(!typing->hasSelectedText());
    QCOMPARE(told.size(), 0);
    // A selection the user makes is still told.
    typing->selectAll();
    QCOMPARE(told.size(), 1);
}

void KeyboardAccessTest::resetIsConfirmedOnce_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Space") << true;
    QTest::newRow("click") << false;
}

// A screen reader says only the key that pressed Reset: the window says what it did, once.
void KeyboardAccessTest::resetIsConfirmedOnce() {
    QFETCH(bool, byKey);
    // The centre is pressed first, so Reset has a change to clear. Heard starts after that press,
    // so the ball's own announcement is not among the texts.
    QTest::mouseClick(ball(0), Qt::LeftButton);
    auto *reset = control<QPushButton>("Command2");
    const Heard said(form);
    if (byKey) {
        tabTo(reset);
        QTest::keyClick(reset, Qt::Key_Space);
    } else {
        QTest::mouseClick(reset, Qt::LeftButton);
    }
    // Exactly one text is expected, whether the press came from a key or a click.
    QCOMPARE(said.texts(), QStringList{QStringLiteral("Sheet cleared")});
}

// The timer's clock is the last stop of its Tab order and reads as the time; Space or Return
// there says the time left, once. The running clock is never said by itself.
void KeyboardAccessTest::timeLeftIsSpokenOnDemandOnly() {
    // Command1 on the calculator opens the timer window.
    QTest::mouseClick(control("Command1"), Qt::LeftButton);
    Form2 *timer = &app::timerWindow();
    QWidget *clock = controlOf(timer, QStringLiteral("clockReading"));
    QApplication::setActiveWindow(timer);
    controlOf(timer, QStringLiteral("Command1"))->setFocus(Qt::TabFocusReason);
    QStringList stops;
    // Four Tabs from Command1 go once round the whole order and return to it, with the clock
    // third.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(stops, QStringList({"Command3", "Command2", "clockReading", "Command1"}));
    QCOMPARE(readerOf(clock)->text(QAccessible::Name), QStringLiteral("2:30, red"));

    const Heard said(timer);
    // Start, then six Timer1 calls and one Timer2 call: the clock moves to 2:29 and turns green,
    // yet nothing is announced.
    QTest::mouseClick(controlOf<QPushButton>(timer, QStringLiteral("Command3")), Qt::LeftButton);
    for (int i = 0; i < 7; ++i)
        invokeHandler(timer, i < 6 ? "Timer1_Timer" : "Timer2_Timer");
    QCOMPARE(said.texts(), QStringList());
    clock->setFocus(Qt::TabFocusReason);
    // The clock's name follows the running time, so a screen reader on the clock reads the current
    // time without any announcement.
    QCOMPARE(readerOf(clock)->text(QAccessible::Name), QStringLiteral("2:29, green"));
    QTest::keyClick(clock, Qt::Key_Space);
    QCOMPARE(said.texts(), QStringList{QStringLiteral("2:29, green")});
    // One more Timer2 call takes the clock to 2:28. Return says that time, and each key adds
    // exactly one text.
    invokeHandler(timer, "Timer2_Timer");
    QTest::keyClick(clock, Qt::Key_Return);
    QCOMPARE(said.texts(), QStringList({"2:29, green", "2:28, green"}));
}

void KeyboardAccessTest::screenReaderPressesBallsAndTheLink() {
    // The press is made once the screen reader's call has returned.
    QAccessibleActionInterface *centre = readerOf(ball(0))->actionInterface();
    centre->doAction(QAccessibleActionInterface::pressAction());
    // Straight after doAction the balls are unchanged; QTRY_COMPARE runs the event loop until the
    // press arrives.
    QCOMPARE(state().balls(), QStringLiteral("ybbbrrr"));
    QTRY_COMPARE(state().balls(), QStringLiteral("rbbbrre"));
    QCOMPARE(nameOf(ball(0)), QStringLiteral("Centre ball: red"));
    // Ball 5 is R slot 2, which is filled. The press empties the highest filled R slot, which is
    // slot 2 here because the red centre already emptied slot 3.
    readerOf(ball(5))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(state().balls(), QStringLiteral("rbbbree"));

    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    MessageCatcher catcher;
    readerOf(control("Label5"))
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    // The link's message likewise comes only after the call returns, and the clipboard then holds
    // the page address.
    QCOMPARE(catcher.seen, 0);
    QTRY_COMPARE(catcher.seen, 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), Form1::PageAddress);
}

void KeyboardAccessTest::totalReadsAsAStatus() {
    QWidget *display = control("Label4");
    // Calculate starts the reveal, during which the total reads "You Get..."; three Timer2 calls
    // bring it to the settled 70Points.
    QTest::mouseClick(control("Command3"), Qt::LeftButton);
    QCOMPARE(nameOf(display), QStringLiteral("You Get..."));
    for (int i = 0; i < 3; ++i)
        invokeHandler(form, "Timer2_Timer");
    QCOMPARE(nameOf(display), QStringLiteral("70Points"));
    QCOMPARE(readerOf(display)->role(), QAccessible::StatusBar);
}

// The reveal's flicker shows hundreds of totals a second: screen readers hear none of them, and
// are told the total once, when it settles, wherever the focus is.
void KeyboardAccessTest::totalIsSpokenOnceItSettles() {
    QWidget *display = control("Label4");
    const Heard heard(form);
    tabTo(control("Command3"));
    // Space presses Calculate. After one Timer2 call, 200 Timer1 calls step the visible total
    // while its accessible name stays the same.
    QTest::keyClick(control("Command3"), Qt::Key_Space);
    invokeHandler(form, "Timer2_Timer");
    for (int i = 0; i < 200; ++i) {
        invokeHandler(form, "Timer1_Timer");
        // The display flickers; what screen readers read of it stays put.
        QCOMPARE(nameOf(display), QStringLiteral("You Get..."));
    }
    // The visible text has moved on to a total in points that screen readers were never given.
    QVERIFY(static_cast<QLabel *>(display)->text().endsWith(QStringLiteral("Points")));
    // Calculate again while the flicker runs: it goes on until the new reveal restarts it.
    QTest::keyClick(control("Command3"), Qt::Key_Space);
    invokeHandler(form, "Timer1_Timer");
    invokeHandler(form, "Timer2_Timer");
    invokeHandler(form, "Timer1_Timer");
    // Between the steps of the new reveal the name is still "You Get..." and nothing has been
    // said.
    QCOMPARE(nameOf(display), QStringLiteral("You Get..."));
    invokeHandler(form, "Timer2_Timer");
    QVERIFY(heard.texts().isEmpty());
    invokeHandler(form, "Timer2_Timer");
    // Only at the settling Timer2 call does the name become 70Points, with one announcement, while
    // the focus stays on Calculate.
    QCOMPARE(nameOf(display), QStringLiteral("70Points"));
    QCOMPARE(heard.texts(), QStringList{QStringLiteral("70Points")});
    QVERIFY(control("Command3")->hasFocus());
}

// A ball pressed with the keyboard: screen readers hear the balls whose colour changed, or the
// pressed ball when none did. Clicks before the last, given as ball indices, come from the reset
// state (L blue, R red, centre yellow, both racks full).
void KeyboardAccessTest::ballPressesAreSpoken_data() {
    // before lists the balls clicked first, one digit each. heard is the single text expected,
    // naming the changed balls joined by a comma.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("pressed");
    QTest::addColumn<QString>("heard");
    QTest::newRow("centre to red, the red rack limited")
        << "" << 0 << "Centre ball: red, R rack, slot 3: empty";
    QTest::newRow("centre to blue, the blue rack limited")
        << "0" << 0 << "Centre ball: blue, L rack, slot 3: empty";
    QTest::newRow("centre to empty") << "00" << 0 << "Centre ball: empty";
    QTest::newRow("filled slot 1 empties slot 3") << "" << 1 << "L rack, slot 3: empty";
    QTest::newRow("empty slot 3 fills slot 2") << "11" << 3 << "L rack, slot 2: blue";
    QTest::newRow("empty R slot fills slot 1") << "444" << 6 << "R rack, slot 1: red";
    // Under a blue centre, pressing empty L slot 3 changes no colour, so the pressed ball itself
    // is named.
    QTest::newRow("held back by the limit") << "00" << 3 << "L rack, slot 3: empty";
}

void KeyboardAccessTest::ballPressesAreSpoken() {
    QFETCH(QString, before);
    QFETCH(int, pressed);
    QFETCH(QString, heard);
    // These clicks come before Heard is made, so their announcements are not counted.
    for (const QChar c : before)
        QTest::mouseClick(ball(c.digitValue()), Qt::LeftButton);
    const Heard said(form);
    tabTo(ball(pressed));
    QTest::keyClick(ball(pressed), Qt::Key_Space);
    QCOMPARE(said.texts(), QStringList{heard});
    // The announcement must not take the focus from the pressed ball.
    QVERIFY(ball(pressed)->hasFocus());
}

// Entering an option group, screen readers name the group by its mission, as the mission's
// picture describes it.
void KeyboardAccessTest::optionGroupsAreNamedByTheirMission_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("mission");
    const auto row = [](const char *group, const char *option, const char *picture,
                        const char *mission) {
        // Each row names a group, one option inside it, and the picture whose description gives
        // the mission.
        QTest::newRow(group) << group << option << picture << mission;
    };
    row("Frame1", "Option3", "Image1(0)", "a small chair built of bricks");
    row("Frame2", "Option6", "Image1(5)", "a wheeled model on a track with three dark plates");
    row("Frame3", "Option9", "Image1(16)", "three dark platforms");
}

void KeyboardAccessTest::optionGroupsAreNamedByTheirMission() {
    QFETCH(QString, group);
    QFETCH(QString, option);
    QFETCH(QString, picture);
    QFETCH(QString, mission);
    QWidget *frame = controlOf(form, group);
    QAccessibleInterface *reader = readerOf(frame);
    // The frame must be a grouping named by the mission alone; its picture carries the same words
    // after "Mission picture: ".
    QCOMPARE(reader->role(), QAccessible::Grouping);
    QCOMPARE(reader->text(QAccessible::Name), mission);
    // The option is inside the group for screen readers too.
    QCOMPARE(readerOf(controlOf(form, option))->parent()->object(), frame);
    QCOMPARE(nameOf(controlOf(form, picture)), "Mission picture: " + mission);
}

// A full application is built, since these tests show windows, grab them and use the clipboard.
QTEST_MAIN(KeyboardAccessTest)
#include "tst_keyboard_access.moc"
