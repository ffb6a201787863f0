"""The practice log's window brought back after it was closed: Ctrl+L in the calculator, and
the desktop entry's "Practice log" action (orvex-companion --log) started again, which shows the
running program's log window and ends; and the message box when the log's library is missing.

The hand-over's waits, for a socket nobody answers on, are timed in tst_running_log."""

import hashlib
import os
import shutil
import socket
import subprocess
import time

from e2e_fixture import CALCULATOR_TITLE, SessionTestCase, program_path, run_tests, wait_for

LOG_TITLE = "Practice log"
APPLICATION_TITLE = "Orvex Tarnovesta\u8ba1\u65f6\u8ba1\u5206\u5668"


class LogWayBack(SessionTestCase):
    accessibility = False

    def setUp(self):
        self.logs = os.path.join(self.session.tmp, "logs-" + self.id().rsplit(".", 1)[-1])
        os.makedirs(self.logs)

    def later_program(self, *args, timeout=20):
        """A second program, as the desktop entry's action starts it; its status and output."""
        started = time.monotonic()
        result = subprocess.run([program_path(), *args], env=self.session.env,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                timeout=timeout)
        return result, time.monotonic() - started

    def close_log_window(self, program):
        program.close_window(program.window_id(LOG_TITLE))
        wait_for(lambda: not program.window_visible(LOG_TITLE), 5, what="the log window to close")

    def test_action_shows_the_running_log(self):
        s = self.session
        log = os.path.join(self.logs, "season.sqlite")
        program = s.start_program(args=["--log=" + log])
        program.window_id(LOG_TITLE)
        # The same log, however the command names it; the default log is another one.
        os.symlink(self.logs, os.path.join(s.tmp, "logs-link"))
        spellings = [log, os.path.join(s.tmp, "logs-link", "season.sqlite"),
                     os.path.join(self.logs, ".", "season.sqlite")]
        for spelling in spellings:
            with self.subTest(spelling=spelling):
                self.close_log_window(program)
                result, took = self.later_program("--log=" + spelling)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual((result.stdout, result.stderr), ("", ""))
                program.window_id(LOG_TITLE, timeout=5)
                self.assertTrue(program.alive())
        # One calculator: the later programs opened no window of their own.
        found = s.run(["xdotool", "search", "--onlyvisible", "--name",
                       "^" + CALCULATOR_TITLE.replace("(", "\\(").replace(")", "\\)") + "$"],
                      check=False).stdout.split()
        self.assertEqual(len(found), 1, found)

        # Another log is a program of its own, as is the export, which never hands over.
        other = subprocess.Popen([program_path(), "--log=" + os.path.join(self.logs, "b.sqlite")],
                                 env=s.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            wait_for(lambda: s.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(other.pid), "--name", "^" + LOG_TITLE + "$"],
                                   check=False).stdout.strip(), 20, what="the other log's window")
        finally:
            other.kill()
            other.wait()
        result, _ = self.later_program("--log=" + log, "--export-log=" +
                                       os.path.join(self.logs, "out.csv"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("exported", result.stdout)

    def test_program_that_does_not_answer(self):
        """A program that accepts and never answers: a later one starts on its own, and
        from then on answers in its place."""
        s = self.session
        log = os.path.join(self.logs, "silent.sqlite")
        digest = hashlib.sha256(os.path.realpath(log).encode()).hexdigest()[:24]
        path = os.path.join(s.runtime_dir, "orvex-companion-log-" + digest)
        silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        silent.bind(path)
        silent.listen(8)
        try:
            program = s.start_program(args=["--log=" + log])
            program.window_id(LOG_TITLE)
            self.close_log_window(program)
            result, _ = self.later_program("--log=" + log)
            self.assertEqual(result.returncode, 0, result.stderr)
            program.window_id(LOG_TITLE, timeout=5)
        finally:
            silent.close()

    def test_ctrl_l_in_the_calculator(self):
        s = self.session
        program = s.start_program(args=["--log=" + os.path.join(self.logs, "keys.sqlite")])
        program.window_id(LOG_TITLE)
        self.close_log_window(program)
        calculator = program.window_id(CALCULATOR_TITLE)
        s.run(["xdotool", "windowfocus", "--sync", str(calculator)])
        s.key("ctrl+l")
        program.window_id(LOG_TITLE, timeout=5)

    def test_missing_library_is_shown(self):
        """A program whose log library is not where it looks says so in a message box as well
        as on standard error, and goes on without the log."""
        s = self.session
        alone = os.path.join(s.tmp, "alone")
        os.makedirs(alone, exist_ok=True)
        copy = os.path.join(alone, "orvex-companion")
        shutil.copy2(program_path(), copy)
        program = s.start_program(program=copy, args=["--log"])
        program.window_id(APPLICATION_TITLE, timeout=10)
        self.assertFalse(program.window_visible(LOG_TITLE))
        self.assertIn("The practice log cannot be used", s.program_output())
        self.assertTrue(program.alive())


if __name__ == "__main__":
    run_tests()
