// The calculator window: the score sheet, its beam dial and ball rack, and the total display.
#pragma once

#include "calculator/ball_rack.h"
#include "calculator/score_sheet.h"
#include "calculator/scoring.h"
#include "core/int16.h"
#include "kit/picture.h"

#include <QWidget>
#include <array>

class Button;
class CheckBox;
class KeyboardStop;
class Label;
class OptionButton;
class PictureBox;
class QComboBox;
class QTimer;

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);

    // The address of the maker's page, shown by the link label and put on the clipboard.
    static const QString PageAddress;

    // A sheet scored earlier, set in every input as the user would have set it: the options,
    // ticks and counts, the beam, the balls and the sides' colours. Calculate then scores it.
    void showSheet(const ScoreSheet &sheet);

signals:
    // "Timer": the timer window is to be shown; this window hides itself.
    void timerRequested();
    // The window is closing: the program ends.
    void unloaded();
    // "Calculate" has succeeded: the sheet as it was read and its total, which the reveal now
    // shows. `restartedReveal` tells that a reveal still running had not shown its total yet
    // and now ends with this one instead.
    void totalCalculated(const ScoreSheet &sheet, const Breakdown &points, bool restartedReveal);

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void Form_Load();
    void Form_Unload();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command6_Click();
    void Image2_MouseDown(int button, float x, float y);
    void Image2_MouseMove(int button, float x, float y);
    void Image2_KeyDown(int key);
    void Image5_Click(int index);
    void Timer1_Timer();
    void Timer2_Timer();
    void Label5_Click();

private:
    // Building the window, back to front.
    void createMissionPictures();
    void createLabels();
    void createCellOutlines();
    void createDialAndRack();
    void createPictureStores();
    void createInputs();
    void setKeyboardOrder();
    void createKeyboardStops();
    void describeForScreenReaders();
    void createTimers();
    void connectHandlers();

    void ResetScoreSheet();
    ScoreSheet readSheet() const;
    void steerBeam(int button, float x, float y);
    void moveBeam(int position);
    const Picture &beamFrame(int f);
    void showFrame(int frame);
    void showRack(const rack::BallRack &next);
    void sayBallsChanged(const rack::BallRack &before, int clicked);
    void showSideColours();

    // Window state. The rack holds centreBallColour, leftBallCount, rightBallCount and which
    // side is blue, which the side labels' backgrounds show.
    int16::Value beamIndex = 0;
    rack::BallRack ballRack;
    int16::Value score = 0;
    int16::Value revealTicks = 0;
    // The dial's scale without a beam, under every frame.
    Picture dialScale;

    // Controls, named as in the layout; control arrays are indexed as designed, so slots
    // that the design leaves out (Image1(9), Label3(1), ...) stay empty.
    std::array<PictureBox *, 17> Image1{};
    QWidget *Frame1 = nullptr;
    QWidget *Frame2 = nullptr;
    QWidget *Frame3 = nullptr;
    OptionButton *Option1 = nullptr;
    OptionButton *Option2 = nullptr;
    OptionButton *Option3 = nullptr;
    OptionButton *Option4 = nullptr;
    OptionButton *Option5 = nullptr;
    OptionButton *Option6 = nullptr;
    OptionButton *Option7 = nullptr;
    OptionButton *Option8 = nullptr;
    OptionButton *Option9 = nullptr;
    CheckBox *Check1 = nullptr;
    CheckBox *Check2 = nullptr;
    CheckBox *Check3 = nullptr;
    CheckBox *Check4 = nullptr;
    CheckBox *Check5 = nullptr;
    QComboBox *Combo1 = nullptr;
    QComboBox *Combo2 = nullptr;
    QComboBox *Combo3 = nullptr;
    QComboBox *Combo4 = nullptr;
    QComboBox *Combo5 = nullptr;
    std::array<Label *, 9> Label3{};
    std::array<Label *, 1> Label7{};
    Label *Label1 = nullptr;
    Label *Label2 = nullptr;
    Label *Label4 = nullptr;
    Label *Label5 = nullptr;
    Label *Label6 = nullptr;
    PictureBox *Image2 = nullptr;
    PictureBox *Image3 = nullptr;
    PictureBox *Image7 = nullptr;
    std::array<PictureBox *, 49> Image4{};
    std::array<PictureBox *, 7> Image5{};
    std::array<PictureBox *, 4> Image6{};
    Button *Command1 = nullptr;
    Button *Command2 = nullptr;
    Button *Command3 = nullptr;
    Button *Command6 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    // The dial as the keyboard and screen readers reach it.
    KeyboardStop *dialStop = nullptr;

    friend struct Form1Inspector;
};
