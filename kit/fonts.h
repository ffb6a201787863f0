// The fonts of the two windows.
#pragma once

#include <QFont>

namespace fonts {

// Starts reading the system's font configuration (its rules and its list of fonts) on a thread
// of its own, for a program that is about to connect to the display, which takes as long or
// longer: the first font the windows ask for then finds it read, or waits for the rest.
void startReadingConfiguration();
// Returns once that reading is done: before a program ends without opening a window, so that
// the reading is not cut off half way.
void waitForConfiguration();

// The Song-style face the layout names for its larger captions; where it is missing,
// a Song face from the system stands in (AR PL UMing on Debian).
QFont song(qreal points, QFont::Weight weight = QFont::Normal);

// The windows' own font, for controls that name none: small enough that the option
// captions that wrap to three lines still fit their 33-pixel rows.
QFont windowDefault();

} // namespace fonts
