"""The pre-start count as heard through a real sound server, and time kept without one."""

import array
import math
import os
import time
import unittest
import wave

from e2e_fixture import (TIMER_START, TIMER_TITLE, PulseServer, Session, read_clock, run_tests,
                         wait_for)

# The cues after START!, one a second from +1 s: name, sound file, length in seconds.
CUES = [("five", 105, 0.700), ("four", 104, 0.546), ("three", 103, 0.525),
        ("two", 102, 0.430), ("one", 101, 0.505), ("let's go", 108, 0.775)]
THRESHOLD = 0.003      # of full scale; the sink gives exact zeros where nothing plays
FRAME = 0.005          # seconds of sound per envelope step
MERGE_GAP = 0.15       # quieter stretches inside one word are shorter than this


def read_recording(path, rate):
    samples = array.array("h")
    with open(path, "rb") as raw:
        data = raw.read()
    samples.frombytes(data[:len(data) // 4 * 4])
    # Both channels carry the same mono cue; keep the left one.
    return [v / 32768.0 for v in samples[0::2]], rate


def read_wav(path):
    with wave.open(path) as w:
        rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
        data = w.readframes(w.getnframes())
    if width == 1:
        values = [(b - 128) / 128.0 for b in data]
    else:
        values = [v / 32768.0 for v in array.array("h", data)]
    return values[0::channels], rate


def envelope(samples, rate, frame=FRAME):
    step = max(1, int(rate * frame))
    return [math.sqrt(sum(x * x for x in samples[i:i + step]) / step)
            for i in range(0, len(samples) - step + 1, step)]


def sounds_in(samples, rate):
    """(onset, end) in seconds of each sound, a sound being loud frames with short gaps."""
    env = envelope(samples, rate)
    loud = [i for i, value in enumerate(env) if value > THRESHOLD]
    spans = []
    for i in loud:
        if spans and (i - spans[-1][1]) * FRAME <= MERGE_GAP:
            spans[-1][1] = i
        else:
            spans.append([i, i])
    step = int(rate * FRAME)
    result = []
    for first, last in spans:
        # Sharpen to the first and last sample above the threshold.
        lo, hi = first * step, (last + 1) * step
        active = [n for n in range(lo, min(hi, len(samples))) if abs(samples[n]) > THRESHOLD]
        result.append((active[0] / rate, (active[-1] + 1) / rate))
    return result


def likeness(a, b):
    """Best normalised correlation of two envelopes over small shifts."""
    best = -1.0
    for shift in range(-6, 7):
        pairs = [(a[i], b[i + shift]) for i in range(len(a)) if 0 <= i + shift < len(b)]
        xs, ys = [p[0] for p in pairs], [p[1] for p in pairs]
        mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
        num = sum((x - mx) * (y - my) for x, y in pairs)
        den = math.sqrt(sum((x - mx) ** 2 for x in xs) * sum((y - my) ** 2 for y in ys))
        if den:
            best = max(best, num / den)
    return best


def watch_clock(program, digits, started, until, timeout):
    """Follows the clock's descriptions; {(seconds left, colour): first seen, s after START!}."""
    seen = {}
    deadline = started + timeout
    while time.monotonic() < deadline:
        names = program.clock_names(digits)
        now = time.monotonic() - started
        if all(role != "count" for role, _, _ in names.values()):
            left = names["minutes"][1] * 60 + names["tens"][1] * 10 + names["units"][1]
            colours = {colour for _, _, colour in names.values()}
            state = (left, colours.pop() if len(colours) == 1 else "mixed")
            seen.setdefault(state, now)
            if state == until:
                return seen
        time.sleep(0.03)
    raise AssertionError(f"the clock never showed {until}; seen: {seen}")


class CuesThroughASoundServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = Session()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def tearDown(self):
        if self.session.program:
            self.session.stop_program()

    def open_timer(self, server=None):
        s = self.session
        program = s.start_program()
        s.switch_to(TIMER_TITLE)
        digits = program.clock_digits()
        return program, digits

    def press_start(self):
        self.session.click_twips(TIMER_TITLE, TIMER_START)
        return time.monotonic()

    def assert_clock_keeps_time(self, program, digits, started):
        """Green 2:30 about 6 s after START!, 2:28 about 8 s after, and nothing green before."""
        seen = watch_clock(program, digits, started, (148, "green"), 12)
        self.assertFalse(any(colour == "green" and at < 5.6 for (_, colour), at in seen.items()),
                         seen)
        self.assertAlmostEqual(seen[(150, "green")], 6.0, delta=0.5, msg=seen)
        self.assertAlmostEqual(seen[(148, "green")], 8.0, delta=0.5, msg=seen)
        shown, _ = read_clock(self.session.screenshot(), self.session.origin(TIMER_TITLE))
        if program.clock_names(digits)["units"][1] == 8:
            self.assertEqual(shown, {"minutes": (2, "green"), "tens": (4, "green"),
                                     "units": (8, "green")})

    def assert_still_answers(self, program):
        """The program still takes a close request and ends cleanly, at once."""
        program.close_window(program.window_id(TIMER_TITLE))
        self.assertEqual(program.wait_exit(5), 0, self.session.program_output())

    def test_six_cues_one_second_apart(self):
        server = PulseServer(self.session)
        program, digits = self.open_timer()
        path = os.path.join(self.session.tmp, "count.raw")
        recorder = server.record(path)
        recording_began = time.monotonic()
        time.sleep(0.5)
        started = self.press_start()
        time.sleep(max(0.0, started + 7.5 - time.monotonic()))
        server.stop(recorder)
        samples, rate = read_recording(path, PulseServer.RATE)
        sounds = sounds_in(samples, rate)

        print(sounds, len(samples)/rate, started - recording_began)
        self.assertEqual(len(sounds), len(CUES), f"sounds heard (onset, end): {sounds}")
        onsets = [onset for onset, _ in sounds]
        first = onsets[0] - (started - recording_began)
        self.assertTrue(0.75 <= first <= 1.3, f"first cue {first:.3f} s after START!")
        for (name, _, length), (onset, end), following in zip(CUES, sounds, onsets[1:] + [None]):
            with self.subTest(cue=name):
                self.assertAlmostEqual(end - onset, length, delta=0.08)
                if following is not None:
                    self.assertAlmostEqual(following - onset, 1.0, delta=0.06)
                    # Nothing at all between one cue and the next.
                    gap = samples[int(end * rate) + 1:int(following * rate) - 1]
                    self.assertLessEqual(max((abs(v) for v in gap), default=0), THRESHOLD)

        # Each sound is the word due at its second.
        folder = os.environ["ORVEX_SOUNDS"]
        references = {name: envelope(*read_wav(os.path.join(folder, f"cue-{number}.wav")),
                                     frame=0.01) for name, number, _ in CUES}
        for (name, _, _), (onset, end) in zip(CUES, sounds):
            with self.subTest(cue=name):
                heard = envelope(samples[int(onset * rate):int(end * rate) + 1], rate, 0.01)
                scores = {other: likeness(heard, ref) for other, ref in references.items()}
                self.assertEqual(max(scores, key=scores.get), name, scores)
        self.assertTrue(program.alive())

    def test_clock_keeps_time_without_a_sound_server(self):
        program, digits = self.open_timer()
        started = self.press_start()
        self.assert_clock_keeps_time(program, digits, started)
        self.assert_still_answers(program)

    def test_clock_keeps_time_when_the_sound_server_goes_away(self):
        server = PulseServer(self.session)
        program, digits = self.open_timer()
        started = self.press_start()
        time.sleep(max(0.0, started + 2.5 - time.monotonic()))
        server.kill()
        self.assert_clock_keeps_time(program, digits, started)
        self.assert_still_answers(program)


if __name__ == "__main__":
    run_tests()
