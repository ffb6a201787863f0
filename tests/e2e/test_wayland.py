"""A smoke test under Wayland: the program starts on a headless Weston, switches windows and
ends, driven and read through the accessibility tree (Weston takes no fake input)."""

import os
import signal
import subprocess

from e2e_fixture import (CALCULATOR_TITLE, TIMER_TITLE, Program, SessionTestCase, program_path,
                         run_tests, wait_for)

COMPOSITOR_PLACES = ("orvex-companion: on Wayland the compositor decides where each window goes; "
                     "the windows may not come back where you left them.\n")


class UnderWeston(SessionTestCase):

    def setUp(self):
        s = self.session
        self.socket = "wayland-orvex-test"
        self.weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--socket=" + self.socket,
             "--idle-time=0"], env=s.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for(lambda: os.path.exists(os.path.join(s.runtime_dir, self.socket)), 10,
                 what="Weston's socket")

    def tearDown(self):
        super().tearDown()
        os.killpg(self.weston.pid, signal.SIGTERM)
        self.weston.wait(10)

    def test_starts_switches_and_ends(self):
        # A Wayland session without Xwayland, where the program finds Wayland by itself, and
        # a user's explicit choice of Wayland in a session that also offers X11.
        # The user who chose Wayland, or whose X11 display could not be opened, is told once
        # that the compositor places the windows; nothing else is printed.
        for name, changes, printed in (
                ("session without X11", {"XDG_SESSION_TYPE": "wayland", "DISPLAY": None,
                                         "QT_QPA_PLATFORM": None}, ""),
                ("user's choice", {"QT_QPA_PLATFORM": "wayland", "XDG_SESSION_TYPE": "wayland"},
                 COMPOSITOR_PLACES),
                ("X11 display gone", {"XDG_SESSION_TYPE": "wayland", "DISPLAY": ":987",
                                      "QT_QPA_PLATFORM": None}, COMPOSITOR_PLACES),
                # The socket by its full path, without XDG_RUNTIME_DIR: Qt's note about the
                # missing folder is one of its diagnostics, not shown unasked.
                ("no runtime directory", {"XDG_SESSION_TYPE": "wayland", "DISPLAY": None,
                                          "QT_QPA_PLATFORM": None, "XDG_RUNTIME_DIR": None,
                                          "WAYLAND_DISPLAY": os.path.join(
                                              self.session.runtime_dir, self.socket)}, "")):
            with self.subTest(name):
                self.starts_switches_and_ends(changes, printed)

    def starts_switches_and_ends(self, changes, printed):
        s = self.session
        env = dict(s.env, WAYLAND_DISPLAY=self.socket, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        for variable, value in changes.items():
            if value is None:
                env.pop(variable, None)
            else:
                env[variable] = value
        log = open(os.path.join(s.tmp, "wayland-program.log"), "w+")
        process = subprocess.Popen([program_path()], env=env, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        program = Program(s, process)
        try:
            def press(window, name):
                buttons = program.a11y_find(
                    window, lambda a: a.getRoleName() == "push button" and a.name == name)
                self.assertEqual(len(buttons), 1, name)
                buttons[0].queryAction().doAction(0)

            def showing(window):
                window.clearCache()
                return program._showing(window)

            calculator = program.a11y_window(CALCULATOR_TITLE, timeout=20)
            # On Wayland: no X window of the program's.
            self.assertFalse(s.run(["xdotool", "search", "--pid", str(process.pid), "--name",
                                    "."], check=False).stdout.split())
            press(calculator, "Timer")
            timer = program.a11y_window(TIMER_TITLE)
            wait_for(lambda: not showing(calculator), 5, what="the calculator hidden")
            press(timer, "Points Calculator")
            wait_for(lambda: showing(calculator) and not showing(timer), 5,
                     what="the calculator back, the timer hidden")
            self.assertIsNone(process.poll(), "the program ended by itself")
        finally:
            process.terminate()
            process.wait(10)
        log.seek(0)
        self.assertEqual(log.read(), printed, "what the program printed under Wayland")

if __name__ == "__main__":
    run_tests(needs=("weston",))
