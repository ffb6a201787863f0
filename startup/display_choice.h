// Which display the program opens: the Qt platforms tried, in order, and the one sentence that
// names what could not be opened.
#pragma once

#include <QString>

namespace startup {

// What the session tells a program about its displays.
struct DisplayEnvironment {
    QString platforms;      // QT_QPA_PLATFORM: the user's own choice, ';'-separated
    QString x11Display;     // DISPLAY
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString sessionType;    // XDG_SESSION_TYPE

    static DisplayEnvironment current();
};

// The platforms the program asks Qt to try, or empty where Qt's own order stands. In a Wayland
// session that also offers X11 (as GNOME's and Plasma's do, through Xwayland), the windows go
// through X11 first: there the window manager keeps each window where the user left it and
// draws its own title bar without a maximise button, and a Wayland client can place no window.
// Wayland stays the second choice, for a session whose X server does not answer. A
// QT_QPA_PLATFORM the user set is always left as it is.
QString chosenPlatforms(const DisplayEnvironment &environment);

// The platforms Qt tries, in order: the program's choice, else the user's, else Qt's own
// (Wayland when the session names one, then X11).
QString triedPlatforms(const DisplayEnvironment &environment);

// The sentence (one line, ending in a newline) that replaces Qt's report when none of the tried
// platforms opened: every display tried, in the order tried.
QString unopenedDisplay(const QString &program, const DisplayEnvironment &environment);

// Whether the display opened on `opened` (Qt's platform name) is not the first one tried: the
// ones before it could not be opened, which is no news to the user.
bool fellBack(const DisplayEnvironment &environment, const QString &opened);

// The sentence (one line, ending in a newline) the program prints once its windows open on
// `opened`, or nothing: on Wayland, when the user named it or X11 could not be opened, the
// compositor decides where the windows go, which a user who expected them to keep their places
// should know. In a session that offers Wayland alone, that is how every program's windows go,
// and nothing is printed.
QString compositorPlaces(const QString &program, const DisplayEnvironment &environment,
                         const QString &opened);

} // namespace startup
