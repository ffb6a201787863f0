// The buses that Qt's screen-reader bridge connects to, checked before the bridge waits on them.
#pragma once

#include <QString>

namespace screenReaderBus {

// Qt connects its screen-reader bridge the first time a window tells screen readers anything,
// and waits for the buses on the user-interface thread: the session bus, the accessibility bus
// launcher on it, and the accessibility bus whose address the launcher gives (or that
// AT_SPI_BUS_ADDRESS names), 25 seconds a call or without end. This starts asking those same
// buses, on a thread of its own and with short waits, for what the bridge will ask: the login,
// a first call and its reply, on a second connection too, and the launcher's answers. Call it
// before the application object.
void startCheck();

// Under X11 the bridge also connects to the accessibility bus that the desktop announces on
// the root window: once the display is open, this adds that bus to the check.
void checkAnnouncedBus();

// Before the first window: waits for the check, at most until its deadline (under a second
// from startCheck()). When a bus failed to answer, or the check ran long, the bridge is left
// out for this run: it gets closed connections in place of the buses, and the program runs
// without screen readers. Returns the sentence that says so, without the program's name, or
// nothing when the bridge goes on as usual.
QString leaveOutUnlessAnswered();

} // namespace screenReaderBus
