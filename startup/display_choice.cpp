// Which display the program opens, and the sentence when none opens.
#include "startup/display_choice.h"

#include <QStringList>

namespace startup {
namespace {

const QString X11 = QStringLiteral("xcb");
const QString Wayland = QStringLiteral("wayland");

// A session counts as Wayland when either WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland";
// one of the two is enough.
bool waylandSession(const DisplayEnvironment &environment) {
    return !environment.waylandDisplay.isEmpty() ||
           environment.sessionType == QStringLiteral("wayland");
}

// A platform's plug-in name, without its arguments ("xcb" of "xcb:argument").
QString pluginOf(const QString &platform) {
    // section(':', 0, 0) keeps the text before the first colon, and trimmed() drops blanks around
    // a ';'-separated entry, so " xcb:foo" gives "xcb".
    return platform.section(QLatin1Char(':'), 0, 0).trimmed();
}

} // namespace

DisplayEnvironment DisplayEnvironment::current() {
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY"), qEnvironmentVariable("XDG_SESSION_TYPE")};
}

QString chosenPlatforms(const DisplayEnvironment &environment) {
    // X11 goes first only when the user set no QT_QPA_PLATFORM, DISPLAY names an X server and the
    // session is Wayland; in every other case Qt's own order stands.
    if (!environment.platforms.isEmpty() || environment.x11Display.isEmpty() ||
        !waylandSession(environment))
        return {};
    // With DISPLAY ":0" and WAYLAND_DISPLAY "wayland-0", the result is "xcb;wayland".
    return X11 + QLatin1Char(';') + Wayland;
}

QString triedPlatforms(const DisplayEnvironment &environment) {
    if (!environment.platforms.isEmpty())
        return environment.platforms;
    if (const QString chosen = chosenPlatforms(environment); !chosen.isEmpty())
        return chosen;
    // An X11-only session gives just "xcb".
    return waylandSession(environment) ? Wayland + QLatin1Char(';') + X11 : X11;
}

QString unopenedDisplay(const QString &program, const DisplayEnvironment &environment) {
    const QString platforms = triedPlatforms(environment);
    QStringList displays;
    // Skipping empty parts lets a trailing or doubled ';' pass without naming an empty platform.
    for (const QString &platform : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString plugin = pluginOf(platform);
        QString display;
        // A prefix match, so plug-in names that begin with "wayland" and go on are also named as
        // the Wayland display.
        if (plugin.startsWith(Wayland)) {
            display = QStringLiteral("the Wayland display \"%1\"")
                          .arg(environment.waylandDisplay.isEmpty() ? QStringLiteral("wayland-0")
                                                                    : environment.waylandDisplay);
        } else if (plugin == X11) {
            // Without DISPLAY there is no X display to name.
            if (environment.x11Display.isEmpty())
                continue;
            display = QStringLiteral("the X display \"%1\"").arg(environment.x11Display);
        } else {
            // Any other plug-in ends the loop at once: the sentence names the whole platform list
            // as given, not any display.
            return QStringLiteral("%1 cannot open a window on the Qt platform \"%2\".\n")
                .arg(program, platforms);
        }
        // Duplicates are dropped, so "xcb;xcb" names one X display.
        if (!displays.contains(display))
            displays << display;
    }
    // Empty only when every tried platform was X11 and DISPLAY is unset.
    if (displays.isEmpty())
        return QStringLiteral("%1 needs a graphical display (set DISPLAY, or run it under "
                              "xvfb-run).\n")
            .arg(program);
    return QStringLiteral("%1 cannot open %2.\n")
        .arg(program, displays.join(QStringLiteral(" or ")));
}

bool fellBack(const DisplayEnvironment &environment, const QString &opened) {
    const QStringList tried =
        triedPlatforms(environment).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Plug-in names are compared, so "xcb:arg" tried first and "xcb" opened is no fallback; an
    // empty list is never one.
    return !tried.isEmpty() && pluginOf(tried.first()) != opened;
}

QString compositorPlaces(const QString &program, const DisplayEnvironment &environment,
                         const QString &opened) {
    if (!opened.startsWith(Wayland))
        return {};
    // A platform the user named always gets the sentence; otherwise only a fallback onto Wayland
    // does.
    if (environment.platforms.isEmpty() && !fellBack(environment, opened))
        return {};
    return QStringLiteral("%1: on Wayland the compositor decides where each window goes; the "
                          "windows may not come back where you left them.\n")
        .arg(program);
}

} // namespace startup
