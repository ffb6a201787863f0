"""Both windows with the keyboard alone, read through AT-SPI as a screen reader reads them.

What a screen reader announces follows the focus events, names, roles, values and actions that
the program puts on the accessibility bus; these tests listen to the same."""

import re
import time

from e2e_fixture import (CALCULATOR_TITLE, MESSAGE_TITLE, TIMER_CLOCK, TIMER_DIGITS, TIMER_TITLE,
                         SessionTestCase, px, rect_px, run_tests, wait_for)

# Controls of the calculator, in twips relative to the window.
DIAL = (1560, 4320, 4050, 2145)
CENTRE_BALL = (9240, 6120, 495, 495)
L_SLOT_1 = (8760, 5750, 495, 495)
LINK = (6840, 6960, 6975, 255)
TOTAL = (6960, 7320, 4695, 855)
COUNTS = {  # count box: the caption that names it
    (1680, 3120, 615, 360): "Pin(s) down",
    (4560, 3120, 615, 360): "Flag(s) all thw way up",
    (7190, 3000, 615, 360): "Blue square(s) touch target",
    (7190, 3360, 615, 360): "Orange square(s) touch target",
    (10680, 3120, 615, 360): "Loop(s) in Base",
}
# A point of the calculator where no control is, to put the pointer over the window.
NOWHERE = (px(6000), px(7300))
COPIED = ("Facebook webside was copy to your Clipboard.Use Ctrl+C to copy to your Internet "
          "Explorer")
# The focus order after the designed one: the dial, the balls, the link.
AFTER_COMMAND6 = ["Beam position", "Centre ball: yellow", "L rack, slot 1: blue",
                  "L rack, slot 2: blue", "L rack, slot 3: blue", "R rack, slot 1: red",
                  "R rack, slot 2: red", "R rack, slot 3: red",
                  "FaceBook: https://www.example.com/vantrel"]


class KeyboardAndScreenReader(SessionTestCase):

    def setUp(self):
        from gi.repository import GLib
        self.context = GLib.MainContext.default()
        self.focused = []
        self.session.pyatspi.Registry.registerEventListener(self._focus_changed,
                                                            "object:state-changed:focused")
        self.program = self.session.start_program()
        self.window = self.program.a11y_window(CALCULATOR_TITLE)
        # The keys go to the window under the pointer.
        self.session.click(CALCULATOR_TITLE, NOWHERE)
        self.pump()

    def tearDown(self):
        self.session.pyatspi.Registry.deregisterEventListener(self._focus_changed,
                                                              "object:state-changed:focused")
        super().tearDown()

    # ---- the focus as a screen reader follows it

    def _focus_changed(self, event):
        if event.detail1 == 1 and event.source is not None:
            self.focused.append((event.source.getRoleName(), event.source.name))

    def pump(self, seconds=0.3):
        """Hands the events that have arrived to the listener, for a while."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.iteration(False):
                pass
            time.sleep(0.02)

    def keys(self, *keys):
        for key in keys:
            self.session.key(key)
        self.pump()

    def tab(self, times=1, back=False):
        """Moves the focus on with Tab (back with Shift+Tab); the names of the controls that the
        focus entered, in order. Each move enters one control."""
        self.focused.clear()
        for _ in range(times):
            self.session.key("shift+Tab" if back else "Tab")
        wait_for(lambda: self.pump(0.05) or len(self.focused) >= times, 5,
                 what=f"the focus to move {times} times")
        self.pump(0.2)
        return [name for _, name in self.focused]

    def has_focus(self, acc):
        acc.clearCache()
        return acc.getState().contains(self.session.pyatspi.STATE_FOCUSED)

    def wait_name(self, acc, name):
        wait_for(lambda: self.program.name_of(acc) == name, 3, what=f"the name {name!r}")

    def labelled_by(self, acc):
        pyatspi = self.session.pyatspi
        return [relation.getTarget(i).name for relation in acc.getRelationSet()
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                for i in range(relation.getNTargets())]

    def message_texts(self):
        box = self.program.a11y_window(MESSAGE_TITLE)
        return [self.program.name_of(a) for a in self.program.a11y_find(
            box, lambda a: a.getRoleName() == "label")]

    # ---- the calculator

    def test_calculator_without_a_mouse(self):
        program, s = self.program, self.session
        at = lambda rect, role=None: program.a11y_at(self.window, rect, role)  # noqa: E731

        # Every count box is labelled by its caption, and its text field named by it.
        for rect, caption in COUNTS.items():
            with self.subTest(count=caption):
                box = at(rect, "combo box")
                self.assertEqual([name.strip() for name in self.labelled_by(box)], [caption])
                fields = program.a11y_find(box, lambda a: a.getRoleName() == "text")
                self.assertEqual([program.name_of(f) for f in fields], [caption])

        # Entering an option group, only the option that keeps the focus is announced.
        self.assertEqual(self.tab(), ["None"])
        self.assertEqual(self.focused[-1][0], "radio button")
        self.assertEqual(self.tab(back=True), ["Dog in Base"])

        # Return presses the focused button: Calculate, eleven stops on.
        self.assertEqual(self.tab(11)[-1], "Calculate")
        total = at(TOTAL, "status bar")
        self.assertEqual(program.name_of(total), "")
        self.keys("Return")
        wait_for(lambda: program.name_of(total) == "70Points", 4, what="the total")

        # After Command6, the last of the designed order: the dial, the balls, the link, and
        # back the same way.
        self.assertEqual(self.tab(6)[-2:], ["Change Blue and Red", "Beam position"])
        self.assertEqual(self.tab(8), AFTER_COMMAND6[1:])
        self.assertEqual(self.tab(8, back=True), AFTER_COMMAND6[-2::-1])

        # The dial is a slider that reads the beam's place on the printed scale: the number at
        # or below the beam and the tick past it (position 12 is the 3, 13 one tick past it).
        dial = at(DIAL, "slider")
        value = dial.queryValue()
        self.assertEqual((value.minimumValue, value.currentValue, value.maximumValue),
                         (1.0, 3.0, 9.0))

        def reading():
            dial.clearCache()
            return round(dial.queryValue().currentValue, 1)
        for key, scale in (("Left", 3.1), ("Page_Up", 4.1), ("End", 9.0), ("Left", 9.0),
                           ("Right", 8.5), ("Home", 1.0), ("Page_Down", 1.0)):
            with self.subTest(key=key):
                self.keys(key)
                wait_for(lambda: reading() == scale, 3, what=f"the dial at {scale}")
        # A screen reader sets it too: the 6 is position 30.
        dial.queryValue().currentValue = 6.0
        wait_for(lambda: reading() == 6.0, 3, what="the dial at 6.0")

        # The focus is drawn around the dial, and the dial's own picture stays as it is.
        x, y, w, h = rect_px(*DIAL)
        ox, oy = s.origin(CALCULATOR_TITLE)
        ring = [(ox + x + i, oy + y - 2) for i in range(0, w, 7)] + \
               [(ox + x - 2, oy + y + j) for j in range(0, h, 7)]
        inside = [(ox + x + i, oy + y + j) for i in range(0, w, 5) for j in range(0, h, 5)]
        focused = s.screenshot()
        self.assertEqual(self.tab(), ["Centre ball: yellow"])
        unfocused = s.screenshot()
        self.assertEqual([focused.pixel(*p) for p in inside], [unfocused.pixel(*p) for p in inside])
        changed = sum(focused.pixel(*p) != unfocused.pixel(*p) for p in ring)
        self.assertGreater(changed, len(ring) * 0.8, "no focus frame around the dial")

        # Balls are buttons named by slot and colour: Space and Return press them, and so does
        # their action.
        ball = at(CENTRE_BALL, "push button")
        self.keys("space")
        self.wait_name(ball, "Centre ball: red")
        self.keys("Return")
        self.wait_name(ball, "Centre ball: blue")
        third = at((7800, 5350, 495, 495), "push button")
        self.wait_name(third, "L rack, slot 3: empty")
        slot = at(L_SLOT_1, "push button")
        action = slot.queryAction()
        self.assertEqual(action.getName(0), "Press")
        # The centre ball blue, the blue L rack holds two; pressing slot 1 takes one more off.
        action.doAction(0)
        self.wait_name(at((8280, 5550, 495, 495), "push button"), "L rack, slot 2: empty")
        self.assertEqual(program.name_of(slot), "L rack, slot 1: blue")

        # The link: Return copies, and the message closes on Return.
        self.assertEqual(self.tab(7),
                         ["L rack, slot 1: blue", "L rack, slot 2: empty", "L rack, slot 3: empty",
                          "R rack, slot 1: red", "R rack, slot 2: red", "R rack, slot 3: empty",
                          AFTER_COMMAND6[-1]])
        self.assertEqual(at(LINK).getRoleName(), "link")
        self.keys("Return")
        wait_for(lambda: program.window_visible(MESSAGE_TITLE), 3, what="the message")
        self.assertIn(COPIED, self.message_texts())
        self.keys("Return")
        wait_for(lambda: not program.window_visible(MESSAGE_TITLE), 3, what="the message to close")

        self.assertTrue(program.alive())

    # ---- the timer

    def test_timer_without_a_mouse(self):
        program = self.program
        # Return on "Timer", nine stops after the first.
        self.assertEqual(self.tab(9)[-1], "Timer")
        self.keys("Return")
        wait_for(lambda: program.window_visible(TIMER_TITLE) and
                 not program.window_visible(CALCULATOR_TITLE), 5, what="the timer window")
        window = program.a11y_window(TIMER_TITLE)
        self.session.click(TIMER_TITLE, NOWHERE)

        # The clock reads as one text; its digit boxes are passed over.
        clock = program.a11y_at(window, TIMER_CLOCK, "label")
        self.assertEqual(program.name_of(clock), "2:30, red")
        for box, rect in TIMER_DIGITS.items():
            want = rect_px(*rect)
            wx, wy, _, _ = window.queryComponent().getExtents(self.session.pyatspi.DESKTOP_COORDS)

            def at_box(acc):
                e = acc.queryComponent().getExtents(self.session.pyatspi.DESKTOP_COORDS)
                return (e.x - wx, e.y - wy, e.width, e.height) == want
            self.assertEqual(program.a11y_find(window, at_box), [], box)

        # Tab goes from "Points Calculator" to START!, and Return starts the count.
        self.assertEqual(self.tab(), ["START!"])
        self.keys("Return")
        started = time.monotonic()
        self.wait_name(clock, "Pre-start count 5")
        wait_for(lambda: program.name_of(clock) == "Pre-start count 3", 4, 0.02)
        wait_for(lambda: program.name_of(clock) == "2:30, green", 5, 0.02)
        self.assertAlmostEqual(time.monotonic() - started, 6.0, delta=0.6)
        wait_for(lambda: program.name_of(clock) == "2:29, green", 2, 0.02)

        # Back to the calculator with Return on "Points Calculator".
        self.assertEqual(self.tab(back=True), ["Points Calculator"])
        self.keys("Return")
        wait_for(lambda: program.window_visible(CALCULATOR_TITLE) and
                 not program.window_visible(TIMER_TITLE), 5, what="the calculator window")
        self.assertTrue(program.alive())


if __name__ == "__main__":
    run_tests()
