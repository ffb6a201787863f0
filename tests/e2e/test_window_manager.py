"""Under a real window manager (openbox): a switch turns one window over in place, and each
window comes back exactly where the user left it."""

from e2e_fixture import (CALCULATOR_TITLE, CALCULATOR_TO_TIMER, TIMER_TITLE, TIMER_TO_CALCULATOR,
                         SessionTestCase, run_tests, wait_for)


class SwitchingUnderAWindowManager(SessionTestCase):
    accessibility = False
    window_manager = True

    def place(self, title):
        program = self.session.program
        x, y, _, _ = program.window_origin(program.window_id(title))
        return x, y

    def move(self, title, x, y):
        """Moves a window as a user would, through the window manager; gives where it settled."""
        wid = self.session.program.window_id(title)
        self.session.run(["xdotool", "windowmove", "--sync", str(wid), str(x), str(y)])
        before = self.place(title)
        wait_for(lambda: self.place(title) == before, 2, what=f"{title!r} settled")
        return self.place(title)

    def switch(self, going, button, coming, expected):
        """Switches with the window's button; gives where the coming window shows."""
        s = self.session
        s.click_twips(going, button)
        s.program.window_id(coming)
        wait_for(lambda: not s.program.window_visible(going), 5, what=f"{going!r} hidden")
        try:  # a window manager may take a moment to place it
            wait_for(lambda: self.place(coming) == expected, 1, what=f"{coming!r} placed")
        except Exception:
            pass
        return self.place(coming)

    def test_windows_keep_their_places_across_switches(self):
        s = self.session
        s.start_program()
        s.program.window_id(CALCULATOR_TITLE)
        calculator = self.move(CALCULATOR_TITLE, 200, 150)

        # The timer's first appearance takes the calculator's place.
        self.assertEqual(
            self.switch(CALCULATOR_TITLE, CALCULATOR_TO_TIMER, TIMER_TITLE, calculator), calculator)
        timer = self.move(TIMER_TITLE, 340, 260)
        self.assertNotEqual(timer, calculator)

        # Each comes back exactly where the user left it, switch after switch.
        for _ in range(2):
            self.assertEqual(
                self.switch(TIMER_TITLE, TIMER_TO_CALCULATOR, CALCULATOR_TITLE, calculator),
                calculator)
            self.assertEqual(
                self.switch(CALCULATOR_TITLE, CALCULATOR_TO_TIMER, TIMER_TITLE, timer), timer)


if __name__ == "__main__":
    run_tests(needs=("openbox", "xprop"))
