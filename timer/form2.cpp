// The timer window: its controls, the display operations and every handler of the window.
#include "timer/form2.h"

#include "core/colours.h"
#include "drawing/seven_segment.h"
#include "kit/controls.h"
#include "kit/fonts.h"
#include "kit/handlers.h"
#include "kit/keyboard_stop.h"
#include "kit/screen_reader.h"
#include "kit/twips.h"
#include "timer/clock_layout.h"
#include "timer/countdown.h"
#include "timer/cue_resource.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <vector>

namespace {

using countdown::Green;
using countdown::Red;

// Digits and colons are shapes, drawn at the size of the box that shows them; nothing is
// decoded, and a store picture is a few bytes.
Picture digitPicture(int storeIndex) {
    const int digit = storeIndex % 10;
    const QColor colour = sevenSegment::displayColour(storeIndex / 10);
    return Picture::drawing(sevenSegment::DigitSize, [digit, colour](QPainter &painter) {
        sevenSegment::paintDigit(painter, digit, colour);
    });
}

Picture colonPicture(int colourSet) {
    const QColor colour = sevenSegment::displayColour(colourSet);
    return Picture::drawing(sevenSegment::ColonSize, [colour](QPainter &painter) {
        sevenSegment::paintColon(painter, colour);
    });
}

QString digitDescription(int storeIndex) {
    return QStringLiteral("%1 %2")
        .arg(countdown::colourName(countdown::ColourSet(storeIndex / 10)))
        .arg(storeIndex % 10);
}

} // namespace

Form2::Form2(QWidget *parent)
    : QWidget(parent) {
    setUpWindow(this, QStringLiteral("Form2"), QStringLiteral("Orvex Timer (power by Vantrel)"));
    createClockReading();
    createClockBoxes();
    createButtons();
    createPictureStores();
    createTimers();
    connectHandlers();
    Form_Load();
    // The eight cues, made ready in the player's own format before the first of them is due.
    std::vector<QByteArray> cues;
    for (int id = 101; id <= 108; ++id)
        cues.push_back(cueResource(id));
    player.prepare(cues);
}

// Screen readers read the clock as one text ("2:29, green", "Pre-start count 5") from a label
// that shows nothing, beneath the digit boxes and as large as the clock; they pass over the
// boxes themselves.
void Form2::createClockReading() {
    clockReading = place(new QLabel(this), "clockReading", {240, 120, 11415, 7005});
    clockReading->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Tab reaches the reading, so that a screen-reader user can ask for the time left: it is
    // read when the focus comes to it, and Space or Return says it again. Screen readers never
    // say it by themselves as the clock runs.
    auto *stop = new KeyboardStop(clockReading, KeyboardStop::Kind::Reading);
    connect(stop, &KeyboardStop::activated, this,
            [this] { screenReader::announce(this, clockReading->accessibleName()); });
}

// The clock's four boxes, in front of its reading; screen readers hear the reading instead.
void Form2::createClockBoxes() {
    using Fit = PictureBox::Fit;
    // The boxes start with the red zeros they were designed with (one picture, not the
    // store's); the load handler replaces them.
    const Picture designZero = digitPicture(0);
    const auto &digitBoxes = clockLayout::DigitBoxes;
    Image1 = pictureBox(this, "Image1", digitBoxes[0], Fit::Stretch, QString(), QString());
    Image1->setPicture(designZero);
    Image4 = pictureBox(this, "Image4", clockLayout::ColonBox, Fit::NaturalSize, QString(),
                        QStringLiteral("Clock colon"));
    Image4->setPicture(colonPicture(Red));
    Image2 = pictureBox(this, "Image2", digitBoxes[1], Fit::Stretch, QString(), QString());
    Image2->setPicture(designZero);
    Image3 = pictureBox(this, "Image3", digitBoxes[2], Fit::Stretch, QString(), QString());
    Image3->setPicture(designZero);
    for (PictureBox *box : {Image1, Image2, Image3, Image4})
        screenReader::readAs(box, screenReader::Reading::LeftOut);
}

void Form2::createButtons() {
    const QFont small = fonts::song(12);
    const QFont large = fonts::song(18);
    Command1 = place(new Button(QStringLiteral("Points Calculator"), this), "Command1",
                     {120, 7440, 1455, 615});
    Command1->setFont(small);
    Command2 =
        place(new Button(QStringLiteral("Reset"), this), "Command2", {1800, 7440, 1455, 615});
    Command2->setFont(large);
    Command3 =
        place(new Button(QStringLiteral("START!"), this), "Command3", {3600, 7440, 2175, 615});
    Command3->setFont(large);
    setTabOrder(Command1, Command3);
    setTabOrder(Command3, Command2);
    setTabOrder(Command2, clockReading);
    Command1->setFocus();

    Image7 = pictureBox(this, "Image7", {8040, 7320, 3615, 735}, PictureBox::Fit::Stretch,
                        QStringLiteral(":/logo.ppm"), QStringLiteral("Maker's logo"));
}

// The picture stores, made once here; the clock boxes only ever share these pictures.
void Form2::createPictureStores() {
    using Fit = PictureBox::Fit;
    for (int i = 0; i < 10; ++i) {
        const twips::Rect rows[] = {{6120 + 240 * i, 7200, 255, 255},
                                    {8280 - 240 * i, 7560, 255, 255},
                                    {8280 - 240 * i, 7920, 255, 255}};
        for (int row = 0; row < 3; ++row) {
            const int index = 10 * row + i;
            Image5[index] =
                pictureBox(this, arrayName("Image5", index), rows[row], Fit::Stretch, QString(),
                           QStringLiteral("Digit %1").arg(digitDescription(index)));
            Image5[index]->setPicture(digitPicture(index));
            Image5[index]->hide();
        }
    }
    for (int c = 0; c < 3; ++c) {
        Image6[c] = pictureBox(
            this, arrayName("Image6", c), {9000 + 360 * c, 7440, 255, 375}, Fit::Stretch, QString(),
            QStringLiteral("Colon %1").arg(countdown::colourName(countdown::ColourSet(c))));
        Image6[c]->setPicture(colonPicture(c));
        Image6[c]->hide();
    }
}

void Form2::createTimers() {
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Precise timers keep the match to 150 s; a tick that comes late is not made up.
    for (QTimer *t : {Timer1, Timer2}) {
        t->setInterval(1000);
        t->setTimerType(Qt::PreciseTimer);
    }
}

void Form2::connectHandlers() {
    handlers::connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    handlers::connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    handlers::connect(Command3, &QPushButton::clicked, this, &Form2::Command3_Click);
    handlers::connect(Timer1, &QTimer::timeout, this, &Form2::Timer1_Timer);
    handlers::connect(Timer2, &QTimer::timeout, this, &Form2::Timer2_Timer);
    // Every handler that can change the clock tells who mirrors it, once it has run.
    for (Button *button : {Command2, Command3})
        connect(button, &QPushButton::clicked, this, &Form2::clockChanged);
    for (QTimer *t : {Timer1, Timer2})
        connect(t, &QTimer::timeout, this, &Form2::clockChanged);
    for (PictureBox *box : {Image1, Image2, Image3, Image4})
        connect(box, &PictureBox::doubleClicked, this, &Form2::projectorRequested);
}

// ---- start-up, switching and the end of the program

void Form2::Form_Load() {
    ResetClock();
}

void Form2::closeEvent(QCloseEvent *event) {
    event->accept();
    handlers::run(this, [this] { Form_Unload(); });
}

void Form2::Form_Unload() {
    emit unloaded();
}

void Form2::Command1_Click() {
    emit calculatorRequested();
    hide();
}

// ---- the display

countdown::ClockView Form2::clockView() const {
    countdown::ClockView view;
    const PictureBox *boxes[] = {Image1, Image2, Image3};
    for (int b = 0; b < 3; ++b) {
        view.digitShown[b] = !boxes[b]->isHidden();
        for (int i = 0; i < 30; ++i)
            if (boxes[b]->showsPictureOf(Image5[i]))
                view.digits[b] = i;
    }
    view.colonShown = !Image4->isHidden();
    for (int c = 0; c < 3; ++c)
        if (Image4->showsPictureOf(Image6[c]))
            view.colonColour = countdown::ColourSet(c);
    return view;
}

void Form2::showDigit(PictureBox *box, int storeIndex, const char *role) {
    box->setPicture(Image5[storeIndex]->picture());
    // What a screen reader says for the box: its role and the digit it shows now.
    box->setAccessibleName(QStringLiteral("%1: %2, %3")
                               .arg(QLatin1String(role))
                               .arg(storeIndex % 10)
                               .arg(countdown::colourName(countdown::ColourSet(storeIndex / 10))));
}

void Form2::showDigit(PictureBox *box, int storeIndex) {
    const char *role = box == Image1   ? "Clock minutes"
                       : box == Image2 ? "Clock tens of seconds"
                                       : "Clock seconds";
    showDigit(box, storeIndex, role);
}

void Form2::showColon(int colourSet) {
    Image4->setPicture(Image6[colourSet]->picture());
}

// The clock reads as what the last of ShowTime, ShowPreStartDigit and ResetClock showed. While a
// new count runs over an old match, the two alternate in the tens box, and in the reading.
void Form2::readClock(const QString &text) {
    clockReading->setAccessibleName(text);
}

void Form2::ShowTime(int s, int c) {
    const countdown::ClockFace face = countdown::faceFor(s, countdown::ColourSet(c));
    showDigit(Image1, face.pictureOf(face.minutes));
    showDigit(Image2, face.pictureOf(face.tens));
    showDigit(Image3, face.pictureOf(face.units));
    showColon(c);
    readClock(countdown::reading(countdown::viewOf(face)));
}

void Form2::ShowPreStartDigit(int n) {
    Image1->hide();
    Image3->hide();
    Image4->hide();
    showDigit(Image2, n, "Pre-start count");
    readClock(countdown::reading(countdown::countView(n)));
}

void Form2::ResetClock() {
    Timer1->stop();
    Timer2->stop();
    showDigit(Image1, 2);
    Image1->show();
    Image2->show();
    Image3->show();
    Image4->show();
    showColon(Red);
    showDigit(Image2, 3);
    showDigit(Image3, 0);
    readClock(countdown::reading(countdown::ClockView{}));
    secondsLeft = 150;
}

// ---- the countdown

void Form2::Command2_Click() {
    ResetClock();
}

void Form2::Command3_Click() {
    ShowPreStartDigit(5);
    preStartCount = 5;
    Timer1->start();
    emit countStarted();
}

void Form2::Timer1_Timer() {
    if (preStartCount != 0) {
        ShowPreStartDigit(preStartCount);
        PlayCue(countdown::preStartCue(preStartCount));
        preStartCount = int16::subtract(preStartCount, 1);
        return;
    }
    ResetClock();
    ShowTime(countdown::MatchSeconds, Green);
    PlayCue(countdown::StartCue);
    Timer2->start();
    Timer1->stop();
    emit matchStarted();
}

void Form2::Timer2_Timer() {
    secondsLeft = int16::subtract(secondsLeft, 1);
    ShowTime(secondsLeft, countdown::colourFor(secondsLeft));
    Image4->setVisible(Image4->isHidden());
    if (const std::optional<int> cue = countdown::matchCue(secondsLeft))
        PlayCue(*cue);
    if (countdown::matchEnds(secondsLeft)) {
        Timer2->stop();
        emit matchEnded();
    }
}

// ---- the sound cues

void Form2::PlayCue(int id) {
    soundBuffer = cueResource(id);
    // The player keeps its own share of the bytes while it plays them, and stops the cue
    // still playing.
    player.play(soundBuffer);
    emit cueStarted(id);
}
