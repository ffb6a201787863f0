// What the desktop announces on the display's root window, where the display has one (X11).
#pragma once

#include <QByteArray>

namespace rootWindow {

// The accessibility bus the desktop announces on the first screen's root window, if any: its
// address, or nothing where none is announced or the program is not on an X server. Call once
// the display is open.
QByteArray announcedAccessibilityBus();

} // namespace rootWindow
