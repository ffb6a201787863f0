"""Every text field against a holder of the clipboard and the selection that never answers, and
a drag source that never gives what it dropped: the count boxes, the practice log's date fields
and its note editor, each pasted into with Ctrl+V, Shift+Insert, the context menu's Paste and
the middle button, and dropped on. None of them holds the program."""

import os
import subprocess
import sys
import time
import unittest

from e2e_fixture import CALCULATOR_TITLE, SessionTestCase, rect_px, run_tests, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
HOG = os.path.join(HERE, "clipboard_hog.py")
DRAGGER = os.path.join(HERE, "drag_hog.py")
LOG_TITLE = "Practice log"
COMBO1 = (1680, 3120, 615, 360)  # "Loop(s) in Base", in twips
CALCULATE = (3600, 7440, 2175, 615)
# The longest the program may take to answer a screen reader's question right after a paste or
# a drop: far below the seconds a wait on the other program takes, far above a busy machine's
# ordinary answer.
ANSWERS_WITHIN = 0.5


def stop(process):
    if process.poll() is None:
        process.terminate()
        process.wait(5)
    process.stdout.close()


@unittest.skipIf(os.environ.get("ORVEX_OWN_X11") == "0",
                 "a build on Qt alone reads the clipboard through Qt, which waits for its holder")
class PasteFields(SessionTestCase):

    def setUp(self):
        s = self.session
        self.program = s.start_program(args=["--log=" + os.path.join(s.tmp, "fields.sqlite")])
        # Without a window manager both windows open at the screen's corner: the log goes aside.
        s.run(["xdotool", "windowmove", "--sync", str(self.program.window_id(LOG_TITLE)), "800",
               "0"])
        self.log = self.program.a11y_window(LOG_TITLE)
        # A run in the log, whose note can be edited.
        s.click_twips(CALCULATOR_TITLE, CALCULATE)
        self.note_cell = wait_for(lambda: self.cell("Note"), 10, what="a run in the log")

    def cell(self, column):
        """The first row's cell of the column with that header in the log's table."""
        pyatspi = self.session.pyatspi
        tables = self.program.a11y_find(self.log, lambda a: a.getRoleName() == "table")
        table = tables[0].queryTable()
        if table.nRows < 1:
            return None
        for c in range(table.nColumns):
            if table.getColumnDescription(c) == column or \
                    (table.getColumnHeader(c) and table.getColumnHeader(c).name == column):
                return table.getAccessibleAt(0, c)
        return None

    def centre(self, acc, left=False):
        e = acc.queryComponent().getExtents(self.session.pyatspi.DESKTOP_COORDS)
        return (e.x + (8 if left else e.width // 2), e.y + e.height // 2)

    def pointer(self, point, *actions):
        self.session.run(["xdotool", "mousemove", str(point[0]), str(point[1])] + list(actions))

    # Each field: makes it ready for a paste, with the keyboard focus in it; gives a point in
    # its text and its window's title.
    def count_box(self):
        x, y, w, h = rect_px(*COMBO1)
        ox, oy = self.session.origin(CALCULATOR_TITLE)
        point = (ox + x + 10, oy + y + h // 2)
        time.sleep(0.6)  # no double-click with the click before
        self.pointer(point, "click", "1")
        return point, CALCULATOR_TITLE

    def date_field(self):
        field = self.program.a11y_find(self.log, lambda a: a.name == "From date")[0]
        point = self.centre(field, left=True)
        time.sleep(0.6)
        self.pointer(point, "click", "1")
        return point, LOG_TITLE

    def note_editor(self):
        point = self.centre(self.note_cell)
        self.session.key("Escape")  # an editor left open from before closes
        time.sleep(0.6)
        self.pointer(point, "click", "1")
        # F2 opens the editor, which Qt 6.4 does not show screen readers; the screen shows it,
        # framed, with its caret, in the cell that was still before.
        before = wait_for(self.still_cell, 5, what="the note's cell to be still")
        self.session.key("F2")
        wait_for(lambda: self.cell_picture() != before, 5, what="the note editor to open")
        return point, LOG_TITLE

    def cell_picture(self):
        """The pixels of the note's cell on the screen."""
        e = self.note_cell.queryComponent().getExtents(self.session.pyatspi.DESKTOP_COORDS)
        shot = self.session.screenshot()
        return [shot.pixel(x, y) for y in range(e.y, e.y + e.height)
                for x in range(e.x, e.x + e.width)]

    def still_cell(self):
        """The note's cell as it shows, once two looks a tenth of a second apart agree."""
        first = self.cell_picture()
        time.sleep(0.1)
        return first if self.cell_picture() == first else None

    def slowest_answer(self, seconds):
        """The longest the program took, over the next seconds, to answer a screen reader's
        question: its user-interface thread answers them between events."""
        app = self.program.app()
        slowest, end = 0.0, time.monotonic() + seconds
        while time.monotonic() < end:
            asked = time.monotonic()
            try:
                app.clearCache()
                app.childCount
            except Exception:  # the question timed out: as slow as it took
                pass
            slowest = max(slowest, time.monotonic() - asked)
            time.sleep(0.03)
        return slowest

    def drop(self, point, title):
        wid = self.program.window_id(title)
        dragger = subprocess.Popen([sys.executable, DRAGGER, str(wid), str(point[0]),
                                    str(point[1])], env=self.session.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
        self.session.processes.append(dragger)
        self.draggers.append(dragger)
        self.assertEqual(dragger.stdout.readline().strip(), b"dropped")

    def test_no_field_waits_on_another_program(self):
        s = self.session
        holder = subprocess.Popen([sys.executable, HOG, "--own", "CLIPBOARD", "--own", "PRIMARY"],
                                  env=s.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, start_new_session=True)
        s.processes.append(holder)
        self.draggers = []
        try:
            self.assertTrue(holder.stdout.readline().strip(), "the holder did not start")
            paths = {
                "Ctrl+V": lambda point, title: s.key("ctrl+v"),
                "Shift+Insert": lambda point, title: s.key("shift+Insert"),
                # Paste, should it be offered; the menu closes either way.
                "menu Paste": lambda point, title: (self.pointer(point, "click", "3"),
                                                    time.sleep(0.5), s.key("p"), time.sleep(0.2),
                                                    s.key("Escape")),
                "middle button": lambda point, title: self.pointer(point, "click", "2"),
                "drop": self.drop,
            }
            fields = {"count box": self.count_box, "log date field": self.date_field,
                      "log note editor": self.note_editor}
            for field, ready in fields.items():
                for path, paste in paths.items():
                    with self.subTest(field=field, path=path):
                        point, title = ready()
                        paste(point, title)
                        slowest = self.slowest_answer(1.5)
                        print(f"\n{field}, {path}: slowest answer {slowest:.3f} s",
                              file=sys.stderr)
                        self.assertLess(slowest, ANSWERS_WITHIN)
                        while self.draggers:
                            stop(self.draggers.pop())
            self.assertIsNone(holder.poll(), "the holder ended early")
        finally:
            for dragger in self.draggers:
                stop(dragger)
            stop(holder)


if __name__ == "__main__":
    run_tests()
