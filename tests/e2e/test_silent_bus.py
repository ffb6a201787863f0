"""Start-up with buses that answer half, or not at all: the session bus, the accessibility bus
launcher on it, the accessibility bus it hands out, one named in AT_SPI_BUS_ADDRESS or announced
on the root window. The calculator shows within seconds, says once that screen readers are left
out, switches windows and ends at once; with buses that answer, screen readers see it."""

import os
import re
import signal
import socket
import threading
import time

from e2e_fixture import CALCULATOR_TITLE, TIMER_TITLE, SessionTestCase, run_tests
from half_bus import HalfBus, socket_address

# Seconds from start to the calculator on screen, and from a close to the program's end: far
# below the 25 s a call waits on a bus that does not answer, far above a loaded machine's
# start-up.
SHOWN_WITHIN = 8.0
ENDED_WITHIN = 8.0
# Every message of the slow bus comes this late, after a login answered at once: a start-up
# that waits on two of them takes longer than SHOWN_WITHIN.
SLOW_ANSWER = 5.0
LEFT_OUT = re.compile(r"orvex-companion: .+ did not answer in time, so screen readers cannot "
                      r"follow the program in this run\.\n")


class SilentListener:
    """A socket that accepts every connection and never sends a byte."""

    def __init__(self, address):
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(address)
        self.server.listen(16)
        self.accepted = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.server.accept()
            except OSError:
                return
            self.accepted.append(connection)

    def close(self):
        self.server.close()
        for connection in self.accepted:
            connection.close()


class Frozen:
    """A process stopped (SIGSTOP) for the length of a case, as a hung program is."""

    def __init__(self, pid):
        self.pid = pid
        os.kill(pid, signal.SIGSTOP)

    def close(self):
        os.kill(self.pid, signal.SIGCONT)


class SilentBus(SessionTestCase):

    def setUp(self):
        s = self.session
        self.closing = []
        self.session_bus = s.env["DBUS_SESSION_BUS_ADDRESS"]
        # The launcher is the process that holds its name on the bus.
        owner = s.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                       "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                       "string:org.a11y.Bus"]).stdout
        self.launcher_pid = int(owner.split()[-1])
        self.path = os.path.join(s.tmp, "silent-bus")
        abstract = "orvex-silent-%d" % os.getpid()
        self.open(SilentListener(self.path))
        self.open(SilentListener("\0" + abstract))
        silent = "unix:path=" + self.path
        # The desktop has accessibility switched on, as a screen reader's user has it; the
        # bridge reads that from the launcher (unless told to be always on).
        s.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
               "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
               "string:IsEnabled", "variant:boolean:true"])
        on_by_desktop = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": None}
        # name: (environment changes, or a function that makes the case and gives them; the
        #        accessibility bus announced on the root window instead of none; whether the
        #        bridge is to be left out)
        self.cases = {
            "session bus silent": ({"DBUS_SESSION_BUS_ADDRESS": silent}, None, True),
            "session bus silent, abstract socket": (
                {"DBUS_SESSION_BUS_ADDRESS": "unix:abstract=%s,guid=0123" % abstract}, None,
                True),
            "silent address after a dead one": (
                {"DBUS_SESSION_BUS_ADDRESS": "unix:path=%s-none;%s" % (self.path, silent)}, None,
                True),
            "session bus logs in, then silent": (
                lambda: {"DBUS_SESSION_BUS_ADDRESS": self.half("login only")}, None, True),
            "session bus answers its first connection only": (
                lambda: {"DBUS_SESSION_BUS_ADDRESS": self.half("first connection only")}, None,
                True),
            "session bus answers late": (
                lambda: {"DBUS_SESSION_BUS_ADDRESS": self.half("slow")}, None, True),
            "launcher frozen": (lambda: self.freeze_launcher(on_by_desktop), None, True),
            "accessibility bus frozen behind the launcher": (
                lambda: self.freeze_accessibility_bus(on_by_desktop), None, True),
            "accessibility bus named, silent": ({"AT_SPI_BUS_ADDRESS": silent}, None, True),
            "accessibility bus named, logs in, then silent": (
                lambda: {"AT_SPI_BUS_ADDRESS": self.half("login only")}, None, True),
            "accessibility bus announced, silent": ({}, silent, True),
            "buses that answer": ({}, None, False),
            "buses that answer, accessibility on by the desktop": (on_by_desktop, None, False),
        }

    def open(self, thing):
        self.closing.append(thing)
        return thing

    def tearDown(self):
        for thing in reversed(self.closing):
            thing.close()
        super().tearDown()

    def half(self, behaviour):
        """The address of a bus in front of the session's that answers half (HalfBus)."""
        path = os.path.join(self.session.tmp, "half-bus-%d" % len(self.closing))
        bus = self.open(HalfBus(path, behaviour, upstream=socket_address(self.session_bus),
                                delay=SLOW_ANSWER if behaviour == "slow" else 0.0))
        return bus.address()

    def freeze_launcher(self, changes):
        self.open(Frozen(self.launcher_pid))
        return changes

    def freeze_accessibility_bus(self, changes):
        """Stops the accessibility bus's own dbus-daemon, the launcher's child."""
        pid = self.launcher_pid
        with open("/proc/%d/task/%d/children" % (pid, pid)) as children:
            daemons = children.read().split()
        self.assertTrue(daemons, "the launcher has started no accessibility bus")
        self.open(Frozen(int(daemons[0])))
        return changes

    def announce(self, address):
        """Puts the address of an accessibility bus on the root window, as the desktop's
        accessibility bus launcher does; returns the address that was there."""
        from Xlib import Xatom, display
        d = display.Display(self.session.display)
        try:
            root, name = d.screen().root, d.intern_atom("AT_SPI_BUS")
            before = root.get_full_property(name, Xatom.STRING)
            root.change_property(name, Xatom.STRING, 8, address.encode())
            d.sync()
            return before.value.decode() if before else ""
        finally:
            d.close()

    def test_calculator_shows_and_ends(self):
        s = self.session
        for name, (changes, announced, left_out) in self.cases.items():
            with self.subTest(name):
                if announced and os.environ.get("ORVEX_OWN_X11") == "0":
                    # A build on Qt alone does not read the root window's announcement.
                    continue
                desktops = self.announce(announced) if announced else None
                undo = len(self.closing)
                try:
                    if callable(changes):
                        changes = changes()
                    started = time.monotonic()
                    program = s.start_program(extra_env=changes)
                    self.assertLess(time.monotonic() - started, SHOWN_WITHIN)
                    # The windows work.
                    s.switch_to(TIMER_TITLE)
                    s.switch_to(CALCULATOR_TITLE)
                    if not left_out:
                        program.app(timeout=10)  # in the accessibility tree
                    program.close_window(program.window_id(CALCULATOR_TITLE))
                    self.assertEqual(program.wait_exit(ENDED_WITHIN), 0, s.program_output())
                    output = s.program_output()
                    if left_out:
                        self.assertRegex(output, "^" + LEFT_OUT.pattern + "$")
                    else:
                        self.assertEqual(output, "")
                finally:
                    if s.program is not None:
                        s.stop_program()
                    if desktops is not None:
                        self.announce(desktops)
                    while len(self.closing) > undo:
                        self.closing.pop().close()


if __name__ == "__main__":
    run_tests()
