"""Pasting into a count box on a real X display: the keys, the context menu and the middle
button paste another program's text, and a holder of the clipboard that never answers holds
neither the window nor the match clock."""

import os
import subprocess
import sys
import time
import unittest

from e2e_fixture import (CALCULATOR_TITLE, TIMER_START, TIMER_TITLE, SessionTestCase, rect_px,
                         run_tests, wait_for)

HOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clipboard_hog.py")
COMBO1 = (1680, 3120, 615, 360)  # "Loop(s) in Base", in twips


def field_point():
    """A point in the text part of the box, clear of its arrow."""
    x, y, w, h = rect_px(*COMBO1)
    return (x + 10, y + h // 2)


def empty_field(session):
    """Clicks into the box and deletes its text without selecting it, which would take the
    primary selection from its holder. The pause keeps the click from making a double-click
    (which selects a word) with the click before it."""
    time.sleep(0.6)
    session.click(CALCULATOR_TITLE, field_point())
    session.key("End", "BackSpace", "BackSpace", "BackSpace")


def paste_keys(session):
    session.key("ctrl+v")


def paste_menu(session):
    session.click(CALCULATOR_TITLE, field_point(), button=3)
    # The menu offers Paste once the holder has given text: choose it with its key, then close
    # the menu should Paste not have been offered.
    time.sleep(0.5)
    session.key("p")
    time.sleep(0.2)
    session.key("Escape")


def paste_middle(session):
    session.click(CALCULATOR_TITLE, field_point(), button=2)


# path: (how to paste, the selection it reads)
PATHS = {
    "keys": (paste_keys, "CLIPBOARD"),
    "context menu": (paste_menu, "CLIPBOARD"),
    "middle button": (paste_middle, "PRIMARY"),
}


class Paste(SessionTestCase):

    def setUp(self):
        self.program = self.session.start_program()
        window = self.program.a11y_window(CALCULATOR_TITLE)
        box = self.program.a11y_at(window, COMBO1, role="combo box")
        self.field = self.program.a11y_find(box, lambda a: a.getRoleName() == "text")[0]
        self.holder = None

    def tearDown(self):
        if self.holder is not None:
            if self.holder.poll() is None:
                self.holder.terminate()
                self.holder.wait(5)
            self.holder.stdout.close()
        super().tearDown()

    def hold(self, *owns, answer_after=0.0):
        """Starts another program holding selections (clipboard_hog.py --own ...)."""
        args = [a for own in owns for a in ("--own", own)]
        args += ["--answer-after", str(answer_after)]
        self.holder = subprocess.Popen([sys.executable, HOG] + args, env=self.session.env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
        self.session.processes.append(self.holder)
        self.assertTrue(self.holder.stdout.readline().strip(), "the holder did not start")

    def field_text(self):
        self.field.clearCache()
        text = self.field.queryText()
        return text.getText(0, text.characterCount)

    def slowest_answer(self, seconds):
        """The longest the program took, over the next seconds, to answer a screen reader's
        question: its user-interface thread answers them between events."""
        slowest, end = 0.0, time.monotonic() + seconds
        while time.monotonic() < end:
            asked = time.monotonic()
            try:
                self.field_text()
            except Exception:  # the question timed out: as slow as it took
                pass
            slowest = max(slowest, time.monotonic() - asked)
            time.sleep(0.03)
        return slowest

    def test_other_programs_text_is_pasted(self):
        self.hold("CLIPBOARD=12", "PRIMARY=7")
        for path, (paste, selection) in PATHS.items():
            with self.subTest(path):
                empty_field(self.session)
                wait_for(lambda: self.field_text() == "", 3, what="an empty box")
                paste(self.session)
                expected = "7" if selection == "PRIMARY" else "12"
                wait_for(lambda: self.field_text() == expected, 3, what=f"{expected!r} pasted")
        # The program still ends cleanly when its window is closed.
        self.program.close_window(self.program.window_id(CALCULATOR_TITLE))
        self.assertEqual(self.program.wait_exit(10), 0, self.session.program_output())

    def test_keys_typed_while_the_text_comes_follow_it(self):
        self.hold("CLIPBOARD=12", answer_after=0.4)
        empty_field(self.session)
        wait_for(lambda: self.field_text() == "", 3, what="an empty box")
        self.session.key("ctrl+v", "5", "Left", "3")
        wait_for(lambda: self.field_text() == "1235", 3, what="'1235'")

    @unittest.skipIf(os.environ.get("ORVEX_OWN_X11") == "0",
                     "a build on Qt alone reads the clipboard through Qt, which waits for its holder")
    def test_silent_holder_holds_nothing(self):
        s, program = self.session, self.program
        self.hold("CLIPBOARD", "PRIMARY")
        s.switch_to(TIMER_TITLE)
        clock = program.clock()
        s.click_twips(TIMER_TITLE, TIMER_START)
        started = time.monotonic()
        time.sleep(max(0.0, started + 2.3 - time.monotonic()))
        s.switch_to(CALCULATOR_TITLE)
        time.sleep(max(0.0, started + 6.5 - time.monotonic()))
        for path, (paste, _) in PATHS.items():
            with self.subTest(path):
                s.click(CALCULATOR_TITLE, field_point())
                before = self.field_text()
                paste(s)
                slowest = self.slowest_answer(1.5)
                print(f"\n{path}: slowest answer {slowest:.3f} s", file=sys.stderr)
                # Well under the seconds a wait on the holder would take, with room for a
                # busy machine.
                self.assertLess(slowest, 0.5)
                self.assertEqual(self.field_text(), before)
        s.switch_to(TIMER_TITLE)
        self.assertGreenClockOnSchedule(program.clock_names(clock), started)
        self.assertEqual(self.holder.poll(), None, "the holder ended early")
        # Closed with a paste still waiting, the program ends cleanly.
        s.switch_to(CALCULATOR_TITLE)
        s.click(CALCULATOR_TITLE, field_point())
        s.key("ctrl+v")
        program.close_window(program.window_id(CALCULATOR_TITLE))
        self.assertEqual(program.wait_exit(10), 0, s.program_output())


if __name__ == "__main__":
    run_tests()
