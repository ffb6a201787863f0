// The calculator window: its controls, the score sheet reset and every handler of the window.
#include "calculator/form1.h"

#include "calculator/ball_rack.h"
#include "calculator/beam_steering.h"
#include "calculator/dial_frames.h"
#include "calculator/score_sheet.h"
#include "calculator/scoring.h"
#include "core/app_title.h"
#include "core/colours.h"
#include "core/random.h"
#include "kit/backgrounds.h"
#include "kit/controls.h"
#include "kit/fonts.h"
#include "kit/handlers.h"
#include "kit/keyboard_stop.h"
#include "kit/screen_reader.h"
#include "kit/twips.h"
#include "paste/paste_line_edit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

const QString Form1::PageAddress = QStringLiteral("https://www.example.com/vantrel");

namespace {

using Fit = PictureBox::Fit;
constexpr Qt::Alignment TopLeft = Qt::AlignLeft | Qt::AlignTop;
constexpr Qt::Alignment TopCentre = Qt::AlignHCenter | Qt::AlignTop;

// The layout, back to front: widgets created later lie in front.

struct MissionPicture {
    int index;
    twips::Rect place;
    const char *shows;
    const char *group; // the option group of the mission, if the picture names one
};
const MissionPicture MissionPictures[] = {
    {0, {0, 0, 1050, 675}, "a small chair built of bricks", "Frame1"},
    {1, {0, 720, 945, 1050}, "a circular table top on a brown stand", nullptr},
    {2, {0, 1800, 1200, 1080}, "a dog figure on a blue wheeled base", nullptr},
    {3, {120, 3000, 1200, 1110}, "six bowling pins and a yellow ball", nullptr},
    {4, {120, 4800, 1350, 1350}, "a machine with a crank and red arms", nullptr},
    {5, {2760, 240, 1785, 1350}, "a wheeled model on a track with three dark plates", "Frame2"},
    {6, {2880, 1800, 1050, 1200}, "a stove with burners", nullptr},
    {7, {2880, 3120, 1200, 855}, "a red flag beside a blue panel", nullptr},
    {8, {5880, 120, 1350, 960}, "four bottles with handles, three orange and one green", nullptr},
    {16, {5760, 1560, 1785, 900}, "three dark platforms", "Frame3"},
    {15, {5760, 3120, 1500, 1035}, "eight square tiles, blue and orange", nullptr},
    {14, {9480, 120, 810, 1050}, "flowers on a brown base", nullptr},
    {13, {9360, 1320, 1005, 1200}, "a red pointer on a dark base", nullptr},
    {11, {9480, 2760, 705, 1200}, "a loop on a yellow stand", nullptr},
    {12, {5880, 4920, 1215, 1350}, "a frame holding blue, yellow and red balls", nullptr},
};

enum class LabelFont { Count, Window, Side, Total };
struct LabelRow {
    Label *Form1::*member;
    const char *name;
    twips::Rect place;
    const char *caption;
    LabelFont font;
    Qt::Alignment alignment;
};

// The cells of the score sheet, outlined.
const twips::Rect Cells[] = {
    {0, 0, 2775, 1815},       {0, 1800, 2775, 1095},    {0, 2880, 2775, 1335},
    {0, 4200, 5775, 3015},    {2760, 0, 3015, 1815},    {2760, 1800, 3015, 1215},
    {2760, 3000, 3015, 1215}, {5760, 0, 3615, 1095},    {5760, 1080, 3615, 1815},
    {5760, 2880, 3615, 1335}, {9360, 0, 2535, 1215},    {9360, 1200, 2535, 1335},
    {9360, 2520, 2535, 1695}, {5760, 4200, 6135, 3015},
};

// The balls: the centre ball, then slots 1 to 3 of the L rack and of the R rack.
const QPoint BallPlaces[rack::Balls] = {{9240, 6120}, {8760, 5750},  {8280, 5550}, {7800, 5350},
                                        {9720, 5750}, {10200, 5550}, {10680, 5350}};

// The inputs, in the order they are created: each option group's frame, then its options. The
// member a row fills says what kind of input it is.
struct InputRow {
    std::variant<QWidget * Form1::*, OptionButton * Form1::*, CheckBox * Form1::*,
                 QComboBox * Form1::*>
        member;
    const char *name;
    twips::Rect place;
    const char *caption; // for a count box: none
    int highest;         // for a count box: its list runs 0 to this
    QRgb background;
};
// Count boxes that keep the desktop's colours.
constexpr QRgb Unpainted = qRgba(0, 0, 0, 0);

struct ButtonRow {
    Button *Form1::*member;
    const char *name;
    twips::Rect place;
    const char *caption;
    bool large;
};

Label *label(QWidget *parent, const QString &name, const twips::Rect &r, const QString &caption,
             const QFont &font, Qt::Alignment alignment) {
    auto *control = place(new Label(caption, parent), name, r);
    control->setFont(font);
    control->setAlignment(alignment);
    colours::setBackground(control, colours::White);
    return control;
}

QComboBox *countBox(QWidget *parent, const QString &name, const twips::Rect &r, int highest) {
    auto *box = place(new QComboBox(parent), name, r);
    // The font and the list come before the edit field, which then lays its text out once.
    box->setFont(fonts::song(12));
    QStringList numbers;
    for (int i = 0; i <= highest; ++i)
        numbers << QString::number(i);
    box->addItems(numbers);
    box->setEditable(true);
    // Typing as in any editable box; a paste waits on nobody.
    box->setLineEdit(new PasteLineEdit(box));
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setEditText(QStringLiteral("0"));
    return box;
}

// A control of the window by name and type; the layout tables guarantee that it exists.
template <typename Control> Control *child(const QWidget *window, const char *name) {
    auto *control = window->findChild<Control *>(QLatin1String(name));
    Q_ASSERT(control);
    return control;
}

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent) {
    setUpWindow(this, QStringLiteral("Form1"),
                QStringLiteral("Orvex Tarnovesta Points Calculator (power by Vantrel)"));
    setWindowIcon(programIcon());

    createMissionPictures();
    createLabels();
    createCellOutlines();
    createDialAndRack();
    createPictureStores();
    createInputs();
    setKeyboardOrder();
    createKeyboardStops();
    describeForScreenReaders();
    createTimers();
    connectHandlers();
    Form_Load();
}

void Form1::createMissionPictures() {
    for (const MissionPicture &m : MissionPictures)
        Image1[m.index] =
            pictureBox(this, arrayName("Image1", m.index), m.place, Fit::NaturalSize,
                       QStringLiteral(":/calculator/mission-%1.ppm").arg(m.index),
                       QStringLiteral("Mission picture: %1").arg(QLatin1String(m.shows)));
}

void Form1::createLabels() {
    // clang-format off
    const LabelRow labels[] = {
        {nullptr, "Label3(0)", {1440, 3600, 1215, 375}, captions::PinsDown, LabelFont::Count, TopLeft},
        {nullptr, "Label3(2)", {4200, 3480, 1455, 615}, captions::FlagsUp, LabelFont::Count, TopCentre},
        {nullptr, "Label3(4)", {7790, 3000, 1575, 495}, captions::BlueSquares, LabelFont::Count, TopLeft},
        {nullptr, "Label3(6)", {7800, 3470, 1455, 735}, captions::OrangeSquares, LabelFont::Count, TopLeft},
        {nullptr, "Label3(8)", {10200, 3600, 1575, 375}, captions::LoopsInBase, LabelFont::Count, TopLeft},
        {nullptr, "Label7(0)", {1920, 6600, 3615, 255}, "Use mouse to move the red beam", LabelFont::Count, TopCentre},
        {&Form1::Label6, "Label6", {7560, 4320, 3975, 255}, "Click the \"ball\" to change ball's color", LabelFont::Window, TopCentre},
        {&Form1::Label1, "Label1", {7560, 4560, 855, 615}, "L", LabelFont::Side, TopCentre},
        {&Form1::Label2, "Label2", {10560, 4560, 855, 615}, "R", LabelFont::Side, TopCentre},
        {&Form1::Label5, "Label5", {6840, 6960, 6975, 255}, nullptr, LabelFont::Window, TopLeft}, // the link
        {&Form1::Label4, "Label4", {6960, 7320, 4695, 855}, "", LabelFont::Total, TopCentre},
    };
    // clang-format on
    const auto fontOf = [this](LabelFont kind) {
        switch (kind) {
        case LabelFont::Count:
            return fonts::song(10.5);
        case LabelFont::Side:
            return fonts::song(26.25, QFont::Bold);
        case LabelFont::Total:
            return fonts::song(42);
        case LabelFont::Window:
            break;
        }
        return font();
    };
    for (const LabelRow &row : labels) {
        const QString caption =
            row.caption ? QString::fromUtf8(row.caption) : "FaceBook: " + PageAddress;
        Label *control = label(this, QLatin1String(row.name), row.place, caption, fontOf(row.font),
                               row.alignment);
        if (row.member)
            this->*row.member = control;
    }
    for (int i : {0, 2, 4, 6, 8})
        Label3[i] = child<Label>(this, qPrintable(arrayName("Label3", i)));
    Label7[0] = child<Label>(this, "Label7(0)");
    Label5->setCursor(Qt::PointingHandCursor);
    showSideColours();
}

void Form1::createCellOutlines() {
    for (std::size_t i = 0; i < std::size(Cells); ++i)
        place(new OutlineShape(this), QStringLiteral("Shape%1").arg(i + 1), Cells[i]);
}

void Form1::createDialAndRack() {
    // The dial gets its first frame from the reset, before the window is shown. Its scale is
    // copied once into the screen's pixel format, so that steering repaints a plain copy.
    dialScale = Picture(embeddedPixels(QStringLiteral(":/calculator/dial.ppm"))
                            .convertToFormat(QImage::Format_RGB32));
    Image2 = pictureBox(this, "Image2", {1560, 4320, 4050, 2145}, Fit::NaturalSize, QString(),
                        QStringLiteral("Beam position"));
    Image3 = pictureBox(this, "Image3", {7470, 5640, 4050, 1065}, Fit::NaturalSize,
                        QStringLiteral(":/calculator/rack.ppm"), QStringLiteral("Ball rack"));
    const Picture designEmptyBall = loadPicture(QStringLiteral(":/calculator/ball-3.png"));
    for (int i = 0; i < rack::Balls; ++i) {
        Image5[i] = pictureBox(this, arrayName("Image5", i),
                               {BallPlaces[i].x(), BallPlaces[i].y(), 495, 495}, Fit::Stretch,
                               QString(), QString());
        // A copy of the empty ball, not the store's own picture, until the reset runs.
        Image5[i]->setPicture(designEmptyBall);
        Image5[i]->setCursor(Qt::PointingHandCursor);
    }
    Image7 = pictureBox(this, "Image7", {8040, 7320, 3615, 735}, Fit::Stretch,
                        QStringLiteral(":/logo.ppm"), QStringLiteral("Maker's logo"));
}

// Hidden boxes whose pictures the visible ones share. The dial's frames are prepared when
// first needed (beamFrame).
void Form1::createPictureStores() {
    for (int f = 0; f < beam::Positions; ++f) {
        Image4[f] = pictureBox(this, arrayName("Image4", f), {0, 0, 375, 375}, Fit::Stretch,
                               QString(), QStringLiteral("Beam position %1").arg(f));
        Image4[f]->hide();
    }
    for (int c = 0; c < 4; ++c) {
        Image6[c] =
            pictureBox(this, arrayName("Image6", c), {0, 0, 255, 255}, Fit::Stretch,
                       QStringLiteral(":/calculator/ball-%1.png").arg(c),
                       QStringLiteral("Ball picture: %1").arg(QLatin1String(rack::ColourNames[c])));
        Image6[c]->hide();
    }
}

void Form1::createInputs() {
    // clang-format off
    const InputRow inputs[] = {
        {&Form1::Frame1, "Frame1",  {1190, 10, 1575, 1780},   nullptr,                         0, colours::White},
        {&Form1::Option1, "Option1", {0, 0, 1575, 495},        captions::ChairInBase,           0, colours::White},
        {&Form1::Option2, "Option2", {0, 600, 1575, 495},      captions::ChairUnderTable,       0, colours::White},
        {&Form1::Option3, "Option3", {0, 1200, 1455, 375},     "None ",                         0, colours::White},
        {&Form1::Check1, "Check1",  {1320, 1920, 1335, 855},  captions::DogInBase,             0, colours::White},
        {&Form1::Combo1, "Combo1",  {1680, 3120, 615, 360},   nullptr,                         6, Unpainted},
        {&Form1::Frame2, "Frame2",  {4425, 10, 1335, 1790},   nullptr,                         0, colours::White},
        {&Form1::Option4, "Option4", {0, 120, 1335, 495},      captions::WeightBetweenMarks,    0, colours::White},
        {&Form1::Option5, "Option5", {0, 840, 1335, 495},      captions::WeightHigherThanMarks, 0, colours::White},
        {&Form1::Option6, "Option6", {0, 1320, 1215, 495},     captions::None,                  0, colours::White},
        {&Form1::Check2, "Check2",  {4320, 1920, 1215, 975},  captions::BurnersBlack,          0, colours::White},
        {&Form1::Combo2, "Combo2",  {4560, 3120, 615, 360},   nullptr,                         2, Unpainted},
        {&Form1::Check3, "Check3",  {7440, 240, 1575, 615},   captions::GreenBottleInBase,     0, colours::White},
        {&Form1::Frame3, "Frame3",  {7550, 1095, 1815, 1785}, nullptr,                         0, colours::White},
        {&Form1::Option7, "Option7", {0, 0, 1815, 735},        captions::TiltedPlatformOnly,    0, colours::White},
        {&Form1::Option8, "Option8", {0, 720, 1815, 615},      captions::BalancedPlatformOnly,  0, colours::White},
        {&Form1::Option9, "Option9", {0, 1440, 1215, 255},     captions::None,                  0, colours::White},
        {&Form1::Combo3, "Combo3",  {7190, 3000, 615, 360},   nullptr,                         2, colours::LightBlue},
        {&Form1::Combo4, "Combo4",  {7190, 3360, 615, 360},   nullptr,                         2, colours::LightOrange},
        {&Form1::Check4, "Check4",  {10440, 240, 1335, 855},  captions::PlantsBaseOnWhite,     0, colours::White},
        {&Form1::Check5, "Check5",  {10425, 1320, 1455, 1095}, captions::PointersParallel,     0, colours::White},
        {&Form1::Combo5, "Combo5",  {10680, 3120, 615, 360},  nullptr,                         2, Unpainted},
    };
    // clang-format on
    QWidget *frame = nullptr;
    for (const InputRow &row : inputs) {
        const QString name = QLatin1String(row.name);
        const QString caption = QString::fromUtf8(row.caption);
        QWidget *control = nullptr;
        if (const auto *member = std::get_if<QWidget * Form1::*>(&row.member))
            control = frame = this->*(*member) = place(new OptionGroup(this), name, row.place);
        else if (const auto *member = std::get_if<OptionButton * Form1::*>(&row.member))
            control = this->*(*member) = place(new OptionButton(caption, frame), name, row.place);
        else if (const auto *member = std::get_if<CheckBox * Form1::*>(&row.member))
            control = this->*(*member) = place(new CheckBox(caption, this), name, row.place);
        else if (const auto *member = std::get_if<QComboBox * Form1::*>(&row.member))
            control = this->*(*member) = countBox(this, name, row.place, row.highest);
        if (row.background != Unpainted)
            colours::setBackground(control, row.background);
    }
    for (OptionButton *none : {Option3, Option6, Option9})
        none->setChecked(true);

    const ButtonRow buttons[] = {
        {&Form1::Command6, "Command6", {8520, 4680, 1935, 375}, "Change Blue and Red", false},
        {&Form1::Command1, "Command1", {120, 7440, 1455, 615}, "Timer", true},
        {&Form1::Command2, "Command2", {1920, 7440, 1455, 615}, "Reset", true},
        {&Form1::Command3, "Command3", {3600, 7440, 2175, 615}, "Calculate", true},
    };
    for (const ButtonRow &row : buttons) {
        Button *button = place(new Button(QString::fromUtf8(row.caption), this),
                               QLatin1String(row.name), row.place);
        if (row.large)
            button->setFont(fonts::song(18));
        this->*row.member = button;
    }
}

void Form1::setKeyboardOrder() {
    QWidget *keyboardOrder[] = {Check1, Option4,  Option5,  Option6,  Check2,  Combo1,
                                Combo2, Option7,  Option8,  Option9,  Check3,  Check4,
                                Check5, Command1, Command2, Command3, Combo3,  Combo4,
                                Combo5, Option1,  Option2,  Option3,  Command6};
    for (std::size_t i = 1; i < std::size(keyboardOrder); ++i)
        setTabOrder(keyboardOrder[i - 1], keyboardOrder[i]);
    Check1->setFocus();
}

// Beyond the designed keyboard order, after its last stop: the dial, the balls in the order of
// the rack, and the maker link.
void Form1::createKeyboardStops() {
    dialStop = new KeyboardStop(Image2, KeyboardStop::Kind::Slider);
    dialStop->setRange(0, beam::Positions - 1);
    dialStop->setScale({beam::scaleReading, beam::positionOfReading, 0.1});
    connect(dialStop, &KeyboardStop::keyPressed, this,
            [this](int key) { handlers::run(this, [&] { Image2_KeyDown(key); }); });
    // A screen reader sets the position itself, as a drag to it would.
    connect(dialStop, &KeyboardStop::valueRequested, this,
            [this](int position) { handlers::run(this, [&] { moveBeam(position); }); });
    QWidget *previous = Command6;
    setTabOrder(previous, Image2);
    previous = Image2;
    for (int i = 0; i < rack::Balls; ++i) {
        auto *ball = new KeyboardStop(Image5[i], KeyboardStop::Kind::Button);
        connect(ball, &KeyboardStop::activated, this,
                [this, i] { handlers::run(this, [this, i] { Image5_Click(i); }); });
        setTabOrder(previous, Image5[i]);
        previous = Image5[i];
    }
    handlers::connect(new KeyboardStop(Label5, KeyboardStop::Kind::Link), &KeyboardStop::activated,
                      this, &Form1::Label5_Click);
    setTabOrder(previous, Label5);
}

// Each count box is named by the caption beside it, each option group by its mission, and the
// total display reads as a status. The dial reads its position on the printed scale and the
// balls' names follow what they show (showFrame, showRack).
void Form1::describeForScreenReaders() {
    const std::pair<Label *, QComboBox *> counts[] = {
        {Label3[0], Combo1}, {Label3[2], Combo2}, {Label3[4], Combo3},
        {Label3[6], Combo4}, {Label3[8], Combo5},
    };
    for (const auto &[caption, box] : counts) {
        // The platform's screen readers name a drop-down box by the label that is its buddy, and
        // its text field, which has the focus, by its own name.
        caption->setBuddy(box);
        box->lineEdit()->setAccessibleName(caption->text().trimmed());
    }
    screenReader::readAs(Label4, screenReader::Reading::Status);
    // An option group is named by its mission, as the mission's picture describes it.
    for (const MissionPicture &m : MissionPictures)
        if (m.group)
            child<QWidget>(this, m.group)->setAccessibleName(QLatin1String(m.shows));
}

void Form1::createTimers() {
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
    // Precise timers keep the reveal's half-second steps; a coarse one may fire 5 % early or late.
    for (QTimer *t : {Timer1, Timer2})
        t->setTimerType(Qt::PreciseTimer);
}

void Form1::connectHandlers() {
    handlers::connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    handlers::connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    handlers::connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    handlers::connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);
    handlers::connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    handlers::connect(Timer2, &QTimer::timeout, this, &Form1::Timer2_Timer);
    handlers::connect(Label5, &Label::clicked, this, &Form1::Label5_Click);
    connect(Image2, &PictureBox::mouseDown, this, [this](int button, float x, float y) {
        handlers::run(this, [&] { Image2_MouseDown(button, x, y); });
    });
    connect(Image2, &PictureBox::mouseMove, this, [this](int button, float x, float y) {
        handlers::run(this, [&] { Image2_MouseMove(button, x, y); });
    });
    for (int i = 0; i < rack::Balls; ++i)
        connect(Image5[i], &PictureBox::clicked, this,
                [this, i] { handlers::run(this, [this, i] { Image5_Click(i); }); });
}

// ---- start-up, switching and the end of the program

void Form1::Form_Load() {
    ResetScoreSheet();
    programRandom::seedFromClock();
}

void Form1::closeEvent(QCloseEvent *event) {
    event->accept();
    handlers::run(this, [this] { Form_Unload(); });
}

void Form1::Form_Unload() {
    emit unloaded();
}

void Form1::Command1_Click() {
    emit timerRequested();
    hide();
}

// ---- the score-sheet reset

void Form1::Command2_Click() {
    ResetScoreSheet();
    // A screen reader says only the key that pressed the button: the sheet says it was cleared.
    screenReader::announce(this, QStringLiteral("Sheet cleared"));
}

void Form1::ResetScoreSheet() {
    Option3->setChecked(true);
    Check1->setChecked(false);
    Combo1->setEditText(QString::number(0));
    showFrame(12);
    beamIndex = 12;
    Option6->setChecked(true);
    Check2->setChecked(false);
    Combo2->setEditText(QString::number(0));
    Check3->setChecked(false);
    Option9->setChecked(true);
    Combo3->setEditText(QString::number(0));
    Combo4->setEditText(QString::number(0));
    Check4->setChecked(false);
    Check5->setChecked(false);
    Combo5->setEditText(QString::number(0));
    showRack(ballRack.refilled());
}

void Form1::showSheet(const ScoreSheet &sheet) {
    (sheet.chairInBase ? Option1 : sheet.chairUnderTable ? Option2 : Option3)->setChecked(true);
    (sheet.weightBetweenMarks      ? Option4
     : sheet.weightHigherThanMarks ? Option5
                                   : Option6)
        ->setChecked(true);
    (sheet.tiltedPlatformOnly     ? Option7
     : sheet.balancedPlatformOnly ? Option8
                                  : Option9)
        ->setChecked(true);
    Check1->setChecked(sheet.dogInBase);
    Check2->setChecked(sheet.burnersBlack);
    Check3->setChecked(sheet.greenBottleInBase);
    Check4->setChecked(sheet.plantsBaseOnWhite);
    Check5->setChecked(sheet.pointersParallel);
    Combo1->setEditText(sheet.pinsDown);
    Combo2->setEditText(sheet.flagsUp);
    Combo3->setEditText(sheet.blueSquares);
    Combo4->setEditText(sheet.orangeSquares);
    Combo5->setEditText(sheet.loopsInBase);
    moveBeam(std::clamp(sheet.beamIndex, 0, 48));
    rack::BallRack next;
    next.centreBallColour = static_cast<int16::Value>(sheet.centreBallColour);
    next.leftBallCount = static_cast<int16::Value>(sheet.leftBallCount);
    next.rightBallCount = static_cast<int16::Value>(sheet.rightBallCount);
    next.leftSideBlue = sheet.leftSideBlue;
    showRack(next);
    showSideColours();
}

// ---- the scoring rules and the reveal

void Form1::Command3_Click() {
    Image7->hide();
    // Until the reveal shows its total, its timer runs.
    const bool restartedReveal = Timer2->isActive();
    const ScoreSheet sheet = readSheet();
    // The total is stored only once every rule has succeeded, so a failed calculation
    // never leaves a partial sum for a running reveal to show.
    const Breakdown points = pointsByMission(sheet);
    score = points.total;
    revealTicks = 0;
    Label4->setText(QStringLiteral("You Get..."));
    // Screen readers read "You Get..." until the total settles, and hear none of the flicker.
    screenReader::holdText(Label4, true);
    Timer2->start();
    emit totalCalculated(sheet, points, restartedReveal);
}

ScoreSheet Form1::readSheet() const {
    // Which control holds each input of the sheet. The beam, the balls and the side colour are
    // the window's own state.
    static constexpr struct {
        OptionButton *Form1::*control;
        bool ScoreSheet::*field;
    } options[] = {
        {&Form1::Option1, &ScoreSheet::chairInBase},
        {&Form1::Option2, &ScoreSheet::chairUnderTable},
        {&Form1::Option4, &ScoreSheet::weightBetweenMarks},
        {&Form1::Option5, &ScoreSheet::weightHigherThanMarks},
        {&Form1::Option7, &ScoreSheet::tiltedPlatformOnly},
        {&Form1::Option8, &ScoreSheet::balancedPlatformOnly},
    };
    static constexpr struct {
        CheckBox *Form1::*control;
        bool ScoreSheet::*field;
    } checks[] = {
        {&Form1::Check1, &ScoreSheet::dogInBase},
        {&Form1::Check2, &ScoreSheet::burnersBlack},
        {&Form1::Check3, &ScoreSheet::greenBottleInBase},
        {&Form1::Check4, &ScoreSheet::plantsBaseOnWhite},
        {&Form1::Check5, &ScoreSheet::pointersParallel},
    };
    static constexpr struct {
        QComboBox *Form1::*control;
        QString ScoreSheet::*field;
    } counts[] = {
        {&Form1::Combo1, &ScoreSheet::pinsDown},    {&Form1::Combo2, &ScoreSheet::flagsUp},
        {&Form1::Combo3, &ScoreSheet::blueSquares}, {&Form1::Combo4, &ScoreSheet::orangeSquares},
        {&Form1::Combo5, &ScoreSheet::loopsInBase},
    };
    ScoreSheet sheet;
    for (const auto &input : options)
        sheet.*input.field = (this->*input.control)->isChecked();
    // A check box counts only when ticked, not when half ticked.
    for (const auto &input : checks)
        sheet.*input.field = (this->*input.control)->checkState() == Qt::Checked;
    for (const auto &input : counts)
        sheet.*input.field = (this->*input.control)->currentText();
    sheet.beamIndex = beamIndex;
    sheet.leftBallCount = ballRack.leftBallCount;
    sheet.rightBallCount = ballRack.rightBallCount;
    sheet.centreBallColour = static_cast<rack::BallColour>(ballRack.centreBallColour);
    // The L side is blue only when its label is exactly light blue.
    sheet.leftSideBlue = colours::background(Label1) == colours::LightBlue;
    return sheet;
}

void Form1::Timer2_Timer() {
    if (revealTicks == 0)
        Timer1->start();
    if (revealTicks == 2) {
        Timer1->stop();
        screenReader::holdText(Label4, false);
        Label4->setText(QString::number(score) + QStringLiteral("Points"));
        screenReader::announce(this, Label4->text());
        Timer2->stop();
    }
    revealTicks = int16::add(revealTicks, 1);
}

void Form1::Timer1_Timer() {
    const float r = programRandom::next();
    const int n = static_cast<int>(std::floor(r * 600.0)) + 100;
    Label4->setText(QString::number(n) + QStringLiteral("Points"));
}

// ---- the beam dial

void Form1::Image2_MouseDown(int button, float x, float y) {
    steerBeam(button, x, y);
}

void Form1::Image2_MouseMove(int button, float x, float y) {
    steerBeam(button, x, y);
}

void Form1::Image2_KeyDown(int key) {
    if (const std::optional<int> position = beam::positionAfterKey(beamIndex, key))
        moveBeam(*position);
}

void Form1::steerBeam(int button, float x, float y) {
    if (const std::optional<int> position = beam::positionFor(button, x, y))
        moveBeam(*position);
}

// Mouse, keys and screen readers all move the beam here.
void Form1::moveBeam(int position) {
    beamIndex = static_cast<int16::Value>(position);
    showFrame(beamIndex);
}

// Frame f of the dial: the bare scale with the patch of pixels that holds its beam laid over
// it. Prepared the first time it is shown, at once (the patch is stored uncompressed: it is
// copied, not decoded), and kept in its store box from then on.
const Picture &Form1::beamFrame(int f) {
    PictureBox *store = Image4[f];
    if (store->picture().isNull()) {
        const QString patch =
            QStringLiteral(":/calculator/beam-%1.ppm").arg(f, 2, 10, QLatin1Char('0'));
        store->setPicture(
            Picture::patched(dialScale, embeddedPixels(patch).convertToFormat(QImage::Format_RGB32),
                             dialFrames::beamArea(f).topLeft()));
    }
    return store->picture();
}

void Form1::showFrame(int frame) {
    Image2->setPicture(beamFrame(frame));
    if (dialStop)
        dialStop->setValue(frame);
}

// ---- the ball rack

void Form1::Image5_Click(int index) {
    const rack::BallRack before = ballRack;
    showRack(ballRack.afterClickOn(index));
    sayBallsChanged(before, index);
}

void Form1::Command6_Click() {
    showRack(ballRack.swapped());
    showSideColours();
}

// Every ball shows the store's picture of its colour; screen readers hear the colours.
void Form1::showRack(const rack::BallRack &next) {
    ballRack = next;
    for (int ball = 0; ball < rack::Balls; ++ball) {
        const int colour = ballRack.colourOf(ball);
        Image5[ball]->setPicture(Image6[colour]->picture());
        const QLatin1String name(rack::ColourNames[colour]);
        Image5[ball]->setAccessibleName(
            ball == 0   ? QStringLiteral("Centre ball: %1").arg(name)
            : ball <= 3 ? QStringLiteral("L rack, slot %1: %2").arg(ball).arg(name)
                        : QStringLiteral("R rack, slot %1: %2").arg(ball - 3).arg(name));
    }
}

// Screen readers hear the balls whose colour a click changed (the click on an empty slot may
// fill another), or the clicked ball as it is when the click changed none.
void Form1::sayBallsChanged(const rack::BallRack &before, int clicked) {
    QStringList changed;
    for (int ball = 0; ball < rack::Balls; ++ball)
        if (before.colourOf(ball) != ballRack.colourOf(ball))
            changed << Image5[ball]->accessibleName();
    screenReader::announce(this, changed.isEmpty() ? Image5[clicked]->accessibleName()
                                                   : changed.join(QStringLiteral(", ")));
}

// The side labels show which side is blue; the rules read the L label's colour.
void Form1::showSideColours() {
    colours::setBackground(Label1, ballRack.leftSideBlue ? colours::LightBlue : colours::LightRed);
    colours::setBackground(Label2, ballRack.leftSideBlue ? colours::LightRed : colours::LightBlue);
}

// ---- the maker link

void Form1::Label5_Click() {
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto *address = new QMimeData;
    address->setText(PageAddress);
    const QPointer<QMimeData> ours(address);
    clipboard->setMimeData(address);
    // The clipboard reports no failure of its own, so ask whose data it holds now. Reading the
    // text back instead would wait on whichever program took the clipboard in the meantime,
    // and one that never answers would freeze both windows and the match clock. Whose data it
    // is, the window system says at once: another program that took the clipboard first, or
    // back at once, means the address is not there.
    if (!ours || clipboard->mimeData() != ours.data())
        throw ProgramError("The page address could not be copied to the clipboard.");
    handlers::showMessage(this,
                          QStringLiteral("Facebook webside was copy to your Clipboard.Use Ctrl+C "
                                         "to copy to your Internet Explorer"),
                          handlers::MessageIcon::None, QStringLiteral("linkMessage"));
}
