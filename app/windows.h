// The program's two windows: created on first use, switched between, and the end of the program.
#pragma once

#include <memory>

class Form1;
class Form2;
class ProjectorClock;
class QKeySequence;
class QString;
class QWidget;
namespace practice {
class PracticeLog;
}

namespace app {

// Creates the calculator window (its load handler runs) and shows it.
void startProgram();

// The calculator window, created on first use.
Form1 &calculatorWindow();
// The timer window, created (and its load handler run) on first use, once per run.
Form2 &timerWindow();
// The timer window if it has been created, else null.
Form2 *existingTimerWindow();

// The projector clock, created on first use; it mirrors the timer window's clock (a red 2:30
// before the timer window exists).
ProjectorClock &projectorWindow();
ProjectorClock *existingProjectorWindow();
// Shows the projector clock: full screen on a screen the timer window is not on when there is
// more than one, else in a window beside the calculator.
void openProjector();

// Keeps the practice log open from now on: every Calculate that succeeds is recorded in it,
// with the match it followed; its window is shown beside the calculator.
void openPracticeLog(std::unique_ptr<practice::PracticeLog> log);
// The open practice log, or null.
practice::PracticeLog *practiceLog();
// Shows the practice log's window again, raised and active, wherever it was closed or
// minimised; nothing without the log.
void showPracticeLogWindow();
// The key that does so in the calculator and timer windows while the log is open (Ctrl+L: no
// text field of theirs has a use for it).
QKeySequence practiceLogKey();
// The log was asked for but cannot be used: the sentence goes to standard error and into a
// message box over the calculator, and the program goes on without the log.
void tellPracticeLogUnavailable(const QString &sentence);

// Shows a window modeless and makes it the active window.
void showActive(QWidget &window);

// Ends the program at once: every timer of both windows stops, both windows disappear,
// no further handler runs, and the event loop returns.
void endProgram();

// Destroys the windows, so a fresh pair can be built (the tests start each case so).
void destroyWindows();

} // namespace app
