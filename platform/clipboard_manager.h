// Handing what the program holds on the clipboard to the desktop's clipboard manager as the
// program ends, where the program does it itself (X11).
#pragma once

namespace clipboardManager {

// Call after the event loop, once the program is known to hold the clipboard or the primary
// selection. On X11 this offers the clipboard's contents to the desktop's clipboard manager, if
// there is one, runs the event loop (which hands the manager what it asks for) until the
// manager is done or waitMs has passed, and then lets go of whatever the program still holds,
// the primary selection too, so that Qt has nothing left to offer. Elsewhere it does nothing.
void handOver(int waitMs);

} // namespace clipboardManager
