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
    # Qt's own options never reach the windows: refused like any option the program lacks.
    "Qt window title": (["-qwindowtitle", "X"], {}, 2, "", ['"-qwindowtitle"']),
    "Qt window icon": (["-qwindowicon", "/dev/null"], {}, 2, "", ['"-qwindowicon"']),
    "Qt platform": (["-platform", "offscreen"], {}, 2, "", ['"-platform"']),
    "X display missing": ([], {"DISPLAY": ":987", "QT_QPA_PLATFORM": "xcb"}, 1, "",
                          ["display", '":987"']),
    "Wayland display missing": ([], {"QT_QPA_PLATFORM": "wayland",
                                     "WAYLAND_DISPLAY": "wayland-987"}, 1, "",
                                ["display", '"wayland-987"']),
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
                    for word in words:
                        self.assertIn(word, sentence)
                # Nothing showed on the display that exists.
                found = self.session.run(["xdotool", "search", "--name", "."], check=False)
                self.assertEqual(found.stdout, "", name)


if __name__ == "__main__":
    run_tests()
