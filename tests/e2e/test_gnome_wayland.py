"""On GNOME's Wayland desktop (its compositor, mutter, nested in a private Xvfb with its own
Xwayland), started with the environment a GNOME session sets and no QT_QPA_PLATFORM: the
windows come through Xwayland, with GNOME's own title bars. Each window is moved by its title
bar, as a user would, and must come back where it was left, switch after switch; the timer first
opens where the calculator stood. Places are read from the X server's window list and checked
against screenshots of the Xvfb screen the compositor draws into. With the user's own
QT_QPA_PLATFORM=wayland, Qt's title bar's maximise button leaves the calculator as it was."""

import glob
import json
import os
import re
import subprocess
import sys
import time

from e2e_fixture import (CALCULATOR_TITLE, CALCULATOR_TO_TIMER, TIMER_TITLE, TIMER_TO_CALCULATOR,
                         SessionTestCase, centre_px, program_path, run_tests, wait_for)

SOCKET = "wayland-orvex-gnome"
# How long GNOME's compositor may take to place, paint and show a window: it draws in software,
# and on a busy two-core machine once took more than 5 s to show a window moved by its title bar.
SHOWN = 20


class Compositor:
    """mutter --nested --wayland in the session's Xvfb, with a D-Bus session bus of its own."""

    def __init__(self, session):
        self.session = session
        bus = session._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        address = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        self.log_path = os.path.join(session.tmp, "mutter.log")
        log = open(self.log_path, "w")
        env = dict(session.env, MUTTER_DEBUG_DUMMY_MODE_SPECS="%dx%d" % (1280, 1024),
                   DBUS_SESSION_BUS_ADDRESS=address)
        self.process = session._spawn(
            ["mutter", "--nested", "--wayland", "--wayland-display=" + SOCKET, "--sm-disable"],
            env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.x_display = wait_for(self._x_display, 30, 0.1, "mutter's Xwayland display")
        wait_for(lambda: os.path.exists(os.path.join(session.runtime_dir, SOCKET)), 10, 0.1,
                 "mutter's Wayland socket")
        self.xauthority = wait_for(
            lambda: (glob.glob(os.path.join(session.runtime_dir, ".mutter-Xwaylandauth.*"))
                     or [None])[0], 10, 0.1, "Xwayland's authority file")
        self.env = dict(session.env, DISPLAY=self.x_display, XAUTHORITY=self.xauthority)

    def close(self):
        """Ends mutter alone first: it then ends its Xwayland and removes the X display's
        socket and lock file, which it leaves behind when both are ended at once."""
        if self.process.poll() is None:
            self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def _x_display(self):
        with open(self.log_path) as log:
            match = re.search(r"Using public X11 display (:\d+)", log.read())
        return match and match.group(1)

    def x(self, args, check=True):
        """Runs an X client (xdotool, xprop) against the compositor's Xwayland."""
        return subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, check=check, timeout=20)


class UnderGnomeOnWayland(SessionTestCase):
    accessibility = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.compositor = Compositor(cls.session)
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.compositor.close()
        super().tearDownClass()

    def setUp(self):
        c = self.compositor
        env = dict(self.session.env, DISPLAY=c.x_display, XAUTHORITY=c.xauthority,
                   WAYLAND_DISPLAY=SOCKET, XDG_SESSION_TYPE="wayland",
                   XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_DESKTOP="gnome")
        env.pop("QT_QPA_PLATFORM")
        self.log = open(os.path.join(self.session.tmp, "gnome-program.log"), "w+")
        self.process = subprocess.Popen([program_path()], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)

    def tearDown(self):
        if self.process.poll() is None:
            self.session.keep_screenshot(self.id())
            self.process.kill()
        self.process.wait(10)
        self.log.close()

    # ---- the windows, as Xwayland knows them

    def window(self, title, timeout=10):
        """The X window of the given title, once it shows."""
        pattern = "^" + re.escape(title) + "$"

        def find():
            out = self.compositor.x(["xdotool", "search", "--onlyvisible", "--all", "--pid",
                                     str(self.process.pid), "--name", pattern],
                                    check=False).stdout.split()
            return int(out[0]) if out else None

        return wait_for(find, timeout, what=f"window {title!r} through Xwayland")

    def showing(self, title):
        pattern = "^" + re.escape(title) + "$"
        return bool(self.compositor.x(["xdotool", "search", "--onlyvisible", "--all", "--pid",
                                       str(self.process.pid), "--name", pattern],
                                      check=False).stdout.split())

    def place(self, title):
        """Where the window's client area is on the screen."""
        out = self.compositor.x(["xdotool", "getwindowgeometry", "--shell",
                                 str(self.window(title))]).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def settled_place(self, title):
        def same_twice():
            first = self.place(title)
            return first if self.place(title) == first else None
        return wait_for(same_twice, SHOWN, 0.2, f"{title!r} at rest")

    # ---- the screen the compositor draws

    def own_picture(self, title, size=(160, 120)):
        """The top left of the window's client area, as the program drew it (read from
        Xwayland), as a grid of ((x, y), (r, g, b))."""
        # In a process of its own: python-xlib cannot hold displays with different extensions.
        script = (
            "import json, sys\n"
            "from Xlib import X, display\n"
            "d = display.Display()\n"
            "w = d.create_resource_object('window', int(sys.argv[1]))\n"
            "width, height = int(sys.argv[2]), int(sys.argv[3])\n"
            "data = bytes(w.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF).data)\n"
            "print(json.dumps([[[x, y], [data[(y * width + x) * 4 + 2],"
            " data[(y * width + x) * 4 + 1], data[(y * width + x) * 4]]]"
            " for y in range(4, height, 8) for x in range(4, width, 8)]))\n")
        def painted():
            out = self.compositor.x([sys.executable, "-c", script, str(self.window(title)),
                                     str(size[0]), str(size[1])]).stdout
            picture = [(tuple(point), tuple(colour)) for point, colour in json.loads(out)]
            # Painted: more than a background.
            return picture if len({colour for _, colour in picture}) > 1 else None
        return wait_for(painted, SHOWN, 0.2, f"{title!r} painted")

    @staticmethod
    def shows(shot, picture, origin, share=0.9):
        same = 0
        for (x, y), colour in picture:
            sx, sy = origin[0] + x, origin[1] + y
            if 0 <= sx < shot.width and 0 <= sy < shot.height and \
                    all(abs(p - q) <= 24 for p, q in zip(shot.pixel(sx, sy), colour)):
                same += 1
        return same >= share * len(picture)

    def on_screen(self, title, picture):
        """Where the window's picture is on the Xvfb screen: near where Xwayland says its
        client area is (the two need not agree to the pixel), searched in a screenshot."""
        x, y = self.place(title)
        probe = picture[::max(1, len(picture) // 12)]

        def search():
            shot = self.session.screenshot()
            for dy in range(-60, 61):
                for dx in range(-60, 61):
                    if self.shows(shot, probe, (x + dx, y + dy), 1.0) and \
                            self.shows(shot, picture, (x + dx, y + dy)):
                        return (x + dx, y + dy)
            return None
        return wait_for(search, SHOWN, 0.2, f"{title!r} on the screen near {(x, y)}")

    def assertShowsAt(self, picture, origin, what):
        """The window's picture is on the Xvfb screen at origin."""
        wait_for(lambda: self.shows(self.session.screenshot(), picture, origin), SHOWN, 0.2,
                 f"{what} on the screen at {origin}")

    # ---- what a user does

    def drag_title_bar(self, title, picture, by):
        """Moves the window by GNOME's title bar; gives where its picture then is on the
        screen."""
        x, y = self.on_screen(title, picture)
        grab = (x + 60, y - 15)  # in the title bar, left of the title, away from its buttons
        args = ["xdotool", "mousemove", str(grab[0]), str(grab[1]), "sleep", "0.2",
                "mousedown", "1"]
        for step in range(1, 11):
            args += ["sleep", "0.05", "mousemove", str(grab[0] + by[0] * step // 10),
                     str(grab[1] + by[1] * step // 10)]
        args += ["sleep", "0.2", "mouseup", "1"]
        self.session.run(args)  # pointer events go to the Xvfb screen the compositor reads
        moved = (x + by[0], y + by[1])
        self.assertShowsAt(picture, moved, f"{title!r} moved")
        return moved

    def switch(self, going, going_picture, button, coming):
        """Switches with the window's button; gives where the coming window is in Xwayland's
        coordinates once it rests."""
        x, y = self.on_screen(going, going_picture)
        bx, by = centre_px(*button)
        self.session.run(["xdotool", "mousemove", str(x + bx), str(y + by), "sleep", "0.1",
                          "click", "1"])
        self.window(coming)
        wait_for(lambda: not self.showing(going), SHOWN, what=f"{going!r} hidden")
        return self.settled_place(coming)

    def test_windows_come_back_where_they_were_left(self):
        c = self.compositor
        calculator_wid = self.window(CALCULATOR_TITLE, timeout=20)
        self.settled_place(CALCULATOR_TITLE)
        # Through Xwayland, framed by GNOME: a title bar of its own, without a maximise button
        # on this window of fixed size.
        self.assertIn("_NET_FRAME_EXTENTS(CARDINAL)",
                      c.x(["xprop", "-id", str(calculator_wid), "_NET_FRAME_EXTENTS"]).stdout)
        actions = c.x(["xprop", "-id", str(calculator_wid), "_NET_WM_ALLOWED_ACTIONS"]).stdout
        self.assertIn("_NET_WM_ACTION_MOVE", actions)
        self.assertNotIn("MAXIMIZE", actions)
        calculator_picture = self.own_picture(CALCULATOR_TITLE)
        calculator = self.drag_title_bar(CALCULATOR_TITLE, calculator_picture, (-150, -100))
        calculator_x = self.settled_place(CALCULATOR_TITLE)

        # The timer's first appearance takes the calculator's place.
        self.assertEqual(self.switch(CALCULATOR_TITLE, calculator_picture, CALCULATOR_TO_TIMER,
                                     TIMER_TITLE), calculator_x)
        timer_picture = self.own_picture(TIMER_TITLE)
        self.assertNotEqual(timer_picture, calculator_picture)
        self.assertShowsAt(timer_picture, calculator, "the timer where the calculator stood")
        timer = self.drag_title_bar(TIMER_TITLE, timer_picture, (260, 180))
        timer_x = self.settled_place(TIMER_TITLE)

        # Three switches: each window comes back exactly where the user left it.
        pictures = {CALCULATOR_TITLE: calculator_picture, TIMER_TITLE: timer_picture}
        for going, button, coming, place, place_x in (
                (TIMER_TITLE, TIMER_TO_CALCULATOR, CALCULATOR_TITLE, calculator, calculator_x),
                (CALCULATOR_TITLE, CALCULATOR_TO_TIMER, TIMER_TITLE, timer, timer_x),
                (TIMER_TITLE, TIMER_TO_CALCULATOR, CALCULATOR_TITLE, calculator, calculator_x)):
            with self.subTest(coming=coming):
                self.assertEqual(self.switch(going, pictures[going], button, coming), place_x)
                self.assertShowsAt(pictures[coming], place, coming)

        if os.environ.get("E2E_ARTIFACTS"):
            self.session.keep_screenshot("gnome-wayland")
        self.assertIsNone(self.process.poll(), "the program ended by itself")
        self.log.seek(0)
        self.assertEqual(self.log.read(), "", "the program printed something")


class WaylandChosenOnGnome(UnderGnomeOnWayland):
    """The user's own QT_QPA_PLATFORM=wayland on GNOME: the windows go through Wayland, and Qt
    draws their title bars, with a maximise button that must leave the fixed layout alone."""

    def setUp(self):
        super().setUp()
        # The same start, with the user's choice.
        self.process.kill()
        self.process.wait(10)
        c = self.compositor
        env = dict(self.session.env, DISPLAY=c.x_display, XAUTHORITY=c.xauthority,
                   WAYLAND_DISPLAY=SOCKET, XDG_SESSION_TYPE="wayland",
                   XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_DESKTOP="gnome",
                   QT_QPA_PLATFORM="wayland")
        self.log.seek(0)
        self.log.truncate()
        self.process = subprocess.Popen([program_path()], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)

    # Only the calculator is tested here.
    test_windows_come_back_where_they_were_left = None

    def window_box(self):
        """The calculator on the Xvfb screen, title bar included: the bounding box (left, top,
        right, bottom) of the rows and columns with many light pixels, on GNOME's dark desktop
        (the pointer is too small to count)."""
        shot = self.session.screenshot()
        rows, columns = {}, {}
        for y in range(0, shot.height, 2):
            for x in range(0, shot.width, 2):
                if min(shot.pixel(x, y)) > 200:
                    rows[y] = rows.get(y, 0) + 1
                    columns[x] = columns.get(x, 0) + 1
        ys = [y for y, count in rows.items() if count >= 50]
        xs = [x for x, count in columns.items() if count >= 50]
        return (min(xs), min(ys), max(xs), max(ys)) if xs and ys else None

    def test_maximise_leaves_the_window_as_it_was(self):
        def settled():
            first = self.window_box()
            time.sleep(0.3)
            return first if first and first == self.window_box() else None

        left, top, right, bottom = wait_for(settled, SHOWN, 0.2, "the calculator on the screen")
        # Qt's title bar (30 pixels high): its maximise button is the second from the right.
        self.session.run(["xdotool", "mousemove", str(right - 44), str(top + 15), "sleep", "0.2",
                          "click", "1"])
        time.sleep(1.5)
        self.assertEqual(wait_for(settled, SHOWN, 0.2, "the calculator at rest"),
                         (left, top, right, bottom))
        self.log.seek(0)
        self.assertEqual(self.log.read(), "orvex-companion: on Wayland the compositor decides "
                         "where each window goes; the windows may not come back where you left "
                         "them.\n")


if __name__ == "__main__":
    run_tests(needs=("mutter", "Xwayland", "xprop"))
