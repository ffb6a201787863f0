"""Shared fixture of the end-to-end tests: the real program on a private X server.

A Session owns a private Xvfb, a private D-Bus session bus with the accessibility bus,
and at most one running program.  The program is driven with real X pointer and key
events (xdotool), seen through screenshots of the root window (python3-xlib) and read
through its accessibility tree (pyatspi), the way a person or a screen reader meets it.

Positions are given in twips, as in the form layouts: 15 twips to a pixel.
"""

import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

CALCULATOR_TITLE = "Orvex Tarnovesta Points Calculator (power by Vantrel)"
TIMER_TITLE = "Orvex Timer (power by Vantrel)"
MESSAGE_TITLE = "Orvex Tarnovesta计时计分器"
CLIENT_SIZE = (793, 546)

SCREEN = (1280, 1024)


def px(twips):
    return int(round(twips / 15.0))


def rect_px(left, top, width, height):
    """A twips rectangle as a pixel rectangle (left, top, width, height)."""
    return (px(left), px(top), px(width), px(height))


def centre_px(left, top, width, height):
    x, y, w, h = rect_px(left, top, width, height)
    return (x + w // 2, y + h // 2)


# The timer window: digit boxes and colon, in twips; segment centres in the digit pictures'
# own pixels (233 x 467), which the boxes show stretched.
TIMER_DIGITS = {"minutes": (240, 240, 3255, 6840), "tens": (4800, 240, 3255, 6840),
                "units": (8400, 240, 3255, 6840)}
TIMER_COLON_DOT = (277, 163)  # pixel in the window: the upper dot of the colon
TIMER_START = (3600, 7440, 2175, 615)
TIMER_RESET = (1800, 7440, 1455, 615)
TIMER_TO_CALCULATOR = (120, 7440, 1455, 615)
CALCULATOR_TO_TIMER = (120, 7440, 1455, 615)
SEGMENTS = {"a": (116, 37), "b": (195, 135), "c": (195, 332), "d": (116, 430),
            "e": (38, 332), "f": (38, 135), "g": (116, 233)}
DIGITS = {"abcdef": 0, "bc": 1, "abdeg": 2, "abcdg": 3, "bcfg": 4, "acdfg": 5, "acdefg": 6,
          "cdefg": 6, "abc": 7, "abcf": 7, "abcdefg": 8, "abcdfg": 9, "abcfg": 9}
CLOCK_COLOURS = {"red": (255, 0, 0), "orange": (255, 102, 0), "green": (0, 100, 0)}
# What screen readers read for the whole clock: a label as large as the four boxes together.
TIMER_CLOCK = (240, 120, 11415, 7005)


def clock_colour(rgb):
    for name, colour in CLOCK_COLOURS.items():
        if colour_close(rgb, colour, 20):
            return name
    if colour_close(rgb, (255, 255, 255), 20):
        return None
    raise AssertionError(f"{rgb} is neither a clock colour nor the white background")


def timer_window_place(origin):
    """Screen point of a point of the timer window, whose client area starts at origin."""
    return lambda x, y: (origin[0] + round(x), origin[1] + round(y))


def read_digit(shot, origin, box, place=None):
    """(digit, colour) that a digit box shows on screen, or (None, None) when blank. place maps
    a point of the timer window's layout to the screen (by default, the timer window at
    origin)."""
    place = place or timer_window_place(origin)
    x, y, _, _ = rect_px(*TIMER_DIGITS[box])
    lit, colours = "", set()
    for segment, (sx, sy) in sorted(SEGMENTS.items()):
        colour = clock_colour(shot.pixel(*place(x + sx * 217 / 233, y + sy * 456 / 467)))
        if colour:
            lit += segment
            colours.add(colour)
    if not lit:
        return (None, None)
    if lit not in DIGITS or len(colours) != 1:
        raise AssertionError(f"{box} box shows segments {lit!r} in {colours}")
    return (DIGITS[lit], colours.pop())


def read_clock(shot, origin, place=None):
    """What the timer shows: {box: (digit, colour)} and the colon's colour (None if dark)."""
    place = place or timer_window_place(origin)
    digits = {box: read_digit(shot, origin, box, place) for box in TIMER_DIGITS}
    colon = clock_colour(shot.pixel(*place(*TIMER_COLON_DOT)))
    return digits, colon


def parse_clock_reading(text):
    """The clock's one text as {box: (role, digit, colour)}: '2:29, green' gives
    {'minutes': ('minutes', 2, 'green'), 'tens': ('tens', 2, 'green'), 'units': ('units', 9,
    'green')}; 'Pre-start count 5', the lone red digit of the count, {'tens': ('count', 5, 'red')}."""
    match = re.fullmatch(r"(\d):(\d)(\d), (red|orange|green)", text)
    if match:
        colour = match.group(4)
        return {box: (box, int(match.group(i)), colour)
                for i, box in enumerate(("minutes", "tens", "units"), start=1)}
    match = re.fullmatch(r"Pre-start count (\d)", text)
    if match:
        return {"tens": ("count", int(match.group(1)), "red")}
    raise AssertionError(f"unexpected clock reading {text!r}")


SKIP = 77  # what ctest is told to read as "skipped"


def run_tests(needs=(), modules=()):
    """unittest.main, without the deprecation chatter of the accessibility bindings.

    Without the tools (needs) and Python modules ((module, Debian package) pairs) these tests
    use, they are skipped on a developer's machine and fail in CI (CI set), where a missing
    package is a fault of the setup."""
    missing = [tool for tool in ("Xvfb", "xdotool", "dbus-daemon", "dbus-send") + tuple(needs)
               if shutil.which(tool) is None]
    if not os.path.exists("/usr/libexec/at-spi-bus-launcher"):
        missing.append("at-spi-bus-launcher (at-spi2-core)")
    # Tried in a child: importing pyatspi here would tie it to whatever bus is set now.
    for module, package in (("Xlib", "python3-xlib"), ("pyatspi", "python3-pyatspi")) + \
            tuple(modules):
        probe = subprocess.run([sys.executable, "-W", "ignore", "-c", "import " + module],
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        if probe.returncode != 0:
            missing.append(package)
    if missing:
        print("missing for the end-to-end tests: " + ", ".join(missing), file=sys.stderr)
        sys.exit(1 if os.environ.get("CI") else SKIP)
    for category in (DeprecationWarning, ImportWarning, ResourceWarning):
        warnings.simplefilter("ignore", category)
    unittest.main(module="__main__", verbosity=2, warnings=False)


def program_path():
    path = os.environ.get("ORVEX_PROGRAM")
    if not path:
        raise SystemExit("set ORVEX_PROGRAM to the program binary")
    return os.path.abspath(path)


def wait_for(condition, timeout, interval=0.05, what="condition"):
    """Polls until condition() gives a true value and returns it; fails after timeout seconds."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Exception as error:  # the program may be between states; try again
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise AssertionError(f"timed out after {timeout} s waiting for {what}{detail}")
        time.sleep(interval)


def colour_close(actual, expected, tolerance=24):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


class Screenshot:
    """One grab of the whole root window; pixel() gives (r, g, b)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = (y * self.width + x) * 4
        b, g, r = self.data[i], self.data[i + 1], self.data[i + 2]
        return (r, g, b)

    def save_ppm(self, path):
        with open(path, "wb") as out:
            out.write(b"P6 %d %d 255\n" % (self.width, self.height))
            rgb = bytearray(self.width * self.height * 3)
            rgb[0::3] = self.data[2::4]
            rgb[1::3] = self.data[1::4]
            rgb[2::3] = self.data[0::4]
            out.write(rgb)


class Program:
    """The running program: its process and the way to its windows."""

    def __init__(self, session, process):
        self.session, self.process = session, process
        self._app = None

    @property
    def pid(self):
        return self.process.pid

    def alive(self):
        return self.process.poll() is None

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    # ---- X windows

    def window_id(self, title, visible=True, timeout=10):
        """The X window of the given title, once it shows."""
        pattern = "^" + re.escape(title) + "$"

        def find():
            args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + \
                   ["--all", "--pid", str(self.pid), "--name", pattern]
            out = self.session.run(args, check=False).stdout.split()
            return int(out[0]) if out else None

        return wait_for(find, timeout, what=f"window {title!r}")

    def window_visible(self, title):
        pattern = "^" + re.escape(title) + "$"
        out = self.session.run(["xdotool", "search", "--onlyvisible", "--all", "--pid", str(self.pid),
                                "--name", pattern], check=False).stdout.split()
        return bool(out)

    def window_origin(self, wid):
        """Where the window's client area is on the screen, and its size, as the X server
        itself says: xdotool's getwindowgeometry adds a window manager's frame offset to a
        framed window's place once more."""
        from Xlib import display
        d = display.Display(self.session.display)
        try:
            window = d.create_resource_object("window", wid)
            geometry = window.get_geometry()
            place = d.screen().root.translate_coords(window, 0, 0)
            return place.x, place.y, geometry.width, geometry.height
        finally:
            d.close()

    def close_window(self, wid):
        """Asks the window to close, as a window manager's close button does."""
        from Xlib import X, display, protocol
        d = display.Display(self.session.display)
        try:
            window = d.create_resource_object("window", wid)
            protocols = d.intern_atom("WM_PROTOCOLS")
            delete = d.intern_atom("WM_DELETE_WINDOW")
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(event, event_mask=X.NoEventMask)
            # A round trip, not just a flush: closing the connection right after a flush
            # lost the request about once in twenty-five.
            d.sync()
        finally:
            d.close()

    # ---- the accessibility tree

    def app(self, timeout=15):
        if self._app is None:
            registry = self.session.pyatspi.Registry

            def find():
                desktop = registry.getDesktop(0)
                for i in range(desktop.childCount):
                    child = desktop.getChildAtIndex(i)
                    if child is not None and child.get_process_id() == self.pid:
                        return child
                return None

            self._app = wait_for(find, timeout, what="the program in the accessibility tree")
        return self._app

    def a11y_window(self, title, timeout=10):
        def find():
            app = self.app()
            app.clearCache()
            for i in range(app.childCount):
                child = app.getChildAtIndex(i)
                if child is not None and child.name == title and self._showing(child):
                    return child
            return None

        return wait_for(find, timeout, what=f"accessible window {title!r}")

    def _showing(self, acc):
        return acc.getState().contains(self.session.pyatspi.STATE_SHOWING)

    def a11y_at(self, window, rect_twips, role=None):
        """The showing accessible whose extents in the window are the given twips rectangle."""
        pyatspi = self.session.pyatspi
        wx, wy, _, _ = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        want = rect_px(*rect_twips)

        def at_place(acc):
            e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            got = (e.x - wx, e.y - wy, e.width, e.height)
            return all(abs(g - w) <= 1 for g, w in zip(got, want)) and \
                (role is None or acc.getRoleName() == role)

        found = self.a11y_find(window, at_place)
        if len(found) != 1:
            raise AssertionError(f"{len(found)} accessibles at twips {rect_twips}, want 1")
        return found[0]

    def clock(self):
        """The timer's clock in the accessibility tree: one label that reads the whole clock."""
        return self.a11y_at(self.a11y_window(TIMER_TITLE), TIMER_CLOCK, role="label")

    def clock_names(self, clock):
        """{box: (role, digit, colour)} as the clock reads now (parse_clock_reading)."""
        return parse_clock_reading(self.name_of(clock))

    def name_of(self, acc):
        """The accessible name as the program says it now, not as cached."""
        acc.clearCache()
        return acc.name

    def a11y_find(self, root, predicate):
        """Every showing descendant for which predicate(accessible) holds."""
        found = []

        def walk(acc):
            for i in range(acc.childCount):
                child = acc.getChildAtIndex(i)
                if child is None:
                    continue
                child.clearCache()
                if self._showing(child) and predicate(child):
                    found.append(child)
                walk(child)

        root.clearCache()
        walk(root)
        return found


class PulseServer:
    """A private PulseAudio server with one null sink, in the session's runtime directory.

    One low-latency reader stays attached to the sink's monitor the whole time: without one a
    null sink stalls now and then, and sounds would come late."""

    SINK = "nullsink"
    RATE = 44100
    PROGRAMS = ("pulseaudio",)

    # The latency the silence and the recorders ask for (--latency-msec): PulseAudio's null
    # sink needs a reader of low latency.
    SILENCE_LATENCY = 20
    RECORDER_LATENCY = 10

    def __init__(self, session, cycle=None):
        self.session = session
        self.cycle = cycle
        self.start()

    def start(self):
        """Starts the server; after kill(), again with the same command line and socket path."""
        session = self.session
        session.sound_server = self
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr",
             "--load=module-native-protocol-unix auth-anonymous=1",
             f"--load=module-null-sink sink_name={self.SINK} rate={self.RATE} channels=2"],
            env=session.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        session.processes.append(self.server)
        wait_for(lambda: session.run(["pactl", "list", "short", "sinks"], check=False,
                                     timeout=5).stdout.find(self.SINK) >= 0,
                 60, 0.1, "the sound server")
        self.keep_sink_going()

    def keep_sink_going(self):
        session = self.session
        self.keeper = self.record(os.devnull)
        # A stream of silence keeps the sink running, so its monitor hands out sound (and
        # silence) from now on, not from the first sound on, which it might cut short.
        with open("/dev/zero", "rb") as zeros:
            self.silence = subprocess.Popen(
                ["pacat", "--playback", "--raw", "--format=s16le", f"--rate={self.RATE}",
                 "--channels=2", f"--latency-msec={self.SILENCE_LATENCY}", "-d", self.SINK],
                env=session.env, stdin=zeros, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, start_new_session=True)
        session.processes.append(self.silence)

    def record(self, path):
        """Starts recording the sink's monitor (s16le, stereo) into path; stop() it later. What
        the recorder says goes to path + ".err" (see recording())."""
        out = open(path, "wb")
        errors = subprocess.DEVNULL if path == os.devnull else open(path + ".err", "wb")
        process = subprocess.Popen(
            ["parec", f"--latency-msec={self.RECORDER_LATENCY}", "-d", self.SINK + ".monitor", "--raw",
             "--format=s16le", f"--rate={self.RATE}", "--channels=2"],
            env=self.session.env, stdin=subprocess.DEVNULL, stdout=out,
            stderr=errors, start_new_session=True)
        out.close()
        if errors is not subprocess.DEVNULL:
            errors.close()
        self.session.processes.append(process)
        return process

    # How long a new recorder may take to hand out its first sound. On a busy machine a new
    # client of PipeWire's PulseAudio server has waited more than 10 s for its greeting; the
    # client library itself gives up after 30 s. A bound for a busy machine, not a figure.
    RECORDER_READY = 60

    def recording(self, path, seconds):
        """Starts recording into path and returns the recorder once it has handed out that many
        seconds of sound (the sink's silence); fails if it ends first or never does."""
        process = self.record(path)
        wait_for(lambda: process.poll() is not None or
                 os.path.getsize(path) > seconds * self.RATE * 4,
                 self.RECORDER_READY, what="the recorder to run")
        if process.poll() is not None:
            with open(path + ".err", errors="replace") as said:
                raise AssertionError(f"the recorder ended ({process.returncode}): {said.read()}")
        return process

    @staticmethod
    def stop(process):
        if process.poll() is None:
            process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()

    def signal_server(self, sig):
        self.server.send_signal(sig)

    def kill_server(self):
        self.signal_server(signal.SIGKILL)

    def hold(self, seconds):
        """Stops the server for a while (SIGSTOP, then SIGCONT), as a machine that keeps it from
        the processor does. Its clients, recorders included, get nothing meanwhile, so a
        recording lacks the time the server was held."""
        self.signal_server(signal.SIGSTOP)
        try:
            time.sleep(seconds)
        finally:
            self.signal_server(signal.SIGCONT)

    def kill(self, tidy=True):
        """Ends the server the hard way (SIGKILL), as a crash would. Its clients go with it.
        Untidy, it leaves its socket and pid file behind, as a crashed server does."""
        if self.server.poll() is None:
            self.kill_server()
        self.server.wait(5)
        # A server that failed to start has no sink, nor anything keeping it going.
        for helper in (getattr(self, "keeper", None), getattr(self, "silence", None)):
            if helper:
                self.stop(helper)
        self.session.sound_server = None
        if tidy:
            shutil.rmtree(os.path.join(self.session.runtime_dir, "pulse"), ignore_errors=True)


class PipeWireServer(PulseServer):
    """The same with PipeWire (Debian 12 GNOME's sound server): PipeWire, its session manager
    and its PulseAudio protocol server, on a D-Bus session bus of their own, in the session's
    runtime directory, where the program finds the socket as it finds PulseAudio's.

    PipeWire runs its whole graph in cycles set by the smallest latency any stream asks for (a
    quarter of a playback stream's, all of a recorder's). The silence and the recorders ask for
    more than the program does, so that the cycle is the program's, as on a desktop; a cycle
    given as `cycle` (in samples) is used instead, as a desktop's settings can fix one."""

    PROGRAMS = ("pipewire", "wireplumber", "pipewire-pulse", "pw-metadata", "dbus-run-session")
    SILENCE_LATENCY = 200
    RECORDER_LATENCY = 50

    def start(self):
        session = self.session
        session.sound_server = self
        env = dict(session.env)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        # The session manager and the PulseAudio server once PipeWire answers: started earlier
        # (on a busy machine), the session manager gives up at once, and no stream is ever
        # placed on a sink.
        self.server = subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c",
             "pipewire & until pw-metadata -n settings 0 >/dev/null 2>&1; do sleep 0.05; done; "
             "wireplumber & pipewire-pulse & wait"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        session.processes.append(self.server)
        # A busy machine's server can hold pactl's greeting for many seconds (pactl itself gives
        # up after 30 s), so each try may take that long.
        wait_for(lambda: session.run(["pactl", "info"], check=False, timeout=35).returncode == 0,
                 60, 0.1, "the PipeWire sound server")
        # The graph at the sink's rate, as PipeWire runs it for a device of that rate: cues then
        # reach the sink sample for sample, as through PulseAudio's null sink.
        session.run(["pw-metadata", "-n", "settings", "0", "clock.force-rate", str(self.RATE)],
                    timeout=10)
        if self.cycle:
            session.run(["pw-metadata", "-n", "settings", "0", "clock.force-quantum",
                         str(self.cycle)], timeout=10)
        # Made once the session manager has come up, which on a busy machine can take longer
        # than the protocol server (more than 30 s once, with the machine's two cores taken).
        # Meanwhile the server can hold a new client's greeting, and the client library gives
        # up after 30 s ("Connection failure: Timeout") before it has sent any command: the sink
        # is asked for again then, and so made once.
        load = ["pactl", "load-module", "module-null-sink", f"sink_name={self.SINK}",
                f"rate={self.RATE}", "channels=2"]
        deadline = time.monotonic() + 120
        done = session.run(load, check=False, timeout=90)
        while "Connection failure: Timeout" in done.stderr and time.monotonic() < deadline:
            done = session.run(load, check=False, timeout=90)
        session.check(done)
        self.keep_sink_going()

    def signal_server(self, sig):
        # The server is a group of programs under their own bus: the signal goes to all of them.
        os.killpg(self.server.pid, sig)


class Session:
    """A private X server and D-Bus session with the accessibility bus, for one test file."""

    def __init__(self, accessibility=True, window_manager=False):
        self.tmp = tempfile.mkdtemp(prefix="orvex-e2e-")
        self.processes = []
        self.program = None
        self.sound_server = None
        self.accessibility = accessibility
        self.pyatspi = None
        self.runtime_dir = os.path.join(self.tmp, "runtime")
        os.makedirs(self.runtime_dir, mode=0o700)
        home = os.path.join(self.tmp, "home")
        os.makedirs(home)
        # No sound server unless a test starts one; never let the sound library spawn its own.
        self.pulse_conf = os.path.join(self.tmp, "pulse-client.conf")
        with open(self.pulse_conf, "w") as conf:
            conf.write("autospawn = no\n")
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS",
                     "AT_SPI_BUS_ADDRESS", "QT_SCALE_FACTOR"):
            self.env.pop(name, None)
        self.env.update(XDG_RUNTIME_DIR=self.runtime_dir, HOME=home,
                        PULSE_CLIENTCONFIG=self.pulse_conf,
                        QT_QPA_PLATFORM="xcb")
        try:
            self._start_x()
            if window_manager:
                self._start_window_manager()
            if accessibility:
                self._start_bus()
        except BaseException:
            self.close()
            raise

    # ---- start and stop

    def _spawn(self, args, **kwargs):
        kwargs.setdefault("env", self.env)
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen(args, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def _start_x(self):
        read_end, write_end = os.pipe()
        self.xvfb = self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            deadline = time.monotonic() + 20
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display
        os.environ["DISPLAY"] = self.display

    def _start_window_manager(self):
        """openbox, a real window manager: windows get frames and are placed by it."""
        self._spawn(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                    stderr=subprocess.DEVNULL)
        wait_for(lambda: "window id" in self.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout,
                 10, 0.1, "the window manager")

    def _start_bus(self):
        bus = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        address = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Asked for by name before it holds the name, the launcher would be started a second
        # time by the bus (from its service file), and the one started here would end: wait
        # without asking it anything until it holds its name.
        wait_for(lambda: "boolean true" in self.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"],
            check=False).stdout, 20, 0.1, "the accessibility bus launcher")
        wait_for(lambda: self.run(["dbus-send", "--session", "--print-reply",
                                   "--dest=org.a11y.Bus", "/org/a11y/bus",
                                   "org.a11y.Bus.GetAddress"], check=False).returncode == 0,
                 10, 0.1, "the accessibility bus")
        import pyatspi  # connects to the buses named in the environment above
        self.pyatspi = pyatspi

    def close(self):
        if self.program is not None:
            self.stop_program()
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        self.processes = []
        shutil.rmtree(self.tmp, ignore_errors=True)

    def run(self, args, check=True, timeout=20, **kwargs):
        """Runs a helper program to its end; with check, a failure names what it printed."""
        done = subprocess.run(args, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, check=False, timeout=timeout, **kwargs)
        if check:
            self.check(done)
        return done

    @staticmethod
    def check(done):
        """Fails, naming what it printed, if a helper program ended with an error."""
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(done.args)} ended with status {done.returncode}: "
                               f"{(done.stderr or done.stdout).strip()!r}")

    # ---- the program

    def start_program(self, extra_env=None, program=None, args=()):
        """Starts the program (or another build of it, with arguments) and waits until its
        calculator window shows. extra_env changes the environment; None unsets a variable."""
        assert self.program is None, "one program at a time"
        env = dict(self.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        env.update(extra_env or {})
        # A change to None takes the variable away.
        env = {name: value for name, value in env.items() if value is not None}
        self.program_log = open(os.path.join(self.tmp, "program.log"), "w+")
        process = subprocess.Popen([program or program_path(), *args], env=env, stdin=subprocess.DEVNULL,
                                   stdout=self.program_log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
        self.program = Program(self, process)
        self.program.window_id(CALCULATOR_TITLE, timeout=20)
        return self.program

    def program_output(self):
        self.program_log.flush()
        self.program_log.seek(0)
        return self.program_log.read()

    def stop_program(self):
        """Ends the program (and a sound server a test started with it)."""
        if self.sound_server is not None:
            self.sound_server.kill()
        program, self.program = self.program, None
        if program.alive():
            program.process.kill()
        program.process.wait()
        self.program_log.close()
        return program.process.returncode

    # ---- pointer and keys (points of a window's client area)

    def origin(self, title):
        wid = self.program.window_id(title)
        x, y, _, _ = self.program.window_origin(wid)
        return x, y

    # Points are given relative to the window (mousemove --window), so that a window manager's
    # frame never shifts them. No --sync on mousemove: it waits for the pointer to move, which
    # it never does when it is already there. The server takes the fake events in order, so
    # none is needed.
    def click(self, title, point, button=1):
        wid = self.program.window_id(title)
        self.run(["xdotool", "mousemove", "--window", str(wid), str(point[0]), str(point[1]),
                  "click", str(button)])

    def click_twips(self, title, rect_twips):
        self.click(title, centre_px(*rect_twips))

    def switch_to(self, title):
        """Switches windows with the button a person would use; waits until only title shows."""
        other, button = ((CALCULATOR_TITLE, CALCULATOR_TO_TIMER) if title == TIMER_TITLE
                         else (TIMER_TITLE, TIMER_TO_CALCULATOR))
        self.click_twips(other, button)
        wait_for(lambda: self.program.window_visible(title)
                 and not self.program.window_visible(other), 5,
                 what=f"only {title!r} to show")

    def drag(self, title, points, button=1):
        """Presses at the first point, moves through the others and lets go at the last."""
        wid = str(self.program.window_id(title))
        (x0, y0), rest = points[0], points[1:]
        args = ["xdotool", "mousemove", "--window", wid, str(x0), str(y0),
                "mousedown", str(button)]
        for x, y in rest:
            args += ["sleep", "0.05", "mousemove", "--window", wid, str(x), str(y)]
        args += ["sleep", "0.05", "mouseup", str(button)]
        self.run(args)

    def key(self, *keys):
        self.run(["xdotool", "key", "--clearmodifiers"] + list(keys))

    def type_text(self, text):
        self.run(["xdotool", "type", "--delay", "30", text])

    # ---- the screen

    def screenshot(self):
        from Xlib import X, display
        d = display.Display(self.display)
        try:
            root = d.screen().root
            geometry = root.get_geometry()
            image = root.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
            return Screenshot(geometry.width, geometry.height, bytes(image.data))
        finally:
            d.close()

    def keep_screenshot(self, name):
        """Saves the last screen of a test, to look at after a failure (E2E_ARTIFACTS, if set)."""
        folder = os.environ.get("E2E_ARTIFACTS")
        if not folder:
            return None
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".ppm")
        self.screenshot().save_ppm(path)
        return path


class SessionTestCase(unittest.TestCase):
    """A test class with its own Session; the program of each test is stopped after it, and a
    screenshot of a program still running is kept for a look after a failure."""

    accessibility = True
    window_manager = False

    @classmethod
    def setUpClass(cls):
        cls.session = Session(accessibility=cls.accessibility, window_manager=cls.window_manager)

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def assertGreenClockOnSchedule(self, names, started):
        """The clock read as {box: (role, digit, colour)} is green and within one tick of a match
        whose START! was pressed at monotonic time `started` (six ticks before the match)."""
        elapsed = time.monotonic() - started
        expected = 150 - math.floor(elapsed - 6)
        shown = names["minutes"][1] * 60 + names["tens"][1] * 10 + names["units"][1]
        self.assertTrue(all(colour == "green" for _, _, colour in names.values()), names)
        self.assertLessEqual(abs(shown - expected), 1, f"{names} at {elapsed:.2f} s after START!")

    def tearDown(self):
        if self.session.program and self.session.program.alive():
            self.session.keep_screenshot(self.id())
        if self.session.program:
            self.session.stop_program()
