"""The maker link on a real X display: the address on the clipboard for other programs, and no
freeze when another program holds the clipboard and never answers."""

import os
import select
import subprocess
import sys
import time

from e2e_fixture import (CALCULATOR_TITLE, MESSAGE_TITLE, TIMER_START, TIMER_TITLE, SessionTestCase,
                         px, run_tests, wait_for)

PAGE_ADDRESS = "https://www.example.com/vantrel"
LINK = (6840, 6960, 6975, 255)  # Label5, in twips; it reaches past the window's right edge
COPIED = ("Facebook webside was copy to your Clipboard.Use Ctrl+C to copy to your "
          "Internet Explorer")
NOT_COPIED = "The page address could not be copied to the clipboard."
CLICKS_WHILE_HELD = 4
# Seconds from a close to the program's end: a loaded machine's exit, far below the five
# seconds Qt waits on a clipboard manager.
ENDED_WITHIN = 3.0
HOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clipboard_hog.py")
MANAGER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clipboard_manager.py")


def link_point():
    """A point on the link's text, near its left end."""
    return (px(LINK[0]) + 40, px(LINK[1]) + px(LINK[3]) // 2)


class ClipboardClient:
    """Another program on the display: it reads the clipboard as a paste does, and watches
    who owns it (XFixes tells it of every change of owner)."""

    def __init__(self, display_name):
        from Xlib import X, display
        from Xlib.ext import xfixes
        self.X = X
        self.d = display.Display(display_name)
        if not self.d.has_extension("XFIXES"):
            raise AssertionError("the X server has no XFIXES extension")
        self.d.xfixes_query_version()
        self.window = self.d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
        self.clipboard = self.d.intern_atom("CLIPBOARD")
        self.utf8 = self.d.intern_atom("UTF8_STRING")
        self.property = self.d.intern_atom("E2E_PASTE")
        self.owner_changed = self.d.extension_event.SetSelectionOwnerNotify
        self.d.xfixes_select_selection_input(self.window, self.clipboard,
                                             xfixes.XFixesSetSelectionOwnerNotifyMask)
        self.d.sync()
        self.owners = []  # the window of each new owner, 0 for none, as the changes came

    def close(self):
        self.d.close()

    def _handle(self, event):
        if (event.type, getattr(event, "sub_code", None)) == self.owner_changed:
            self.owners.append(getattr(event.owner, "id", event.owner))
            return None
        return event

    def pump(self, timeout=0.0, until=None):
        """Reads events for up to timeout seconds; returns the first one until(event) accepts."""
        deadline = time.monotonic() + timeout
        while True:
            while self.d.pending_events():
                event = self._handle(self.d.next_event())
                if event is not None and until is not None and until(event):
                    return event
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([self.d], [], [], left)

    def paste(self, timeout=3.0):
        """The clipboard's text as UTF-8, or None when its owner gives none in time."""
        X = self.X
        self.window.delete_property(self.property)
        self.window.convert_selection(self.clipboard, self.utf8, self.property, X.CurrentTime)
        self.d.flush()
        event = self.pump(timeout, lambda e: e.type == X.SelectionNotify)
        if event is None or event.property == X.NONE:
            return None
        reply = self.window.get_full_property(self.property, X.AnyPropertyType)
        return None if reply is None else bytes(reply.value).decode("utf-8")


class MakerLink(SessionTestCase):

    def setUp(self):
        self.program = self.session.start_program()
        self.client = ClipboardClient(self.session.display)
        self.hog = None

    def tearDown(self):
        self.stop_other()
        self.client.close()
        super().tearDown()

    def stop_other(self):
        if self.hog is not None:
            if self.hog.poll() is None:
                self.hog.terminate()
                self.hog.wait(5)
            self.hog.stdout.close()
            self.hog = None

    def message_showing(self):
        return self.program.window_visible(MESSAGE_TITLE)

    def message_texts(self):
        box = self.program.a11y_window(MESSAGE_TITLE)
        return [self.program.name_of(a) for a in self.program.a11y_find(
            box, lambda a: a.getRoleName() == "label")]

    def close_message(self):
        self.session.key("Return")
        wait_for(lambda: not self.message_showing(), 5, what="the message to close")

    def start_hog(self):
        """Starts the misbehaving owner; returns its window once it holds the clipboard."""
        return self.start([sys.executable, HOG])

    def start(self, command):
        """Starts another program of the clipboard's; returns its window once it holds what it
        holds."""
        self.hog = subprocess.Popen(command, env=self.session.env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
        self.session.processes.append(self.hog)
        line = self.hog.stdout.readline()
        self.assertTrue(line.strip(), f"{command[-1]} did not start")
        return int(line)

    def test_address_reaches_other_programs_twice(self):
        s = self.session
        for click in (1, 2):
            with self.subTest(click=click):
                s.click(CALCULATOR_TITLE, link_point())
                wait_for(self.message_showing, 3, what="the message")
                self.assertIn(COPIED, self.message_texts())
                # Pasted while the message is open, and again once it is closed.
                self.assertEqual(self.client.paste(), PAGE_ADDRESS)
                self.close_message()
                self.assertEqual(self.client.paste(), PAGE_ADDRESS)

    def test_clipboard_manager_at_the_end(self):
        """The program ends holding the address: a working clipboard manager keeps it; one that
        never answers holds up nothing; neither draws a word."""
        s = self.session
        # name: (the manager's program, what the clipboard gives once the program has gone)
        managers = {
            "working": ([sys.executable, MANAGER], PAGE_ADDRESS),
            "never answers": ([sys.executable, HOG, "--own=CLIPBOARD_MANAGER"], None),
        }
        for name, (command, kept) in managers.items():
            if kept is None and os.environ.get("ORVEX_OWN_X11") == "0":
                # The build on Qt alone leaves the hand-over to Qt, which waits five seconds on
                # a manager that never answers.
                continue
            with self.subTest(name):
                # A program and a manager of the row's own.
                if s.program is not None:
                    s.stop_program()
                self.stop_other()
                program = s.start_program()
                self.start(command)
                s.click(CALCULATOR_TITLE, link_point())
                wait_for(lambda: program.window_visible(MESSAGE_TITLE), 3, what="the message")
                s.key("Return")
                wait_for(lambda: not program.window_visible(MESSAGE_TITLE), 5,
                         what="the message to close")
                self.assertEqual(self.client.paste(), PAGE_ADDRESS)
                program.close_window(program.window_id(CALCULATOR_TITLE))
                closed = time.monotonic()
                # Qt alone waits five seconds on a manager that never answers.
                self.assertEqual(program.wait_exit(ENDED_WITHIN), 0, s.program_output())
                self.assertLess(time.monotonic() - closed, ENDED_WITHIN)
                self.assertEqual(s.program_output(), "")
                self.assertEqual(self.client.paste(), kept)

    def test_unanswering_owner_freezes_nothing(self):
        s, program = self.session, self.program
        hog = self.start_hog()

        s.switch_to(TIMER_TITLE)
        s.click_twips(TIMER_TITLE, TIMER_START)
        started = time.monotonic()
        time.sleep(max(0.0, started + 2.3 - time.monotonic()))
        s.switch_to(CALCULATOR_TITLE)
        # The clock runs green from 6 s on. Whether the other program wins the race for the
        # clipboard varies from click to click, so click a few times.
        time.sleep(max(0.0, started + 7.0 - time.monotonic()))
        outcomes = []
        for click in range(CLICKS_WHILE_HELD):
            self.client.pump()
            self.client.owners.clear()
            s.click(CALCULATOR_TITLE, link_point())
            clicked = time.monotonic()
            wait_for(self.message_showing, 1.0, 0.02,
                     what=f"a message within a second of click {click + 1}")
            shown = time.monotonic()
            texts = self.message_texts()
            self.client.pump()
            took = [owner for owner in self.client.owners if owner not in (hog, 0)]
            copied, not_copied = COPIED in texts, NOT_COPIED in texts
            self.assertTrue(copied != not_copied, texts)
            # Success is told only when the program really held the clipboard after the click.
            if copied:
                self.assertTrue(took, "success told, yet the program never held the clipboard")
            outcomes.append(f"{'copied' if copied else 'not copied'} ({shown - clicked:.3f} s)")
            self.close_message()
        print("\nwith the clipboard held: " + ", ".join(outcomes), file=sys.stderr)

        time.sleep(max(0.0, started + 10.5 - time.monotonic()))
        s.switch_to(TIMER_TITLE)
        clock = program.clock()
        self.assertGreenClockOnSchedule(program.clock_names(clock), started)
        self.assertEqual(self.hog.poll(), None, "the clipboard hog ended early")
        self.assertTrue(program.alive())


if __name__ == "__main__":
    run_tests()
