"""A whole scoring session on the calculator, with real pointer and key events."""

import re
import time

from e2e_fixture import (CALCULATOR_TITLE, MESSAGE_TITLE, SessionTestCase, colour_close, px, rect_px,
                         run_tests, wait_for)

# Controls of the calculator, in twips relative to the window.
CHECK1_DOG = (1320, 1920, 1335, 855)
CHECK2_BURNERS = (4320, 1920, 1215, 975)
OPTION5_HIGHER = (4425 + 0, 10 + 840, 1335, 495)
COMBO1_PINS = (1680, 3120, 615, 360)
COMBO2_FLAGS = (4560, 3120, 615, 360)
COMBO3_BLUE = (7190, 3000, 615, 360)
CALCULATE = (3600, 7440, 2175, 615)
CHANGE_SIDES = (8520, 4680, 1935, 375)
LABEL_L = (7560, 4560, 855, 615)
LABEL_R = (10560, 4560, 855, 615)
TOTAL = (6960, 7320, 4695, 855)
DIAL = (1560, 4320, 4050, 2145)
DIAL_ORIGIN = rect_px(*DIAL)[:2]

BALL_TOP_LEFT = {  # index: (left, top) in twips; every ball is 495 x 495
    0: (9240, 6120),
    1: (8760, 5750), 2: (8280, 5550), 3: (7800, 5350),
    4: (9720, 5750), 5: (10200, 5550), 6: (10680, 5350),
}
BALL_NAMES = {0: "Centre ball", 1: "L rack, slot 1", 2: "L rack, slot 2", 3: "L rack, slot 3",
              4: "R rack, slot 1", 5: "R rack, slot 2", 6: "R rack, slot 3"}
BALL_FILL = {"blue": (0x28, 0x16, 0x6F), "red": (0xDA, 0x25, 0x1D),
             "yellow": (0xFF, 0xF5, 0x00), "empty": (0xFF, 0xFF, 0xFF)}
LIGHT_BLUE = (128, 128, 255)
LIGHT_RED = (255, 128, 128)


def ball_rect(index):
    left, top = BALL_TOP_LEFT[index]
    return (left, top, 495, 495)


def dial_point(x, y):
    return (DIAL_ORIGIN[0] + x, DIAL_ORIGIN[1] + y)


def edit_field_point(combo):
    """A point in the text part of an editable drop-down box, clear of its arrow."""
    x, y, w, h = rect_px(*combo)
    return (x + 10, y + h // 2)


class ScoringSession(SessionTestCase):

    def setUp(self):
        self.program = self.session.start_program()
        self.window = self.program.a11y_window(CALCULATOR_TITLE)
        self.total = self.program.a11y_at(self.window, TOTAL, role="status bar")

    # ---- what a person sees

    def ball_colour_on_screen(self, shot, index):
        left, top = rect_px(*ball_rect(index))[:2]
        actual = shot.pixel(left + 16, top + 22)
        for name, fill in BALL_FILL.items():
            if colour_close(actual, fill):
                return name
        return f"unknown {actual}"

    def side_colour_on_screen(self, shot, label):
        x, y, w, h = rect_px(*label)
        return shot.pixel(x + 4, y + 4)

    def assert_rack(self, expected):
        """expected: colour names of balls 0..6, on screen and as told to a screen reader."""
        def names_match():
            return [self.program.name_of(acc) for acc in self.ball_accessibles] == \
                   [f"{BALL_NAMES[i]}: {colour}" for i, colour in enumerate(expected)]
        wait_for(names_match, 3, what=f"ball names {expected}")
        shot = self.session.screenshot()
        self.assertEqual([self.ball_colour_on_screen(shot, i) for i in range(7)], list(expected))

    def enter_count(self, combo, text):
        self.session.click(CALCULATOR_TITLE, edit_field_point(combo))
        self.session.key("ctrl+a")
        self.session.type_text(text)

    def display_on_screen(self, origin):
        """The total display's pixels on screen, every third one each way."""
        shot = self.session.screenshot()
        x, y, w, h = rect_px(*TOTAL)
        return tuple(shot.pixel(origin[0] + x + i, origin[1] + y + j)
                     for i in range(0, w, 3) for j in range(0, h, 3))

    def calculate_and_read_total(self):
        """Presses Calculate and follows the display until the total settles: on screen it
        flickers, while screen readers read "You Get..." until the total."""
        origin = self.session.origin(CALCULATOR_TITLE)
        self.session.click_twips(CALCULATOR_TITLE, CALCULATE)
        clicked = time.monotonic()
        seen, pictures = [], set()
        while time.monotonic() - clicked < 6:
            text = self.program.name_of(self.total)
            now = time.monotonic() - clicked
            if not seen or seen[-1][1] != text:
                seen.append((now, text))
            if 0.6 < now < 1.4:
                pictures.add(self.display_on_screen(origin))
            if re.fullmatch(r"-?\d+Points", text) and now - seen[-1][0] > 0.4 and now > 1.2:
                break
            time.sleep(0.02)
        texts = [text for _, text in seen]
        self.assertEqual(len(texts), 2, f"the display read as {texts[:5]}")
        self.assertEqual(texts[0], "You Get...")
        self.assertRegex(texts[1], r"^-?\d+Points$")
        self.assertGreater(len(pictures), 3, "no rolling numbers on screen before the total")
        settled_at = seen[-1][0]
        self.assertTrue(1.0 <= settled_at <= 2.5, f"total shown {settled_at:.2f} s after the click")
        return texts[-1]

    @property
    def ball_accessibles(self):
        if not hasattr(self, "_balls"):
            self._balls = [self.program.a11y_at(self.window, ball_rect(i)) for i in range(7)]
        return self._balls

    # ---- the session

    def test_whole_sheet_adds_up_as_shown(self):
        s = self.session
        self.assertEqual(self.program.name_of(self.total), "")
        self.assert_rack(["yellow", "blue", "blue", "blue", "red", "red", "red"])

        s.click_twips(CALCULATOR_TITLE, CHECK1_DOG)        # +20
        s.click_twips(CALCULATOR_TITLE, CHECK2_BURNERS)    # +25
        s.click_twips(CALCULATOR_TITLE, OPTION5_HIGHER)    # +25
        self.enter_count(COMBO1_PINS, "6")                 # more than 5 pins: a flat +60
        self.enter_count(COMBO2_FLAGS, "4")                # 4 x 20 = +80

        # Press on the dial, drag over the pivot's upper left and let go: position 36, +106.
        # Screen readers read the position on the printed scale: 12 is the 3, 36 the 7.
        dial = self.program.a11y_at(self.window, DIAL)

        def reading():
            dial.clearCache()
            return round(dial.queryValue().currentValue, 1)
        self.assertEqual(reading(), 3.0)
        s.drag(CALCULATOR_TITLE, [dial_point(200, 100), dial_point(150, 60),
                                  dial_point(100, 60), dial_point(67, 67)])
        wait_for(lambda: reading() == 7.0, 3, what="the beam at position 36")
        # A right-button drag and points below the pivot leave the beam where it is.
        s.drag(CALCULATOR_TITLE, [dial_point(200, 100), dial_point(200, 135)], button=3)
        s.drag(CALCULATOR_TITLE, [dial_point(200, 138), dial_point(66, 140)])
        time.sleep(0.3)
        self.assertEqual(reading(), 7.0)

        # The sides change places and the rack refills in the new colours.
        s.click_twips(CALCULATOR_TITLE, CHANGE_SIDES)
        wait_for(lambda: colour_close(self.side_colour_on_screen(s.screenshot(), LABEL_L),
                                      LIGHT_RED, 8), 3, what="L side turning red")
        shot = s.screenshot()
        self.assertTrue(colour_close(self.side_colour_on_screen(shot, LABEL_R), LIGHT_BLUE, 8))
        self.assert_rack(["yellow", "red", "red", "red", "blue", "blue", "blue"])

        # Centre ball yellow -> red: the red (L) rack may then hold two balls only.
        s.click_twips(CALCULATOR_TITLE, ball_rect(0))
        self.assert_rack(["red", "red", "red", "empty", "blue", "blue", "blue"])
        # A click on a filled ball takes the outermost ball off, whichever was clicked.
        s.click_twips(CALCULATOR_TITLE, ball_rect(4))
        self.assert_rack(["red", "red", "red", "empty", "blue", "blue", "empty"])
        s.click_twips(CALCULATOR_TITLE, ball_rect(5))
        self.assert_rack(["red", "red", "red", "empty", "blue", "empty", "empty"])
        # A click on an empty slot puts a ball into the lowest free one.
        s.click_twips(CALCULATOR_TITLE, ball_rect(6))
        self.assert_rack(["red", "red", "red", "empty", "blue", "blue", "empty"])

        # 20 + 25 + 25 + 60 + 80 + 106, balls (2 + 2) x 10 + 10 for the centre
        # + 60 for the centre in the L side's colour.
        expected = 20 + 25 + 25 + 60 + 80 + 106 + 40 + 10 + 60
        self.assertEqual(self.calculate_and_read_total(), f"{expected}Points")

        # A count that is not a number: a message names the box, the total stays.
        self.enter_count(COMBO3_BLUE, "abc")
        s.click_twips(CALCULATOR_TITLE, CALCULATE)
        message = self.program.a11y_window(MESSAGE_TITLE)
        texts = [self.program.name_of(a) for a in self.program.a11y_find(
            message, lambda a: a.getRoleName() == "label")]
        self.assertTrue(any("abc" in t and "Blue square(s) touch target" in t for t in texts),
                        texts)
        self.assertEqual(self.program.name_of(self.total), f"{expected}Points")
        s.key("Return")
        wait_for(lambda: not any(c.name == MESSAGE_TITLE and self.program._showing(c)
                                 for c in self._app_children()), 5, what="the message to close")
        # No reveal starts behind the message.
        deadline = time.monotonic() + 2.0
        while time.monotonic() < deadline:
            self.assertEqual(self.program.name_of(self.total), f"{expected}Points")
            time.sleep(0.1)
        self.assertTrue(self.program.alive())

    def _app_children(self):
        app = self.program.app()
        app.clearCache()
        return [app.getChildAtIndex(i) for i in range(app.childCount)]


if __name__ == "__main__":
    run_tests()
