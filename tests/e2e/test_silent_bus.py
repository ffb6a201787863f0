"""Start-up with a bus that accepts connections and never answers: the calculator shows within
a few seconds, without a word, and works; with buses that answer, screen readers still see it."""

import os
import socket
import threading
import time

from e2e_fixture import CALCULATOR_TITLE, TIMER_TITLE, SessionTestCase, run_tests

SHOWN_WITHIN = 5.0  # seconds from start to the calculator on screen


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


class SilentBus(SessionTestCase):

    def setUp(self):
        self.path = os.path.join(self.session.tmp, "silent-bus")
        self.listener = SilentListener(self.path)
        abstract = "orvex-silent-%d" % os.getpid()
        self.abstract_listener = SilentListener("\0" + abstract)
        silent = "unix:path=" + self.path
        # name: (environment changes, the accessibility bus announced on the root window
        #        instead of the desktop's own, whether a bus is silent)
        self.cases = {
            "session bus": ({"DBUS_SESSION_BUS_ADDRESS": silent}, None, True),
            "session bus, abstract socket": (
                {"DBUS_SESSION_BUS_ADDRESS": "unix:abstract=%s,guid=0123" % abstract}, None,
                True),
            "silent address after a dead one": (
                {"DBUS_SESSION_BUS_ADDRESS": "unix:path=%s-none;%s" % (self.path, silent)}, None,
                True),
            "accessibility bus": ({"AT_SPI_BUS_ADDRESS": silent}, None, True),
            "accessibility bus announced": ({}, silent, True),
            "buses that answer": ({}, None, False),
        }

    def tearDown(self):
        self.listener.close()
        self.abstract_listener.close()
        super().tearDown()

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

    def test_calculator_shows(self):
        s = self.session
        for name, (changes, announced, silent) in self.cases.items():
            with self.subTest(name):
                if announced and os.environ.get("ORVEX_OWN_X11") == "0":
                    # A build on Qt alone does not read the root window's announcement.
                    continue
                desktops = self.announce(announced) if announced else None
                started = time.monotonic()
                try:
                    program = s.start_program(extra_env=changes)
                    shown = time.monotonic() - started
                    self.assertLess(shown, SHOWN_WITHIN)
                    # The windows work.
                    s.switch_to(TIMER_TITLE)
                    s.switch_to(CALCULATOR_TITLE)
                    if not silent:
                        program.app(timeout=10)  # in the accessibility tree
                    self.assertEqual(s.program_output(), "")
                finally:
                    if s.program is not None:
                        s.stop_program()
                    if desktops is not None:
                        self.announce(desktops)


if __name__ == "__main__":
    run_tests()
