"""Figures of the cues' timing as heard: the real program under a private Xvfb plays counts into
a private sound server (PulseAudio, then PipeWire) whose recording places each cue. The sound
test (tests/e2e/test_sound.py) checks that each cue comes in its own second; these are the
exact figures on this machine.

    ORVEX_PROGRAM=build/bench/orvex-companion python3 bench/sound_figures.py [COUNTS]
"""

import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
os.environ.setdefault("ORVEX_SOUNDS", os.path.join(HERE, "..", "assets", "sounds"))

from e2e_fixture import TIMER_RESET, TIMER_TITLE, PipeWireServer, PulseServer  # noqa: E402
import test_sound  # noqa: E402


def row(name, value, unit):
    print(f"{name:<62} {value:>10} {unit}")


def measure(server_class, counts):
    """(first cue after START!, each cue's offset from START! + its second) over the counts."""
    case = test_sound.CuesThroughASoundServer("test_six_cues_one_second_apart")
    type(case).setUpClass()
    try:
        server = server_class(case.session)
        case.open_timer()
        firsts, offsets, spacings = [], [], []
        for count in range(counts):
            path, started, stopped = case.record_count(server, f"count-{count}.raw")
            samples = test_sound.read_recording(path)
            sounds = test_sound.sounds_in(samples, test_sound.RATE)
            if len(sounds) != len(test_sound.COUNT):
                print(f"  count {count}: {len(sounds)} sounds heard, not 6", file=sys.stderr)
                continue
            first = stopped - len(samples) / test_sound.RATE + sounds[0][0] - started
            firsts.append(first)
            offsets += [onset - sounds[0][0] - k for k, (onset, _) in enumerate(sounds)]
            spacings += [b - a for (a, _), (b, _) in zip(sounds, sounds[1:])]
            case.press(TIMER_RESET)
            time.sleep(1.0)
        return firsts, offsets, spacings
    finally:
        type(case).tearDownClass()


def report(name, server_class, counts):
    if any(not shutil.which(p) for p in server_class.PROGRAMS):
        row(f"cues through {name}", "skipped", "(server not installed)")
        return
    firsts, offsets, spacings = measure(server_class, counts)
    if not firsts:
        row(f"cues through {name}", "none", "counts heard whole")
        return
    ms = [1000 * x for x in offsets]
    row(f"cues through {name}: counts heard whole", f"{len(firsts)}/{counts}", "")
    row("  first cue after START! (median, worst)",
        f"{1000 * sorted(firsts)[len(firsts) // 2]:.0f}, {1000 * max(firsts):.0f}", "ms")
    row("  cue off its second, from the count's first (min, max)",
        f"{min(ms):+.1f}, {max(ms):+.1f}", "ms")
    row("  consecutive cues apart (min, max)",
        f"{1000 * min(spacings):.1f}, {1000 * max(spacings):.1f}", "ms")
    row("  cues more than 60 ms off their second", sum(abs(x) > 60 for x in ms), "")


SERVERS = {"PulseAudio": PulseServer, "PipeWire": PipeWireServer}


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--server":
        report(sys.argv[2], SERVERS[sys.argv[2]], int(sys.argv[3]))
        return
    counts = sys.argv[1] if len(sys.argv) > 1 else "5"
    # One process for each server: the accessibility bindings stay with the first bus they meet.
    for name in SERVERS:
        subprocess.run([sys.executable, __file__, "--server", name, counts], check=False)


if __name__ == "__main__":
    main()
