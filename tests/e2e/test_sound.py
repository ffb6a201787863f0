"""The pre-start count as heard through a real sound server, and time kept without one."""

import array
import math
import operator
import os
import time
import wave

from e2e_fixture import (TIMER_RESET, TIMER_START, TIMER_TITLE, PulseServer, SessionTestCase, read_clock, run_tests,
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


ANCHOR = 0.05  # a level well above the 8-bit steps: where the two waveforms are lined up


def likeness(heard, rate, onset, reference, ref_rate):
    """How well a heard sound matches a cue: the best normalised correlation of the two
    waveforms at the cue's rate, over shifts of up to 30 ms around their first loud samples."""
    ref_start = next(n for n, v in enumerate(reference) if abs(v) > ANCHOR)
    ref = reference[ref_start:ref_start + int(0.25 * ref_rate)]
    start = next(n for n in range(int(onset * rate), len(heard)) if abs(heard[n]) > ANCHOR)
    reach = int(0.03 * ref_rate)

    # The recording at the cue's rate (linear interpolation), from `reach` samples early.
    resampled = []
    for k in range(-reach, len(ref) + reach):
        t = start + k * rate / ref_rate
        i = int(t)
        if 0 <= i < len(heard) - 1:
            resampled.append(heard[i] + (heard[i + 1] - heard[i]) * (t - i))
        else:
            resampled.append(0.0)

    ref_norm = math.sqrt(sum(map(operator.mul, ref, ref)))
    best = -1.0
    for shift in range(2 * reach + 1):
        window = resampled[shift:shift + len(ref)]
        norm = math.sqrt(sum(map(operator.mul, window, window))) * ref_norm
        if norm:
            best = max(best, sum(map(operator.mul, window, ref)) / norm)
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


class CuesThroughASoundServer(SessionTestCase):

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
            self.assertEqual(shown, {"minutes": (2, "green"), "tens": (2, "green"),
                                     "units": (8, "green")})

    def assert_still_answers(self, program):
        """Still running, and still doing what its buttons say: Reset brings back a red 2:30."""
        self.assertTrue(program.alive(), self.session.program_output())
        digits = program.clock_digits()
        self.session.click_twips(TIMER_TITLE, TIMER_RESET)
        wait_for(lambda: program.clock_names(digits) ==
                 {"minutes": ("minutes", 2, "red"), "tens": ("tens", 3, "red"),
                  "units": ("units", 0, "red")}, 3, what="a red 2:30 after Reset")
        shown, _ = read_clock(self.session.screenshot(), self.session.origin(TIMER_TITLE))
        self.assertEqual(shown, {"minutes": (2, "red"), "tens": (3, "red"), "units": (0, "red")})
        self.assertTrue(program.alive())

    def test_six_cues_one_second_apart(self):
        server = PulseServer(self.session)
        program, digits = self.open_timer()
        path = os.path.join(self.session.tmp, "count.raw")
        recorder = server.record(path)
        # Press START! once the recorder has handed out a good stretch of silence.
        wait_for(lambda: os.path.getsize(path) > 0.3 * PulseServer.RATE * 4, 10,
                 what="the recorder to run")
        started = self.press_start()
        time.sleep(max(0.0, started + 7.5 - time.monotonic()))
        server.stop(recorder)
        stopped = time.monotonic()
        samples, rate = read_recording(path, PulseServer.RATE)
        sounds = sounds_in(samples, rate)

        self.assertEqual(len(sounds), len(CUES), f"sounds heard (onset, end): {sounds}")
        onsets = [onset for onset, _ in sounds]
        # The monitor hands out nothing before the first sound, so the recording's end
        # (when the recorder was stopped) places it in time.
        first = stopped - len(samples) / rate + onsets[0] - started
        self.assertTrue(0.75 <= first <= 1.3, f"first cue {first:.3f} s after START!")
        for (name, _, length), (onset, end), following in zip(CUES, sounds, onsets[1:] + [None]):
            with self.subTest(cue=name):
                self.assertAlmostEqual(end - onset, length, delta=0.08)
                if following is not None:
                    self.assertAlmostEqual(following - onset, 1.0, delta=0.06)
                    # Silence between one cue and the next.
                    gap = samples[int(end * rate) + 1:int(following * rate) - 1]
                    self.assertGreater(len(gap), 0.15 * rate)
                    rms = math.sqrt(sum(map(operator.mul, gap, gap)) / len(gap))
                    self.assertLess(rms, THRESHOLD / 3)

        # Each sound is the word due at its second.
        folder = os.environ["ORVEX_SOUNDS"]
        references = {name: read_wav(os.path.join(folder, f"cue-{number}.wav"))
                      for name, number, _ in CUES}
        for (name, _, _), (onset, _) in zip(CUES, sounds):
            with self.subTest(cue=name):
                scores = {other: round(likeness(samples, rate, onset, *ref), 3)
                          for other, ref in references.items()}
                self.assertGreater(scores[name], 0.8, scores)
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
        path = os.path.join(self.session.tmp, "before-kill.raw")
        server.record(path)
        started = self.press_start()
        time.sleep(max(0.0, started + 2.5 - time.monotonic()))
        server.kill()
        # The program was playing through the server until then.
        heard = sounds_in(*read_recording(path, PulseServer.RATE))
        self.assertGreaterEqual(len(heard), 1, "no cue reached the server before it went away")
        self.assert_clock_keeps_time(program, digits, started)
        self.assert_still_answers(program)


if __name__ == "__main__":
    run_tests(needs=("pulseaudio", "parec", "pactl"))
