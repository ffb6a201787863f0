"""What a real screen reader says: Orca, headless in the test session, speaking through
speech-dispatcher into a private sound server, with every phrase it speaks recorded in its
debug file.

The accessibility tree can claim more than a screen reader says (a name change whose event
carries no text is silent), so these checks read the phrases themselves."""

import os
import re
import shutil
import signal
import subprocess
import sys
import time

from e2e_fixture import (CALCULATOR_TITLE, PulseServer, SessionTestCase, px, run_tests,
                         wait_for)

# A point of the calculator where no control is, to put the pointer over the window.
NOWHERE = (px(6000), px(7300))
# How long Orca may take to start listening (a loaded machine has taken over 20 s), and to
# speak what a key caused.
ORCA_START = 90
SETTLE = 0.8
HERE = os.path.dirname(os.path.abspath(__file__))
# A phrase, then its voice: a setting, or a list of them.
PHRASE = re.compile(
    r"^\d\d:\d\d:\d\d(?:\.\d+)? - SPEECH OUTPUT: '(.*)'\s*(?:\{.*\}|\[\{.*\}\])?\s*$")


def phrases_of(debug_file):
    """Every phrase in an Orca debug file, in the order it was said."""
    with open(debug_file, errors="replace") as lines:
        return [match.group(1).strip() for match in map(PHRASE.match, lines) if match]


def program_args(*args):
    """The program's command line for one test, besides the program ({tmp}: the session's
    folder)."""
    def mark(test):
        test.program_args = args
        return test
    return mark


class SpokenByAScreenReader(SessionTestCase):
    window_manager = True

    def setUp(self):
        s = self.session
        self.sound = PulseServer(s)
        # speech-dispatcher with its own copy of the system's settings, speaking to the sound
        # server of the session.
        conf = os.path.join(s.tmp, "speech-dispatcher")
        shutil.rmtree(conf, ignore_errors=True)
        shutil.copytree("/etc/speech-dispatcher", conf)
        settings = os.path.join(conf, "speechd.conf")
        with open(settings) as f:
            text = f.read()
        text = re.sub(r"^#?\s*AudioOutputMethod\b.*$", 'AudioOutputMethod "pulse"', text,
                      flags=re.M)
        with open(settings, "w") as f:
            f.write(text)
        # In the foreground (-s): a daemon would leave the test's process group and outlive it.
        self.speech = s._spawn(["speech-dispatcher", "-s", "-t", "0", "-C", conf],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.debug_file = os.path.join(s.tmp, "orca-debug.txt")
        if os.path.exists(self.debug_file):
            os.remove(self.debug_file)
        self.orca = s._spawn([sys.executable, os.path.join(HERE, "orca_alone.py"),
                              self.debug_file],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # Orca listens once it has said so.
        wait_for(lambda: self.orca.poll() is not None or (
            os.path.exists(self.debug_file)
            and "Screen reader on." in phrases_of(self.debug_file)), ORCA_START, 0.2,
            "Orca to start")
        if self.orca.poll() is not None:
            self.fail(f"Orca ended as it started, status {self.orca.returncode}")
        args = getattr(getattr(self, self._testMethodName), "program_args", ())
        self.program = s.start_program(args=[arg.format(tmp=s.tmp) for arg in args])
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.focused = []
        self.status_names = 0
        registry = s.pyatspi.Registry
        registry.registerEventListener(self._focus_changed, "object:state-changed:focused")
        registry.registerEventListener(self._name_changed,
                                       "object:property-change:accessible-name")
        s.click(CALCULATOR_TITLE, NOWHERE)
        time.sleep(2 * SETTLE)

    def tearDown(self):
        registry = self.session.pyatspi.Registry
        registry.deregisterEventListener(self._focus_changed, "object:state-changed:focused")
        registry.deregisterEventListener(self._name_changed,
                                         "object:property-change:accessible-name")
        self.end_orca()
        super().tearDown()
        if self.speech.poll() is None:
            os.killpg(self.speech.pid, signal.SIGTERM)
            self.speech.wait(10)

    # ---- driving, and following the focus

    def _focus_changed(self, event):
        if event.detail1 == 1 and event.source is not None:
            self.focused.append(event.source.name)

    def _name_changed(self, event):
        if event.source is not None and event.source.getRoleName() == "status bar":
            self.status_names += 1

    def pump(self, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.iteration(False):
                pass
            time.sleep(0.02)

    def keys(self, *keys, settle=SETTLE):
        """Presses the keys one at a time, at a person's pace, giving Orca time to speak after
        each."""
        for key in keys:
            self.session.key(key)
            self.pump(settle)

    def tab_to(self, name, times):
        """Tab until the focus has entered `times` controls, the last one named `name`."""
        self.focused.clear()
        for _ in range(times):
            self.session.key("Tab")
            self.pump(0.15)
        wait_for(lambda: self.pump(0.05) or len(self.focused) >= times, 5,
                 what=f"the focus to move {times} times")
        self.assertTrue(self.focused[-1].startswith(name), self.focused)
        self.pump(SETTLE)

    def end_orca(self):
        """Ends Orca, which writes the rest of its debug file as it goes."""
        if self.orca.poll() is None:
            os.killpg(self.orca.pid, signal.SIGTERM)
            try:
                self.orca.wait(8)
            except subprocess.TimeoutExpired:
                os.killpg(self.orca.pid, signal.SIGKILL)
                self.orca.wait()

    def said(self):
        """Every phrase Orca said, in order, key echo left out. Orca may fall behind the keys
        when the machine is busy, so the checks follow the order of the phrases, not their
        times."""
        self.end_orca()
        # Kept to read after a failure (E2E_ARTIFACTS, if set).
        folder = os.environ.get("E2E_ARTIFACTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            shutil.copy(self.debug_file, os.path.join(folder, self.id() + ".orca-debug.txt"))
        return [text for text in phrases_of(self.debug_file) if not self.is_key_echo(text)]

    def assertSaidInOrder(self, said, expected):
        """Each expected phrase (a predicate on a phrase) is said, after the one before it."""
        at = 0
        for what, matches in expected:
            while at < len(said) and not matches(said[at]):
                at += 1
            self.assertLess(at, len(said), f"{what!r} not said in order in {said}")
            at += 1

    @staticmethod
    def is_key_echo(text):
        return text.rstrip() in ("tab", "left shift", "space", "return", "left", "right",
                                 "page up", "page down", "home", "end")

    # ---- the calculator, as a screen reader user hears it

    def test_calculator_spoken(self):
        # Into the option group of the weight mission and out again, each left long enough for
        # Orca to say it on a busy machine (it drops a stop the next key overtakes).
        self.keys("Tab", "shift+Tab", settle=4 * SETTLE)
        # Calculate, eleven stops on, and its reveal.
        self.tab_to("Calculate", 11)
        self.status_names = 0
        self.keys("Return", settle=3.5)
        reveal_names = self.status_names
        # The dial, six stops on, and its keys.
        self.tab_to("Beam position", 6)
        self.keys("Left", "Page_Up", "End", "Home")
        # The centre ball: Space twice, Return once.
        self.tab_to("Centre ball: yellow", 1)
        self.keys("space", "space", "Return")

        said = self.said()
        exactly = lambda phrase: (phrase, lambda t: t == phrase)  # noqa: E731
        containing = lambda part: (part, lambda t: part in t)  # noqa: E731

        # Entering the group, it is named by its mission before its option; going back out of
        # it to the box before, it is not named again.
        with self.subTest("option group"):
            mission = "a wheeled model on a track with three dark plates"
            self.assertSaidInOrder(said, [exactly(mission + " panel."), exactly("None."),
                                          containing("Dog in Base")])
            # The box went back to: the first time it is said after the group (at start, the
            # window's first stop may be said before or after the screen reader listens).
            entered = said.index(mission + " panel.")
            back = next(i for i, t in enumerate(said) if i > entered and "Dog in Base" in t)
            self.assertEqual(said[back - 1], "selected radio button", said)

        # The total, once, when it settles, before the focus moves on: none of the flicker's
        # totals, and the flicker does not flood the screen reader with name changes. (Orca
        # leaves out the stops that Tab passes while it is still speaking, so the next one it
        # surely says is where the Tabs stopped.)
        with self.subTest("total"):
            self.assertEqual([t for t in said if re.search(r"\d+Points", t)],
                             ["notification 70Points."])
            self.assertSaidInOrder(said, [containing("Calculate push button"),
                                          exactly("notification 70Points."),
                                          exactly("Beam position slider 3.0.")])
        with self.subTest("flicker"):
            self.assertLessEqual(reveal_names, 4)

        # The dial on its printed scale: the 3 after a reset, then a tick past it, a number up,
        # the 9 at the left end and the 1 at the right end.
        with self.subTest("dial"):
            self.assertSaidInOrder(said, [exactly("Beam position slider 3.0."), exactly("3.1"),
                                          exactly("4.1"), exactly("9.0"), exactly("1.0")])

        # Each press of the centre ball says its new colour, and what the limit emptied.
        with self.subTest("balls"):
            self.assertSaidInOrder(said, [
                exactly("Centre ball: yellow push button."),
                exactly("notification Centre ball: red, R rack, slot 3: empty."),
                exactly("notification Centre ball: blue, L rack, slot 3: empty."),
                exactly("notification Centre ball: empty.")])
        self.assertTrue(self.program.alive())

    # ---- what is said on request: a count box, Reset, and the timer's clock

    def test_spoken_on_request(self):
        # Through the first count box (three stops on) to the next.
        self.keys("Tab", "Tab", "Tab", "Tab")
        # Reset, six stops on, pressed; Timer just before it, pressed.
        self.tab_to("Reset", 6)
        self.keys("space")
        self.keys("shift+Tab", settle=1.5)
        self.focused.clear()
        self.session.key("space")
        # The timer's window takes the focus, which on a busy machine takes a while.
        wait_for(lambda: self.pump(0.05) or bool(self.focused), 15,
                 what="the timer to take the focus")
        self.pump(2 * SETTLE)
        # In the timer: START!, then two stops on to the clock, and Space on it.
        self.keys("Tab", "space", "Tab", "Tab", settle=1.5)
        self.keys("space", settle=1.5)

        said = self.said()
        exactly = lambda phrase: (phrase, lambda t: t == phrase)  # noqa: E731
        clock = re.compile(r"(Pre-start count \d|\d:\d\d, (green|orange|red))")
        with self.subTest("count box"):
            self.assertSaidInOrder(said, [exactly("Pin(s) down editable combo box."),
                                          exactly("0."),
                                          exactly("Flag(s) all thw way up editable combo box.")])
            self.assertNotIn("selected", said)
            self.assertNotIn("Text unselected.", said)
        with self.subTest("Reset"):
            self.assertSaidInOrder(said, [exactly("Reset push button."),
                                          exactly("notification Sheet cleared.")])
            self.assertEqual(said.count("notification Sheet cleared."), 1, said)
        with self.subTest("clock"):
            # Read when the focus comes to it, and once more on Space; never by itself.
            times = [t for t in said if clock.search(t)]
            self.assertEqual(len(times), 2, said)
            self.assertTrue(times[1].startswith("notification "), said)
        self.assertTrue(self.program.alive())

    # ---- the practice log's lists to choose from

    @program_args("--log={tmp}/spoken.sqlite")
    def test_choice_spoken(self):
        # The log window in front, the focus on its "Show:" box (all runs); then one choice
        # down and two up.
        self.keys("ctrl+l", settle=3 * SETTLE)
        self.keys("alt+s", settle=2 * SETTLE)
        self.keys("Down", "Up", "Up", settle=1.5)
        said = self.said()
        exactly = lambda phrase: (phrase, lambda t: t.rstrip(".") == phrase)  # noqa: E731
        # The box by its caption and its choice, then each new choice as it is made.
        self.assertSaidInOrder(said, [exactly("Show: combo box"), exactly("All runs"),
                                      exactly("Dates"), exactly("All runs"),
                                      exactly("This week")])
        self.assertNotIn("selected", [t.rstrip(".") for t in said])
        self.assertTrue(self.program.alive())


if __name__ == "__main__":
    run_tests(needs=("orca", "speech-dispatcher", "espeak-ng", "openbox", "pulseaudio", "pacat",
                     "parec"))
