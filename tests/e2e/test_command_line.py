"""The command line: help and version without a display, mistakes refused in one sentence,
Qt's generic options kept away from the windows, and a display that cannot be opened."""

import re
import subprocess

from e2e_fixture import SessionTestCase, program_path, run_tests

HELP = re.compile(r"Usage: orvex-companion \[options\]\n(.+\n)+\nOptions:\n"
                  r"(  .+\n)*  -h, --help +.+\n(  .+\n)*  --version +.+\n"
                  r"(  .+\n)*  --projector +.+\n( +.+\n)*")
VERSION = re.compile(r"orvex-companion \d+\.\d+\.\d+\n")
NO_DISPLAY = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")

# name: (arguments, environment changes (None removes), status, stdout pattern or "",
#        words the one sentence on stderr must hold, or None for an empty stderr).
# A display that does not exist (:987) shows that --help and --version never open one.
CASES = {
    "help": (["--help"], {"DISPLAY": ":987"}, 0, HELP, None),
    "short help": (["-h"], {k: None for k in NO_DISPLAY}, 0, HELP, None),
    "version": (["--version"], {"DISPLAY": ":987"}, 0, VERSION, None),
    "unknown option": (["--frob"], {}, 2, "", ['"--frob"', "--help"]),
    "unknown short option": (["-x"], {}, 2, "", ['"-x"']),
    "value for a flag": (["--version=2"], {}, 2, "", ["--version"]),
    "argument": (["score.txt"], {}, 2, "", ['"score.txt"']),
    # What the user typed comes back quoted as the windows' messages quote typed text: control
    # characters as their pictures, never as themselves, and a long one cut short with its length.
    "escape sequence in an option": (["--\x1b]0;title\x07"], {}, 2, "",
                                     ['"--\u241b]0;title\u2407"']),
    "escape sequence in an argument": (["\x1b[2J\tscore"], {}, 2, "", ['"\u241b[2J\u2409score"']),
    "long option": (["--" + "x" * 131000], {}, 2, "",
                    ['"--' + "x" * 58 + '\u2026" (131002 characters)']),
    "long argument": (["y" * 70], {}, 2, "", ['"' + "y" * 60 + '\u2026" (70 characters)']),
    # Qt's own options never reach the windows: refused like any option the program lacks.
    "Qt window title": (["-qwindowtitle", "X"], {}, 2, "", ['"-qwindowtitle"']),
    "Qt window icon": (["-qwindowicon", "/dev/null"], {}, 2, "", ['"-qwindowicon"']),
    "Qt platform": (["-platform", "offscreen"], {}, 2, "", ['"-platform"']),
    "X display missing": ([], {"DISPLAY": ":987", "QT_QPA_PLATFORM": "xcb"}, 1, "",
                          ["display", '":987"']),
    "Wayland display missing": ([], {"QT_QPA_PLATFORM": "wayland",
                                     "WAYLAND_DISPLAY": "wayland-987"}, 1, "",
                                ["display", '"wayland-987"']),
    # Every display tried is named, in the order tried.
    "X and Wayland displays missing": ([], {"DISPLAY": ":987", "WAYLAND_DISPLAY": "wayland-987",
                                            "XDG_SESSION_TYPE": None, "QT_QPA_PLATFORM": None},
                                       1, "", ['":987" or', '"wayland-987"']),
    "user's list of both missing": ([], {"DISPLAY": ":987", "WAYLAND_DISPLAY": "wayland-987",
                                         "QT_QPA_PLATFORM": "wayland;xcb"}, 1, "",
                                    ['"wayland-987" or', '":987"']),
    "no display at all": ([], {k: None for k in NO_DISPLAY}, 1, "", ["display", "DISPLAY"]),
    "unknown platform": ([], {"QT_QPA_PLATFORM": "nosuchplatform"}, 1, "",
                         ['"nosuchplatform"']),
    # The practice log's exchange runs without a display and says why it fails in one sentence.
    "export without a log": (["--export-log=/nonexistent-dir/out.csv"],
                             {"XDG_DATA_HOME": "/nonexistent-dir", "DISPLAY": ":987"}, 1, "",
                             ["no practice log",
                              "/nonexistent-dir/orvex-companion/practice-log.sqlite"]),
    "import of a file not there": (["--import-log=/nonexistent-dir/in.csv",
                                    "--log=/nonexistent-dir/log.sqlite"],
                                   {k: None for k in NO_DISPLAY}, 1, "",
                                   ["/nonexistent-dir/in.csv", "could not be read"]),
    "export and import at once": (["--export-log=a.csv", "--import-log=b.csv"], {}, 2, "",
                                  ["one at a time"]),
    "a file for --log after a blank": (["--log", "my.sqlite"], {}, 2, "", ['"my.sqlite"']),
}


def one_sentence(test, stderr):
    lines = stderr.splitlines()
    test.assertEqual(len(lines), 1, stderr)
    sentence = lines[0].strip()
    test.assertTrue(sentence[:1].isalpha() and sentence.endswith("."), sentence)
    test.assertEqual(sentence.count(". "), 0, sentence)
    return sentence


class CommandLine(SessionTestCase):
    """Runs in the session's X display, so that a window the program opened would be found."""

    accessibility = False

    def run_program(self, arguments, changes):
        env = dict(self.session.env)
        for name, value in changes.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        return subprocess.run([program_path()] + arguments, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=20)

    def test_answers(self):
        for name, (arguments, changes, status, stdout, words) in CASES.items():
            with self.subTest(name):
                result = self.run_program(arguments, changes)
                self.assertEqual(result.returncode, status, result.stderr)
                if isinstance(stdout, re.Pattern):
                    self.assertRegex(result.stdout, "^" + stdout.pattern + "$")
                else:
                    self.assertEqual(result.stdout, stdout)
                if words is None:
                    self.assertEqual(result.stderr, "")
                else:
                    sentence = one_sentence(self, result.stderr)
                    self.assertNotRegex(sentence, "[\x00-\x1f\x7f]")
                    self.assertLess(len(sentence), 300)
                    for word in words:
                        self.assertIn(word, sentence)
                # Nothing showed on the display that exists.
                found = self.session.run(["xdotool", "search", "--name", "."], check=False)
                self.assertEqual(found.stdout, "", name)

    def test_qt_diagnostics_on_request(self):
        """Qt's own lines come before the sentence when the user asks for them, else not."""
        missing = {"DISPLAY": ":987", "QT_QPA_PLATFORM": "xcb", "XDG_RUNTIME_DIR": None}
        cases = {
            "plug-in debugging": ({"QT_DEBUG_PLUGINS": "1"}, True),
            "logging rules": ({"QT_LOGGING_RULES": "qt.qpa.*=true"}, True),
            "logging rules for all of Qt": ({"QT_LOGGING_RULES": "qt.*.debug=true"}, True),
            "rules that turn Qt off": ({"QT_LOGGING_RULES": "qt.*=false"}, False),
            "plug-in debugging off": ({"QT_DEBUG_PLUGINS": "0"}, False),
        }
        for name, (changes, shown) in cases.items():
            with self.subTest(name):
                result = self.run_program([], dict(missing, **changes))
                self.assertEqual(result.returncode, 1, result.stderr)
                lines = result.stderr.splitlines()
                self.assertIn('":987"', lines[-1])
                if shown:
                    self.assertIn("qt.qpa.xcb: could not connect to display :987",
                                  result.stderr)
                else:
                    one_sentence(self, result.stderr)

    def test_runs_quietly_without_a_runtime_directory(self):
        """With XDG_RUNTIME_DIR unset, the program opens and says nothing, unless asked."""
        s = self.session
        for changes, quiet in (({}, True), ({"QT_LOGGING_RULES": "qt.qpa.*=true"}, False)):
            with self.subTest(changes=changes):
                s.start_program(extra_env=dict(changes, XDG_RUNTIME_DIR=""))
                s.stop_program()
                output = open(s.program_log.name).read()
                if quiet:
                    self.assertEqual(output, "")
                else:
                    self.assertIn("XDG_RUNTIME_DIR", output)


if __name__ == "__main__":
    run_tests()
