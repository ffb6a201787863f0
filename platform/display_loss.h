// Saying that the display went away when a library of the desktop's, not Qt, finds it out.
#pragma once

namespace displayLoss {

// When the X server goes away, Qt says so in one sentence on standard error and ends the
// program with status 1. On a GNOME desktop Qt draws with GNOME's toolkit theme, whose own
// connection to the X server often finds the loss first and ends the program at once, without
// a word. Called once the application object exists (the theme has connected by then), this
// has that connection say Qt's sentence too, and end the program as Qt does.
void sayWhenLost();

} // namespace displayLoss
