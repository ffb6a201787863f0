// The calculator window as a user meets it: layout, start-up, switching and closing, the
// calculation and its reveal, the beam dial, the ball rack, the reset and the maker link.
#include "app/windows.h"
#include "calculator/form1.h"
#include "calculator/scoring.h"
#include "core/app_title.h"
#include "core/colours.h"
#include "kit/backgrounds.h"
#include "kit/controls.h"
#include "kit/fonts.h"
#include "timer/form2.h"
#include "window_helpers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

// Each private slot is one test that QTest runs in declaration order, with init before it and
// cleanup after it. A slot with a _data partner runs once for each row that partner adds. The
// private helpers all act on the calculator window held in form.
class CalculatorWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void neverMaximised_data();
    void neverMaximised();
    void captionsFitTheirControls();
    void titleHasItsChineseGlyphs();
    void drawingOrder();
    void darkDesktopSchemeKeepsTextDark_data();
    void darkDesktopSchemeKeepsTextDark();
    void startState();
    void keyboardReachesEveryInput();
    void switchingKeepsEverything();
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();

    void calculateShowsTheTotal();
    void failedCalculation_data();
    void failedCalculation();
    void failedCalculationKeepsARunningRevealsTotal();
    void typedTextIsQuotedAsTyped_data();
    void typedTextIsQuotedAsTyped();
    void revealTickByTick();
    void calculateAgainDuringTheFlicker();

    void dialFollowsTheMouse();
    void dialShowsTheBeamOfEveryPosition();
    void rack_data();
    void rack();
    void totalsSetByClicksAndDrags_data();
    void totalsSetByClicksAndDrags();
    void reset();
    void resetDuringAReveal();
    void sheetShownIsTheSheetScored_data();
    void sheetShownIsTheSheetScored();
    void linkCopiesTheAddress();
    void linkTellsWhenTheCopyDidNotTake();

private:
    // This is replaced in init with the freshly started program's calculator window, so it never
    // points into a window from an earlier test.
    Form1 *form = nullptr;
    // Finds the calculator window's child by object name, cast to T, which defaults to QWidget.
    // Names such as "Image5(3)" carry the array index inside the name.
    template <typename T = QWidget> T *control(const char *name) const {
        return controlOf<T>(form, QLatin1String(name));
    }
    Form1Inspector state() const { return {*form}; }
    // Runs a timer handler by name straight away, so the tests step the reveal one tick at a time
    // instead of waiting for real timer intervals.
    void tick(const char *handler) { invokeHandler(form, handler); }
    void calculate() { QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton); }
    // Three sequence ticks take a reveal from "You Get..." to its final total. revealTickByTick
    // checks that the third tick ends it and leaves revealTicks at 3.
    void finishReveal() {
        for (int i = 0; i < 3; ++i)
            tick("Timer2_Timer");
    }
    // Label4 is the total display. It stays empty until a calculation sets it to "You Get...",
    // random totals, and then the final "NPoints".
    QString total() const { return control<QLabel>("Label4")->text(); }
    // Index 0 is the centre ball, 1 to 3 are the L rack's slots and 4 to 6 the R rack's, as the
    // rack_data legend lays out.
    void clickBall(int i) {
        QTest::mouseClick(control(qPrintable(QStringLiteral("Image5(%1)").arg(i))), Qt::LeftButton);
    }
    void dragBeam(QPoint from, QPoint to);
};

// Any windows left over are torn down first, so each test starts from the program's start-up state
// rather than from whatever the last test changed.
void CalculatorWindowTest::init() {
    app::destroyWindows();
    app::startProgram();
    form = &app::calculatorWindow();
}

void CalculatorWindowTest::cleanup() {
    app::destroyWindows();
}

// One row for each window: the calculator itself, and the timer window that the calculator's
// Command1 opens.
void CalculatorWindowTest::neverMaximised_data() {
    QTest::addColumn<bool>("timer");
    QTest::newRow("calculator") << false;
    QTest::newRow("timer") << true;
}

// A maximise asked of a window of fixed size (Qt's own title bar on Wayland has the button)
// leaves it where and as it was.
void CalculatorWindowTest::neverMaximised() {
    QFETCH(bool, timer);
    QWidget *window = form;
    // Clicking Command1 on the calculator is how a user reaches the timer window, which replaces
    // it on screen.
    if (timer) {
        QTest::mouseClick(controlOf<QPushButton>(form, QStringLiteral("Command1")), Qt::LeftButton);
        window = &app::timerWindow();
    }
    // The window must be mapped before its geometry means anything and before a state change can
    // reach the window system.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect before = window->geometry();
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    // QTRY_VERIFY polls, because a window-system round trip may first grant the maximised state
    // before the window drops it again.
    QTRY_VERIFY(!(window->windowState() & Qt::WindowMaximized));
    QCOMPARE(window->geometry(), before);
}

// One row for every named control: its rectangle in twips, its caption (null gives an empty
// string), and whether it is visible. Controls inside a frame give offsets within that frame,
// because widget geometry is relative to the parent.
void CalculatorWindowTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("visible");
    // The defaults give a visible control with no caption, which suits shapes, pictures and count
    // boxes.
    const auto row = [](const char *name, QRect r, const char *caption = nullptr,
                        bool visible = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << r
                            << (caption ? QString::fromUtf8(caption) : QString()) << visible;
    };
    row("Shape1", {0, 0, 2775, 1815});
    row("Shape2", {0, 1800, 2775, 1095});
    row("Shape3", {0, 2880, 2775, 1335});
    row("Shape5", {2760, 0, 3015, 1815});
    row("Shape6", {2760, 1800, 3015, 1215});
    row("Shape7", {2760, 3000, 3015, 1215});
    row("Shape8", {5760, 0, 3615, 1095});
    row("Shape9", {5760, 1080, 3615, 1815});
    row("Shape10", {5760, 2880, 3615, 1335});
    row("Shape11", {9360, 0, 2535, 1215});
    row("Shape12", {9360, 1200, 2535, 1335});
    row("Shape13", {9360, 2520, 2535, 1695});
    row("Shape4", {0, 4200, 5775, 3015});
    row("Shape14", {5760, 4200, 6135, 3015});
    // Image1 sizes are written as a pixel count times 15. The indices are not consecutive: 9 and
    // 10 have no row, and 11 to 16 appear out of order.
    row("Image1(0)", {0, 0, 70 * 15, 45 * 15});
    row("Image1(1)", {0, 720, 63 * 15, 70 * 15});
    row("Image1(2)", {0, 1800, 80 * 15, 72 * 15});
    row("Image1(3)", {120, 3000, 80 * 15, 74 * 15});
    row("Image1(4)", {120, 4800, 90 * 15, 90 * 15});
    row("Image1(5)", {2760, 240, 119 * 15, 90 * 15});
    row("Image1(6)", {2880, 1800, 70 * 15, 80 * 15});
    row("Image1(7)", {2880, 3120, 80 * 15, 57 * 15});
    row("Image1(8)", {5880, 120, 90 * 15, 64 * 15});
    row("Image1(16)", {5760, 1560, 119 * 15, 60 * 15});
    row("Image1(15)", {5760, 3120, 100 * 15, 69 * 15});
    row("Image1(14)", {9480, 120, 54 * 15, 70 * 15});
    row("Image1(13)", {9360, 1320, 67 * 15, 80 * 15});
    row("Image1(11)", {9480, 2760, 47 * 15, 80 * 15});
    row("Image1(12)", {5880, 4920, 81 * 15, 90 * 15});
    row("Frame1", {1190, 10, 1575, 1780});
    // Option1 to Option3 start at 0 or at small offsets, which places them inside their frame
    // rather than on the window.
    row("Option1", {0, 0, 1575, 495}, "Complete chair in BASE");
    row("Option2", {0, 600, 1575, 495}, "Complete chair under the TABLE");
    row("Option3", {0, 1200, 1455, 375}, "None ");
    row("Check1", {1320, 1920, 1335, 855}, "Dog in Base");
    row("Combo1", {1680, 3120, 615, 360});
    row("Label3(0)", {1440, 3600, 1215, 375}, "Pin(s) down");
    row("Frame2", {4425, 10, 1335, 1790});
    row("Option4", {0, 120, 1335, 495}, "Weight BETWEEN red marks");
    row("Option5", {0, 840, 1335, 495}, "Weight HIGHER than marks");
    row("Option6", {0, 1320, 1215, 495}, "None");
    row("Check2", {4320, 1920, 1215, 975}, "All burners show black");
    row("Combo2", {4560, 3120, 615, 360});
    row("Label3(2)", {4200, 3480, 1455, 615}, "Flag(s) all thw way up");
    row("Check3", {7440, 240, 1575, 615}, "Green bottle in Base");
    row("Frame3", {7550, 1095, 1815, 1785});
    row("Option7", {0, 0, 1815, 735}, "Robot touch tilted platform only");
    row("Option8", {0, 720, 1815, 615}, "Robot touch balanced platform only");
    row("Option9", {0, 1440, 1215, 255}, "None");
    row("Combo3", {7190, 3000, 615, 360});
    row("Label3(4)", {7790, 3000, 1575, 495}, "Blue square(s) touch target");
    row("Combo4", {7190, 3360, 615, 360});
    row("Label3(6)", {7800, 3470, 1455, 735}, " Orange square(s) touch target");
    row("Check4", {10440, 240, 1335, 855}, "Plant's base touch white area ");
    row("Check5", {10425, 1320, 1455, 1095}, "Both field pointer is parallel");
    row("Combo5", {10680, 3120, 615, 360});
    row("Label3(8)", {10200, 3600, 1575, 375}, "Loop(s) in Base");
    row("Image2", {1560, 4320, 4050, 2145});
    row("Label7(0)", {1920, 6600, 3615, 255}, "Use mouse to move the red beam");
    row("Label6", {7560, 4320, 3975, 255}, "Click the \"ball\" to change ball's color");
    row("Label1", {7560, 4560, 855, 615}, "L");
    row("Command6", {8520, 4680, 1935, 375}, "Change Blue and Red");
    row("Label2", {10560, 4560, 855, 615}, "R");
    row("Image3", {7470, 5640, 4050, 1065});
    row("Image5(0)", {9240, 6120, 495, 495});
    row("Image5(1)", {8760, 5750, 495, 495});
    row("Image5(2)", {8280, 5550, 495, 495});
    row("Image5(3)", {7800, 5350, 495, 495});
    row("Image5(4)", {9720, 5750, 495, 495});
    row("Image5(5)", {10200, 5550, 495, 495});
    row("Image5(6)", {10680, 5350, 495, 495});
    row("Label5", {6840, 6960, 6975, 255}, "FaceBook: https://www.example.com/vantrel");
    row("Command1", {120, 7440, 1455, 615}, "Timer");
    row("Command2", {1920, 7440, 1455, 615}, "Reset");
    row("Command3", {3600, 7440, 2175, 615}, "Calculate");
    // The total display has an empty caption at start-up; the caption check is still made for it.
    row("Label4", {6960, 7320, 4695, 855}, "");
    row("Image7", {8040, 7320, 3615, 735});
    // The Image4 and Image6 arrays exist but are hidden. Their rectangles stay empty because the
    // geometry of a hidden row is never compared.
    for (int i = 0; i < 49; ++i)
        row(qPrintable(QStringLiteral("Image4(%1)").arg(i)), {}, nullptr, false);
    for (int i = 0; i < 4; ++i)
        row(qPrintable(QStringLiteral("Image6(%1)").arg(i)), {}, nullptr, false);
}

void CalculatorWindowTest::layout() {
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    QFETCH(bool, visible);
    // These window-wide checks repeat for every row, so any row's failure also reports a wrong
    // size, title, maximise button or icon.
    QCOMPARE(form->size(), QSize(793, 546));
    QCOMPARE(form->windowTitle(),
             QStringLiteral("Orvex Tarnovesta Points Calculator (power by Vantrel)"));
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form->windowIcon().pixmap(48, 48).deviceIndependentSize(), QSizeF(48, 48));

    QWidget *w = form->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    // isVisibleTo asks whether the control would show whenever the window shows, which works
    // whatever the window's own visibility is.
    QCOMPARE(w->isVisibleTo(form), visible);
    if (!visible)
        return;
    QCOMPARE(w->geometry(), pixelsOf(twips));
    // QAbstractButton covers push buttons, check boxes and option buttons, so all of them compare
    // their text. Controls that are neither buttons nor labels have no caption to compare.
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        QCOMPARE(button->text(), caption);
    else if (auto *label = qobject_cast<QLabel *>(w))
        QCOMPARE(label->text(), caption);
    else if (auto *picture = qobject_cast<PictureBox *>(w)) {
        // A picture box carries no visible text, so its accessible name is the only thing a screen
        // reader can announce.
        QVERIFY2(!w->accessibleName().isEmpty(), "a picture needs a name for screen readers");
        // Pictures shown at their natural size fill their box exactly, and on a dense screen
        // come from the drawing made at twice the size.
        if (name.startsWith("Image1(") || name == "Image2" || name == "Image3")
            QCOMPARE(picture->picture().deviceIndependentSize().toSize(), w->size());
        // Every picture box, not only those shown at their natural size, must use the 2x drawing
        // exactly when the screen's device pixel ratio is above 1.
        QCOMPARE(picture->picture().devicePixelRatio(), qApp->devicePixelRatio() > 1 ? 2.0 : 1.0);
    }
}

void CalculatorWindowTest::captionsFitTheirControls() {
    // Each caption is laid out as its control paints it; its text box must lie inside the
    // control, with no line cut at the bottom and no word running past the right edge.
    int checked = 0;
    // Every misfit is gathered before failing, so a single run names all captions that overflow
    // rather than stopping at the first.
    QStringList misfits;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        QRect area;
        int alignment = 0;
        // The kit's own button types are tried before plain QLabel, and each one supplies the area
        // its caption is painted in. Labels with empty text are skipped, since they have no text
        // box to fit.
        if (auto *b = qobject_cast<Button *>(w))
            area = b->captionArea(), alignment = Qt::AlignCenter;
        else if (auto *c = qobject_cast<CheckBox *>(w))
            area = c->captionArea(), alignment = Qt::AlignLeft | Qt::AlignVCenter;
        else if (auto *o = qobject_cast<OptionButton *>(w))
            area = o->captionArea(), alignment = Qt::AlignLeft | Qt::AlignVCenter;
        else if (auto *l = qobject_cast<QLabel *>(w); l && !l->text().isEmpty())
            area = l->contentsRect(), alignment = int(l->alignment());
        else
            continue;
        // The rectangle is in the control's own coordinates, so it is compared against rect(), not
        // geometry().
        const QRect text = caption::boundingRect(w, area, alignment);
        if (!w->rect().contains(text))
            misfits << QStringLiteral("%1: text at %2,%3 %4x%5 in %6x%7")
                           .arg(w->objectName())
                           .arg(text.x())
                           .arg(text.y())
                           .arg(text.width())
                           .arg(text.height())
                           .arg(w->width())
                           .arg(w->height());
        ++checked;
    }
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join("; ")));
    // This guards against the casts silently matching nothing, which would leave misfits empty and
    // let the test pass having checked no control.
    QVERIFY(checked >= 25);
}

void CalculatorWindowTest::titleHasItsChineseGlyphs() {
    // Message boxes carry the application title; the system font fallback must have glyphs
    // for its Chinese characters, or they show as empty boxes.
    const QString title = applicationTitle();
    // Without any font that covers Simplified Chinese the per-glyph checks below could not pass,
    // so this fails early with a clearer cause.
    QVERIFY(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
    const QFontMetrics song(fonts::song(12));
    // Every character of the title is checked, the Latin ones as well, against the font that
    // message boxes are measured with.
    for (const QChar c : title)
        QVERIFY2(song.inFont(c), qPrintable(QStringLiteral("no glyph for %1").arg(c)));
}

void CalculatorWindowTest::darkDesktopSchemeKeepsTextDark_data() {
    QTest::addColumn<bool>("timerWindow");
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"Option1", "Option3", "Check1", "Check4", "Label3(0)", "Label3(6)", "Label6", "Label1",
          "Label5", "Label4", "Combo1", "Combo3", "Command3", "Command6"})
        QTest::newRow(name) << false << QString::fromLatin1(name);
    for (const char *name : {"Command1", "Command2", "Command3"})
        QTest::addRow("timer %s", name) << true << QString::fromLatin1(name);
}

// The palette swap has to come before startProgram, so the windows are built under the dark scheme
// as they would be on such a desktop.
void CalculatorWindowTest::darkDesktopSchemeKeepsTextDark() {
    // A desktop colour scheme with light text on dark grounds, as dark schemes have.
    QPalette dark;
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        dark.setColor(role, QColor(0x20, 0x20, 0x20));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(0xF0, 0xF0, 0xF0));
    const QPalette desktop = QApplication::palette();
    QApplication::setPalette(dark);
    // The guard restores the desktop palette even when a QVERIFY below returns early, so later
    // tests are not run in the dark scheme.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(desktop); });
    // init already started the program under the normal palette, so it is torn down and started
    // again here.
    app::destroyWindows();
    app::startProgram();
    form = &app::calculatorWindow();

    QFETCH(bool, timerWindow);
    QFETCH(QString, name);
    QWidget *window = form;
    // The timer window already exists at this point, because the rows reach it through
    // app::timerWindow right after start-up without any click.
    if (timerWindow)
        window = &app::timerWindow();
    auto *w = controlOf(window, name);
    // Text is drawn in the foreground role (the edit text of a count box), on its ground.
    const bool edit = qobject_cast<QComboBox *>(w) != nullptr;
    const QColor text = w->palette().color(edit ? QPalette::Text : w->foregroundRole());
    const QColor ground = w->palette().color(edit ? QPalette::Base : w->backgroundRole());
    // A lightness below 60 for the text and above 180 for the ground keeps contrast high whichever
    // scheme the desktop uses.
    QVERIFY2(text.lightness() < 60, qPrintable(text.name()));
    QVERIFY2(ground.lightness() > 180, qPrintable(ground.name()));
    // And as painted: the control's darkest pixels are its text, dark on a light ground.
    const QImage shot = w->grab().toImage();
    // The darkest pixel in the grab stands in for the text colour, because text is the only dark
    // paint on a light control.
    int darkest = 255;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            darkest = std::min(darkest, QColor(shot.pixel(x, y)).lightness());
    if (name != "Label4") // the total display is empty until a calculation
        QVERIFY2(darkest < 100, qPrintable(QString::number(darkest)));
}

void CalculatorWindowTest::drawingOrder() {
    // A sibling's position in children() is its stacking order, and raising a widget moves it to
    // the end of that list.
    const auto index = [this](const char *name) { return form->children().indexOf(control(name)); };
    // Later children are painted on top.
    QVERIFY(index("Image7") > index("Label4"));
    QVERIFY(index("Image5(0)") > index("Image3"));
    QVERIFY(index("Shape1") > index("Image1(0)"));
    QVERIFY(index("Frame2") > index("Image1(5)"));
    QVERIFY(index("Combo4") > index("Label3(6)"));
    // The logo covers the right part of the total display: a pixel there shows the logo's black.
    const QImage shot = form->grab().toImage();
    // The logo's centre is in logical pixels, while the grab may be larger on a dense screen.
    // Scaling by the grab's width over the form's width maps the one onto the other.
    const QPoint logo = control("Image7")->geometry().center() * shot.width() / form->width();
    QCOMPARE(shot.pixelColor(logo).lightness() < 60, true);
}

void CalculatorWindowTest::startState() {
    // No timer window exists before Command1 is first pressed.
    QVERIFY(app::existingTimerWindow() == nullptr);
    QVERIFY(form->isVisible());
    for (const char *none : {"Option3", "Option6", "Option9"})
        QVERIFY(control<QRadioButton>(none)->isChecked());
    for (const char *box : {"Check1", "Check2", "Check3", "Check4", "Check5"})
        QCOMPARE(control<QCheckBox>(box)->checkState(), Qt::Unchecked);
    for (const char *box : {"Combo1", "Combo2", "Combo3", "Combo4", "Combo5"}) {
        QCOMPARE(control<QComboBox>(box)->currentText(), QStringLiteral("0"));
        QVERIFY(control<QComboBox>(box)->isEditable());
    }
    QCOMPARE(control<QComboBox>("Combo1")->count(), 7);
    // The beam starts at position 12, and the dial's picture must match that index.
    QCOMPARE(state().beamIndex(), 12);
    QVERIFY(state().dialShowsItsIndex());
    // Read with the rack_data legend: a yellow centre ball, three blue in L and three red in R.
    QCOMPARE(state().balls(), QStringLiteral("ybbbrrr"));
    QCOMPARE(state().leftBallCount(), 3);
    QCOMPARE(state().rightBallCount(), 3);
    QCOMPARE(colours::background(control("Label1")), colours::LightBlue);
    QCOMPARE(colours::background(control("Label2")), colours::LightRed);
    QCOMPARE(total(), QString());
    QVERIFY(control("Image7")->isVisible());
    QVERIFY(!control<QTimer>("Timer1")->isActive());
    QVERIFY(!control<QTimer>("Timer2")->isActive());
    // Timer1 drives the flicker at 1 ms and Timer2 the reveal sequence at 500 ms. A reveal of
    // three steps therefore lasts about 1.5 s.
    QCOMPARE(control<QTimer>("Timer1")->interval(), 1);
    QCOMPARE(control<QTimer>("Timer2")->interval(), 500);
    // The reveal keeps its half-second steps: a coarse timer may fire 5 % early or late.
    QCOMPARE(control<QTimer>("Timer1")->timerType(), Qt::PreciseTimer);
    QCOMPARE(control<QTimer>("Timer2")->timerType(), Qt::PreciseTimer);
    // Check1 is the first control in the keyboard order, so it holds focus when the window opens.
    QCOMPARE(form->focusWidget(), control("Check1"));

    // The keyboard order, one control after another from the first: the designed order, then
    // the dial, the balls and the link.
    const QStringList expected = {
        "Check1",    "Option4",   "Option5",   "Option6",   "Check2",    "Combo1",    "Combo2",
        "Option7",   "Option8",   "Option9",   "Check3",    "Check4",    "Check5",    "Command1",
        "Command2",  "Command3",  "Combo3",    "Combo4",    "Combo5",    "Option1",   "Option2",
        "Option3",   "Command6",  "Image2",    "Image5(0)", "Image5(1)", "Image5(2)", "Image5(3)",
        "Image5(4)", "Image5(5)", "Image5(6)", "Label5",    "Check1"};
    // The walk follows nextInFocusChain from Check1 and skips widgets that cannot take focus,
    // hidden ones, unnamed ones and Qt's internal qt_ helpers. Ending the list on Check1 proves
    // the chain closes into a ring.
    QWidget *w = control("Check1");
    for (const QString &name : expected) {
        QCOMPARE(w->objectName(), name);
        do
            w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(form) ||
               w->objectName().isEmpty() || w->objectName().startsWith("qt_"));
    }
}

void CalculatorWindowTest::keyboardReachesEveryInput() {
    // Tab visits every input once, an option group at its selected option, and comes round.
    // The keys of the dial, the balls and the link: tst_keyboard_access.
    QApplication::setActiveWindow(form);
    control("Check1")->setFocus(Qt::TabFocusReason);
    const QStringList expected = {
        "Check1",    "Option6",   "Check2",    "Combo1",    "Combo2",    "Option9",   "Check3",
        "Check4",    "Check5",    "Command1",  "Command2",  "Command3",  "Combo3",    "Combo4",
        "Combo5",    "Option3",   "Command6",  "Image2",    "Image5(0)", "Image5(1)", "Image5(2)",
        "Image5(3)", "Image5(4)", "Image5(5)", "Image5(6)", "Label5",    "Check1"};
    QStringList order;
    // The loop records the focused control before each Tab. After it, focus sits one step past the
    // final Check1, on Option6, so the first Back-tab lands on Check1.
    for (int i = 0; i < expected.size(); ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(order, expected);
    // Back-tab returns the same way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Check1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Label5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Image5(6)"));

    // Inside a group the arrow keys choose; the space bar ticks a box and presses a button.
    control("Option6")->setFocus(Qt::TabFocusReason);
    // Option6 is the last option of its group, so Up moves the selection to Option5 within the
    // same group.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QVERIFY(control<QRadioButton>("Option5")->isChecked());
    control("Check1")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(control<QCheckBox>("Check1")->checkState(), Qt::Checked);
    control("Command3")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The total shows "You Get..." only once a calculation has started, so this proves that Space
    // pressed the Calculate button.
    QCOMPARE(total(), QStringLiteral("You Get..."));
}

void CalculatorWindowTest::switchingKeepsEverything() {
    auto *pins = control<QComboBox>("Combo1");
    pins->setEditText("4");
    QTest::mouseClick(control("Check2"), Qt::LeftButton);
    // One click on the centre ball turns it red and empties R's slot 3, giving "rbbbrre" as
    // checked after the return.
    clickBall(0);
    calculate();
    finishReveal();
    const QString shown = total();

    QTest::mouseClick(control("Command1"), Qt::LeftButton);
    Form2 *timer = app::existingTimerWindow();
    QVERIFY(timer);
    QVERIFY(timer->isVisible());
    QVERIFY(!form->isVisible());

    // The timer window's own Command1 leads back to the calculator and hides the timer window.
    QTest::mouseClick(timer->findChild<QPushButton *>("Command1"), Qt::LeftButton);
    QVERIFY(form->isVisible());
    QVERIFY(!timer->isVisible());
    QCOMPARE(pins->currentText(), QStringLiteral("4"));
    QCOMPARE(control<QCheckBox>("Check2")->checkState(), Qt::Checked);
    QCOMPARE(state().balls(), QStringLiteral("rbbbrre"));
    QCOMPARE(total(), shown);

    // Opening the timer again reuses the same window object, so whatever that window holds
    // survives the round trip.
    QTest::mouseClick(control("Command1"), Qt::LeftButton);
    QCOMPARE(app::existingTimerWindow(), timer);
    QCOMPARE(&app::timerWindow(), timer);
}

void CalculatorWindowTest::closingEndsTheProgram_data() {
    QTest::addColumn<bool>("openTimerFirst");
    QTest::addColumn<bool>("closeTimer");
    QTest::newRow("calculator, timer never opened") << false << false;
    QTest::newRow("calculator, timer opened") << true << false;
    QTest::newRow("timer window") << true << true;
}

// The calculation starts the reveal timers, so the close happens while they are running.
void CalculatorWindowTest::closingEndsTheProgram() {
    QFETCH(bool, openTimerFirst);
    QFETCH(bool, closeTimer);
    calculate();
    if (openTimerFirst) {
        QTest::mouseClick(control("Command1"), Qt::LeftButton);
        // Clicking Command3 in the timer window makes the close happen after that window has been
        // used too.
        QTest::mouseClick(app::timerWindow().findChild<QPushButton *>("Command3"), Qt::LeftButton);
    }
    // Both windows are closed the same way; only the target differs from row to row.
    QWidget *closing = closeTimer ? static_cast<QWidget *>(&app::timerWindow()) : form;

    // If closing the window never ends the event loop, the watchdog ends it with code 1 after 5 s,
    // and the test fails instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    watchdog.start(5000);
    // A zero-delay single shot runs only once exec's event loop is running, so the close takes
    // place inside that loop as it would for a user.
    QTimer::singleShot(0, closing, [closing] { closing->close(); });
    // An exit code of 0 means the close itself made the application quit, rather than the
    // watchdog.
    QCOMPARE(QCoreApplication::exec(), 0);
    watchdog.stop();

    QVERIFY(!form->isVisible());
    for (QWidget *window :
         {static_cast<QWidget *>(form), static_cast<QWidget *>(app::existingTimerWindow())}) {
        if (!window)
            continue;
        QVERIFY(!window->isVisible());
        for (QTimer *t : window->findChildren<QTimer *>())
            QVERIFY2(!t->isActive(), qPrintable(t->objectName()));
    }
    // No handler runs any more, whatever arrives.
    const QString shown = total();
    tick("Timer2_Timer");
    control<QPushButton>("Command3")->click();
    QCOMPARE(total(), shown);
}

void CalculatorWindowTest::calculateShowsTheTotal() {
    calculate();
    // Calculate hides the logo that covers the right part of the total display, so the result can
    // be read.
    QVERIFY(!control("Image7")->isVisible());
    QCOMPARE(total(), QStringLiteral("You Get..."));
    // The real timers, not driven by hand: the reveal ends about 1.5 s later.
    QTRY_COMPARE_WITH_TIMEOUT(total(), QStringLiteral("70Points"), 5000);
    QVERIFY(!control<QTimer>("Timer1")->isActive());
    QVERIFY(!control<QTimer>("Timer2")->isActive());
}

// Each row gives a count box, the text typed into it, and the exact warning expected. The third
// row drives the total out of the 16-bit range.
void CalculatorWindowTest::failedCalculation_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "Combo5"
                             << "abc"
                             << "\"abc\" in the \"Loop(s) in Base\" box is not a number.";
    QTest::newRow("empty") << "Combo5"
                           << ""
                           << "The \"Loop(s) in Base\" box is empty: it needs a number.";
    QTest::newRow("1092 oranges")
        << "Combo4"
        << "1092"
        << "The total went out of range (-32768 to 32767) at the balls on the racks.";
}

// A successful calculation comes first, so there is an earlier total that the failure must leave
// standing.
void CalculatorWindowTest::failedCalculation() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    calculate();
    finishReveal();
    QCOMPARE(total(), QStringLiteral("70Points"));

    auto *combo = controlOf<QComboBox>(form, box);
    typeInto(combo, typed);
    // The line edit is fetched here so the same box can be given a valid number once the failure
    // has been checked.
    QLineEdit *edit = combo->lineEdit();
    MessageCatcher catcher;
    calculate();
    QCOMPARE(catcher.seen, 1);
    QCOMPARE(catcher.text, message);
    QCOMPARE(catcher.title, applicationTitle());
    QCOMPARE(catcher.icon, QMessageBox::Warning);
    // A failed calculation starts no new reveal: the old total, the tick count and the score all
    // stay, and Timer2 stays stopped.
    QCOMPARE(total(), QStringLiteral("70Points"));
    QCOMPARE(state().revealTicks(), 3);
    QCOMPARE(state().score(), 70);
    QVERIFY(!control<QTimer>("Timer2")->isActive());

    // The window stays usable: the next valid calculation works.
    edit->setText("1");
    calculate();
    QCOMPARE(catcher.seen, 1);
    finishReveal();
    // Going by these expectations, one orange square adds 30 to the default 70, making 100, and
    // one loop adds 20, making 90. catcher.seen staying at 1 shows that no second warning
    // appeared.
    QCOMPARE(total(), box == "Combo4" ? QStringLiteral("100Points") : QStringLiteral("90Points"));
}

// Control characters are quoted as their Unicode control-picture symbols: NUL as U+2400, line feed
// as U+240A, tab as U+2409. A direction override is written out as <U+202E>. Text longer than the
// limit is cut to its first 60 characters plus an ellipsis and its length.
void CalculatorWindowTest::typedTextIsQuotedAsTyped_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("bold") << "<b>x</b>"
                          << "\"<b>x</b>\"";
    QTest::newRow("picture") << "<img src=/usr/share/pixmaps/debian-logo.png>"
                             << "\"<img src=/usr/share/pixmaps/debian-logo.png>\"";
    QTest::newRow("huge table") << "<table width=5000 height=3000><tr><td>x"
                                << "\"<table width=5000 height=3000><tr><td>x\"";
    QTest::newRow("entity") << "&lt;3"
                            << "\"&lt;3\"";
    // The embedded NUL checks that nothing after it is lost, so "2" must still show behind the
    // symbol.
    QTest::newRow("NUL") << QStringLiteral("1") + QChar(0) + QStringLiteral("2")
                         << QString::fromUtf8("\"1\u24002\"");
    QTest::newRow("line break and tab") << "1\n\t2" << QString::fromUtf8("\"1\u240A\u24092\"");
    QTest::newRow("right-to-left override") << QString::fromUtf8("1\u202E2") << "\"1<U+202E>2\"";
    QTest::newRow("very long")
        << QString(5000, QLatin1Char('x'))
        << QStringLiteral("\"%1…\" (5000 characters)").arg(QString(60, QLatin1Char('x')));
}

void CalculatorWindowTest::typedTextIsQuotedAsTyped() {
    // Pasted text reaches the message whole and literal: no markup, nothing cut at a NUL,
    // and never a box too large for the screen.
    QFETCH(QString, pasted);
    QFETCH(QString, quoted);
    control<QComboBox>("Combo2")->setEditText(pasted);
    MessageCatcher catcher;
    calculate();
    QCOMPARE(catcher.seen, 1);
    // Plain-text format keeps tags and entities in the typed text from being rendered as markup in
    // the message box.
    QCOMPARE(catcher.format, Qt::PlainText);
    QCOMPARE(catcher.text, quoted + " in the \"Flag(s) all thw way up\" box is not a number.");
    // A bound of 800 by 400 keeps the message box inside a small screen, even for the huge-table
    // and very-long rows.
    QVERIFY2(
        catcher.size.width() < 800 && catcher.size.height() < 400,
        qPrintable(QStringLiteral("%1x%2").arg(catcher.size.width()).arg(catcher.size.height())));
}

void CalculatorWindowTest::failedCalculationKeepsARunningRevealsTotal() {
    // A reveal is flickering when a calculation fails half-way: the reveal must still end
    // with the last successful total, not with a partial sum of the failed one.
    calculate();
    // One sequence tick starts the flicker and one flicker tick puts a random total on the display
    // before the failing calculation.
    tick("Timer2_Timer");
    tick("Timer1_Timer");
    control<QComboBox>("Combo4")->setEditText("1092");
    MessageCatcher catcher;
    calculate();
    QCOMPARE(catcher.seen, 1);
    // Together with the tick made before the failure, these make the three sequence ticks that end
    // a reveal.
    tick("Timer2_Timer");
    tick("Timer2_Timer");
    QCOMPARE(total(), QStringLiteral("70Points"));
    QCOMPARE(state().score(), 70);
}

void CalculatorWindowTest::revealTickByTick() {
    auto *flicker = control<QTimer>("Timer1");
    auto *sequence = control<QTimer>("Timer2");
    calculate();
    QCOMPARE(total(), QStringLiteral("You Get..."));
    QCOMPARE(state().revealTicks(), 0);
    // Calculate starts only the sequence timer; the flicker waits for the sequence's first tick.
    QVERIFY(sequence->isActive());
    QVERIFY(!flicker->isActive());

    tick("Timer2_Timer");
    QVERIFY(flicker->isActive());
    // The flicker timer is running, but the display keeps its text until the flicker's first tick.
    QCOMPARE(total(), QStringLiteral("You Get..."));
    // Every flicker tick must show a three-digit total from 100 to 699 followed by "Points".
    const QRegularExpression randomTotal(QStringLiteral("^([1-6][0-9][0-9])Points$"));
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        tick("Timer1_Timer");
        QVERIFY2(randomTotal.match(total()).hasMatch(), qPrintable(total()));
        seen.insert(total());
    }
    // More than 100 distinct values across 300 ticks shows that the flicker really varies rather
    // than repeating a few numbers.
    QVERIFY(seen.size() > 100);
    tick("Timer2_Timer");
    // The second sequence tick keeps the flicker going; only the third stops both timers and shows
    // the real total.
    QVERIFY(flicker->isActive());
    tick("Timer2_Timer");
    QCOMPARE(total(), QStringLiteral("70Points"));
    QVERIFY(!flicker->isActive());
    QVERIFY(!sequence->isActive());
    QCOMPARE(state().revealTicks(), 3);
}

void CalculatorWindowTest::calculateAgainDuringTheFlicker() {
    calculate();
    tick("Timer2_Timer");
    tick("Timer2_Timer");
    tick("Timer1_Timer");
    // Ticking "Dog in Base" before calculating again makes the new total, 90, different from the
    // interrupted reveal's 70.
    QTest::mouseClick(control("Check1"), Qt::LeftButton);
    calculate();
    QCOMPARE(total(), QStringLiteral("You Get..."));
    // The new calculation restarts the reveal from scratch, with the tick count back at zero.
    QCOMPARE(state().revealTicks(), 0);
    tick("Timer2_Timer");
    tick("Timer2_Timer");
    // Two ticks into the new reveal the final total must not show yet, even though the old reveal
    // had already made two ticks.
    QVERIFY(total() != QStringLiteral("90Points"));
    tick("Timer2_Timer");
    QCOMPARE(total(), QStringLiteral("90Points"));
}

// One move between press and release is enough, because the dial follows each mouse event in turn.
void CalculatorWindowTest::dragBeam(QPoint from, QPoint to) {
    // The dial's pivot is at (135, 135) in the picture's pixels, as the angle helper in
    // dialShowsTheBeamOfEveryPosition uses.
    QWidget *dial = control("Image2");
    QTest::mousePress(dial, Qt::LeftButton, {}, from);
    QTest::mouseMove(dial, to);
    QTest::mouseRelease(dial, Qt::LeftButton, {}, to);
}

void CalculatorWindowTest::dialFollowsTheMouse() {
    QWidget *dial = control("Image2");
    // (3000, 1500) twips is pixel (200, 100): position 8.
    QTest::mousePress(dial, Qt::LeftButton, {}, QPoint(200, 100));
    QCOMPARE(state().beamIndex(), 8);
    QVERIFY(state().dialShowsItsIndex());
    // Dragging to about (1000, 1000) twips: position 36.
    QTest::mouseMove(dial, QPoint(67, 67));
    QCOMPARE(state().beamIndex(), 36);
    QVERIFY(state().dialShowsItsIndex());
    // Leaving the picture with the button held keeps steering.
    QTest::mouseMove(dial, QPoint(-50, 10));
    // The point (-50, 10) lies about 146 degrees round from the pivot, which falls in the band of
    // position 39, since 39 times 3.75 is 146.25.
    QCOMPARE(state().beamIndex(), 39);
    QTest::mouseRelease(dial, Qt::LeftButton, {}, QPoint(-50, 10));
    // Position 39 is three ticks past the 7 of the printed scale.
    QCOMPARE(QAccessible::queryAccessibleInterface(dial)->valueInterface()->currentValue(),
             QVariant(7.3));

    // Ignored: the right button, and a point below the pivot line.
    QTest::mousePress(dial, Qt::RightButton, {}, QPoint(200, 100));
    QTest::mouseRelease(dial, Qt::RightButton, {}, QPoint(200, 100));
    QCOMPARE(state().beamIndex(), 39);
    // Pixel row 136 is the first below the pivot line at y 135, so a press there is ignored.
    QTest::mousePress(dial, Qt::LeftButton, {}, QPoint(200, 136));
    QTest::mouseRelease(dial, Qt::LeftButton, {}, QPoint(200, 136));
    QCOMPARE(state().beamIndex(), 39);
    // On the last line above the pivot: position 0.
    QTest::mousePress(dial, Qt::LeftButton, {}, QPoint(200, 135));
    QCOMPARE(state().beamIndex(), 0);
    QTest::mouseRelease(dial, Qt::LeftButton, {}, QPoint(200, 135));
}

// Positions run from 0 to 48 in steps of 3.75 degrees, covering the half circle above the pivot.
void CalculatorWindowTest::dialShowsTheBeamOfEveryPosition() {
    // Each frame is put together when first shown; whatever order the positions come in, the
    // dial shows the beam at its position's angle, and not at its neighbours'.
    QWidget *dial = control("Image2");
    const QColor beamRed(0xd8, 0x25, 0x1d);
    // Angles count anticlockwise from the right-hand end, so y is subtracted because screen y
    // grows downwards.
    const auto alongBeam = [](int position, double radius) {
        // On the beam's centre line; 41 and 83 pixels from the pivot are clear of its holes.
        const double angle = position * 3.75 * M_PI / 180;
        return QPointF(135 + radius * std::cos(angle), 135 - radius * std::sin(angle));
    };
    // The order jumps about so that frames are built in a scattered sequence, and each one still
    // has to be right the first time it is shown.
    for (const int position : {48, 0, 37, 1, 24, 47, 23, 12, 25, 13, 36, 2, 46, 11, 35, 30}) {
        // The middle of the position's band of angles, 80 pixels out from the pivot.
        const int fromEnd = position <= 24 ? position : 48 - position;
        // The end bands and the top band are narrower than the others, so their middles are taken
        // as 1.875 and 89 degrees.
        const double degrees = fromEnd == 0    ? 1.875
                               : fromEnd == 24 ? 89.0
                                               : 3.75 * fromEnd + 0.9375;
        const double side = position <= 24 ? 1 : -1;
        const QPoint at = QPointF(135 + side * 80 * std::cos(degrees * M_PI / 180),
                                  135 - 80 * std::sin(degrees * M_PI / 180))
                              .toPoint();
        QTest::mousePress(dial, Qt::LeftButton, {}, at);
        QTest::mouseRelease(dial, Qt::LeftButton, {}, at);
        QCOMPARE(state().beamIndex(), position);
        QVERIFY(state().dialShowsItsIndex());
        const QImage shot = dial->grab().toImage();
        const auto colourAt = [&](QPointF p) {
            // The grab has device pixels, so logical points are scaled by its device pixel ratio
            // before a pixel is read.
            return shot.pixelColor((p * shot.devicePixelRatio()).toPoint());
        };
        for (const double radius : {41.0, 83.0})
            QVERIFY2(colourAt(alongBeam(position, radius)) == beamRed,
                     qPrintable(QString::number(position)));
        // Near its tip the beam lies clear of where its neighbours' beams would be.
        for (const int other : {position - 1, position + 1})
            if (other >= 0 && other <= 48)
                QVERIFY2(
                    colourAt(alongBeam(other, 83)) != beamRed,
                    qPrintable(QStringLiteral("%1 shows a beam at %2").arg(position).arg(other)));
    }
}

// Each row lists clicks applied from the start-up rack and the rack that results, with the number
// of balls counted on each side.
void CalculatorWindowTest::rack_data() {
    // Clicks: a digit clicks that ball, S presses "Change Blue and Red". Balls: centre, L slots
    // 1-3, R slots 1-3 as b(lue), r(ed), y(ellow), e(mpty).
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QString>("balls");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    // One click makes the centre ball red; red on the centre takes a ball off the red R rack,
    // leaving its slot 3 empty and its count at 2.
    QTest::newRow("centre once: red limits R") << "0"
                                               << "rbbbrre" << 3 << 2;
    QTest::newRow("centre twice: blue limits L") << "00"
                                                 << "bbberre" << 2 << 2;
    QTest::newRow("centre three times: empty") << "000"
                                               << "ebberre" << 2 << 2;
    QTest::newRow("centre four times: yellow, no refill") << "0000"
                                                          << "ybberre" << 2 << 2;
    // Clicking the L rack's filled slot 1 empties its slot 3, taking L from 3 balls to 2.
    QTest::newRow("filled L slot 1 empties slot 3") << "1"
                                                    << "ybberrr" << 2 << 3;
    QTest::newRow("empty slot 3 fills slot 2") << "113"
                                               << "ybberrr" << 2 << 3;
    QTest::newRow("L emptied") << "111"
                               << "yeeerrr" << 0 << 3;
    QTest::newRow("L refilled from slot 1") << "1112"
                                            << "ybeerrr" << 1 << 3;
    // After two centre clicks the blue centre limits L to 2. Clicking slot 3 then leaves it empty,
    // so the limit undoes the fill.
    QTest::newRow("limit undoes a fill") << "003"
                                         << "bbberre" << 2 << 2;
    QTest::newRow("R slot clicks") << "64"
                                   << "ybbbree" << 3 << 1;
    QTest::newRow("swap") << "S"
                          << "yrrrbbb" << 3 << 3;
    QTest::newRow("swap twice") << "SS"
                                << "ybbbrrr" << 3 << 3;
    // A swap puts every rack back to three balls and the centre back to yellow, whatever clicks
    // came before.
    QTest::newRow("swap refills and clears the centre") << "0S"
                                                        << "yrrrbbb" << 3 << 3;
    QTest::newRow("after swap red limits L") << "S0"
                                             << "rrrebbb" << 2 << 3;
}

void CalculatorWindowTest::rack() {
    QFETCH(QString, clicks);
    QFETCH(QString, balls);
    QFETCH(int, left);
    QFETCH(int, right);
    for (const QChar c : clicks) {
        if (c == 'S')
            QTest::mouseClick(control("Command6"), Qt::LeftButton);
        else
            clickBall(c.digitValue());
    }
    QCOMPARE(state().balls(), balls);
    QCOMPARE(state().leftBallCount(), left);
    QCOMPARE(state().rightBallCount(), right);
    // An odd number of presses of "Change Blue and Red" leaves the sides swapped, so the L label
    // turns light red and the R label light blue.
    const bool swapped = clicks.count('S') % 2 == 1;
    QCOMPARE(colours::background(control("Label1")),
             swapped ? colours::LightRed : colours::LightBlue);
    QCOMPARE(colours::background(control("Label2")),
             swapped ? colours::LightBlue : colours::LightRed);
    // The centre ball's letter indexes "brye", and that index picks the colour word for its
    // accessible name. For example, "e" gives index 3, which is "empty".
    QCOMPARE(control("Image5(0)")->accessibleName(),
             QStringLiteral("Centre ball: %1")
                 .arg(QStringList{"blue", "red", "yellow", "empty"}.at(
                     QStringLiteral("brye").indexOf(balls[0]))));
}

// The clicks use the rack_data letters. "everything" also sets every option, box, count and the
// beam before calculating.
void CalculatorWindowTest::totalsSetByClicksAndDrags_data() {
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<bool>("everything");
    QTest::addColumn<QString>("shown");
    // Clicks "006": two centre clicks make the centre blue and L 2, then the R slot 3 click keeps
    // R at 3. This scores 120 points.
    QTest::newRow("centre blue, L 2, R 3") << "006" << false << "120Points";
    QTest::newRow("centre red, L 3, R 2") << "0" << false << "60Points";
    QTest::newRow("centre empty, racks full") << "00036" << false << "60Points";
    QTest::newRow("swapped, centre red, L 2, R 3") << "S0" << false << "120Points";
    QTest::newRow("everything achieved") << "006" << true << "723Points";
}

void CalculatorWindowTest::totalsSetByClicksAndDrags() {
    QFETCH(QString, clicks);
    QFETCH(bool, everything);
    QFETCH(QString, shown);
    for (const QChar c : clicks) {
        if (c == 'S')
            QTest::mouseClick(control("Command6"), Qt::LeftButton);
        else
            clickBall(c.digitValue());
    }
    if (everything) {
        for (const char *name :
             {"Option2", "Check1", "Option5", "Check2", "Check3", "Option8", "Check4", "Check5"})
            QTest::mouseClick(control(name), Qt::LeftButton, {}, QPoint(5, 5));
        // Combo1 holds seven entries, so index 6 is its last.
        control<QComboBox>("Combo1")->setCurrentIndex(6);
        for (const char *name : {"Combo2", "Combo3", "Combo4", "Combo5"})
            control<QComboBox>(name)->setCurrentIndex(2);
        // Dragging to (66, 135) ends on the pivot line on the left, which is position 48.
        dragBeam(QPoint(200, 100), QPoint(66, 135));
        QCOMPARE(state().beamIndex(), 48);
    }
    calculate();
    finishReveal();
    QCOMPARE(total(), shown);
}

void CalculatorWindowTest::reset() {
    // An invalid count and an empty count go in first, so that reset also has to put unusable text
    // back to "0".
    control<QComboBox>("Combo5")->setEditText("abc");
    control<QComboBox>("Combo2")->setEditText("");
    QTest::mouseClick(control("Option7"), Qt::LeftButton);
    QTest::mouseClick(control("Check4"), Qt::LeftButton);
    dragBeam(QPoint(200, 100), QPoint(67, 67));
    MessageCatcher catcher;
    calculate();
    // The invalid counts raise the warning once, before reset.
    QCOMPARE(catcher.seen, 1);
    QTest::mouseClick(control("Command6"), Qt::LeftButton);
    clickBall(0);
    clickBall(4);

    QTest::mouseClick(control("Command2"), Qt::LeftButton);
    QCOMPARE(control<QComboBox>("Combo5")->currentText(), QStringLiteral("0"));
    QCOMPARE(control<QComboBox>("Combo2")->currentText(), QStringLiteral("0"));
    QVERIFY(control<QRadioButton>("Option9")->isChecked());
    QCOMPARE(control<QCheckBox>("Check4")->checkState(), Qt::Unchecked);
    QCOMPARE(state().beamIndex(), 12);
    QVERIFY(state().dialShowsItsIndex());
    // The sides stay swapped: the L rack is red.
    QCOMPARE(colours::background(control("Label1")), colours::LightRed);
    QCOMPARE(state().balls(), QStringLiteral("yrrrbbb"));
    QCOMPARE(state().leftBallCount(), 3);
    QCOMPARE(state().rightBallCount(), 3);
    // The logo stays hidden and a new calculation gives the default total.
    QVERIFY(!control("Image7")->isVisible());
    calculate();
    finishReveal();
    QCOMPARE(total(), QStringLiteral("70Points"));
    // The count stays at 1, so the calculation after reset raises no warning about the counts it
    // replaced.
    QCOMPARE(catcher.seen, 1);
}

void CalculatorWindowTest::resetDuringAReveal() {
    // "Both field pointer is parallel" is ticked before the calculation, so the running reveal
    // holds a sheet that reset then changes.
    QTest::mouseClick(control("Check5"), Qt::LeftButton);
    calculate();
    tick("Timer2_Timer");
    QTest::mouseClick(control("Command2"), Qt::LeftButton);
    tick("Timer2_Timer");
    tick("Timer2_Timer");
    // The reveal ends with the total worked out at the moment of Calculate, 115 points, which is
    // 45 more than the default, even though reset has since unticked the box.
    QCOMPARE(total(), QStringLiteral("115Points"));
    QCOMPARE(control<QCheckBox>("Check5")->checkState(), Qt::Unchecked);
}

// A sheet from the practice log, shown in the window after other inputs were set: Calculate
// reads back that very sheet and scores what the rules give for it.
void CalculatorWindowTest::sheetShownIsTheSheetScored_data() {
    // Each row is a whole score sheet. Unset fields keep the sheet's defaults, which the
    // "untouched" row uses as they are.
    QTest::addColumn<ScoreSheet>("sheet");
    QTest::newRow("untouched") << ScoreSheet{};
    ScoreSheet busy;
    busy.chairUnderTable = true;
    busy.dogInBase = true;
    busy.pinsDown = "2";
    busy.beamIndex = 40;
    busy.weightHigherThanMarks = true;
    // A fractional count is still a sheet value to show and read back; the test does not score it
    // by hand.
    busy.flagsUp = "0.5";
    busy.balancedPlatformOnly = true;
    busy.blueSquares = "3";
    busy.orangeSquares = "1";
    busy.plantsBaseOnWhite = true;
    busy.pointersParallel = true;
    busy.loopsInBase = "4";
    busy.leftBallCount = 1;
    busy.rightBallCount = 2;
    busy.centreBallColour = rack::Blue;
    QTest::newRow("every input set") << busy;
    ScoreSheet swapped;
    swapped.chairInBase = true;
    swapped.weightBetweenMarks = true;
    swapped.tiltedPlatformOnly = true;
    swapped.beamIndex = 0;
    swapped.leftSideBlue = false;
    swapped.centreBallColour = rack::Empty;
    swapped.leftBallCount = 0;
    QTest::newRow("sides swapped, the other options") << swapped;
}

void CalculatorWindowTest::sheetShownIsTheSheetScored() {
    QFETCH(ScoreSheet, sheet);
    // Another sheet first, so that every input has to change.
    ScoreSheet other;
    other.chairInBase = true;
    other.burnersBlack = true;
    other.greenBottleInBase = true;
    other.pinsDown = "7";
    other.beamIndex = 30;
    other.leftSideBlue = false;
    form->showSheet(other);
    form->showSheet(sheet);
    // The spy records the sheet the window read back and its breakdown for each calculation. The
    // breakdown must equal what pointsByMission gives for the same sheet.
    QSignalSpy scored(form, &Form1::totalCalculated);
    QTest::mouseClick(control<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(scored.size(), 1);
    QCOMPARE(scored[0][0].value<ScoreSheet>(), sheet);
    QCOMPARE(scored[0][1].value<Breakdown>(), pointsByMission(sheet));
}

void CalculatorWindowTest::linkCopiesTheAddress() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Two clicks in a row, each after putting other text on the clipboard, show that every click
    // copies again rather than only the first.
    for (int click = 1; click <= 2; ++click) {
        // The text planted in advance ends in a newline, so a copy that only appended to it would
        // not equal the bare address.
        clipboard->setText(QStringLiteral("something else\n"));
        MessageCatcher catcher;
        QTest::mouseClick(control("Label5"), Qt::LeftButton);
        QCOMPARE(catcher.seen, 1);
        QCOMPARE(clipboard->text(), Form1::PageAddress);
        QCOMPARE(catcher.text,
                 QStringLiteral("Facebook webside was copy to your Clipboard.Use Ctrl+C "
                                "to copy to your Internet Explorer"));
        QCOMPARE(catcher.title, applicationTitle());
        QCOMPARE(catcher.icon, QMessageBox::NoIcon);
        // The message is informational: no icon, and a single OK button.
        QVERIFY(catcher.okOnly);
    }
    // The address itself holds no line break, and the label's caption ends with it, so what is
    // copied matches what is shown.
    QVERIFY(!Form1::PageAddress.contains('\n'));
    QVERIFY(control<QLabel>("Label5")->text().endsWith(Form1::PageAddress));
    // A click on the link does not start a calculation, so the total stays empty.
    QCOMPARE(total(), QString());
}

void CalculatorWindowTest::linkTellsWhenTheCopyDidNotTake() {
    // Another program takes the clipboard back the moment the address lands on it.
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString theirs = QStringLiteral("another program's text");
    // The handler puts the other text back as soon as the address appears, so the window's check
    // after copying finds it missing.
    const auto takeBack = connect(clipboard, &QClipboard::dataChanged, this, [&] {
        if (clipboard->text() == Form1::PageAddress)
            clipboard->setText(theirs);
    });
    MessageCatcher catcher;
    QTest::mouseClick(control("Label5"), Qt::LeftButton);
    // The connection is dropped right after the first click, so the second click copies with
    // nothing in the way.
    disconnect(takeBack);
    QCOMPARE(catcher.seen, 1);
    QCOMPARE(catcher.text,
             QStringLiteral("The page address could not be copied to the clipboard."));
    QCOMPARE(catcher.title, applicationTitle());
    QCOMPARE(clipboard->text(), theirs);
    // The next click, with nobody in the way, copies as usual.
    QTest::mouseClick(control("Label5"), Qt::LeftButton);
    // The catcher counts every message, so the second click's confirmation brings the count to 2.
    QCOMPARE(catcher.seen, 2);
    QVERIFY(catcher.text.startsWith(QStringLiteral("Facebook webside was copy")));
    QCOMPARE(clipboard->text(), Form1::PageAddress);
}

// QTEST_MAIN builds the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(CalculatorWindowTest)
#include "tst_calculator_window.moc"
