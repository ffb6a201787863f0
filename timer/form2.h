// The timer window: the seven-segment match clock, the pre-start count and the sound cues.
#pragma once

#include "core/int16.h"
#include "platform/cue_player.h"
#include "timer/countdown.h"

#include <QByteArray>
#include <QWidget>
#include <array>

class Button;
class PictureBox;
class QLabel;
class QTimer;

class Form2 : public QWidget {
    Q_OBJECT
public:
    explicit Form2(QWidget *parent = nullptr);

    // What the clock shows now, read from its boxes.
    countdown::ClockView clockView() const;

signals:
    // A cue has been handed to the player (whether or not a device can play it).
    void cueStarted(int id);
    // "Points Calculator": the calculator window is to be shown; this window hides itself.
    void calculatorRequested();
    // The window is closing: the program ends.
    void unloaded();
    // A handler has run that may have changed what the clock shows.
    void clockChanged();
    // A double-click on the clock: the projector clock is to be shown.
    void projectorRequested();
    // "START!" began a pre-start count; the count ended and the match clock started; the
    // match clock reached 0:00.
    void countStarted();
    void matchStarted();
    void matchEnded();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void Form_Load();
    void Form_Unload();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Timer1_Timer();
    void Timer2_Timer();

private:
    void createClockReading();
    void createClockBoxes();
    void createButtons();
    void createPictureStores();
    void createTimers();
    void connectHandlers();
    void ShowTime(int s, int c);
    void ShowPreStartDigit(int n);
    void ResetClock();
    void PlayCue(int id);
    void showDigit(PictureBox *box, int storeIndex, const char *role);
    void showDigit(PictureBox *box, int storeIndex);
    void showColon(int colourSet);
    void readClock(const QString &text);

    // Window state.
    int16::Value preStartCount = 0;
    int16::Value secondsLeft = 0;
    QByteArray soundBuffer;
    CuePlayer player;

    PictureBox *Image1 = nullptr;
    PictureBox *Image2 = nullptr;
    PictureBox *Image3 = nullptr;
    PictureBox *Image4 = nullptr;
    PictureBox *Image7 = nullptr;
    std::array<PictureBox *, 30> Image5{};
    std::array<PictureBox *, 3> Image6{};
    Button *Command1 = nullptr;
    Button *Command2 = nullptr;
    Button *Command3 = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    // What screen readers read for the whole clock, in place of its digit boxes.
    QLabel *clockReading = nullptr;

    // The window tests read this state; the end-to-end probe starts a match near its end.
    friend struct Form2Inspector;
    friend struct Form2Probe;
};
