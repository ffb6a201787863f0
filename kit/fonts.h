// The fonts of the two windows.
#pragma once

#include <QFont>

namespace fonts {

// Starts reading the system's font configuration (its rules and its list of fonts) on a thread
// of its own, for a program that is about to connect to the display: the two take about as long,
// and the first font the windows ask for no longer waits for both, one after the other.
// Reading it twice at once would be safe, only slower, so the first use of a font should wait.
void startReadingConfiguration();

// Waits for the reading started above, if it was started and has not been waited for.
void waitForConfiguration();

// The Song-style face the layout names for its larger captions; where it is missing,
// a Song face from the system stands in (AR PL UMing on Debian).
QFont song(qreal points, QFont::Weight weight = QFont::Normal);

// The windows' own font, for controls that name none: small enough that the option
// captions that wrap to three lines still fit their 33-pixel rows.
QFont windowDefault();

} // namespace fonts
