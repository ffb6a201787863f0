// The bus that Qt's screen-reader bridge connects to, checked before the bridge waits on it.
#pragma once

namespace screenReaderBus {

// Qt connects its screen-reader bridge the first time a window tells screen readers anything,
// and waits for the bus on the user-interface thread, with no end should the bus accept the
// connection and never answer. This asks that bus (the accessibility bus that
// AT_SPI_BUS_ADDRESS names, else the session bus) for the first words of a connection, waiting
// at most a second. When no answer comes, the bridge is left out: the environment then names
// no bus that Qt would connect it to, and the program runs without it, saying nothing. Runs
// before the application object and any thread exists.
void leaveOutIfSilent();

// Under X11 the bridge also connects, as soon as it starts, to the accessibility bus that the
// desktop announces on the root window. This asks that one too, once the display is open and
// before any window exists; when it does not answer within a second, the bridge gets a
// connection that is already closed in its place, and runs without screen readers.
void leaveOutIfAnnouncedBusSilent();

} // namespace screenReaderBus
