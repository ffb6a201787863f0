// Which display the program opens in each kind of session, and the sentence that names what
// could not be opened.
#include "startup/display_choice.h"

#include <QTest>

using startup::DisplayEnvironment;

// Table-driven checks of the startup display choice. Each data function lists environments as four
// strings: the Qt platform the user set, the X display, the Wayland socket name and the session
// type. Its test builds a DisplayEnvironment from them in that order and compares what the startup
// functions return.
class DisplayChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void platforms_data();
    void platforms();
    void unopenedDisplay_data();
    void unopenedDisplay();
    void compositorPlaces_data();
    void compositorPlaces();
};

// Each row pairs an environment with two expectations. The first, chosen, is the platform list the
// program picks itself, and is empty where the choice is left to the user's setting or to Qt. The
// second, tried, is the order the platforms are attempted in.
void DisplayChoiceTest::platforms_data() {
    QTest::addColumn<QString>("qpaPlatform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("tried");
    // GNOME and Plasma on Wayland set all three; Xwayland first, Wayland if it fails.
    QTest::newRow("GNOME on Wayland") << ""
                                      << ":0"
                                      << "wayland-0"
                                      << "wayland"
                                      << "xcb;wayland"
                                      << "xcb;wayland";
    // Either Wayland hint is enough, alongside an X display, for the program to pick X first. This
    // row has a socket name with no session type, and the next has a session type with no socket.
    QTest::newRow("Wayland display without a session type") << ""
                                                            << ":1"
                                                            << "wayland-1"
                                                            << ""
                                                            << "xcb;wayland"
                                                            << "xcb;wayland";
    QTest::newRow("Wayland session type without a socket name") << ""
                                                                << ":0"
                                                                << ""
                                                                << "wayland"
                                                                << "xcb;wayland"
                                                                << "xcb;wayland";
    // A session without Xwayland: Qt's own order, Wayland.
    QTest::newRow("Wayland alone") << ""
                                   << ""
                                   << "wayland-0"
                                   << "wayland"
                                   << ""
                                   << "wayland;xcb";
    // With no Wayland hint the program picks nothing and only X is tried. The same holds when
    // nothing at all is set.
    QTest::newRow("X11 session") << ""
                                 << ":0"
                                 << ""
                                 << "x11"
                                 << ""
                                 << "xcb";
    QTest::newRow("no display") << ""
                                << ""
                                << ""
                                << ""
                                << ""
                                << "xcb";
    // What the user set is what Qt tries, exactly.
    QTest::newRow("user asks for Wayland") << "wayland"
                                           << ":0"
                                           << "wayland-0"
                                           << "wayland"
                                           << ""
                                           << "wayland";
    QTest::newRow("user asks for X11") << "xcb"
                                       << ":0"
                                       << "wayland-0"
                                       << "wayland"
                                       << ""
                                       << "xcb";
    // A user's list is passed through unchanged, variant names included, and the program adds no
    // choice of its own.
    QTest::newRow("user's list") << "wayland-egl;xcb"
                                 << ":0"
                                 << "wayland-0"
                                 << "wayland"
                                 << ""
                                 << "wayland-egl;xcb";
}

// Both functions read the same environment, so a row can have an empty chosen list and a non-empty
// tried list: the program picks nothing, yet Qt still has an order to follow.
void DisplayChoiceTest::platforms() {
    QFETCH(QString, qpaPlatform);
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    QFETCH(QString, chosen);
    QFETCH(QString, tried);
    const DisplayEnvironment environment{qpaPlatform, display, waylandDisplay, sessionType};
    QCOMPARE(startup::chosenPlatforms(environment), chosen);
    QCOMPARE(startup::triedPlatforms(environment), tried);
}

// Each row gives the sentence unopenedDisplay builds for the program name prog when no window
// could be opened. It is one line ending in a newline, and it names the displays the tried list
// reaches.
void DisplayChoiceTest::unopenedDisplay_data() {
    QTest::addColumn<QString>("qpaPlatform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("X display") << "xcb"
                               << ":987"
                               << ""
                               << ""
                               << "prog cannot open the X display \":987\".\n";
    QTest::newRow("Wayland display") << "wayland"
                                     << ""
                                     << "wayland-987"
                                     << ""
                                     << "prog cannot open the Wayland display \"wayland-987\".\n";
    // With no Wayland socket name set, the sentence names wayland-0.
    QTest::newRow("Wayland display by its default name")
        << "wayland"
        << ""
        << ""
        << ""
        << "prog cannot open the Wayland display \"wayland-0\".\n";
    // Both tried, in the order tried.
    QTest::newRow("both, in a GNOME session")
        << ""
        << ":987"
        << "wayland-987"
        << "wayland"
        << "prog cannot open the X display \":987\" or the Wayland display \"wayland-987\".\n";
    // The sentence follows the tried order. The user's wayland;xcb puts Wayland first, while the
    // program's own pick in the row above puts X first.
    QTest::newRow("both, as the user listed them")
        << "wayland;xcb"
        << ":987"
        << "wayland-987"
        << ""
        << "prog cannot open the Wayland display \"wayland-987\" or the X display \":987\".\n";
    // Whatever follows a colon in a platform entry is not part of its name, so wayland:argument
    // still counts as the Wayland display.
    QTest::newRow("both, with a platform argument")
        << "wayland:argument;xcb"
        << ":987"
        << "wayland-987"
        << ""
        << "prog cannot open the Wayland display \"wayland-987\" or the X display \":987\".\n";
    QTest::newRow("Wayland session without X")
        << ""
        << ""
        << "wayland-987"
        << "wayland"
        << "prog cannot open the Wayland display \"wayland-987\".\n";
    // With nothing set there is no display to name, so the sentence says what is needed instead.
    QTest::newRow("no display at all")
        << ""
        << ""
        << ""
        << ""
        << "prog needs a graphical display (set DISPLAY, or run it under xvfb-run).\n";
    // A platform that is neither X nor Wayland is named as the Qt platform the user gave, not as a
    // display.
    QTest::newRow("unknown platform")
        << "nosuchplatform"
        << ":0"
        << ""
        << ""
        << "prog cannot open a window on the Qt platform \"nosuchplatform\".\n";
}

void DisplayChoiceTest::unopenedDisplay() {
    QFETCH(QString, qpaPlatform);
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    QFETCH(QString, sentence);
    const DisplayEnvironment environment{qpaPlatform, display, waylandDisplay, sessionType};
    QCOMPARE(startup::unopenedDisplay(QStringLiteral("prog"), environment), sentence);
}

// The Wayland socket is fixed in the test function, so rows vary only the platform setting, the X
// display, the session type and the platform that opened. The fellBack column says whether that
// platform came after another in the tried list, and said says whether a line about the compositor
// is expected.
void DisplayChoiceTest::compositorPlaces_data() {
    QTest::addColumn<QString>("qpaPlatform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("fellBack");
    QTest::addColumn<bool>("said");
    // The user named Wayland: the compositor places the windows, and the user is told.
    QTest::newRow("user's Wayland") << "wayland"
                                    << ":0"
                                    << "wayland"
                                    << "wayland" << false << true;
    QTest::newRow("user's Wayland with arguments") << "wayland:argument"
                                                   << ":0"
                                                   << "wayland"
                                                   << "wayland" << false << true;
    // The user's own list counts too: when xcb;wayland ends up opening Wayland, that is a
    // fall-back, and the user is told just as when they named Wayland.
    QTest::newRow("user's Wayland after X11") << "xcb;wayland"
                                              << ":0"
                                              << "wayland"
                                              << "wayland" << true << true;
    // The program's X11 first could not be opened: Wayland, and the user is told.
    QTest::newRow("X11 failed, Wayland") << ""
                                         << ":0"
                                         << "wayland"
                                         << "wayland" << true << true;
    // Wayland is all the session offers: nothing to tell.
    QTest::newRow("Wayland-only session") << ""
                                          << ""
                                          << "wayland"
                                          << "wayland" << false << false;
    // Opening X is neither a fall-back nor worth a line, whether the program picked it or the user
    // named it.
    QTest::newRow("X11 opened") << ""
                                << ":0"
                                << "wayland"
                                << "xcb" << false << false;
    QTest::newRow("user's X11") << "xcb"
                                << ":0"
                                << "wayland"
                                << "xcb" << false << false;
    QTest::newRow("X11 session") << ""
                                 << ":0"
                                 << "x11"
                                 << "xcb" << false << false;
}

// fellBack is checked for every row, but the sentence is checked only for rows that expect one.
void DisplayChoiceTest::compositorPlaces() {
    QFETCH(QString, qpaPlatform);
    QFETCH(QString, display);
    QFETCH(QString, sessionType);
    QFETCH(QString, opened);
    QFETCH(bool, fellBack);
    QFETCH(bool, said);
    const DisplayEnvironment environment{qpaPlatform, display, QStringLiteral("wayland-0"),
                                         sessionType};
    QCOMPARE(startup::fellBack(environment, opened), fellBack);
    const QString sentence = startup::compositorPlaces(QStringLiteral("prog"), environment, opened);
    // A null QString compares equal to an empty one, so either passes here; any text at all fails
    // the row.
    if (!said) {
        QCOMPARE(sentence, QString());
        return;
    }
    // One line, the program's, saying who places the windows.
    QVERIFY(sentence.startsWith(QStringLiteral("prog: ")));
    QVERIFY(sentence.contains(QStringLiteral("compositor")));
    QCOMPARE(sentence.count(QLatin1Char('\n')), 1);
    QVERIFY(sentence.endsWith(QLatin1Char('\n')));
}

// The display choice functions work on strings alone, so no GUI application is needed for these
// tests.
QTEST_GUILESS_MAIN(DisplayChoiceTest)
#include "tst_display_choice.moc"
