// The calculator window: its controls, the score sheet reset and every handler of the window.
#include "calculator/form1.h"

#include "app/windows.h"
#include "calculator/beam_steering.h"
#include "calculator/scoring.h"
#include "core/app_title.h"
#include "core/colours.h"
#include "core/controls.h"
#include "core/fonts.h"
#include "core/handlers.h"
#include "core/random.h"
#include "core/twips.h"
#include "timer/form2.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <cmath>

const QString Form1::PageAddress = QStringLiteral("https://www.example.com/vantrel");

namespace {

enum BallColour { Blue = 0, Red = 1, Yellow = 2, Empty = 3 };
const char *const BallColourNames[] = {"blue", "red", "yellow", "empty"};

Label *label(QWidget *parent, const QString &name, const twips::Rect &r, const QString &caption,
             const QFont &font, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
    auto *control = place(new Label(caption, parent), name, r);
    control->setFont(font);
    control->setAlignment(alignment);
    colours::setBackground(control, colours::White);
    return control;
}

QComboBox *countBox(QWidget *parent, const QString &name, const twips::Rect &r, int highest) {
    auto *box = place(new QComboBox(parent), name, r);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFont(fonts::song(12));
    for (int i = 0; i <= highest; ++i)
        box->addItem(QString::number(i), 0);
    box->setEditText(QStringLiteral("0"));
    return box;
}

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent) {
    setUpWindow(this, QStringLiteral("Form1"),
                QStringLiteral("Orvex Tarnovesta Points Calculator (power by Vantrel)"));
    setWindowIcon(QIcon(QStringLiteral(":/calculator/icon.png")));

    createControls();
    connectHandlers();
    Form_Load();
}

void Form1::createControls() {
    using Fit = PictureBox::Fit;

    // Widgets created later lie in front: mission pictures, then labels, then the cell
    // outlines, then the dial, rack and balls, the logo over the total, and last the inputs.
    struct Mission {
        int index;
        twips::Rect place;
        const char *shows;
    };
    const Mission missions[] = {
        {0, {0, 0, 1050, 675}, "a small chair built of bricks"},
        {1, {0, 720, 945, 1050}, "a circular table top on a brown stand"},
        {2, {0, 1800, 1200, 1080}, "a dog figure on a blue wheeled base"},
        {3, {120, 3000, 1200, 1110}, "six bowling pins and a yellow ball"},
        {4, {120, 4800, 1350, 1350}, "a machine with a crank and red arms"},
        {5, {2760, 240, 1785, 1350}, "a wheeled model on a track with three dark plates"},
        {6, {2880, 1800, 1050, 1200}, "a stove with burners"},
        {7, {2880, 3120, 1200, 855}, "a red flag beside a blue panel"},
        {8, {5880, 120, 1350, 960}, "four bottles with handles, three orange and one green"},
        {16, {5760, 1560, 1785, 900}, "three dark platforms"},
        {15, {5760, 3120, 1500, 1035}, "eight square tiles, blue and orange"},
        {14, {9480, 120, 810, 1050}, "flowers on a brown base"},
        {13, {9360, 1320, 1005, 1200}, "a red pointer on a dark base"},
        {11, {9480, 2760, 705, 1200}, "a loop on a yellow stand"},
        {12, {5880, 4920, 1215, 1350}, "a frame holding blue, yellow and red balls"},
    };
    for (const Mission &m : missions)
        Image1[m.index] =
            pictureBox(this, arrayName("Image1", m.index), m.place, Fit::NaturalSize,
                       QStringLiteral(":/calculator/mission-%1.png").arg(m.index),
                       QStringLiteral("Mission picture: %1").arg(QLatin1String(m.shows)));

    const QFont countFont = fonts::song(10.5);
    Label3[0] =
        label(this, arrayName("Label3", 0), {1440, 3600, 1215, 375}, "Pin(s) down", countFont);
    Label3[2] = label(this, arrayName("Label3", 2), {4200, 3480, 1455, 615},
                      "Flag(s) all thw way up", countFont, Qt::AlignHCenter | Qt::AlignTop);
    Label3[4] = label(this, arrayName("Label3", 4), {7790, 3000, 1575, 495},
                      "Blue square(s) touch target", countFont);
    Label3[6] = label(this, arrayName("Label3", 6), {7800, 3470, 1455, 735},
                      " Orange square(s) touch target", countFont);
    Label3[8] =
        label(this, arrayName("Label3", 8), {10200, 3600, 1575, 375}, "Loop(s) in Base", countFont);
    Label7[0] = label(this, arrayName("Label7", 0), {1920, 6600, 3615, 255},
                      "Use mouse to move the red beam", countFont, Qt::AlignHCenter | Qt::AlignTop);
    Label6 =
        label(this, "Label6", {7560, 4320, 3975, 255}, "Click the \"ball\" to change ball's color",
              font(), Qt::AlignHCenter | Qt::AlignTop);
    const QFont sideFont = fonts::song(26.25, QFont::Bold);
    Label1 = label(this, "Label1", {7560, 4560, 855, 615}, "L", sideFont,
                   Qt::AlignHCenter | Qt::AlignTop);
    colours::setBackground(Label1, colours::LightBlue);
    Label2 = label(this, "Label2", {10560, 4560, 855, 615}, "R", sideFont,
                   Qt::AlignHCenter | Qt::AlignTop);
    colours::setBackground(Label2, colours::LightRed);
    Label5 = label(this, "Label5", {6840, 6960, 6975, 255}, "FaceBook: " + PageAddress, font());
    Label5->setCursor(Qt::PointingHandCursor);
    Label4 = label(this, "Label4", {6960, 7320, 4695, 855}, QString(), fonts::song(42),
                   Qt::AlignHCenter | Qt::AlignTop);

    const twips::Rect cells[] = {
        {0, 0, 2775, 1815},       {0, 1800, 2775, 1095},    {0, 2880, 2775, 1335},
        {0, 4200, 5775, 3015},    {2760, 0, 3015, 1815},    {2760, 1800, 3015, 1215},
        {2760, 3000, 3015, 1215}, {5760, 0, 3615, 1095},    {5760, 1080, 3615, 1815},
        {5760, 2880, 3615, 1335}, {9360, 0, 2535, 1215},    {9360, 1200, 2535, 1335},
        {9360, 2520, 2535, 1695}, {5760, 4200, 6135, 3015},
    };
    for (int i = 0; i < 14; ++i)
        place(new OutlineShape(this), QStringLiteral("Shape%1").arg(i + 1), cells[i]);

    Image2 =
        pictureBox(this, "Image2", {1560, 4320, 4050, 2145}, Fit::NaturalSize,
                   QStringLiteral(":/calculator/beam-00.png"), QStringLiteral("Beam position 0"));
    Image3 = pictureBox(this, "Image3", {7470, 5640, 4050, 1065}, Fit::NaturalSize,
                        QStringLiteral(":/calculator/rack.png"), QStringLiteral("Ball rack"));
    const QPoint balls[] = {{9240, 6120}, {8760, 5750},  {8280, 5550}, {7800, 5350},
                            {9720, 5750}, {10200, 5550}, {10680, 5350}};
    const QPixmap designEmptyBall = loadPicture(QStringLiteral(":/calculator/ball-3.png"));
    for (int i = 0; i < 7; ++i) {
        Image5[i] = pictureBox(this, arrayName("Image5", i), {balls[i].x(), balls[i].y(), 495, 495},
                               Fit::Stretch, QString(), QString());
        // A copy of the empty ball, not the store's own picture, until the reset runs.
        Image5[i]->setPicture(designEmptyBall);
        Image5[i]->setCursor(Qt::PointingHandCursor);
    }
    Image7 = pictureBox(this, "Image7", {8040, 7320, 3615, 735}, Fit::Stretch,
                        QStringLiteral(":/logo.png"), QStringLiteral("Maker's logo"));

    // The picture stores: hidden boxes whose pictures the visible ones share.
    for (int f = 0; f < beam::Positions; ++f) {
        Image4[f] =
            pictureBox(this, arrayName("Image4", f), {0, 0, 375, 375}, Fit::Stretch,
                       QStringLiteral(":/calculator/beam-%1.png").arg(f, 2, 10, QLatin1Char('0')),
                       QStringLiteral("Beam position %1").arg(f));
        Image4[f]->hide();
    }
    for (int c = 0; c < 4; ++c) {
        Image6[c] =
            pictureBox(this, arrayName("Image6", c), {0, 0, 255, 255}, Fit::Stretch,
                       QStringLiteral(":/calculator/ball-%1.png").arg(c),
                       QStringLiteral("Ball picture: %1").arg(QLatin1String(BallColourNames[c])));
        Image6[c]->hide();
    }

    auto group = [this](const char *name, const twips::Rect &r) {
        auto *frame = place(new QWidget(this), QLatin1String(name), r);
        colours::setBackground(frame, colours::White);
        return frame;
    };
    auto option = [](QWidget *frame, const char *name, const twips::Rect &r, const char *caption) {
        auto *button =
            place(new OptionButton(QLatin1String(caption), frame), QLatin1String(name), r);
        colours::setBackground(button, colours::White);
        return button;
    };
    auto check = [this](const char *name, const twips::Rect &r, const char *caption) {
        auto *box = place(new CheckBox(QLatin1String(caption), this), QLatin1String(name), r);
        colours::setBackground(box, colours::White);
        return box;
    };

    Frame1 = group("Frame1", {1190, 10, 1575, 1780});
    Option1 = option(Frame1, "Option1", {0, 0, 1575, 495}, "Complete chair in BASE");
    Option2 = option(Frame1, "Option2", {0, 600, 1575, 495}, "Complete chair under the TABLE");
    Option3 = option(Frame1, "Option3", {0, 1200, 1455, 375}, "None ");
    Check1 = check("Check1", {1320, 1920, 1335, 855}, "Dog in Base");
    Combo1 = countBox(this, "Combo1", {1680, 3120, 615, 360}, 6);
    Frame2 = group("Frame2", {4425, 10, 1335, 1790});
    Option4 = option(Frame2, "Option4", {0, 120, 1335, 495}, "Weight BETWEEN red marks");
    Option5 = option(Frame2, "Option5", {0, 840, 1335, 495}, "Weight HIGHER than marks");
    Option6 = option(Frame2, "Option6", {0, 1320, 1215, 495}, "None");
    Check2 = check("Check2", {4320, 1920, 1215, 975}, "All burners show black");
    Combo2 = countBox(this, "Combo2", {4560, 3120, 615, 360}, 2);
    Check3 = check("Check3", {7440, 240, 1575, 615}, "Green bottle in Base");
    Frame3 = group("Frame3", {7550, 1095, 1815, 1785});
    Option7 = option(Frame3, "Option7", {0, 0, 1815, 735}, "Robot touch tilted platform only");
    Option8 = option(Frame3, "Option8", {0, 720, 1815, 615}, "Robot touch balanced platform only");
    Option9 = option(Frame3, "Option9", {0, 1440, 1215, 255}, "None");
    Combo3 = countBox(this, "Combo3", {7190, 3000, 615, 360}, 2);
    colours::setBackground(Combo3, colours::LightBlue);
    Combo4 = countBox(this, "Combo4", {7190, 3360, 615, 360}, 2);
    colours::setBackground(Combo4, colours::LightOrange);
    Check4 = check("Check4", {10440, 240, 1335, 855}, "Plant's base touch white area ");
    Check5 = check("Check5", {10425, 1320, 1455, 1095}, "Both field pointer is parallel");
    Combo5 = countBox(this, "Combo5", {10680, 3120, 615, 360}, 2);
    Option3->setChecked(true);
    Option6->setChecked(true);
    Option9->setChecked(true);

    Command6 = place(new Button(QStringLiteral("Change Blue and Red"), this), "Command6",
                     {8520, 4680, 1935, 375});
    const QFont commandFont = fonts::song(18);
    Command1 = place(new Button(QStringLiteral("Timer"), this), "Command1", {120, 7440, 1455, 615});
    Command2 =
        place(new Button(QStringLiteral("Reset"), this), "Command2", {1920, 7440, 1455, 615});
    Command3 =
        place(new Button(QStringLiteral("Calculate"), this), "Command3", {3600, 7440, 2175, 615});
    for (Button *command : {Command1, Command2, Command3})
        command->setFont(commandFont);

    QWidget *keyboardOrder[] = {Check1, Option4,  Option5,  Option6,  Check2,  Combo1,
                                Combo2, Option7,  Option8,  Option9,  Check3,  Check4,
                                Check5, Command1, Command2, Command3, Combo3,  Combo4,
                                Combo5, Option1,  Option2,  Option3,  Command6};
    for (std::size_t i = 1; i < std::size(keyboardOrder); ++i)
        setTabOrder(keyboardOrder[i - 1], keyboardOrder[i]);
    Check1->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);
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
    for (int i = 0; i < 7; ++i)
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
    app::endProgram();
}

void Form1::Command1_Click() {
    app::showActive(app::timerWindow());
    hide();
}

// ---- the score-sheet reset

void Form1::Command2_Click() {
    ResetScoreSheet();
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
    refillRack();
}

// ---- the scoring rules and the reveal

void Form1::Command3_Click() {
    Image7->hide();
    ScoreSheet sheet;
    sheet.option1 = Option1->isChecked();
    sheet.option2 = Option2->isChecked();
    sheet.check1 = Check1->checkState() == Qt::Checked;
    sheet.combo1 = Combo1->currentText();
    sheet.beamIndex = beamIndex;
    sheet.option4 = Option4->isChecked();
    sheet.option5 = Option5->isChecked();
    sheet.check2 = Check2->checkState() == Qt::Checked;
    sheet.combo2 = Combo2->currentText();
    sheet.check3 = Check3->checkState() == Qt::Checked;
    sheet.option7 = Option7->isChecked();
    sheet.option8 = Option8->isChecked();
    sheet.combo3 = Combo3->currentText();
    sheet.combo4 = Combo4->currentText();
    sheet.check4 = Check4->checkState() == Qt::Checked;
    sheet.check5 = Check5->checkState() == Qt::Checked;
    sheet.combo5 = Combo5->currentText();
    sheet.leftBallCount = leftBallCount;
    sheet.rightBallCount = rightBallCount;
    sheet.centreBallColour = centreBallColour;
    sheet.leftSideColour = colours::background(Label1);
    // The total is stored only once every rule has succeeded, so a failed calculation
    // never leaves a partial sum for a running reveal to show.
    score = scoreOf(sheet);
    revealTicks = 0;
    Label4->setText(QStringLiteral("You Get..."));
    Timer2->start();
}

void Form1::Timer2_Timer() {
    if (revealTicks == 0)
        Timer1->start();
    if (revealTicks == 2) {
        Timer1->stop();
        Label4->setText(QString::number(score) + QStringLiteral("Points"));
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

void Form1::steerBeam(int button, float x, float y) {
    if (const std::optional<int> position = beam::positionFor(button, x, y)) {
        beamIndex = static_cast<int16::Value>(*position);
        showFrame(beamIndex);
    }
}

void Form1::showFrame(int frame) {
    Image2->setPicture(Image4[frame]->picture());
    Image2->setAccessibleName(QStringLiteral("Beam position %1").arg(frame));
}

// ---- the ball rack

bool Form1::leftSideIsBlue() const {
    return colours::background(Label1) == colours::LightBlue;
}

void Form1::showBall(int ball, int colour) {
    Image5[ball]->setPicture(Image6[colour]->picture());
}

void Form1::Image5_Click(int index) {
    if (index == 0) {
        centreBallColour =
            centreBallColour == Blue ? int16::Value{Empty} : int16::subtract(centreBallColour, 1);
        showBall(0, centreBallColour);
    }
    const bool empty = Image5[index]->showsPictureOf(Image6[Empty]);
    if (index >= 1 && index <= 3)
        leftBallCount = empty ? int16::add(leftBallCount, 1) : int16::subtract(leftBallCount, 1);
    if (index >= 4 && index <= 6)
        rightBallCount = empty ? int16::add(rightBallCount, 1) : int16::subtract(rightBallCount, 1);

    // The rack of the centre ball's colour holds two balls at most.
    int16::Value *limited = nullptr;
    if (centreBallColour == Blue)
        limited = leftSideIsBlue() ? &leftBallCount : &rightBallCount;
    else if (centreBallColour == Red)
        limited =
            colours::background(Label1) == colours::LightRed ? &leftBallCount : &rightBallCount;
    if (limited && *limited >= 3)
        *limited = 2;

    redrawRack(4, rightBallCount, Label2);
    redrawRack(1, leftBallCount, Label1);
    describeBalls();
}

void Form1::redrawRack(int firstBall, int count, const Label *sideLabel) {
    const int filled = colours::background(sideLabel) == colours::LightBlue ? Blue : Red;
    for (int slot = 1; slot <= 3; ++slot)
        showBall(firstBall + slot - 1, slot <= count ? filled : Empty);
}

void Form1::Command6_Click() {
    if (leftSideIsBlue()) {
        colours::setBackground(Label2, colours::LightBlue);
        colours::setBackground(Label1, colours::LightRed);
    } else {
        colours::setBackground(Label2, colours::LightRed);
        colours::setBackground(Label1, colours::LightBlue);
    }
    refillRack();
}

// Yellow centre ball and both racks full in their sides' colours; the sides stay as they are.
void Form1::refillRack() {
    centreBallColour = Yellow;
    showBall(0, Yellow);
    for (int i = 0; i < 3; ++i) {
        const bool blueLeft = leftSideIsBlue();
        showBall(1 + i, blueLeft ? Blue : Red);
        showBall(4 + i, blueLeft ? Red : Blue);
    }
    leftBallCount = 3;
    rightBallCount = 3;
    describeBalls();
}

void Form1::describeBalls() {
    const auto name = [this](int ball) {
        for (int c = 0; c < 4; ++c)
            if (Image5[ball]->showsPictureOf(Image6[c]))
                return QLatin1String(BallColourNames[c]);
        return QLatin1String("empty");
    };
    Image5[0]->setAccessibleName(QStringLiteral("Centre ball: %1").arg(name(0)));
    for (int slot = 1; slot <= 3; ++slot) {
        Image5[slot]->setAccessibleName(
            QStringLiteral("L rack, slot %1: %2").arg(slot).arg(name(slot)));
        Image5[3 + slot]->setAccessibleName(
            QStringLiteral("R rack, slot %1: %2").arg(slot).arg(name(3 + slot)));
    }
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
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(),
                    QStringLiteral("Facebook webside was copy to your Clipboard.Use Ctrl+C to copy "
                                   "to your Internet Explorer"),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("linkMessage"));
    box.exec();
}
