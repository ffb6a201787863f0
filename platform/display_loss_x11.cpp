// Saying that the X server went away when a theme's own X connection finds it out first.
#include "platform/display_loss.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace displayLoss {
namespace {

// Xlib's handler of a broken connection, and the call that sets it (X11/Xlib.h).
using IOErrorHandler = int (*)(void *display);
using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler handler);

// Qt's own sentence for the broken connection, so that the user reads the same whichever
// connection found it; then the end Qt gives the program.
int lost(void *) {
    std::fputs("The X11 connection broke (error 1). Did the X11 server die?\n", stderr);
    std::exit(EXIT_FAILURE);
}

} // namespace

void sayWhenLost() {
    // Qt and the program talk to the X server through xcb; Xlib is in the process only when a
    // theme (GNOME's toolkit) brought it, and its handler set then is the one to replace. It
    // is looked up rather than linked, so that the program never loads Xlib for nothing.
    if (const auto set =
            reinterpret_cast<SetIOErrorHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler")))
        set(&lost);
}

} // namespace displayLoss
