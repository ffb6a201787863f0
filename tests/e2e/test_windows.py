"""The two windows as a person meets them: switching during a countdown, closing.

The command line and a missing display: test_command_line.py."""

import time

from e2e_fixture import (CALCULATOR_TITLE, TIMER_START, TIMER_TITLE, SessionTestCase, read_clock,
                         run_tests, wait_for)


class CountdownAcrossWindows(SessionTestCase):

    def test_clock_goes_on_while_the_calculator_shows(self):
        s = self.session
        program = s.start_program()
        s.switch_to(TIMER_TITLE)
        origin = s.origin(TIMER_TITLE)
        clock = program.clock()
        self.assertEqual(program.clock_names(clock),
                         {"minutes": ("minutes", 2, "red"), "tens": ("tens", 3, "red"),
                          "units": ("units", 0, "red")})
        self.assertEqual(read_clock(s.screenshot(), origin),
                         ({"minutes": (2, "red"), "tens": (3, "red"), "units": (0, "red")}, "red"))

        s.click_twips(TIMER_TITLE, TIMER_START)
        started = time.monotonic()
        # The pre-start count: a lone red 5 in the tens box.
        wait_for(lambda: read_clock(s.screenshot(), origin) ==
                 ({"minutes": (None, None), "tens": (5, "red"), "units": (None, None)}, None),
                 0.9, 0.02, what="a lone red 5")
        self.assertEqual(program.name_of(clock), "Pre-start count 5")

        time.sleep(max(0.0, started + 2.3 - time.monotonic()))
        s.switch_to(CALCULATOR_TITLE)
        # The clock turns green at 6 s and counts on while hidden; come back at 9.5 s.
        time.sleep(max(0.0, started + 9.5 - time.monotonic()))
        s.switch_to(TIMER_TITLE)

        before = program.clock_names(clock)
        shot = s.screenshot()
        after = program.clock_names(clock)
        self.assertGreenClockOnSchedule(after, started)
        if before == after:  # no tick between the two readings: the pixels must agree
            shown, _ = read_clock(shot, origin)
            self.assertEqual(shown, {box: (digit, colour) for box, (_, digit, colour)
                                     in after.items()})

        # The colon blinks while the clock runs.
        colon_states = set()
        deadline = time.monotonic() + 2.2
        while time.monotonic() < deadline and len(colon_states) < 2:
            colon_states.add(read_clock(s.screenshot(), origin)[1])
            time.sleep(0.05)
        self.assertEqual(colon_states, {"green", None})
        self.assertTrue(program.alive())


class ClosingAWindow(SessionTestCase):
    accessibility = False

    def test_closing_either_window_ends_the_program(self):
        for title in (CALCULATOR_TITLE, TIMER_TITLE):
            with self.subTest(window=title):
                s = self.session
                program = s.start_program()
                try:
                    if title == TIMER_TITLE:
                        s.switch_to(TIMER_TITLE)
                    wid = program.window_id(title)
                    asked = time.monotonic()
                    program.close_window(wid)
                    code = program.wait_exit(2.5)
                    took = time.monotonic() - asked
                    self.assertEqual(code, 0, s.program_output())
                    self.assertLess(took, 2.0)
                finally:
                    s.stop_program()


if __name__ == "__main__":
    run_tests()
