"""The projector clock as a person meets it: opened with --projector beside the calculator,
resized, and mirroring the timer's clock through a count, read from the screen's pixels."""

import os

from e2e_fixture import (CALCULATOR_TITLE, CALCULATOR_TO_TIMER, TIMER_START, TIMER_TITLE,
                         SessionTestCase, read_clock, run_tests, wait_for)

PROJECTOR_TITLE = "Orvex Projector Clock"
# The timer window's clock area (digits and colon), in its own pixels.
DESIGN = (16, 8, 761, 467)


def projector_place(origin, size):
    """Maps a point of the timer window's clock to the screen, as the projector draws it:
    scaled to fit its window, keeping the proportions, and centred."""
    dx, dy, dw, dh = DESIGN
    scale = min(size[0] / dw, size[1] / dh)
    left = origin[0] + (size[0] - dw * scale) / 2
    top = origin[1] + (size[1] - dh * scale) / 2
    return lambda x, y: (round(left + (x - dx) * scale), round(top + (y - dy) * scale))


class ProjectorClock(SessionTestCase):
    accessibility = False

    def projector_reading(self):
        program = self.session.program
        x, y, w, h = program.window_origin(program.window_id(PROJECTOR_TITLE))
        return read_clock(self.session.screenshot(), (x, y), projector_place((x, y), (w, h)))

    def resize(self, width, height):
        """Resizes the projector and moves it below the other windows, in sight of the test."""
        program = self.session.program
        wid = program.window_id(PROJECTOR_TITLE)
        self.session.run(["xdotool", "windowsize", "--sync", str(wid), str(width), str(height)])
        self.session.run(["xdotool", "windowmove", "--sync", str(wid), "0", "600"])
        wait_for(lambda: program.window_origin(wid) == (0, 600, width, height), 5,
                 what="the projector resized")

    def test_opens_resizes_and_mirrors_a_count(self):
        s = self.session
        s.start_program(args=["--projector"])
        program = s.program
        # It opens beside the calculator, not over it.
        calculator = program.window_origin(program.window_id(CALCULATOR_TITLE))
        projector = program.window_origin(program.window_id(PROJECTOR_TITLE))
        self.assertTrue(projector[0] >= calculator[0] + calculator[2] or
                        projector[0] + projector[2] <= calculator[0], (calculator, projector))
        red_230 = ({"minutes": (2, "red"), "tens": (3, "red"), "units": (0, "red")}, "red")
        # Before the timer window has ever opened: the red 2:30 of a clock at rest, at two
        # shapes of window; the clock keeps its proportions and stays centred in both.
        for width, height in ((640, 400), (1000, 300)):
            self.resize(width, height)
            wait_for(lambda: self.projector_reading() == red_230, 5, what="a red 2:30")

        s.click_twips(CALCULATOR_TITLE, CALCULATOR_TO_TIMER)
        s.program.window_id(TIMER_TITLE)
        s.click_twips(TIMER_TITLE, TIMER_START)
        # The lone red count digit, as the timer shows it, from 5 down.
        count = {"minutes": (None, None), "tens": (4, "red"), "units": (None, None)}
        wait_for(lambda: self.projector_reading() == (count, None), 5,
                 what="the projector showing the count's 4")
        origin = s.origin(TIMER_TITLE)
        self.assertEqual(read_clock(s.screenshot(), origin)[0]["tens"][1], "red")
        # The match starts in green on both.
        wait_for(lambda: self.projector_reading()[0]["minutes"] == (2, "green"), 8,
                 what="the projector's green clock")
        digits, _ = self.projector_reading()
        self.assertEqual({box: colour for box, (_, colour) in digits.items()},
                         {"minutes": "green", "tens": "green", "units": "green"})

        if os.environ.get("E2E_ARTIFACTS"):
            s.keep_screenshot("projector")


class ProjectorUnderAWindowManager(SessionTestCase):
    """openbox places the calculator as it maps it (centred on the screen): the projector
    follows the calculator's place, not the one it had before the window manager framed it."""

    accessibility = False
    window_manager = True

    def frame(self, title):
        """The window's frame on the screen, as (left, top, right, bottom), right and bottom
        excluded: the client area and the frame extents the window manager announces."""
        program = self.session.program
        wid = program.window_id(title)
        x, y, w, h = program.window_origin(wid)
        out = self.session.run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"]).stdout
        left, right, top, bottom = (int(v) for v in out.split("=")[1].split(","))
        return (x - left, y - top, x + w + right, y + h + bottom)

    def test_opens_beside_the_placed_calculator(self):
        s = self.session
        s.start_program(args=["--projector"])
        program = s.program
        program.window_id(PROJECTOR_TITLE)

        def settled():
            first = (self.frame(CALCULATOR_TITLE), self.frame(PROJECTOR_TITLE))
            return first if first == (self.frame(CALCULATOR_TITLE),
                                      self.frame(PROJECTOR_TITLE)) else None

        wait_for(settled, 5, 0.3, "both windows placed")
        calculator, projector = settled()
        apart = (projector[0] >= calculator[2] or projector[2] <= calculator[0] or
                 projector[1] >= calculator[3] or projector[3] <= calculator[1])
        self.assertTrue(apart, f"the projector {projector} covers the calculator {calculator}")
        # The calculator stays in use: the projector opened without taking the keyboard.
        active = s.run(["xdotool", "getactivewindow"]).stdout.strip()
        self.assertEqual(int(active), program.window_id(CALCULATOR_TITLE),
                         "the projector took the keyboard")


if __name__ == "__main__":
    run_tests(needs=("openbox", "xprop"))
