"""The X server going away under the running program: Qt's one sentence about the broken
connection, status 1, and no crash, whatever the program was showing."""

import os
import shutil
import signal
import time
import unittest

from e2e_fixture import (CALCULATOR_TITLE, MESSAGE_TITLE, TIMER_START, TIMER_TITLE, PulseServer,
                         Session, px, run_tests)

BROKEN = "The X11 connection broke"
LINK = (6840, 6960, 6975, 255)  # the maker link, in twips


def message_box(session, program):
    """The maker link's message, a modal box with its own event loop."""
    session.click(CALCULATOR_TITLE, (px(LINK[0]) + 40, px(LINK[1]) + px(LINK[3]) // 2))
    program.window_id(MESSAGE_TITLE, timeout=5)


def running_match(session, program):
    session.switch_to(TIMER_TITLE)
    session.click_twips(TIMER_TITLE, TIMER_START)
    time.sleep(1.5)


def projector_and_match(session, program):
    program.window_id("Orvex Projector Clock", timeout=5)
    running_match(session, program)


# On a GNOME desktop Qt draws with GNOME's toolkit theme, which opens a display connection of
# its own.
GNOME = {"XDG_CURRENT_DESKTOP": "GNOME"}
GNOME_THEME = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqgtk3.so"

# name: (arguments, environment, what is open when the display goes, whether a sound server
#        plays the cues)
CASES = {
    "calculator": ([], {}, lambda s, p: None, False),
    "message box": ([], {}, message_box, False),
    "running match": ([], {}, running_match, False),
    "running match with sound": ([], {}, running_match, True),
    "projector and match": (["--projector"], {}, projector_and_match, False),
    "calculator, GNOME's theme": ([], GNOME, lambda s, p: None, False),
    "running match, GNOME's theme": ([], GNOME, running_match, False),
}


class DisplayLoss(unittest.TestCase):

    def test_display_goes(self):
        for name, (arguments, environment, open_what, sound) in CASES.items():
            with self.subTest(name):
                if environment is GNOME and os.environ.get("ORVEX_OWN_X11") == "0":
                    # The build on Qt alone leaves the display to Qt and its theme.
                    continue
                if environment is GNOME and not os.path.exists(GNOME_THEME):
                    # Debian's qt6-gtk-platformtheme; a CI without it is set up wrong.
                    self.assertFalse(os.environ.get("CI"), "no " + GNOME_THEME)
                    continue
                session = Session(accessibility=False)
                try:
                    if sound and shutil.which("pulseaudio"):
                        PulseServer(session)
                    # The program ends from inside its event loop here, leaving what it holds to
                    # the end of the process on purpose: a sanitizer build is not to call that a
                    # leak.
                    asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
                    program = session.start_program(
                        extra_env=dict(environment, ASAN_OPTIONS=asan), args=arguments)
                    open_what(session, program)
                    self.assertTrue(program.alive())
                    session.xvfb.send_signal(signal.SIGKILL)
                    session.xvfb.wait(5)
                    status = program.wait_exit(15)
                    output = session.program_output()
                    # A crash would show as the negative number of its signal.
                    self.assertEqual(status, 1, output)
                    lines = [line for line in output.splitlines() if line.strip()]
                    self.assertTrue(lines and lines[-1].startswith(BROKEN), output)
                finally:
                    session.close()


if __name__ == "__main__":
    run_tests()
